#include "ui/windowed_run.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>

#include "app/plant_runner.h"
#include "core/format.h"
#include "sim/simulated_card.h"
#include "ui/operator_windows.h"
#include "ui/test_weight_panel.h"

namespace kelmar::ui {
namespace {

// Once a scale has fed for this long the first batch is well under way: time for the pictures.
constexpr double kSnapshotAfterFeedS = 3.0;
// Seconds of the first batch's mixing drawn on the mixing graph before its pictures.
constexpr std::size_t kSnapshotMixingSeconds = 25;
// How often the window thread looks for newly published views.
constexpr int kRefreshMs = 20;
constexpr int kSplashMs = 500;

// Notes the first time both windows have painted.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget* a, QWidget* b) : a_(a), b_(b) {
        a->installEventFilter(this);
        b->installEventFilter(this);
    }
    std::optional<std::chrono::steady_clock::time_point> at;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !at) {
            if (watched == a_) paintedA_ = true;
            if (watched == b_) paintedB_ = true;
            if (paintedA_ && paintedB_) at = std::chrono::steady_clock::now();
        }
        return false;
    }

private:
    QWidget* a_;
    QWidget* b_;
    bool paintedA_ = false;
    bool paintedB_ = false;
};

class Driver : public QObject {
public:
    Driver(WindowedRunContext& ctx, const WindowedOptions& options) : ctx_(ctx), options_(options) {
        PlantRunner& runner = ctx_.runner;
        if (SimulatedCard* card = ctx_.card) {
            // The held keys live on the plant thread: the windows reach them through commands.
            keys_ = std::make_unique<KeyHolder>(KeypadPort{[card](int r, int b) { card->pressKey(r, b); },
                                                           [card](int r, int b) { card->releaseKey(r, b); },
                                                           [card](int r, int b) { return card->lamp(r, b); }});
            KeyHolder* keys = keys_.get();
            runner.afterScan([keys] { keys->afterScan(); });
            runner.onCapture([card](ViewSnapshot& views) {
                for (int r = 1; r <= 5; ++r) {
                    for (int b = 1; b <= 8; ++b) views.keypadLamps[static_cast<std::size_t>((r - 1) * 8 + b - 1)] = card->lamp(r, b);
                }
            });
        }
        // The first views, published before the plant thread starts.
        runner.settle();
        windows_ = std::make_unique<OperatorWindows>(runner, keys_.get());
        if (SimulatedCard* card = ctx_.card) {
            // Test weights are hung on the simulated scales by commands on the plant thread.
            weights_ = std::make_unique<TestWeightPanel>([&runner, card](int scale, double kg) {
                runner.post([card, scale, kg](Application&) { card->plant().setTestWeightKg(scale, kg); });
            });
        }
        firstFrame_ = std::make_unique<FirstFrame>(&windows_->mainWindow(), &windows_->mimicWindow());
        refreshTimer_ = new QTimer(this);
        refreshTimer_->setInterval(kRefreshMs);
        connect(refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
    }

    int run() {
        const auto sinceLaunch = std::chrono::steady_clock::now() - ctx_.launchedAt;
        const int splashLeft = std::max(0, kSplashMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceLaunch).count()));
        QTimer::singleShot(splashLeft, this, [this] {
            if (options_.splash) options_.splash->close();
            windows_->show();
            // Pictures are taken without the test-weight panel.
            if (weights_ && options_.snapshotDir.empty()) windows_->showTestWeights(weights_.get());
            ctx_.runner.start();
            refreshTimer_->start();
        });
        QApplication::exec();
        return 0;
    }

private:
    void refresh() {
        if (done_) return;
        windows_->refresh();
        snapshotWhenWeighing();
        snapshotWhenMixing();
        if (ctx_.runner.finished()) finish();
    }

    // The plant thread has ended the work (a confirmed end of work, a signal or the
    // time limit): the last views, the pictures, the figures, and the event loop ends.
    void finish() {
        done_ = true;
        refreshTimer_->stop();
        ctx_.runner.join();
        windows_->refresh();
        if (!options_.snapshotDir.empty()) {
            windows_->saveSnapshots(QString::fromStdString(options_.snapshotDir.string()), QStringLiteral("end-"));
        }
        report();
        QApplication::quit();
    }

    void snapshotWhenWeighing() {
        if (options_.snapshotDir.empty() || snapshotTaken_) return;
        const ViewSnapshot& views = windows_->shown();
        if (!views.feeding) {
            feedingSince_ = -1;
            return;
        }
        if (feedingSince_ < 0) feedingSince_ = views.plantSeconds;
        if (views.plantSeconds - feedingSince_ < kSnapshotAfterFeedS) return;
        snapshotTaken_ = true;
        windows_->saveSnapshots(QString::fromStdString(options_.snapshotDir.string()), QStringLiteral("batch-"));
        if (options_.out) *options_.out << "kelmar: pictures of the windows mid-batch in " << options_.snapshotDir.string() << "\n";
    }

    void snapshotWhenMixing() {
        if (options_.snapshotDir.empty() || mixingSnapshotTaken_) return;
        const MixingGraphView& graph = windows_->shown().mixingGraph;
        if (!graph.mixing || graph.measured.size() < kSnapshotMixingSeconds) return;
        mixingSnapshotTaken_ = true;
        windows_->saveSnapshots(QString::fromStdString(options_.snapshotDir.string()), QStringLiteral("mixing-"));
        if (options_.out) *options_.out << "kelmar: pictures of the windows mid-mixing in " << options_.snapshotDir.string() << "\n";
    }

    void report() {
        if (!options_.out || !options_.stats || !firstFrame_->at) return;
        const double ms = std::chrono::duration<double, std::milli>(*firstFrame_->at - ctx_.launchedAt).count();
        *options_.out << "launch to first frame of both windows: " << formatNumber(ms, "0.0") << " ms\n";
    }

    WindowedRunContext& ctx_;
    WindowedOptions options_;
    std::unique_ptr<KeyHolder> keys_;
    std::unique_ptr<OperatorWindows> windows_;
    std::unique_ptr<TestWeightPanel> weights_;
    std::unique_ptr<FirstFrame> firstFrame_;
    QTimer* refreshTimer_ = nullptr;
    bool done_ = false;
    bool snapshotTaken_ = false;
    bool mixingSnapshotTaken_ = false;
    double feedingSince_ = -1;
};

}  // namespace

int runWithWindows(WindowedRunContext& context, const WindowedOptions& options) {
    Driver driver(context, options);
    return driver.run();
}

}  // namespace kelmar::ui
