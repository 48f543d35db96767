#include "core/composition.h"

#include <string>

namespace kelmar {

MaterialKind materialKindOf(int soJa) {
    switch (soJa) {
        case 1: return MaterialKind::Gravel;
        case 2: return MaterialKind::Sand;
        case 3: return MaterialKind::Cement;
        case 4: return MaterialKind::Water;
        default: return MaterialKind::Admixture;
    }
}

int firstBinOf(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel: return 1;
        case MaterialKind::Sand: return 6;
        case MaterialKind::Cement: return 11;
        case MaterialKind::Water: return 16;
        case MaterialKind::Admixture: return 21;
    }
    return 21;
}

int blockSizeOf(MaterialKind kind) { return kind == MaterialKind::Admixture ? 15 : 5; }

const char* letterOf(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::Gravel: return "G";
        case MaterialKind::Sand: return "S";
        case MaterialKind::Cement: return "C";
        case MaterialKind::Water: return "W";
        case MaterialKind::Admixture: return "AD";
    }
    return "AD";
}

std::string binName(int binNo) {
    if (binNo < 1 || binNo > kBinCount) return {};
    if (binNo > 20) return "AD" + std::to_string(binNo - 20);
    static constexpr const char* kLetters[] = {"G", "S", "C", "W"};
    return kLetters[(binNo - 1) / 5] + std::to_string((binNo - 1) % 5 + 1);
}

void composePlant(Plant& plant) {
    for (int b = 1; b <= kBinCount; ++b) plant.binNames[b] = binName(b);

    for (int s = 1; s <= 12; ++s) {
        plant.scales[s].BinList.fill(0);
        plant.scales[s].BinCount = 0;
    }
    plant.BinOrder.clear();
    plant.GsScaleCount = 0;
    plant.materialSlots.clear();

    bool cementSeen = false;
    for (int j = 1; j <= plant.ScaleCount; ++j) {
        ScaleRecord& scale = plant.scales[j];
        const MaterialKind kind = materialKindOf(scale.SoJa);
        // The aggregate group is every scale before the first cement scale. A plant whose
        // first scale weighs cement has no aggregate group: a later cement scale must not
        // take the count of 0 for "not found yet" and make scales 1.. an aggregate group.
        if (kind == MaterialKind::Cement && !cementSeen) {
            plant.GsScaleCount = j - 1;
            cementSeen = true;
        }

        const int first = firstBinOf(kind);
        int taken = 0;
        // Bins of a block are weighed in bin-number order, whatever order they were assigned in.
        for (int n = 1; n <= blockSizeOf(kind); ++n) {
            const int b = first + n - 1;
            if (plant.bins[b].BnSc != j || plant.bins[b].BnSe < 1) continue;
            if (taken == kBinsPerScale) break;  // the list holds seven bins; more cannot be weighed
            scale.BinList[++taken] = n;
            if (b < 10) plant.BinOrder += '0';
            plant.BinOrder += std::to_string(b);
            plant.materialSlots.push_back(MaterialSlot{b, std::string(letterOf(kind)) + std::to_string(n)});
        }
        scale.BinCount = taken;
    }

    int count = 0;
    for (int b = 1; b <= kBinCount; ++b) {
        if (plant.bins[b].BnSe > 0 && plant.bins[b].BnSc <= plant.ScaleCount) ++count;
    }
    plant.MaterialCount = count;
    // MaterialCount counts bins assigned to no scale too (BnSc 0); such bins hold no slot.
    // Slots past the taken bins keep bin 0 so that every slot 1..MaterialCount exists.
    while (static_cast<int>(plant.materialSlots.size()) < plant.MaterialCount) {
        plant.materialSlots.push_back(MaterialSlot{});
    }
}

}  // namespace kelmar
