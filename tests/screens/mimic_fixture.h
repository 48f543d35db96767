#pragma once
// A plant with eight scales (gravel, gravel, sand, sand, cement, water,
// admixture, admixture), the built-in settings and current channels, and a
// mimic model over it with the main screen in front. Panel writes are recorded
// rather than sent, and keypad keys are pressed the way the scan sees them: set
// for one pass, then released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_clock.h"
#include "calibration/ammeter_store.h"
#include "config/settings_block.h"
#include "core/composition.h"
#include "core/plant.h"
#include "core/views.h"
#include "platform/clock.h"
#include "screens/mimic_model.h"

namespace kelmar::testing {

class MimicFixture {
public:
    MimicFixture() {
        for (int n = 1; n <= kSettingTexts; ++n) plant.settings.Texts[n] = defaultSettingText(n);
        unpackSettings(plant);
        for (int c = 1; c <= kAmmeterCount; ++c) setAmmeterDefaults(plant.ammeters[c], c);
        const int kinds[] = {1, 1, 2, 2, 3, 4, 5, 5};
        const int firstBin[] = {1, 2, 6, 7, 11, 16, 21, 22};
        plant.ScaleCount = 8;
        for (int s = 1; s <= 8; ++s) {
            plant.scales[s].SoJa = kinds[s - 1];
            plant.scales[s].FuSc = 2000;
            plant.scales[s].GraphRatio = 1;
            plant.bins[firstBin[s - 1]].BnSe = 1;
            plant.bins[firstBin[s - 1]].BnSc = s;
        }
        plant.scales[7].Pnt = 2;
        composePlant(plant);
        plant.ScreenNo = 1;
    }
    MimicFixture(const MimicFixture&) = delete;
    MimicFixture& operator=(const MimicFixture&) = delete;

    /// One keypad pass with key row.bit down, then one with it released.
    void key(int row, int bit) {
        plant.panel.Key[row][bit] = 1;
        taken.push_back(model.entry().handleKeypad(plant.panel));
        plant.panel.KeyPrev = plant.panel.Key;
        plant.panel.Key[row][bit] = 0;
        model.entry().handleKeypad(plant.panel);
        plant.panel.KeyPrev = plant.panel.Key;
    }

    /// Types keys as the operator reads them: digits, '.', 'E' Enter, '<' erase
    /// (3.7) and the cursor keys 'R', 'L', 'D', 'U' (3.1 .. 3.4).
    void keys(const std::string& sequence) {
        for (char c : sequence) {
            switch (c) {
                case '7': key(2, 1); break;
                case '4': key(2, 2); break;
                case '1': key(2, 3); break;
                case '0': key(2, 4); break;
                case '8': key(2, 5); break;
                case '.': key(2, 6); break;
                case '2': key(2, 7); break;
                case '5': key(2, 8); break;
                case '9': key(1, 5); break;
                case '6': key(1, 6); break;
                case '3': key(1, 7); break;
                case 'E': key(1, 8); break;
                case 'R': key(3, 1); break;
                case 'L': key(3, 2); break;
                case 'D': key(3, 3); break;
                case 'U': key(3, 4); break;
                case '<': key(3, 7); break;
                default: ADD_FAILURE() << "no key for '" << c << "'";
            }
        }
    }

    const MimicLayout& layout() const { return model.layout(); }

    Plant plant;
    MimicView mimic;
    MainScreenView main;
    TestClock clock{DateTime{2026, 3, 7, 9, 5, 4, 0}};
    std::vector<int> lampRows;
    std::vector<int> outputRows;
    std::vector<bool> taken;
    MimicModel model{plant, mimic, main, clock,
                     PanelWriters{[this](int row) { outputRows.push_back(row); },
                                  [this](int row) { lampRows.push_back(row); }}};
};

}  // namespace kelmar::testing
