#pragma once
// The whole operator side over the simulated 8-scale plant: the scan with the
// keypad pass as its last step, the plant commands, the mimic, the main screen
// and its dialogs. Keys are pressed on the simulated card as the operator
// presses them, and every keypad lamp byte the program writes is recorded, so
// a lamp that is lit and put out within one scan can still be seen.
#include <functional>
#include <string>
#include <vector>

#include "control/alarms.h"
#include "control/control_rig.h"
#include "control/plant_commands.h"
#include "control/scan_cycle.h"
#include "control/weighing_sequencer.h"
#include "io/acquisition.h"
#include "io/io_image.h"
#include "links/ports.h"
#include "links/shipping_link.h"
#include "orders/order_merge.h"
#include "orders/order_merge_actions.h"
#include "screens/dialogs/code_dialog.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/range_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/keypad_dispatcher.h"
#include "screens/main_screen_model.h"
#include "screens/mimic_model.h"
#include "sim/simulated_card.h"
#include "support/fake_serial_port.h"

namespace kelmar::testing {

/// Passes every call to the simulated card and keeps the lamp bytes written.
class LampTap final : public IoCard {
public:
    explicit LampTap(SimulatedCard& card) : card_(card) {}
    Status initialize() override { return card_.initialize(); }
    Status writeByte(int offset, int value, int mode) override {
        if (offset >= kKeypadFirstOffset && offset < kKeypadFirstOffset + 5) {
            lampWrites.push_back({offset - kKeypadFirstOffset + 1, value});
        }
        return card_.writeByte(offset, value, mode);
    }
    Result<int> readByte(int offset, int mode) override { return card_.readByte(offset, mode); }
    Result<int> readAdc(int offset, int mode) override { return card_.readAdc(offset, mode); }

    struct LampWrite {
        int row;
        int value;
    };
    std::vector<LampWrite> lampWrites;

private:
    SimulatedCard& card_;
};

class KeypadRig {
public:
    explicit KeypadRig(const ControlRig::PlantTweak& tweak = {})
        : plant(ControlRig::makePlant(tweak)), card(clock, ControlRig::makeSim(plant, {}, 7)) {
        access.initialize();
        io.writeAllRows();
        plant.ScreenNo = 1;
        keypad.attach(1, mainScreen);
        keypad.attach(kConfirmDialogScreen, confirm);
        keypad.attach(kCodeDialogScreen, code);
        keypad.attach(kRangeDialogScreen, range);
    }
    KeypadRig(const KeypadRig&) = delete;
    KeypadRig& operator=(const KeypadRig&) = delete;

    void scanOnce() {
        clock.advanceMs(30);
        scan.scanTick();
    }
    /// Key r.b goes down for one scan and comes up for the next.
    void tap(int row, int bit) {
        card.pressKey(row, bit);
        scanOnce();
        card.releaseKey(row, bit);
        scanOnce();
    }
    /// Key `shift` is held while key r.b is tapped.
    void tapWith(PanelKey shift, int row, int bit) {
        card.pressKey(shift.row, shift.bit);
        tap(row, bit);
        card.releaseKey(shift.row, shift.bit);
        scanOnce();
    }
    /// Types keys as the operator reads them: digits, '.', 'E' Enter, '<' erase (3.7).
    void type(const std::string& keys) {
        for (char c : keys) {
            const int rows[] = {2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
            const int bits[] = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8};
            const std::string order = "74108.25963E";
            const auto at = order.find(c);
            if (c == '<') {
                tap(3, 7);
            } else if (at != std::string::npos) {
                tap(rows[at], bits[at]);
            } else {
                ADD_FAILURE() << "no key for '" << c << "'";
            }
        }
    }
    /// Whether lamp row.bit was lit by any write since `from` (an index into lampWrites).
    bool lampLitSince(std::size_t from, int row, int bit) const {
        for (std::size_t i = from; i < lampTap.lampWrites.size(); ++i) {
            if (lampTap.lampWrites[i].row == row && (lampTap.lampWrites[i].value >> (bit - 1) & 1)) return true;
        }
        return false;
    }
    std::size_t lampMark() const { return lampTap.lampWrites.size(); }

    VirtualClock clock;
    MimicView mimic;
    MainScreenView mainView;
    SettingsStore settings{SettingsStore::defaultPath()};
    SettingsWriter settingsWriter{settings};
    MemoryOutputSink output;
    Plant plant;
    SimulatedCard card;
    LampTap lampTap{card};
    CardAccess access{&lampTap, plant.IoEnabled};
    IoImage io{plant, access, clock, mimic, mainView};
    Acquisition acquisition{plant, access, io, mimic, settingsWriter};
    Alarms alarms{plant, clock, io, acquisition, mimic, mainView};
    WeighingGroups groups{};
    WeighingSequencer sequencer{plant, clock, io, alarms, mimic, mainView, groups};
    FakeSerialPort print, shipping, ammeter;
    LinkStatusView status;
    PlanningMergeActions actions{plant, mimic, clock, [this](int row) { io.TenKeyLedOutPut(row); }};
    OrderMerge merge{plant, mainView, mimic, actions};
    Ports ports{print, shipping, ammeter, status, [](int n) { return defaultDevicePath(n); }};
    ShippingLink link{plant, ports, status, [this] { merge.mergeReceivedOrders(); }};
    PlantCommands commands{plant, io, acquisition, alarms, sequencer, link, mimic, mainView};
    MimicModel mimicModel{plant, mimic, mainView, clock,
                          PanelWriters{[this](int row) { io.Io192OutPut(row); },
                                       [this](int row) { io.TenKeyLedOutPut(row); }}};
    int endsOfWork = 0;
    ConfirmDialog confirm{plant, clock, mimicModel, mimic, mainView, [this](int row) { io.TenKeyLedOutPut(row); },
                          [this] { ++endsOfWork; }};
    CodeDialog code{plant};
    RangeDialog range{plant};
    WorkDateDialog workDate{plant, mimicModel, mainView};
    IoMonitorModel ioMonitor;
    MainScreenModel mainScreen{plant, mainView, mimicModel, ioMonitor, confirm, code, workDate, settings};
    KeypadDispatcher keypad{plant, io, commands, mimicModel};
    ScanCycle scan{plant, io, acquisition, sequencer, alarms, output, mimic, ScanPasses{.keypad = &keypad}};
};

}  // namespace kelmar::testing
