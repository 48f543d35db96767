#include "reports/report_open.h"

#include <sys/stat.h>

#include "records/production_store.h"
#include "reports/report_build.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

struct FileStamp {
    long long size = -1;
    long long modifiedNs = 0;
    bool sideFiles = false;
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
        if (fs::exists(side, ec)) stamp.sideFiles = true;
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

OpenedReport openReport(const Plant& layout, ReportKind kind, const std::string& date, ReadOnlyDatabase::Mode how) {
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
    if (how == ReadOnlyDatabase::Mode::Snapshot) {
        const FileStamp before = stampOf(*path);
        if (!before.sideFiles) {
            OpenedReport out = readWith(layout, kind, date, *path, ReadOnlyDatabase::Mode::Snapshot);
            if (stampOf(*path) == before) return out;
        }
    }
    return readWith(layout, kind, date, *path, ReadOnlyDatabase::Mode::Shared);
}

}  // namespace kelmar
