// The design screen's commands that reach table B: save (asking before a stored code
// is overwritten), delete and delete all (refused while a queued order uses a design),
// the yes/no question they wait on, and the list with its filter.
#include <utility>

#include "core/format.h"
#include "designs/design_store.h"
#include "screens/design_editor_model.h"
namespace kelmar {
namespace {

constexpr int kFirstCement = 11;
constexpr int kLastCement = 15;

constexpr const char* kInUseMessage = "생산 Order에 사용 중인 배합이라 삭제할 수 없습니다";
constexpr const char* kNotSavedMessage = "배합이 저장되지 않았습니다";
constexpr const char* kNotDeletedMessage = "배합이 삭제되지 않았습니다";

std::string codeText(int code) { return formatNumber(code, "0000"); }

}  // namespace

void DesignEditorModel::redrawList() {
    fillDesignList(plant_, view_.filter, view_.list, view_.listCodes);
    view_.filterCaption = designFilterCaption(view_.filter.back);
}

void DesignEditorModel::pickListRow(int row) {
    if (!view_.open || view_.question.open || row < 1 || row > static_cast<int>(view_.listCodes.size())) return;
    if (box_.isOpen()) closeBox();
    loadDesign(view_.listCodes[static_cast<std::size_t>(row - 1)]);
    view_.inQuantities = false;
    view_.field = kFieldSize;
    plant_.FocusSlot = kSlotDesignInput;
}

void DesignEditorModel::chooseSeries(int index) {
    const int items = static_cast<int>(view_.filterItems.size());
    if (index < 0 || index >= items) return;
    view_.filter.series = index - 1;
    redrawList();
}

void DesignEditorModel::toggleFilterSide() {
    view_.filter.back = !view_.filter.back;
    redrawList();
}

void DesignEditorModel::ask(std::string caption, std::function<void()> onYes) {
    if (box_.isOpen()) closeBox();
    // Whatever the answer, the cursor is back on the code field, where the keys work
    // again ("아니오" to an overwrite: the operator types another code).
    std::function<void(bool)> answered = [this, onYes = std::move(onYes)](bool yes) {
        view_.inQuantities = false;
        view_.field = kFieldCode;
        plant_.FocusSlot = kSlotDesignInput;
        if (yes && onYes) onYes();
    };
    if (asker_) {
        asker_(caption, std::move(answered));
        return;
    }
    view_.question = DesignQuestion{true, std::move(caption)};
    answered_ = std::move(answered);
}

void DesignEditorModel::answer(bool yes) {
    if (!view_.question.open) return;
    view_.question = {};
    std::function<void(bool)> answered = std::move(answered_);
    answered_ = nullptr;
    if (answered) answered(yes);
}

void DesignEditorModel::save() {
    if (!view_.open) return;
    view_.message.clear();
    const int designCode = code();
    if (designCode <= 0) {
        view_.inQuantities = false;
        view_.field = kFieldCode;
        plant_.FocusSlot = kSlotDesignInput;
        return;
    }
    double cement = 0;
    for (int k = 1; k <= slotCount(); ++k) {
        const int bin = plant_.material(k).BinNo;
        if (bin >= kFirstCement && bin <= kLastCement) cement += quantityValues_[static_cast<std::size_t>(k - 1)];
    }
    // A design without cement is not a concrete; it is not stored.
    if (cement <= 0) return;
    if (findDesignRow(plant_, designCode) > 0) {
        // Another code typed by mistake would silently replace a stored design.
        ask("배합코드[" + codeText(designCode) + "]는 이미 등록되어 있습니다. 덮어쓰시겠습니까?", [this] { storeDesign(); });
        return;
    }
    storeDesign();
}

void DesignEditorModel::storeDesign() {
    // The quantities go through the bins' design quantities into the packed text;
    // the head order's own quantities are put back afterwards.
    OneBased<float, kBinCount> kept{};
    for (int b = 1; b <= kBinCount; ++b) {
        kept[b] = plant_.bins[b].DesignQty;
        plant_.bins[b].DesignQty = 0;
    }
    for (int k = 1; k <= slotCount(); ++k) {
        const int bin = plant_.material(k).BinNo;
        if (OneBased<BinRecord, kBinCount>::contains(bin)) {
            plant_.bins[bin].DesignQty = static_cast<float>(quantityValues_[static_cast<std::size_t>(k - 1)]);
        }
    }
    DesignFields fields;
    fields.code = code();
    fields.name = joinDesignName(view_.fields[kFieldSize], view_.fields[kFieldStrength], view_.fields[kFieldSlump]);
    fields.mixSeconds = val(view_.fields[kFieldMixTime]);
    fields.waterSplit = val(view_.fields[kFieldWaterSplit]);
    fields.capacity = capacity();
    fields.seasonCode = view_.fields[kFieldSeason];
    fields.quantities = buildDesignQuantities(plant_);
    for (int b = 1; b <= kBinCount; ++b) plant_.bins[b].DesignQty = kept[b];

    if (!saveDesign(plant_, time_.now, fields)) {
        // The operator must not leave believing the design is stored.
        view_.message = kNotSavedMessage;
        return;
    }
    mfBRead(plant_);
    redrawList();
    resetFields(false);
    view_.inQuantities = false;
    view_.field = kFieldCode;
    plant_.FocusSlot = kSlotDesignInput;
}

bool DesignEditorModel::usedByOrder(int designCode) const {
    for (int row = 1; row <= kOrderRows; ++row) {
        const OrderEntry& order = plant_.orders[row];
        if (!order.empty() && static_cast<int>(order.SN) == designCode) return true;
    }
    return false;
}

void DesignEditorModel::deleteDesign() {
    if (!view_.open || view_.question.open) return;
    if (box_.isOpen()) closeBox();
    const int designCode = code();
    if (designCode > 0) {
        if (usedByOrder(designCode)) {
            view_.message = std::string(kInUseMessage) + " [" + codeText(designCode) + "]";
            return;
        }
        if (!kelmar::deleteDesign(plant_, designCode)) view_.message = kNotDeletedMessage;
        mfBRead(plant_);
        redrawList();
        resetFields(false);
    }
    view_.inQuantities = false;
    view_.field = kFieldCode;
    plant_.FocusSlot = kSlotDesignInput;
}

void DesignEditorModel::deleteAll() {
    if (!view_.open || view_.question.open) return;
    ask(kDeleteAllQuestion, [this] {
        for (int row = 1; row <= kOrderRows; ++row) {
            const OrderEntry& order = plant_.orders[row];
            if (!order.empty() && findDesignRow(plant_, order.SN) > 0) {
                view_.message = std::string(kInUseMessage) + " [" + codeText(static_cast<int>(order.SN)) + "]";
                return;
            }
        }
        if (!deleteAllDesigns(plant_)) view_.message = kNotDeletedMessage;
        mfBRead(plant_);
        redrawList();
        resetFields(false);
        view_.inQuantities = false;
        view_.field = kFieldCode;
        plant_.FocusSlot = kSlotDesignInput;
    });
}

}  // namespace kelmar
