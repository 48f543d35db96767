#pragma once
// The fleet mirror: a thread of the plant program that sends what the fleet outbox holds
// to the central PostgreSQL database, in order, in rounds of one transaction each, and
// moves the outbox's confirmed point only after the COMMIT returned. It never touches
// the plant and never waits for the batch writer: the writer notes each row in the
// outbox in its own transaction, and the mirror reads the files.
//
// Whatever the network does, the plant goes on: a failure drops the connection, writes
// one line to the diagnostic log, and the mirror tries again after a pause that doubles
// up to a minute; the recovery writes one more line. The operator is told on the alarm
// line only when the mirror has failed longer than the site's delay, or at once when the
// central database knows the plant's code from another installation (that plant's rows
// are never overwritten).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/result.h"
#include "fleet/pg_connection.h"
#include "mirror/fleet_site.h"
#include "mirror/outbox_reader.h"
#include "platform/fleet_outbox.h"

namespace kelmar {

struct FleetMirrorOptions {
    std::chrono::milliseconds poll{200};           // how often the outbox is looked at
    std::chrono::milliseconds firstRetry{1000};    // the pause after a failure, doubled …
    std::chrono::milliseconds longestRetry{60000};  // … up to this
    std::size_t perRound = 2000;                   // outbox rows per central transaction
    std::chrono::milliseconds replyTimeout{60000};  // a statement unanswered this long: the link is dead
};

class FleetMirror final : public FleetMirrorWatch {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    FleetMirror(std::filesystem::path dataFolder, FleetSite site, FleetMirrorOptions options = {});
    ~FleetMirror() override;
    FleetMirror(const FleetMirror&) = delete;
    FleetMirror& operator=(const FleetMirror&) = delete;

    void start();
    /// Ends the thread after its current statement (a dead link is noticed within the
    /// connection's timeouts).
    void stop();

    /// One pass in the caller's thread: connects when needed and sends rounds until the
    /// outbox holds nothing more; the first failure ends the pass. Used by the thread and
    /// by the tests.
    Status sendPending();

    void finish(std::chrono::milliseconds limit) override;
    int alarmCode() const override { return alarmCodeAt(std::chrono::steady_clock::now()); }
    /// The alarm code as it stands at `now` (the tests ask about a moment ahead).
    int alarmCodeAt(TimePoint now) const;

    bool failing() const { return failing_.load(); }
    bool refused() const { return refused_.load(); }
    /// Outbox rows confirmed by the central database since the start.
    std::size_t sent() const { return sent_.load(); }
    /// Rows after the confirmed point when last looked.
    std::size_t pending() const { return pending_.load(); }

private:
    void run();
    Status connect();
    Status sendRound(const OutboxRound& round);
    void noteFailure(const Error& error);
    void noteSuccess();

    const std::filesystem::path dataFolder_;
    const FleetSite site_;
    const FleetMirrorOptions options_;
    std::string installation_;

    OutboxReader reader_;
    bool loaded_ = false;
    std::optional<fleet::PgConnection> db_;
    std::vector<std::string> months_;  // partitions asked for on this connection
    TimePoint lastContact_{};

    std::atomic<bool> failing_{false};
    std::atomic<bool> refused_{false};
    std::atomic<long long> failingSinceNs_{0};
    std::atomic<std::size_t> sent_{0};
    std::atomic<std::size_t> pending_{0};
    std::atomic<long long> passes_{0};  // passes that ended with the outbox sent

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

/// Called by the program once the plant is up: the mirror of the data folder, started,
/// when its site file is there and reads; a site file that does not read is one line in
/// the diagnostic log and no mirror (the outbox keeps every row for a corrected file).
std::unique_ptr<FleetMirrorWatch> startFleetMirror(const std::filesystem::path& dataFolder);

}  // namespace kelmar
