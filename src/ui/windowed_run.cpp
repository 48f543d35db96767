#include "ui/windowed_run.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <ostream>

#include "app/application.h"
#include "core/format.h"
#include "platform/clock.h"
#include "sim/simulated_card.h"
#include "ui/app_screen_models.h"
#include "ui/operator_windows.h"
#include "ui/test_weight_panel.h"
#include "ui/tick_timers.h"

namespace kelmar::ui {
namespace {

// Once a scale has fed for this long the first batch is well under way: time for the pictures.
constexpr double kSnapshotAfterFeedS = 3.0;
constexpr int kPacingMs = 10;
constexpr int kMostTicksPerPace = 4000;  // keeps the windows answering when the plant cannot keep up
constexpr int kSplashMs = 500;

bool feeding(const Plant& plant) {
    for (int s = 1; s <= plant.ScaleCount; ++s) {
        const int t = stepTenths(plant.scales[s].step);
        if (t >= stepTenths(Step::Coarse) && t <= stepTenths(Step::TopUp)) return true;
    }
    return false;
}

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
        if (ctx_.card) {
            SimulatedCard* card = ctx_.card;
            keys_ = std::make_unique<KeyHolder>(KeypadPort{[card](int r, int b) { card->pressKey(r, b); },
                                                           [card](int r, int b) { card->releaseKey(r, b); },
                                                           [card](int r, int b) { return card->lamp(r, b); }});
        }
        windows_ = std::make_unique<OperatorWindows>(screenModelsOf(ctx_.app), keys_.get());
        if (ctx_.card) weights_ = std::make_unique<TestWeightPanel>(*ctx_.card);
        firstFrame_ = std::make_unique<FirstFrame>(&windows_->mainWindow(), &windows_->mimicWindow());
        timers_ = std::make_unique<TickTimers>(std::vector<TickSpec>{
            {"scan", kScanPeriodMs, [this] { scan(); }},
            {"link", kLinkPeriodMs, [this] { link(); }},
            {"poll", kPollPeriodMs, [this] { ctx_.app.pollTick(); }},
        });
    }

    int run() {
        const auto sinceLaunch = std::chrono::steady_clock::now() - ctx_.launchedAt;
        const int splashLeft = std::max(0, kSplashMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceLaunch).count()));
        QTimer::singleShot(splashLeft, this, [this] {
            if (options_.splash) options_.splash->close();
            windows_->show();
            // Test weights go on the simulated scales only when somebody hangs them there;
            // pictures are taken without the panel.
            if (weights_ && options_.snapshotDir.empty()) weights_->show();
            wall_.start();
            if (ctx_.virtualClock) {
                pacing_ = new QTimer(this);
                pacing_->setTimerType(Qt::PreciseTimer);
                pacing_->setInterval(kPacingMs);
                connect(pacing_, &QTimer::timeout, this, [this] { pace(); });
                pacing_->start();
            } else {
                timers_->start();
            }
        });
        QApplication::exec();
        return 0;
    }

    void finish() {
        if (done_) return;
        done_ = true;
        timers_->stop();
        if (pacing_) pacing_->stop();
        if (!ctx_.app.ended()) ctx_.app.endOfWork();
        if (ctx_.afterLink) ctx_.afterLink();  // the printer takes what the last ticks sent
        windows_->refresh();
        if (!options_.snapshotDir.empty()) {
            windows_->saveSnapshots(QString::fromStdString(options_.snapshotDir.string()), QStringLiteral("end-"));
        }
        report();
        QApplication::quit();
    }

private:
    void scan() {
        if (done_) return;
        if (ctx_.beforeScan) ctx_.beforeScan();
        ctx_.app.scanTick();
        if (keys_) keys_->afterScan();
        afterTick();
    }

    void link() {
        if (done_) return;
        ctx_.app.linkTick();
        if (ctx_.afterLink) ctx_.afterLink();
        if (!ctx_.virtualClock) refresh();
    }

    void refresh() {
        windows_->refresh();
        snapshotWhenWeighing();
    }

    void afterTick() {
        const double plantS = ctx_.virtualClock ? nowMs_ / 1000.0 : wall_.elapsed() / 1000.0;
        if (ctx_.app.ended() || ctx_.stop.load() || (ctx_.runForS && plantS >= *ctx_.runForS)) {
            QTimer::singleShot(0, this, [this] { finish(); });
        }
    }

    // The virtual clock: every pace runs the ticks due up to speed × real time.
    void pace() {
        const long long target = static_cast<long long>(static_cast<double>(wall_.nsecsElapsed()) / 1e6 * ctx_.speed);
        for (int n = 0; n < kMostTicksPerPace && !done_; ++n) {
            const long long due = std::min({scanDue_, linkDue_, pollDue_});
            if (due > target) break;
            ctx_.virtualClock->advanceMs(due - nowMs_);
            nowMs_ = due;
            if (due == scanDue_) {
                scanDue_ += kScanPeriodMs;
                scan();
            } else if (due == linkDue_) {
                linkDue_ += kLinkPeriodMs;
                link();
            } else {
                pollDue_ += kPollPeriodMs;
                ctx_.app.pollTick();
            }
        }
        if (!done_) refresh();
    }

    void snapshotWhenWeighing() {
        if (options_.snapshotDir.empty() || snapshotTaken_) return;
        const double now = ctx_.app.clock().monotonicSeconds();
        if (!feeding(ctx_.app.plant())) {
            feedingSince_ = -1;
            return;
        }
        if (feedingSince_ < 0) feedingSince_ = now;
        if (now - feedingSince_ < kSnapshotAfterFeedS) return;
        snapshotTaken_ = true;
        windows_->saveSnapshots(QString::fromStdString(options_.snapshotDir.string()), QStringLiteral("batch-"));
        if (options_.out) *options_.out << "kelmar: pictures of the windows mid-batch in " << options_.snapshotDir.string() << "\n";
    }

    void report() {
        if (!options_.out) return;
        std::ostream& out = *options_.out;
        const double plantS = ctx_.virtualClock ? nowMs_ / 1000.0 : wall_.elapsed() / 1000.0;
        out << "kelmar: work ended after " << formatNumber(plantS, "0.0") << " s of plant time\n";
        if (!options_.stats) return;
        if (firstFrame_->at) {
            const double ms = std::chrono::duration<double, std::milli>(*firstFrame_->at - ctx_.launchedAt).count();
            out << "launch to first frame of both windows: " << formatNumber(ms, "0.0") << " ms\n";
        }
        out << "plant time: " << formatNumber(plantS, "0.0") << " s in " << formatNumber(wall_.elapsed() / 1000.0, "0.00")
            << " s of real time, " << ctx_.app.scans() << " scans\n";
        if (!ctx_.virtualClock) out << timers_->report();
        if (const auto hwm = procStatusKb("VmHWM")) out << "peak resident memory (VmHWM): " << *hwm << " kB\n";
        if (const auto rss = procStatusKb("VmRSS")) out << "resident memory at the end (VmRSS): " << *rss << " kB\n";
    }

    WindowedRunContext& ctx_;
    WindowedOptions options_;
    std::unique_ptr<KeyHolder> keys_;
    std::unique_ptr<OperatorWindows> windows_;
    std::unique_ptr<TestWeightPanel> weights_;
    std::unique_ptr<FirstFrame> firstFrame_;
    std::unique_ptr<TickTimers> timers_;
    QTimer* pacing_ = nullptr;
    QElapsedTimer wall_;
    long long nowMs_ = 0;
    long long scanDue_ = kScanPeriodMs;
    long long linkDue_ = kLinkPeriodMs;
    long long pollDue_ = kPollPeriodMs;
    bool done_ = false;
    bool snapshotTaken_ = false;
    double feedingSince_ = -1;
};

}  // namespace

int runWithWindows(WindowedRunContext& context, const WindowedOptions& options) {
    Driver driver(context, options);
    return driver.run();
}

}  // namespace kelmar::ui
