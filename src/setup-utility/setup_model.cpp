/*
 * Holds the scale and bin set-up as two text grids, edits them key by key and stores them in
 * tables Sc and Bn of the calibration database. The constructor and open() start from the packed
 * defaults and overlay the stored rows; fillGrids then turns scales_ and bins_ into grid text, and
 * from there on the grids are the working copy. keyOnCell and the box methods change only grid
 * text and box state, and leave any refusal in message_. storeScales and storeBins read the grids
 * back through scale() and bin() and write every row in one transaction, stamping Tm1 with the
 * clock and Dam1 with the writer.
 */
#include "setup-utility/setup_model.h"

#include <algorithm>
#include <utility>

#include "calibration/calibration_store.h"
#include "core/format.h"
#include "platform/database.h"
#include "platform/diag_log.h"

namespace kelmar {
namespace {

constexpr const char* kFuScText = "05000050000500005000050000150000800015000002000020000000000000000000000000000000";
constexpr const char* kEnkgText = "2222215122000000";
constexpr const char* kPntText = "0000001022000000";
constexpr const char* kSoJaText = "1122233455000000";
constexpr const char* kBnSeText = "11000111001110011000111000000000000";
constexpr const char* kBnScText = "0102000000030405000006070700000808000000091010000000000000000000000000";
constexpr const char* kStampPattern = "yyyymmddhhmmss";
constexpr int kScaleGridRows = 4;
constexpr int kBinGridRows = 2;

Error logged(std::string message) { return loggedError("set-up", std::move(message)); }

// Sc and Bn rows are found by their one-based number Co, given as a 64-bit integer.
DbValue key(int co) { return DbValue{static_cast<long long>(co)}; }

long long whole(const std::string& cell) { return std::llround(val(cell)); }

}  // namespace

OneBased<ScaleSetup, kScaleRows> defaultScaleSetup() {
    OneBased<ScaleSetup, kScaleRows> scales{};
    for (int s = 1; s <= kScaleRows; ++s) {
        scales[s].FuSc = static_cast<float>(packedValue(kFuScText, s, 5));
        scales[s].Enkg = static_cast<int>(packedValue(kEnkgText, s, 1));
        scales[s].Pnt = static_cast<int>(packedValue(kPntText, s, 1));
        scales[s].SoJa = static_cast<int>(packedValue(kSoJaText, s, 1));
    }
    return scales;
}

OneBased<BinSetup, kBinCount> defaultBinSetup() {
    OneBased<BinSetup, kBinCount> bins{};
    for (int b = 1; b <= kBinCount; ++b) {
        bins[b].BnSe = static_cast<int>(packedValue(kBnSeText, b, 1));
        bins[b].BnSc = static_cast<int>(packedValue(kBnScText, b, 2));
    }
    return bins;
}

SetupModel::SetupModel(std::filesystem::path database, const Clock& clock, std::string writer)
    : database_(std::move(database)), clock_(clock), writer_(std::move(writer)) {
    // The grids exist before open(), so a model whose open() fails still shows complete default
    // grids.
    scales_ = defaultScaleSetup();
    bins_ = defaultBinSetup();
    fillGrids();
}

Status SetupModel::open() {
    // Reset so that a repeated open() does not keep values from an earlier read.
    scales_ = defaultScaleSetup();
    bins_ = defaultBinSetup();
    Status result;
    auto db = Database::open(database_, calibrationSchema());
    if (!db) {
        result = logged("set-up not read: " + db.error().message);
    } else {
        const std::string now = formatDate(clock_.now(), kStampPattern);
        // The first failed seek or add ends the lambda with its error. Values read before it stay
        // in scales_ and bins_ and are shown.
        result = db->transaction([&](Database& d) -> Status {
            for (int co = 1; co <= kScaleRows; ++co) {
                auto found = d.seek("Sc", {key(co)});
                if (!found) return found.error();
                if (!found->has_value()) continue;  // created only when the scale grid is stored
                const DbRow& row = **found;
                scales_[co] = ScaleSetup{static_cast<float>(row.real("FuSc")), static_cast<int>(row.integer("Enkg")),
                                         static_cast<int>(row.integer("Pnt")), static_cast<int>(row.integer("SoJa"))};
            }
            for (int co = 1; co <= kBinCount; ++co) {
                auto found = d.seek("Bn", {key(co)});
                if (!found) return found.error();
                if (found->has_value()) {
                    bins_[co] = BinSetup{static_cast<int>((*found)->integer("BnSe")),
                                         static_cast<int>((*found)->integer("BnSc"))};
                    continue;
                }
                // A missing Bn row is written at once from the default, so storeBins later finds a
                // row for every bin and only has to update.
                DbRow row;
                row.set("Co", static_cast<long long>(co));
                row.set("BnSe", static_cast<long long>(bins_[co].BnSe));
                row.set("BnSc", static_cast<long long>(bins_[co].BnSc));
                // Text columns get one blank and Sp1..Sp3 get zero, the same fill a new Sc row
                // gets.
                for (const char* text : {"Na", "ST1", "ST2", "ST3", "Tm", "Dam"}) row.set(text, " ");
                for (const char* number : {"Sp1", "Sp2", "Sp3"}) row.set(number, 0LL);
                row.set("Tm1", now);
                row.set("Dam1", writer_);
                if (Status added = d.add("Bn", row); !added) return added;
            }
            return {};
        });
        if (!result) result = logged("set-up not read: " + result.error().message);
    }
    // Runs whether or not the read succeeded.
    fillGrids();
    return result;
}

void SetupModel::fillGrids() {
    // An extra row 0 and column 0 hold the headings, so value cells are one-based like the tables:
    // the scale grid is 5 rows by kScaleRows + 1 columns.
    scaleGrid_.resize(kScaleGridRows + 1, kScaleRows + 1);
    binGrid_.resize(kBinGridRows + 1, kBinCount + 1);
    const char* scaleRows[] = {"", "FuSc", "Enkg", "Pnt", "SoJa"};
    for (int r = 1; r <= kScaleGridRows; ++r) scaleGrid_.at(r, 0) = scaleRows[r];
    binGrid_.at(1, 0) = "BnSe";
    binGrid_.at(2, 0) = "BnSc";
    for (int s = 1; s <= kScaleRows; ++s) {
        scaleGrid_.at(0, s) = std::to_string(s);
        scaleCell(1, s) = formatNumber(decimalOf(scales_[s].FuSc), "0");
        scaleCell(2, s) = formatNumber(scales_[s].Enkg, "0");
        scaleCell(3, s) = formatNumber(scales_[s].Pnt, "0");
        scaleCell(4, s) = formatNumber(scales_[s].SoJa, "0");
    }
    for (int b = 1; b <= kBinCount; ++b) {
        binGrid_.at(0, b) = std::to_string(b);
        binCell(1, b) = formatNumber(bins_[b].BnSe, "0");
        binCell(2, b) = formatNumber(bins_[b].BnSc, "0");
    }
}

std::string& SetupModel::scaleCell(int row, int col) { return scaleGrid_.at(row, col); }
std::string& SetupModel::binCell(int row, int col) { return binGrid_.at(row, col); }
const std::string& SetupModel::scaleCellOf(int row, int col) const { return scaleGrid_.at(row, col); }
const std::string& SetupModel::binCellOf(int row, int col) const { return binGrid_.at(row, col); }

// In use means the capacity cell reads above zero. Edits to the other scale rows and bin
// assignments to the scale depend on it.
bool SetupModel::scaleInUse(int col) const { return val(scaleCellOf(1, col)) > 0; }

// Only bins whose switch cell is exactly "1" count, so a bin switched off never keeps a scale from
// being removed.
bool SetupModel::scaleFedByABin(int col) const {
    for (int b = 1; b <= kBinCount; ++b) {
        if (binCellOf(1, b) == "1" && whole(binCellOf(2, b)) == col) return true;
    }
    return false;
}

// Keeps the reason for the window and returns false, so a refusal is one return statement.
bool SetupModel::refuse(std::string why) {
    message_ = std::move(why);
    return false;
}

// Filters single keystrokes only. boxEnter checks the whole value again, since allowed digits can
// still form "12" on the division row or "15" on the material row.
bool SetupModel::allowedDigit(SetupGrid grid, int row, char key) {
    if (key < '0' || key > '9') return false;
    if (grid == SetupGrid::Bins || row == 1) return true;
    switch (row) {
        case 2: return key == '0' || key == '1' || key == '2' || key == '5';
        case 3: return key >= '0' && key <= '2';
        default: return key >= '1' && key <= '5';
    }
}

void SetupModel::openBox(SetupGrid grid, int row, int col, std::string text) {
    box_ = SetupEntryBox{true, grid, row, col, std::move(text)};
}

bool SetupModel::keyOnCell(SetupGrid grid, int row, int col, char key) {
    message_.clear();
    const bool digit = key >= '0' && key <= '9';
    if (!digit && key != '\r') return false;
    const std::string typed = digit ? std::string(1, key) : std::string();
    if (grid == SetupGrid::Scales) {
        if (row < 1 || row > kScaleGridRows || col < 1 || col > kScaleRows) return false;
        // Capacity is edited in the box, which opens already holding the digit typed, or empty on
        // Enter. It can be edited even when it is zero.
        if (row == 1) {
            openBox(grid, row, col, typed);
            return true;
        }
        if (!scaleInUse(col)) return refuse("Full Scale 이 0 인 저울은 변경할 수 없습니다");
        if (!digit) {
            openBox(grid, row, col, {});
            return true;
        }
        if (!allowedDigit(grid, row, key)) return false;
        // On rows 2 to 4, one allowed digit replaces the cell at once without a box: typing 5 on
        // the division row sets it to 5.
        scaleCell(row, col) = typed;
        return true;
    }
    if (row < 1 || row > kBinGridRows || col < 1 || col > kBinCount) return false;
    if (row == 1) {
        if (!digit) {
            openBox(grid, row, col, {});
            return true;
        }
        // Row 1 of the bin grid is a switch: 1 turns the bin on, 0 turns it off and clears its
        // scale, and other digits do nothing.
        if (key == '1') {
            binCell(1, col) = "1";
            return true;
        }
        if (key == '0') {
            binCell(1, col) = "0";
            binCell(2, col) = "0";
            return true;
        }
        return false;
    }
    // A scale can be named only for a switched-on bin; the box opens holding the digit typed.
    if (binCellOf(1, col) != "1") return refuse("사용하지 않는 빈에는 저울을 지정할 수 없습니다");
    openBox(grid, row, col, typed);
    return true;
}

bool SetupModel::boxKey(char key) {
    if (!box_.open || !allowedDigit(box_.grid, box_.row, key)) return false;
    box_.text += key;
    return true;
}

bool SetupModel::boxBackspace() {
    if (!box_.open || box_.text.empty()) return false;
    box_.text.pop_back();
    return true;
}

void SetupModel::closeBox() { box_ = SetupEntryBox{}; }

// A non-zero capacity replaces only its cell. Zero removes the scale by zeroing all four rows,
// unless a switched-on bin still names it.
void SetupModel::writeScaleCapacity(int col, double value) {
    if (value != 0) {
        scaleCell(1, col) = formatNumber(value, "0");
        return;
    }
    // A bin still feeding the scale would be weighed on a scale that is gone.
    if (scaleFedByABin(col)) {
        refuse("저울 " + std::to_string(col) + " 에 사용중인 빈이 있어 삭제할 수 없습니다");
        return;
    }
    for (int r = 1; r <= kScaleGridRows; ++r) scaleCell(r, col) = "0";
}

void SetupModel::boxEnter() {
    if (!box_.open) return;
    // The box is copied and closed before its value is used, so every return below, accepted or
    // not, leaves the box shut.
    const SetupEntryBox box = box_;
    closeBox();
    message_.clear();
    // An empty box is no value: Enter on it leaves the cell as it was.
    if (box.text.empty()) return;
    // Out-of-range values on rows 2 to 4 or on the bin switch are dropped without a message.
    // Capacity and scale-number errors go through refuse.
    const double value = val(box.text);
    if (box.grid == SetupGrid::Scales) {
        switch (box.row) {
            case 1: writeScaleCapacity(box.col, value); return;
            case 2:
                if (value == 0 || value == 1 || value == 2 || value == 5) scaleCell(2, box.col) = formatNumber(value, "0");
                return;
            case 3:
                if (value >= 0 && value <= 2) scaleCell(3, box.col) = formatNumber(value, "0");
                return;
            default:
                // Box digits on this row are 1 to 5, so only the values 1..5 pass; 15 is dropped.
                if (value < 6) scaleCell(4, box.col) = formatNumber(value, "0");
                return;
        }
    }
    if (box.row == 1) {
        if (value == 1) binCell(1, box.col) = "1";
        if (value == 0) {
            binCell(1, box.col) = "0";
            binCell(2, box.col) = "0";
        }
        return;
    }
    // The box takes digits only, so the value is whole and the cast below loses nothing; 0 is
    // refused here.
    if (value < 1 || value > kScaleRows) {
        refuse("저울 번호는 1 에서 16 까지입니다");
        return;
    }
    const int scale = static_cast<int>(value);
    if (!scaleInUse(scale)) {
        refuse("Full Scale 이 0 인 저울 " + std::to_string(scale) + " 에는 빈을 지정할 수 없습니다");
        return;
    }
    binCell(2, box.col) = formatNumber(value, "0");
}

// Built from the grid text, not scales_, so edits that are not yet stored are included.
ScaleSetup SetupModel::scale(int s) const {
    return ScaleSetup{static_cast<float>(val(scaleCellOf(1, s))), static_cast<int>(whole(scaleCellOf(2, s))),
                      static_cast<int>(whole(scaleCellOf(3, s))), static_cast<int>(whole(scaleCellOf(4, s)))};
}

BinSetup SetupModel::bin(int b) const {
    return BinSetup{static_cast<int>(whole(binCellOf(1, b))), static_cast<int>(whole(binCellOf(2, b)))};
}

// scales_ takes the grid values before the database is opened, so it holds the edits even when
// storing fails.
Status SetupModel::storeScales() {
    message_.clear();
    for (int s = 1; s <= kScaleRows; ++s) scales_[s] = scale(s);
    auto db = Database::open(database_, calibrationSchema());
    if (!db) return logged("scale set-up not stored: " + db.error().message);
    const std::string now = formatDate(clock_.now(), kStampPattern);
    Status stored = db->transaction([&](Database& d) -> Status {
        for (int co = 1; co <= kScaleRows; ++co) {
            const ScaleSetup& s = scales_[co];
            DbRow row;
            row.set("FuSc", decimalOf(s.FuSc));
            row.set("Enkg", static_cast<long long>(s.Enkg));
            row.set("Pnt", static_cast<long long>(s.Pnt));
            row.set("SoJa", static_cast<long long>(s.SoJa));
            row.set("Tm1", now);
            row.set("Dam1", writer_);
            auto found = d.seek("Sc", {key(co)});
            if (!found) return found.error();
            if (found->has_value()) {
                // Span and zero count stay as the last calibration left them.
                if (Status updated = d.update("Sc", {key(co)}, row); !updated) return updated;
                continue;
            }
            // A scale stored for the first time gets its Span from defaultSpan of the capacity and
            // its ZeroG from kDefaultZeroCount.
            row.set("Co", static_cast<long long>(co));
            row.set("Span", defaultSpan(decimalOf(s.FuSc)));
            row.set("ZeroG", static_cast<double>(kDefaultZeroCount));
            for (const char* text : {"ST1", "ST2", "ST3", "Tm", "Dam"}) row.set(text, " ");
            for (const char* number : {"Sp1", "Sp2", "Sp3"}) row.set(number, 0LL);
            if (Status added = d.add("Sc", row); !added) return added;
        }
        return {};
    });
    if (!stored) return logged("scale set-up not stored: " + stored.error().message);
    return {};
}

Status SetupModel::storeBins() {
    message_.clear();
    // The controller could not weigh a bin on a scale it does not have.
    for (int b = 1; b <= kBinCount; ++b) {
        const BinSetup setup = bin(b);
        // A switched-on bin must name a scale 1..kScaleRows with capacity above zero. The first
        // bin failing this stops the store before bins_ or the database is touched.
        if (setup.BnSe == 1 && (setup.BnSc < 1 || setup.BnSc > kScaleRows || !scaleInUse(setup.BnSc))) {
            refuse("빈 " + std::to_string(b) + " 의 저울이 없습니다: 저장하지 않았습니다");
            return makeError("bin " + std::to_string(b) + " in use without a scale");
        }
    }
    for (int b = 1; b <= kBinCount; ++b) bins_[b] = bin(b);
    auto db = Database::open(database_, calibrationSchema());
    if (!db) return logged("bin set-up not stored: " + db.error().message);
    const std::string now = formatDate(clock_.now(), kStampPattern);
    Status stored = db->transaction([&](Database& d) -> Status {
        for (int co = 1; co <= kBinCount; ++co) {
            auto found = d.seek("Bn", {key(co)});
            if (!found) return found.error();
            if (!found->has_value()) continue;  // only the window's opening creates bin rows
            DbRow row;
            row.set("BnSe", static_cast<long long>(bins_[co].BnSe));
            row.set("BnSc", static_cast<long long>(bins_[co].BnSc));
            row.set("Tm1", now);
            row.set("Dam1", writer_);
            if (Status updated = d.update("Bn", {key(co)}, row); !updated) return updated;
        }
        return {};
    });
    if (!stored) return logged("bin set-up not stored: " + stored.error().message);
    return {};
}

}  // namespace kelmar
