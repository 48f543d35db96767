#include "reports/report_open.h"

#include <sys/stat.h>

#include "records/production_store.h"
#include "reports/report_build.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

// A file that keeps changing under a lock-free read is read with the shared lock at last.
constexpr int kSnapshotAttempts = 3;

struct FileStamp {
    long long size = -1;
    long long modifiedNs = 0;
    bool log = false;  // a write-ahead log or rollback journal lies beside the file
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const fs::path& path) {
    FileStamp stamp;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        stamp.size = static_cast<long long>(info.st_size);
        stamp.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec;
    }
    std::error_code ec;
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path side = path;
        side += suffix;
        if (fs::exists(side, ec)) stamp.log = true;
    }
    return stamp;
}

OpenedReport readWith(const Plant& layout, ReportKind kind, const std::string& date, const fs::path& path,
                      ReadOnlyDatabase::Mode how) {
    OpenedReport out;
    out.monthPath = path.string();
    bool damaged = false;
    auto db = ReadOnlyDatabase::open(path, how, &damaged);
    if (!db) {
        out.state = damaged ? MonthFileState::Damaged : MonthFileState::Unreadable;
        out.report = buildReport(layout, nullptr, kind, date);
        out.report.message = monthFileMessage(out.state);
        return out;
    }
    out.report = buildReport(layout, &*db, kind, date);
    if (!out.report.message.empty()) {
        // A query that fails on a file that opened: damage deeper in the file.
        out.state = MonthFileState::Damaged;
        out.report = buildReport(layout, nullptr, kind, date);
        out.report.message = monthFileMessage(out.state);
    }
    return out;
}

}  // namespace

std::string monthFileMessage(MonthFileState state) {
    switch (state) {
        case MonthFileState::Read: return "";
        case MonthFileState::Missing: return "이 달의 생산 Data 파일이 없습니다";
        case MonthFileState::Damaged: return "생산 Data 파일이 손상되어 읽지 못했습니다 (손상된 파일은 보관됩니다)";
        case MonthFileState::Unreadable: return "생산 Data 파일을 열지 못했습니다";
    }
    return "";
}

OpenedReport openReport(const Plant& layout, ReportKind kind, const std::string& date) {
    const bool needsFile = kind != ReportKind::Title && kind != ReportKind::Designs;
    auto path = monthDatabasePath(layout, date);
    if (!needsFile || !path) {
        OpenedReport out;
        out.report = buildReport(layout, nullptr, kind, date);
        if (!path && needsFile) {
            out.state = MonthFileState::Unreadable;
            out.report.message = monthFileMessage(out.state);
        }
        return out;
    }
    std::error_code ec;
    if (!fs::exists(*path, ec)) {
        OpenedReport out;
        out.state = MonthFileState::Missing;
        out.monthPath = path->string();
        out.report = buildReport(layout, nullptr, kind, date);
        out.report.message = monthFileMessage(out.state);
        return out;
    }
    // The month file is written by the batch writer in WAL mode. While a writer has it
    // open (or one stopped without closing it), its log and shared-memory index lie beside
    // it, and a reader goes through them; SQLite opens the index read-only where the
    // reader may not write it. Without a log the file alone holds every committed row, but
    // a reader that opened it through the log machinery would create the log and the index
    // (and fail where it may not create files): the file is read as it stands instead, and
    // read again when a writer changed it or opened a log meanwhile.
    for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
        const FileStamp before = stampOf(*path);
        if (before.log) break;
        OpenedReport out = readWith(layout, kind, date, *path, ReadOnlyDatabase::Mode::Snapshot);
        if (stampOf(*path) == before) return out;
    }
    return readWith(layout, kind, date, *path, ReadOnlyDatabase::Mode::Shared);
}

}  // namespace kelmar
