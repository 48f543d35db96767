// How long one acquisition pass takes: 16 current channels, 8 load cells and the
// slump meter read, converted and put on the mimic. It runs in every 30 ms scan,
// so it must stay a small part of it.
#include "io/acquisition.h"

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>

#include "platform/clock.h"
#include "platform/settings_writer.h"

namespace kelmar {
namespace {

// A card whose load cells read a count that moves a little on every read, as a
// live scale does; digital writes go nowhere. It keeps no record, so the pass is
// measured and not the bookkeeping of a test card.
class WanderingCard final : public IoCard {
public:
    Status initialize() override { return {}; }
    Status writeByte(int, int, int) override { return {}; }
    Result<int> readByte(int, int) override { return 0; }
    Result<int> readAdc(int offset, int) override {
        tick_ = (tick_ * 1103515245u + 12345u) & 0x7FFFFFFFu;
        return 1200 + offset * 100 + static_cast<int>(tick_ % 7);
    }

private:
    unsigned tick_ = 1;
};

void BM_AcquisitionPass(benchmark::State& state) {
    Plant plant;
    plant.IoEnabled = 1;
    for (int s = 1; s <= plant.ScaleCount; ++s) {
        ScaleRecord& scale = plant.scales[s];
        scale.FuSc = 3000;
        scale.Span = 1.15 * 3000 / 4095;
        scale.ZeroG = 360;
        scale.Pnt = s % 3;
        scale.Enkg = 1 + s % 2;
        scale.GraphRatio = 1;
        scale.ZeroOffset = 0.5F;
    }
    for (int c = 1; c <= kAmmeterCount; ++c) {
        AmmeterChannel& ch = plant.ammeters[c];
        ch.Zero = 360;
        ch.Factor = 0.1;
        ch.Limit = 150;
        ch.Source = c;
        ch.AlarmBit = (c - 1) % 8 + 1;
        plant.AmmeterRaw[c] = 900 + 80 * c;  // channels 12..16 above their limit
    }
    WanderingCard card;
    CardAccess access(&card, plant.IoEnabled);
    VirtualClock clock;
    MimicView mimic;
    MainScreenView mainScreen;
    IoImage io(plant, access, clock, mimic, mainScreen);
    SettingsStore settings(std::filesystem::temp_directory_path() / "kelmar-acquisition-bench.ini");
    SettingsWriter writer(settings);
    Acquisition acquisition(plant, access, io, mimic, writer);

    for (auto _ : state) {
        acquisition.acquire();
        benchmark::DoNotOptimize(plant.Weights[8]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AcquisitionPass);

}  // namespace
}  // namespace kelmar
