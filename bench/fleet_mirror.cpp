// The fleet mirror's figures against a private PostgreSQL (bench/fleet_mirror.sh starts
// one): the catch-up after a week offline (the outbox of many days sent on one connection)
// and the steady state's lag from a batch stored at the plant to its row committed
// centrally. A plain program; its figures go to docs/fleet.md.
//
//   fleet_mirror SUPERUSER_CONNINFO PORT [batches-for-catch-up] [lag-samples]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/format.h"
#include "fleet/migrator.h"
#include "mirror/fleet_mirror.h"
#include "records/production_store.h"

namespace fs = std::filesystem;
using namespace kelmar;

namespace {

// Builds the packed value field of 35 five-digit groups, one per bin. Only bins 1, 2, 6, 7, 11,
// 16, 21 and 22 carry base + bin; the rest are "00000". With base 300, bin 1 gives "00301" and the
// whole string is 175 characters.
std::string packed(int base) {
    std::string text;
    for (int b = 1; b <= 35; ++b) {
        const bool used = b == 1 || b == 2 || b == 6 || b == 7 || b == 11 || b == 16 || b == 21 || b == 22;
        text += used ? formatNumber(base + b, "00000") : std::string("00000");
    }
    return text;
}

// A table-S batch row keyed by serial. Its actual values come from base 303 against the set
// values' 300, so each of the eight used bins weighs 3 kg over its set point, for example bin 1
// set 301 and actual 304.
DbRow rowOf(int serial) {
    DbRow row;
    row.set("Sp1", 0LL);
    row.set("PrD", std::string("12-14"));
    row.set("PTm", std::string("081500"));
    row.set("BN", static_cast<long long>(serial));
    row.set("HCo", std::string("45"));
    row.set("SN", 2524.0);
    row.set("Na", std::string("25-24.0-150"));
    row.set("M3", 3.0);
    row.set("CN", 1100.0 + serial % 50);
    row.set("SVal", packed(300));
    row.set("AVal", packed(303));
    return row;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Ends the program with status 1 and the driver's message when a connection fails, so the callers
// below never hold a broken connection.
fleet::PgConnection must(Result<fleet::PgConnection> c) {
    if (!c) {
        std::fprintf(stderr, "%s\n", c.error().message.c_str());
        std::exit(1);
    }
    return std::move(*c);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fleet_mirror SUPERUSER_CONNINFO PORT [catch-up batches] [lag samples]\n");
        return 2;
    }
    const std::string super = argv[1];
    const std::string port = argv[2];
    const int catchUp = argc > 3 ? std::atoi(argv[3]) : 10500;
    const int samples = argc > 4 ? std::atoi(argv[4]) : 200;

    // Connects to the maintenance database, because fleet_bench cannot be dropped or created while
    // connected to it. FORCE ends any sessions left over from an earlier run.
    auto admin = must(fleet::PgConnection::connect(super + " dbname=postgres"));
    (void)admin.exec("DROP DATABASE IF EXISTS fleet_bench WITH (FORCE)");
    if (auto made = admin.exec("CREATE DATABASE fleet_bench"); !made) return std::fprintf(stderr, "%s\n", made.error().message.c_str()), 1;
    auto db = must(fleet::PgConnection::connect(super + " dbname=fleet_bench"));
    // The migration runs before the role is created, because CREATE ROLE ... IN ROLE needs
    // kelmar_mirror to exist already.
    if (!fleet::migrate(db)) return 1;
    (void)db.exec("DROP ROLE IF EXISTS bench_plant");
    (void)db.exec("CREATE ROLE bench_plant LOGIN PASSWORD 'bench-pw' IN ROLE kelmar_mirror");

    const fs::path data = fs::temp_directory_path() / ("kelmar-fleet-bench-" + std::to_string(::getpid()));
    fs::create_directories(data);
    // libpq ignores a password file that group or others can read, hence the 0600 that follows.
    std::ofstream(data / "pgpass") << "*:*:*:bench_plant:bench-pw\n";
    fs::permissions(data / "pgpass", fs::perms(0600));
    FleetSite site;
    site.conninfo = "host=127.0.0.1 port=" + port + " dbname=fleet_bench user=bench_plant passfile=" + (data / "pgpass").string();
    site.code = "BENCH";
    site.name = "bench";
    std::ofstream(data / kFleetSiteFile) << "conninfo = " << site.conninfo << "\ncode = BENCH\n";

    // A week offline: the outbox of seven working days, stored as the writers store them.
    const int perDay = (catchUp + 6) / 7;
    int stored = 0;
    // stored counts across all days, so the last days may get fewer rows or none. With catchUp 10,
    // perDay is (10+6)/7 = 2 and the loop stops after the fifth day. The default of 10500 gives
    // 1500 a day.
    for (int day = 0; day < 7 && stored < catchUp; ++day) {
        const std::string date = "202612" + formatNumber(day + 7, "00");
        auto month = openMonthDatabase(data, date);
        if (!month) return 1;
        (void)month->transaction([&](Database& d) -> Status {
            // Serials restart at 1 for each date. The first failing store's status is returned
            // from the transaction callback.
            for (int s = 1; s <= perDay && stored < catchUp; ++s, ++stored) {
                if (Status ok = storeBatchRow(d, date, s, rowOf(s)); !ok) return ok;
            }
            return {};
        });
    }
    {
        // The plant's side of a round alone: reading the outbox and its rows of table S.
        OutboxReader reader(data);
        (void)reader.load();
        // load() runs before the timer starts, so only next() is measured.
        const auto r0 = std::chrono::steady_clock::now();
        auto round = reader.next(2000);
        std::printf("reading 2000 outbox rows with their rows of table S: %.0f ms\n",
                    seconds(std::chrono::steady_clock::now() - r0) * 1000);
    }
    FleetMirror catching(data, site);
    const auto t0 = std::chrono::steady_clock::now();
    if (Status sent = catching.sendPending(); !sent) return std::fprintf(stderr, "%s\n", sent.error().message.c_str()), 1;
    const double took = seconds(std::chrono::steady_clock::now() - t0);
    // Eight material rows per batch, one for each used bin in packed().
    std::printf("catch-up: %d batches (%d material rows) in %.2f s on one connection: %.0f batches/s\n", stored,
                stored * 8, took, stored / took);

    // Steady state: one batch at a time at irregular moments, the mirror's thread running.
    FleetMirror steady(data, site);
    steady.start();
    // A fixed seed makes the pauses between samples repeat from run to run.
    std::mt19937 random(28);
    std::vector<double> lags;
    auto central = must(fleet::PgConnection::connect(super + " dbname=fleet_bench"));
    for (int i = 1; i <= samples; ++i) {
        // The SQL below repeats this work date in ISO form, so both must change together. The date
        // lies outside the catch-up days, so the serials here don't collide with the ones stored
        // earlier.
        const std::string date = "20261215";
        auto month = openMonthDatabase(data, date);
        if (!month) return 1;
        // The lag clock starts before the local store, so it includes the plant's own commit.
        const auto at = std::chrono::steady_clock::now();
        if (!storeBatchRow(*month, date, i, rowOf(i))) return 1;
        // Polls every 2 ms, so each lag may be up to about 2 ms plus one query longer than the
        // true value.
        for (;;) {
            auto found = central.exec("SELECT 1 FROM batches WHERE plant = 'BENCH' AND work_date = '2026-12-15' AND serial = $1",
                                      {std::to_string(i)});
            if (found && !found->rows.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        lags.push_back(seconds(std::chrono::steady_clock::now() - at) * 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 300));
    }
    steady.stop();
    std::sort(lags.begin(), lags.end());
    // Rank by index floor(p·(n−1)). With 200 samples, p50 is element 99 and p99 is element 197.
    auto pct = [&](double p) { return lags[static_cast<std::size_t>(p * (lags.size() - 1))]; };
    std::printf("lag from the plant's commit to the central commit, %zu batches: p50 %.0f ms, p99 %.0f ms, max %.0f ms\n",
                lags.size(), pct(0.5), pct(0.99), lags.back());
    fs::remove_all(data);
    return 0;
}
