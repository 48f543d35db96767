// The batch writer and its write-ahead file: entries written in order off the caller's
// thread, completed from the file after a crash at any moment between the writes, kept
// and retried while the disk refuses them, and never given a serial that exists.
#include "records/batch_recorder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <fstream>
#include <iterator>

#include "platform/clock.h"
#include "platform/cp949.h"
#include "records/batch_entries.h"
#include "records/batch_log.h"
#include "records/production_store.h"
#include "support/scratch_data_folder.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using test::ScratchDataFolder;
using test::tableRows;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BatchRecorderTest : public ::testing::Test {
protected:
    BatchRecorderTest() {
        plant.DataPath = folder.path().string();
        plant.WorkDate = "20261212";
        plant.scales[1].Pnt = 0;
        plant.bins[1].BnSe = 1;
        plant.bins[1].BnSc = 1;
        plant.materialSlots.clear();
        plant.materialSlots.push_back(MaterialSlot{});
        plant.materialSlots.back().BinNo = 1;
    }

    // A loaded batch as the end of batch hands it over, counters advanced.
    BatchEntry nextBatch(const std::string& name = "25-18.0-120") {
        plant.DaySerial += 1;
        plant.BatchNo = static_cast<int>(plant.DaySerial);
        BatchRecord& r = plant.finished[1];
        r = BatchRecord{};
        r.PrD = "12-12";
        r.PTm = "0815" + formatNumber(plant.DaySerial, "00");
        r.CCt = "11";
        r.SN = 25;
        r.Na = name;
        r.M3 = 2.5f;
        r.CN = 1234;
        r.SetKg[1] = 820;
        r.ActKg[1] = 823;
        plant.StoredSerial = plant.DaySerial;
        return loadedBatchEntry(plant, clock.now());
    }

    std::vector<DbRow> rows() { return tableRows(*monthDatabasePath(plant, plant.WorkDate), productionSchema(), "S"); }
    std::vector<std::string> logLines() { return readLogLines(*batchLogPath(plant, plant.WorkDate)).valueOr({}); }
    fs::path journalPath() const { return folder / kBatchJournalName; }

    ScratchDataFolder folder;
    Plant plant;
    VirtualClock clock{DateTime{2026, 12, 12, 8, 15, 30, 0}};
};

TEST_F(BatchRecorderTest, TheThreadStoresLogsAndNotesTheMixingSecondsInOrder) {
    BatchRecorder recorder(folder.path());
    recorder.start();
    recorder.submit(nextBatch("고강도25-18-120"));
    recorder.submit(mixingSecondsEntry(plant, 43.4));
    recorder.submit(nextBatch());
    ASSERT_TRUE(recorder.waitUntilWritten(std::chrono::seconds(10)));
    recorder.stop();

    const std::vector<DbRow> stored = rows();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].text("HCo"), "43");
    EXPECT_EQ(stored[1].text("HCo"), " ");
    EXPECT_EQ(stored[0].text("Na"), "고강도25-18-120");

    // The log is in code page 949 with CR LF; the Korean name takes two bytes a
    // character, so the 11-byte column holds "고강도25-18" and the columns after it
    // stay where the plant's tools read them.
    const std::string text = readAll(*batchLogPath(plant, plant.WorkDate));
    const std::string first = text.substr(0, text.find("\r\n"));
    EXPECT_EQ(first.substr(42, 11), utf8ToCp949("고강도25-18"));
    EXPECT_EQ(first.substr(53, 20), std::string(20, '0'));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 2);
    EXPECT_EQ(parseLogLine(first)->serial, 1);

    // Every entry is done: the write-ahead file is empty again.
    EXPECT_EQ(fs::file_size(journalPath()), 0u);
}

// A crash can come after any write of an entry; the next start completes it from the
// file, without a second row or a second log line.
TEST_F(BatchRecorderTest, AnEntryCutAfterAnyOfItsWritesIsCompletedOnceAtTheNextStart) {
    const struct {
        const char* name;
        bool stored;
        bool logged;
    } cases[] = {{"only in the write-ahead file", false, false},
                 {"row committed, log line missing", true, false},
                 {"row and log line, done mark missing", true, true}};
    for (const auto& c : cases) {
        ScratchDataFolder scratch;
        plant.DataPath = scratch.path().string();
        plant.DaySerial = 0;
        const BatchEntry first = nextBatch();
        BatchEntry cut = nextBatch();
        {
            BatchRecorder earlier(scratch.path());
            earlier.submit(first);
            ASSERT_TRUE(earlier.writePending()) << c.name;
            // The second entry as a crash leaves it: appended, then only some writes done.
            BatchJournal journal(scratch.path() / kBatchJournalName);
            ASSERT_TRUE(journal.open(0)) << c.name;
            ASSERT_TRUE(journal.append(cut)) << c.name;
            if (c.stored) {
                auto db = openMonthDatabase(scratch.path(), cut.workDate);
                ASSERT_TRUE(db && storeBatchRow(*db, cut.workDate, cut.serial, cut.row)) << c.name;
            }
            if (c.logged) {
                ASSERT_TRUE(appendLogLine(scratch.path(), cut.workDate, cut.logLine)) << c.name;
            }
        }
        BatchRecorder next(scratch.path());
        ASSERT_TRUE(next.completeUnfinished()) << c.name;
        const std::vector<DbRow> stored = rows();
        ASSERT_EQ(stored.size(), 2u) << c.name;
        EXPECT_EQ(stored[1].real("TN"), 2) << c.name;
        const std::vector<std::string> lines = logLines();
        ASSERT_EQ(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines[1], cut.logLine) << c.name;
        EXPECT_TRUE(readJournal(scratch.path() / kBatchJournalName)->unfinished().empty()) << c.name;
    }
}

TEST_F(BatchRecorderTest, ATornAppendIsCutOffAndADamagedEntryInTheMiddleSkipped) {
    BatchEntry a = nextBatch(), b = nextBatch(), c = nextBatch();
    {
        BatchJournal journal(journalPath());
        ASSERT_TRUE(journal.open(0));
        for (BatchEntry* e : {&a, &b, &c}) ASSERT_TRUE(journal.append(*e));
    }
    std::string bytes = readAll(journalPath());
    const std::size_t frame = bytes.size() / 3;
    bytes[frame + 20] ^= 0x55;         // b damaged
    bytes += bytes.substr(0, frame / 2);  // a torn append at the end
    std::ofstream(journalPath(), std::ios::binary | std::ios::trunc) << bytes;

    auto contents = readJournal(journalPath());
    ASSERT_TRUE(contents);
    ASSERT_EQ(contents->entries.size(), 2u);
    EXPECT_EQ(encodeEntry(contents->entries[0]), encodeEntry(a));
    EXPECT_EQ(encodeEntry(contents->entries[1]), encodeEntry(c));
    EXPECT_EQ(contents->damagedFrames, 1);
    EXPECT_EQ(contents->soundLength, 3 * frame);

    BatchJournal reopened(journalPath());
    ASSERT_TRUE(reopened.open(0));
    EXPECT_EQ(fs::file_size(journalPath()), 3 * frame) << "the torn end is cut off";
}

// The disk refuses every write beyond a few bytes: the batch stays in memory, the writer
// says it fails, and once the disk takes writes again everything is written once.
TEST_F(BatchRecorderTest, ARefusingDiskKeepsTheBatchesAndWritesThemOnceItTakesWritesAgain) {
    BatchRecorder recorder(folder.path());
    recorder.submit(nextBatch());
    ASSERT_TRUE(recorder.writePending());

    struct rlimit normal {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &normal), 0);
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = normal;
    tiny.rlim_cur = 16;  // every file past 16 bytes refuses growth, as a full disk does
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
    recorder.submit(nextBatch());
    recorder.submit(nextBatch());
    const bool written = recorder.writePending();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &normal), 0);

    EXPECT_FALSE(written);
    EXPECT_TRUE(recorder.failing());
    EXPECT_EQ(recorder.unwritten(), 2u);
    EXPECT_EQ(recorder.onlyInMemory(), 2u);
    EXPECT_EQ(rows().size(), 1u);

    ASSERT_TRUE(recorder.writePending());
    EXPECT_FALSE(recorder.failing());
    EXPECT_EQ(recorder.unwritten(), 0u);
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_EQ(logLines().size(), 3u);
}

// A real small disk that fills up, and one that turns read-only: the batches wait in
// memory (the write-ahead file cannot take them either) and are written once each when
// the disk takes writes again. Needs the right to mount a tmpfs; skipped without it.
TEST_F(BatchRecorderTest, AFullAndAReadOnlyDiskKeepTheBatchesUntilTheyCanBeWritten) {
    const fs::path disk = folder / "disk";
    fs::create_directories(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=2m") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
    struct Unmount {
        fs::path at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const struct {
        const char* name;
        void (*refuse)(const fs::path&);
        void (*allow)(const fs::path&);
    } cases[] = {
        {"full",
         [](const fs::path& d) {
             std::ofstream filler(d / "filler", std::ios::binary);
             const std::string block(64 * 1024, 'x');
             while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
             }
         },
         [](const fs::path& d) { fs::remove(d / "filler"); }},
        {"read-only",
         [](const fs::path& d) { ASSERT_EQ(::mount(nullptr, d.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0); },
         [](const fs::path& d) { ASSERT_EQ(::mount(nullptr, d.c_str(), nullptr, MS_REMOUNT, "size=2m"), 0); }},
    };
    plant.DataPath = disk.string();
    plant.DaySerial = 0;
    BatchRecorder recorder(disk);
    recorder.submit(nextBatch());
    ASSERT_TRUE(recorder.writePending());
    std::size_t expected = 1;
    for (const auto& c : cases) {
        // The writer lets go of its files (a file open for writing keeps a disk from
        // turning read-only); it opens them again at its next entry.
        recorder.stop();
        c.refuse(disk);
        recorder.submit(nextBatch());
        recorder.submit(mixingSecondsEntry(plant, 40));
        EXPECT_FALSE(recorder.writePending()) << c.name;
        EXPECT_TRUE(recorder.failing()) << c.name;
        EXPECT_EQ(recorder.unwritten(), 2u) << c.name;
        c.allow(disk);
        ASSERT_TRUE(recorder.writePending()) << c.name;
        expected += 1;
        const std::vector<DbRow> stored = rows();
        ASSERT_EQ(stored.size(), expected) << c.name;
        EXPECT_EQ(stored.back().text("HCo"), "40") << c.name;
        EXPECT_EQ(logLines().size(), expected) << c.name;
    }
    recorder.stop();
}

// The day's serial continues after the highest one any record holds: a batch only in
// the log (its month file damaged and set aside) or only in the write-ahead file (the
// disk full) still owns its serial.
TEST_F(BatchRecorderTest, TheDaysSerialAndVolumeComeFromTheDatabaseTheLogAndTheWriteAheadFile) {
    const struct {
        const char* name;
        bool inDb, inLog, inJournal;
    } cases[] = {{"database only", true, false, false},
                 {"day log only", false, true, false},
                 {"write-ahead file only", false, false, true},
                 {"everywhere", true, true, true}};
    for (const auto& c : cases) {
        ScratchDataFolder scratch;
        plant.DataPath = scratch.path().string();
        plant.DaySerial = 0;
        BatchRecorder recorder(scratch.path());
        recorder.submit(nextBatch());
        ASSERT_TRUE(recorder.writePending());
        BatchEntry latest = nextBatch();
        if (c.inDb) {
            auto db = openMonthDatabase(scratch.path(), latest.workDate);
            ASSERT_TRUE(db && storeBatchRow(*db, latest.workDate, latest.serial, latest.row));
        }
        if (c.inLog) {
            ASSERT_TRUE(appendLogLine(scratch.path(), latest.workDate, latest.logLine));
        }
        if (c.inJournal) {
            BatchJournal journal(scratch.path() / kBatchJournalName);
            ASSERT_TRUE(journal.open(0) && journal.append(latest));
        }
        ASSERT_TRUE(wkNugeRead(plant)) << c.name;
        EXPECT_EQ(plant.DaySerial, 2) << c.name;
        EXPECT_EQ(plant.BatchNo, 2) << c.name;
        EXPECT_DOUBLE_EQ(plant.DayVolume, 5.0) << c.name;
    }
}

TEST_F(BatchRecorderTest, LogsWrittenInUtf8AreStillRead) {
    const fs::path path = *batchLogPath(plant, plant.WorkDate);
    fs::create_directories(path.parent_path());
    const std::string old = "081530 B0007000712-120815011302.5012340025고강도25-18-1200000";
    std::ofstream(path, std::ios::binary) << old << "\n";
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], utf8ToCp949(old));
    const auto batch = parseLogLine(lines[0]);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->serial, 7);
    EXPECT_DOUBLE_EQ(batch->volumeM3, 2.5);
    EXPECT_EQ(batch->truck, 1234);
    EXPECT_EQ(batch->design, 25);
}

}  // namespace
}  // namespace kelmar
