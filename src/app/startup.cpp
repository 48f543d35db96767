// The start-up of the plant controller: the start-up window loads the settings and
// the calibration, the main window everything else, brings the card and the ports up
// and asks the shipping office for its orders. Every step runs even when the one
// before it failed: a missing or damaged database leaves the defaults in place, and
// the failure goes to the maintainer's log.
#include <string>

#include "app/application.h"
#include "app/application_parts.h"
#include "calibration/ammeter_store.h"
#include "calibration/calibration_store.h"
#include "calibration/slump_curves.h"
#include "control/plant_commands.h"
#include "config/dosing_store.h"
#include "config/keypad_place.h"
#include "config/registry.h"
#include "config/settings_block.h"
#include "core/composition.h"
#include "core/data_folder.h"
#include "core/format.h"
#include "designs/design_store.h"
#include "platform/diag_log.h"
#include "records/print_line.h"
#include "records/batch_recorder.h"
#include "records/production_store.h"
#include "screens/dialogs/confirm_dialog.h"
#include "screens/dialogs/spare_label_dialog.h"
#include "screens/dialogs/work_date_dialog.h"
#include "screens/indicator_labels.h"
#include "screens/main_screen_model.h"

namespace kelmar {

namespace {

constexpr const char* kSetupDateCaption = "설치일:";

// The printer's cancel byte (CAN): sent twice at start-up so that a line the printer
// still held from before the program started is thrown away.
constexpr char kPrinterReset = '\x18';

void logFailure(const char* step, const Status& status) {
    if (!status) diag().write("start-up", std::string(step) + ": " + status.error().message);
}

}  // namespace

void Application::loadSplash() {
    // The card is used only when there is one; without it no card call is ever made.
    plant_.IoEnabled = env_.card ? 1 : 0;

    plant_.settings.SetupDate = loadSetupDate(settings_, *env_.clock);
    setupDateCaption_ = std::string(kSetupDateCaption) + plant_.settings.SetupDate;

    plant_.ScaleCount = kScaleCountDefault;
    plant_.aggregates.GradingGravelCount = 2;
    plant_.aggregates.GradingSandCount = 2;
    plant_.DataPath = env_.dataDir.string();

    logFailure("settings", loadSettings(plant_, settings_, *env_.clock));
    // The bin assignment, then the scales, as the calibration file is always read.
    logFailure("calibration bins", loadBinSetup(plant_, env_.clock->now()));
    logFailure("calibration scales", loadScaleCalibration(plant_, env_.clock->now()));

    plant_.AwaitTruck = false;
    plant_.NextOrderPending = false;
    plant_.OperatorGo = false;

    logFailure("ammeter channels", loadAmmeters(plant_));
    copyChannelOneToSlumpMeter(plant_);

    // Spare lamp picture, second copies of the grading tables and dosing by weight
    // always start switched off.
    for (Option option : {Option::SpareLamp, Option::SeparateSecondCopies, Option::DosingWeightSteps}) {
        plant_.settings.option(option) = 0;
    }
}

void Application::initScreen() {
    mainScreen_.labels["PicSpareLamp"].visible = plant_.option(Option::SpareLamp) == 1;

    // The program's random draws depend on the moment it was started.
    const DateTime now = env_.clock->now();
    plant_.random.discard(now.minute + now.second);

    for (int k = 1; k <= 3; ++k) {
        for (std::string& text : plant_.finished[k].TimeTexts) text = std::string(6, ' ');
    }
    for (int n = 1; n <= kSpareLabels; ++n) mainScreen_.labels[spareLabelName(n)].text = plant_.settings.Texts[spareLabelText(n)];

    loadShippingLinkSwitch(plant_, settings_);
    linkStatus_.onOff = plant_.ShippingLinkOn ? "On" : "Off";

    plant_.ScreenNo = 1;
    composePlant(plant_);
    mainScreen_.previousValue.text = kPreviousValueCaption;
}

void Application::loadMain() {
    if (parts_) return;
    takeTime();  // the time the parts built here (and the first order planned) see until the first tick
    initScreen();

    const DateTime today = env_.clock->now();
    plant_.WorkDate = formatDate(today, "yyyymmdd");
    mainScreen_.labels[kWorkDateLabel].text = std::string(8, ' ') + formatDate(today, "yyyy-mm-dd");
    mainScreen_.labels[kStatusLabel].text.clear();

    logFailure("production store", prepareWorkDateStore(plant_, plant_.WorkDate));
    // What the last run left unfinished is stored and logged before the day's serials
    // are counted; what the disk still refuses is counted from the write-ahead file.
    recorder_ = std::make_unique<BatchRecorder>(plant_.DataPath);
    logFailure("unfinished batches", recorder_->completeUnfinished());
    logFailure("day totals", wkNugeRead(plant_));
    logFailure("mix designs", mfBRead(plant_));
    logFailure("dosing steps", loadDosingSteps(plant_));
    logFailure("scale dosing", loadScaleParameters(plant_));
    logFailure("slump table", slumpGabRead(plant_));
    titleSet(plant_);
    mainScreen_.indicatorNames = loadIndicatorLabels(dataFile(plant_, kIndicatorLabelFile));
    keypadPlace_ = loadKeypadPlace(settings_);

    // The plant tables are complete: the card (built to match them when simulated) and
    // every part that works on them come up now.
    card_ = plant_.IoEnabled == 1 && env_.card ? env_.card(plant_) : nullptr;
    if (card_ == nullptr) plant_.IoEnabled = 0;
    parts_ = std::make_unique<Parts>(*this, card_);
    // The probes are fitted now; a probe this user switched off stays off.
    loadProbeSwitches(plant_, settings_);
    parts_->discharge.endOfBatch().attachRecorder(recorder_.get());
    parts_->confirm.setUnwrittenRecords([this] { return recorder_->unwritten(); });
    recorder_->start();

    if (plant_.IoEnabled == 1) bringCardUp();
    plant_.OutQueue.clear();

    ports_.openPorts(portAssignmentsFrom(plant_.settings));

    mimic_.labels["lblIbCount"].text.clear();
    mimic_.labels["PicTruck"].text.clear();
    for (std::string& field : linkStatus_.receiveLine) field.clear();
    linkStatus_.ammeterFrame.clear();
    parts_->mimicModel.load();
    parts_->mimicModel.refreshMoistureProbes();
    parts_->mimicModel.showShippingBellMode(plant_.panel.lamp(Lamp::ShippingBellAuto) == 1);
    parts_->mainScreen.showBatchNumber();

    parts_->shipping.requestOrderList();
    if (!ports_.lampLit(kPrintRole)) ports_.prBpOut(std::string(2, kPrinterReset));
}

void Application::start() {
    loadSplash();
    loadMain();
}

void Application::bringCardUp() {
    CardAccess& card = parts_->access;
    IoImage& io = parts_->io;
    card.initialize();
    for (int offset = kClearFirstOffset; offset <= kClearLastOffset; ++offset) card.writeByte(offset, 0, kModeClear);

    plant_.out(Out::DoorClose) = 1;
    io.Io192OutPut(rowOf(Out::DoorClose));
    plant_.out(Out::TruckRowSpare) = 0;

    writeBellAndAutoLamps();
    for (int row = 1; row <= kOutputRows; ++row) io.Io192OutPut(row);
}

void Application::writeBellAndAutoLamps() {
    IoImage& io = parts_->io;
    // The bell and automatic modes come back from the stored settings through their lamps.
    const bool bell = plant_.panel.lamp(Lamp::ShippingBellAuto) == 1;
    plant_.out(Out::ShippingBellMode) = bell ? 1 : 0;
    parts_->mimicModel.showShippingBellMode(bell);
    io.TenKeyLedOutPut(kPlantLampRow);

    mainScreen_.commands[Command::Automatic].foreColour = plant_.panel.lamp(Lamp::Automatic) == 1 ? kRed : kGrey;
    io.TenKeyLedOutPut(kModeLampRow);
}

}  // namespace kelmar
