#include "records/batch_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

#include "core/format.h"
#include "platform/diag_log.h"
#include "platform/durable_file.h"
#include "records/print_layout.h"
#include "records/production_store.h"

namespace kelmar {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCategory = "batch-log";

Error logged(std::string message) { return loggedError(kCategory, std::move(message)); }

// Padded with blanks and cut to `width` characters (not bytes: a Korean name is never
// split inside a character).
std::string padCut(std::string_view text, int width) {
    std::string out;
    int taken = 0;
    for (std::size_t i = 0; i < text.size() && taken < width; ++taken) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        out.append(text, i, next - i);
        i = next;
    }
    return out + std::string(static_cast<std::size_t>(width - taken), ' ');
}

std::string tenths(double value) { return formatNumber(value * 10.0, "000"); }

// A weight in its five places. A value too wide for them is written with fewer decimals
// rather than losing its leading digits (1234.5 on a one-decimal scale gives "01235",
// not "234.5"), and the event is recorded for the maintainer.
std::string weightField(int bin, float value, int pnt) {
    const std::string_view pattern = pnt == 0 ? "00000" : pnt == 1 ? "000.0" : "00.00";
    PackedNumber packed = packNumber(decimalOf(value), pattern, 5);
    if (packed.adjusted) {
        diag().write(kCategory, "bin " + std::to_string(bin) + " value " + formatGeneral(decimalOf(value)) +
                                    " does not fit five places; logged as " + packed.text);
    }
    return alignRight(packed.text, 5);
}

}  // namespace

Result<fs::path> batchLogPath(const Plant& plant, const std::string& workDate) {
    auto folder = logFolderPath(plant, workDate);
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
    out += padCut(r.Na, 11);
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

Status writeBatchLog(const Plant& plant, const Clock& clock) {
    const std::string text = formatDate(clock.now(), "hhmmss") + " " + batchLogLine(plant);
    // Every failure carries the line itself, so that the maintainer can still recover it.
    auto lost = [&text](const std::string& reason) { return logged("batch log line not written, " + reason + ": " + text); };

    auto path = batchLogPath(plant, plant.WorkDate);
    if (!path) return lost(path.error().message);
    const fs::path folder = path->parent_path();

    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return lost("cannot create " + folder.string() + " (" + ec.message() + ")");

    const std::string line = text + "\n";
    const bool existed = fs::exists(*path, ec);
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return lost("cannot open " + path->string() + " (" + std::strerror(errno) + ")");

    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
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

}  // namespace kelmar
