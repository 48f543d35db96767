#include "records/batch_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/cp949.h"
#include "platform/durable_file.h"
#include "platform/kill_point.h"
#include "records/print_layout.h"
#include "records/production_store.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCategory = "batch-log";

Error logged(std::string message) { return loggedError(kCategory, std::move(message)); }

// True for a line that is valid UTF-8 and holds at least one character beyond ASCII:
// such a line comes from the logs written before the code page 949 ones. A code page 949
// line is hardly ever valid UTF-8 (its trail bytes above 0xBF break every sequence).
bool isUtf8WithNonAscii(std::string_view line) {
    bool wide = false;
    for (std::size_t i = 0; i < line.size();) {
        const auto c = static_cast<unsigned char>(line[i]);
        int extra = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) extra = 1;
        else if (c >= 0xE0 && c <= 0xEF) extra = 2;
        else if (c >= 0xF0 && c <= 0xF4) extra = 3;
        else return false;
        if (i + extra >= line.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(line[i + k]) & 0xC0) != 0x80) return false;
        }
        wide = true;
        i += extra + 1;
    }
    return wide;
}

std::string tenths(double value) { return formatNumber(value * 10.0, "000"); }

// A weight in its five places. A value too wide for them is written with fewer decimals
// rather than losing its leading digits (1234.5 on a one-decimal scale gives "01235",
// not "234.5"), and the event is recorded for the maintainer.
std::string weightField(int bin, float value, int pnt) {
    const std::string_view pattern = paddedWeightPattern(pnt);
    PackedNumber packed = packNumber(decimalOf(value), pattern, 5);
    if (packed.adjusted) {
        diag().write(kCategory, "bin " + std::to_string(bin) + " value " + formatGeneral(decimalOf(value)) +
                                    " does not fit five places; logged as " + packed.text);
    }
    return alignRight(packed.text, 5);
}

}  // namespace

Result<fs::path> batchLogPath(const Plant& plant, const std::string& workDate) {
    return batchLogPath(fs::path(plant.DataPath), workDate);
}

Result<fs::path> batchLogPath(const fs::path& dataFolder, const std::string& workDate) {
    auto folder = logFolderPath(dataFolder, workDate);
    if (!folder) return folder.error();
    return *folder / (workDate.substr(4, 4) + ".Txt");
}

std::string batchLogLine(const Plant& plant) {
    const BatchRecord& r = plant.finished[1];
    const AggregateCorrection& a = plant.aggregates;
    const int gravels = std::clamp(a.GradingGravelCount, 0, 5);
    const int sands = std::clamp(a.GradingSandCount, 0, 5);

    std::string out = "B";
    out += formatNumber(plant.DaySerial, "0000");
    out += formatNumber(plant.BatchNo, "0000");
    out += r.PrD;
    out += r.PTm;
    out += formatNumber(val(r.CCt), "00");
    out += formatNumber(decimalOf(r.M3), "00.00");
    out += formatNumber(decimalOf(r.CN), "0000");
    out += formatNumber(r.SN, "0000");
    out += cp949Fit(r.Na, 11);
    out += std::string(20, '0');
    out += formatNumber(gravels, "0") + formatNumber(sands, "0") + "0";

    // Moisture: the gravel bins and sand bins that take part in the corrections, then
    // sand bins 4 and 5.
    for (int j = 1; j <= gravels; ++j) out += tenths(packedValue(r.MOS, j, 5));
    for (int j = 1; j <= sands; ++j) out += tenths(packedValue(r.MOS, 5 + j, 5));
    out += tenths(packedValue(r.MOS, 9, 5));
    out += tenths(packedValue(r.MOS, 10, 5));

    // Grading cells (j, i) sit at 20j + 4i - 23, which is field 5(j - 1) + i of width 4.
    for (int j = 1; j <= gravels; ++j) {
        for (int i = 1; i <= sands; ++i) out += tenths(packedValue(r.LpG, 5 * (j - 1) + i, 4));
    }
    for (int j = 1; j <= sands; ++j) {
        for (int i = 1; i <= gravels; ++i) out += tenths(packedValue(r.LpS, 5 * (j - 1) + i, 4));
    }

    for (const MaterialSlot& slot : plant.materialSlots) {
        const int b = slot.BinNo;
        if (b < 1 || b > kBinCount) continue;
        const int pnt = pntOfBin(plant, b);
        out += formatNumber(b, "00");
        out += weightField(b, r.SetKg[b], pnt);
        out += weightField(b, r.ActKg[b], pnt);
    }
    return out;
}

std::string batchLogBytes(const Plant& plant, const DateTime& now) {
    return utf8ToCp949(formatDate(now, "hhmmss") + " " + batchLogLine(plant));
}

Status appendLogLine(const fs::path& dataFolder, const std::string& workDate, std::string_view text) {
    // Every failure carries the line itself, so that the maintainer can still recover it.
    auto lost = [&text](const std::string& reason) {
        return logged("batch log line not written, " + reason + ": " + cp949ToUtf8(text));
    };

    auto path = batchLogPath(dataFolder, workDate);
    if (!path) return lost(path.error().message);
    const fs::path folder = path->parent_path();

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return lost("cannot create " + folder.string() + " (" + ec.message() + ")");

    const std::string line = std::string(text) + "\r\n";
    const bool existed = fs::exists(*path, ec);
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return lost("cannot open " + path->string() + " (" + std::strerror(errno) + ")");

    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    killPoint("log-append");
    // One write for the whole line, so that the file never holds half a batch.
    const ssize_t written = ::write(fd, line.data(), line.size());
    if (written != static_cast<ssize_t>(line.size())) {
        const std::string reason = written < 0 ? std::strerror(errno) : "short write";
        if (written > 0 && sized) (void)::ftruncate(fd, before.st_size);
        ::close(fd);
        return lost("cannot write " + path->string() + " (" + reason + ")");
    }
    if (::fsync(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::close(fd);
        return lost("not flushed to " + path->string() + " (" + reason + ")");
    }
    if (::close(fd) != 0) return lost("not closed " + path->string() + " (" + std::strerror(errno) + ")");
    if (!existed) {
        // A new day's file: its name must survive a power cut as well as its contents.
        if (Status synced = syncPath(folder, true); !synced) return lost("folder not flushed: " + synced.error().message);
    }
    return {};
}

Status writeBatchLog(const Plant& plant, const DateTime& now) {
    return appendLogLine(plant.DataPath, plant.WorkDate, batchLogBytes(plant, now));
}

Result<std::vector<std::string>> readLogLines(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::vector<std::string>{};
    std::ifstream in(path, std::ios::binary);
    if (!in) return logged("cannot read " + path.string());
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return splitLogLines(text);
}

std::vector<std::string> splitLogLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Lines of the old UTF-8 logs are brought to the bytes the columns are counted in.
        if (isUtf8WithNonAscii(line)) line = utf8ToCp949(line);
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::optional<LoggedBatch> parseLogLine(std::string_view line) {
    // "hhmmss B" and the serial, batch number, date, time, batch of order, volume, truck and design.
    constexpr std::size_t kDesignEnd = 42;
    if (line.size() < kDesignEnd || line.substr(6, 2) != " B") return std::nullopt;
    LoggedBatch batch;
    batch.serial = val(line.substr(8, 4));
    batch.batchNo = static_cast<int>(val(line.substr(12, 4)));
    batch.volumeM3 = val(line.substr(29, 5));
    batch.truck = val(line.substr(34, 4));
    batch.design = val(line.substr(38, 4));
    return batch;
}

}  // namespace kelmar
