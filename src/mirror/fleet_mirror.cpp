/*
 * Runs a background thread that carries fleet outbox rows to the central database. start spawns
 * run, which calls sendPending through guardedRound in a loop. A pass that ends without error is
 * counted and followed by the poll wait; a failure is followed by a pause that doubles from
 * firstRetry up to longestRetry. sendPending loads the reader's confirmed point once and then asks
 * it for rounds. When no healthy connection is held, it connects, which also claims the plant
 * code. sendRound writes each round in one transaction and moves the reader's point only after
 * COMMIT. The atomics are written by the thread and read from other threads through alarmCodeAt,
 * finish and the getters.
 */
#include "mirror/fleet_mirror.h"

#include "fleet/central_rows.h"
#include "fleet/migrator.h"
#include "platform/diag_log.h"
#include "platform/kill_point.h"
#include "platform/worker_guard.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kLog = "fleet mirror";
// The central schema this mirror writes: the month partitions came with version 2.
constexpr int kSchemaNeeded = 2;
// An idle mirror tells the central database it is alive this often.
constexpr std::chrono::seconds kHeartbeat{30};

// Turns a steady-clock time into a nanosecond count, so the moment a failure began fits in an
// atomic long long and can be compared with a later now in alarmCodeAt.
long long nanosOf(FleetMirror::TimePoint t) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

// reader_ is built from the member dataFolder_, not from the moved-from parameter. This works
// because dataFolder_ is declared before reader_ in the class.
FleetMirror::FleetMirror(fs::path dataFolder, FleetSite site, FleetMirrorOptions options)
    : dataFolder_(std::move(dataFolder)), site_(std::move(site)), options_(options), reader_(dataFolder_) {}

// Destroying the mirror stops and joins the thread, so run never works on a destroyed object.
FleetMirror::~FleetMirror() { stop(); }

void FleetMirror::start() {
    std::lock_guard lock(mutex_);
    // A second start while the thread runs does nothing. After stop has joined the thread,
    // joinable is false, so start may begin a new thread with stopping_ reset.
    if (thread_.joinable()) return;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void FleetMirror::stop() {
    {
        std::lock_guard lock(mutex_);
        // stopping_ is set under the mutex, and run checks it while holding the lock, so the
        // notify cannot fall between run's check and its wait.
        stopping_ = true;
    }
    wake_.notify_all();
    // Joining waits for the current round to end. A second call finds the thread no longer
    // joinable and only sets the flag.
    if (thread_.joinable()) thread_.join();
}

void FleetMirror::finish(std::chrono::milliseconds limit) {
    // Two whole passes after this moment: the first may have read the outbox before the
    // last batches reached it.
    const long long target = passes_.load() + 2;
    // Example: with passes_ at 5 the loop waits for 7, for at most limit, polling every 10 ms. It
    // gives up at once when the thread is not running.
    const auto until = std::chrono::steady_clock::now() + limit;
    wake_.notify_all();
    while (passes_.load() < target && std::chrono::steady_clock::now() < until && thread_.joinable())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Rows still counted as pending, or a mirror still failing, are logged before the thread
    // stops. The outbox keeps those rows for the next start.
    if (pending_.load() > 0 || failing_.load())
        diag().write(kLog, std::to_string(pending_.load()) + " outbox rows left for the next start");
    stop();
}

// A refused plant code raises the alarm at once. A failure raises it only once it has lasted
// alarmDelay. Example: with the default 600 s, a failure that began 599 s before now gives 0, and
// one that began 600 s before gives kFleetMirrorLate.
int FleetMirror::alarmCodeAt(TimePoint now) const {
    if (refused_.load()) return kFleetMirrorRefused;
    if (!failing_.load()) return 0;
    const long long since = failingSinceNs_.load();
    return nanosOf(now) - since >= std::chrono::duration_cast<std::chrono::nanoseconds>(site_.alarmDelay).count()
               ? kFleetMirrorLate
               : 0;
}

void FleetMirror::run() {
    // With the defaults the pauses after successive failures are 1, 2, 4, 8, 16 and 32 s, then 60
    // s, held there until a pass succeeds.
    auto pause = options_.firstRetry;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The lock is released for the round because sendPending locks mutex_ itself, and
        // std::mutex is not recursive; it also lets stop set stopping_ meanwhile.
        lock.unlock();
        // Starts as an error, so a round that throws before assigning result takes the retry
        // pause.
        Status result = makeError("round not finished");
        // What the round throws is logged and shown; the mirror goes on after the pause.
        if (!guardedRound(Worker::FleetMirror, [&] { result = sendPending(); })) {
            // After a throw the connection is dropped, so the next round reconnects instead of
            // reusing a connection in an unknown state.
            db_.reset();
            noteFailure(makeError("the round threw"));
        }
        lock.lock();
        if (result) {
            // Only passes that end without error count toward finish's target.
            ++passes_;
            pause = options_.firstRetry;
            wake_.wait_for(lock, options_.poll, [this] { return stopping_; });
        } else {
            wake_.wait_for(lock, pause, [this] { return stopping_; });
            pause = std::min(options_.longestRetry, pause * 2);
        }
    }
}

void FleetMirror::noteFailure(const Error& error) {
    // exchange makes only the first failure of a run log and set the start time. Later failures
    // keep failingSinceNs_, so the alarm delay counts from the first failure.
    if (!failing_.exchange(true)) {
        failingSinceNs_ = nanosOf(std::chrono::steady_clock::now());
        // Every message from libpq has been masked by the connection.
        diag().write(kLog, "central database not reached, the outbox keeps the batches: " + fleet::maskPassword(error.message));
    }
}

void FleetMirror::noteSuccess() {
    // Logs only on the switch from failing to succeeding, with the count of rows still pending.
    if (failing_.exchange(false)) {
        diag().write(kLog, "central database reached again; " + std::to_string(pending_.load()) + " outbox rows to send");
    }
}

Status FleetMirror::connect() {
    // months_ lists partitions already asked for on a connection. It is cleared so that
    // ensureMonths, on the new connection, asks for all of them again.
    months_.clear();
    auto connected = fleet::PgConnection::connect(site_.conninfo);
    if (!connected) return connected.error();
    // The reply timeout lets a dead link come back as an error instead of blocking the thread and,
    // with it, stop.
    connected->setReplyTimeout(options_.replyTimeout);
    auto version = fleet::appliedVersion(*connected);
    if (!version) return version.error();
    if (*version < kSchemaNeeded) {
        // A central database set up by hand, or older than this program: brought up to
        // date when this login may; otherwise the site's administrator must.
        auto migrated = fleet::migrate(*connected);
        if (!migrated) return makeError("central schema at version " + std::to_string(*version) + ", " +
                                        std::to_string(kSchemaNeeded) + " needed: " + migrated.error().message);
    }
    // The installation id is read, or made, once per mirror and reused on every reconnect.
    if (installation_.empty()) {
        auto id = installationId(dataFolder_);
        if (!id) return id.error();
        installation_ = *id;
    }
    // ON CONFLICT DO NOTHING claims the code only when no row holds it yet. The SELECT that
    // follows then shows which installation owns the code, whether the row was just inserted or
    // was already there.
    auto claimed = connected->exec(
        "INSERT INTO plants (code, name, installation) VALUES ($1, $2, $3) ON CONFLICT (code) DO NOTHING",
        {site_.code, site_.name, installation_});
    if (!claimed) return claimed.error();
    auto owner = connected->exec("SELECT installation FROM plants WHERE code = $1", {site_.code});
    if (!owner) return owner.error();
    if (owner->text(0, 0) != installation_) {
        // exchange logs the refusal only once until the code is accepted again. Meanwhile refused_
        // makes alarmCodeAt report kFleetMirrorRefused.
        if (!refused_.exchange(true))
            diag().write(kLog, "the central database knows plant code \"" + site_.code +
                                   "\" from another installation; nothing is sent until fleet.conf names this "
                                   "plant's own code");
        return makeError("plant code \"" + site_.code + "\" belongs to another installation");
    }
    if (refused_.exchange(false)) diag().write(kLog, "plant code \"" + site_.code + "\" accepted by the central database");
    // The connection is kept only after the code is accepted, so sendRound only runs on a
    // connection whose plant code this installation owns.
    db_.emplace(std::move(*connected));
    return {};
}

Status FleetMirror::sendPending() {
    if (!loaded_) {
        // The cursor is loaded once per mirror. A failed load ends the pass, and the load is tried
        // again on the next pass.
        if (Status read = reader_.load(); !read) return read;
        loaded_ = true;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // Stopping ends the pass only while the mirror thread exists. A direct call with no
            // started thread, as from the tests, goes on regardless of stopping_.
            if (stopping_ && thread_.joinable()) return {};
        }
        auto round = reader_.next(options_.perRound);
        if (!round) {
            diag().write(kLog, "outbox not read: " + round.error().message);
            return round.error();
        }
        pending_ = reader_.pendingEstimate();
        // An empty round is still sent once 30 s have passed since the last contact, or while
        // failing or refused. This keeps last_contact fresh and notices a recovered link or a
        // corrected code without new batches.
        const bool heartbeat = std::chrono::steady_clock::now() - lastContact_ >= kHeartbeat;
        if (round->empty() && !heartbeat && !failing_.load() && !refused_.load()) return {};
        // A missing or unhealthy connection is replaced before the round is sent. A failed connect
        // ends the pass as a failure.
        if (!db_ || !db_->healthy()) {
            db_.reset();
            if (Status connected = connect(); !connected) {
                noteFailure(connected.error());
                return connected;
            }
        }
        if (Status sent = sendRound(*round); !sent) {
            db_.reset();
            noteFailure(sent.error());
            return sent;
        }
        lastContact_ = std::chrono::steady_clock::now();
        noteSuccess();
        // After a non-empty round the loop asks for the next one. An empty round, sent only as a
        // heartbeat or probe, ends the pass.
        if (round->empty()) return {};
    }
}

Status FleetMirror::sendRound(const OutboxRound& round) {
    fleet::PgConnection& db = *db_;
    std::vector<fleet::MirroredBatch> batches;
    batches.reserve(round.batches.size());
    // newest stays 0 when no batch in the round was found, and the CASE in the UPDATE below then
    // leaves last_stored_at unchanged.
    double newest = 0;
    for (const OutboxBatch& item : round.batches) {
        // An outbox row without its S row is not written centrally. It is still in round.batches,
        // so confirm moves past it.
        if (!item.found) continue;
        batches.push_back(item.batch);
        newest = std::max(newest, item.batch.storedAt);
    }
    std::vector<fleet::MirroredDesign> designs;
    for (const OutboxDesign& item : round.designs) designs.push_back(item.design);
    // ensureMonths runs before BEGIN, outside the round's transaction. months_ records what this
    // connection has already asked for.
    fleet::ensureMonths(db, batches, months_);

    if (Status begun = db.script("BEGIN"); !begun) return begun;
    // Every write failure inside the transaction goes through fail. fail issues a ROLLBACK,
    // ignores that statement's own result, and returns the write's error.
    auto fail = [&db](const Error& error) -> Status {
        (void)db.script("ROLLBACK");
        return error;
    };
    if (Status written = fleet::upsertBatches(db, site_.code, batches); !written) return fail(written.error());
    if (Status written = fleet::insertDesigns(db, site_.code, designs); !written) return fail(written.error());
    // Rows left after this round, floored at zero. Example: pending_ 2500 and a round of 2000
    // batches plus 3 designs gives 497. A round larger than pending_ gives 0 instead of wrapping
    // around.
    const std::size_t left = pending_.load() - std::min(pending_.load(), round.batches.size() + round.designs.size());
    auto noted = db.exec(
        "UPDATE plants SET name = $2, last_contact = now(), outbox_pending = $4::integer, "
        "last_stored_at = CASE WHEN $5::float8 > 0 THEN greatest(last_stored_at, to_timestamp($5::float8)) "
        "ELSE last_stored_at END WHERE code = $1 AND installation = $3",
        {site_.code, site_.name, installation_, std::to_string(left), fleet::pgNumber(newest)});
    if (!noted) return fail(noted.error());
    // The WHERE also requires this installation, so 0 affected rows means another installation
    // took the code after connect. refused_ is then set and the round is rolled back.
    if (noted->affected != 1) {
        refused_ = true;
        return fail(makeError("plant code \"" + site_.code + "\" taken over by another installation"));
    }
    // Dying at this point leaves the transaction uncommitted and the cursor unmoved, so the whole
    // round is sent at the next start.
    killPoint("fleet-before-commit");
    if (Status committed = db.script("COMMIT"); !committed) return committed;
    // Dying here sends the round once more at the next start; the upserts make it harmless.
    killPoint("fleet-after-commit");
    // A cursor that cannot be saved is only logged, because the round is already committed. The
    // in-memory point has moved, so the rows are resent only at a later start.
    if (Status confirmed = reader_.confirm(round); !confirmed) {
        diag().write(kLog, "confirmed point not saved (the round will be sent again): " + confirmed.error().message);
    }
    sent_ += round.batches.size() + round.designs.size();
    pending_ = reader_.pendingEstimate();
    return {};
}

std::unique_ptr<FleetMirrorWatch> startFleetMirror(const fs::path& dataFolder) {
    // nullptr means there is no mirror: either the mirror is off for this folder, or the site file
    // does not read, which is logged with the password masked.
    if (!fleetMirrorOn(dataFolder)) return nullptr;
    auto site = readFleetSite(dataFolder / kFleetSiteFile);
    if (!site) {
        diag().write(kLog, "mirror off, the outbox keeps the batches: " + fleet::maskPassword(site.error().message));
        return nullptr;
    }
    auto mirror = std::make_unique<FleetMirror>(dataFolder, std::move(*site));
    mirror->start();
    return mirror;
}

}  // namespace kelmar
