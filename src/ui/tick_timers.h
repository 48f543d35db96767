#pragma once
// The program's three periodic timers on the user-interface thread: the scan
// every 30 ms, the links every 50 ms, the ammeter poll every 200 ms. Nothing
// else runs plant code. Each timer keeps a record of how late it fired against
// its schedule, so a site can see whether the desktop keeps up with the plant;
// a tick that falls a whole period behind is not made up, the schedule moves on.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace kelmar::ui {

/// Lateness of one timer's ticks in milliseconds.
class LatenessLog {
public:
    void add(double lateMs);
    std::size_t count() const { return samples_.size(); }
    /// The p-th percentile (0..100) of the samples; 0 without samples.
    double percentile(double p) const;
    double maximum() const;
    /// Ticks that came a whole period or more after their time.
    int missed() const { return missed_; }
    void countMissed() { ++missed_; }

private:
    mutable std::vector<double> samples_;
    mutable bool sorted_ = true;
    int missed_ = 0;
};

struct TickSpec {
    std::string name;
    int periodMs;
    std::function<void()> work;
};

class TickTimers : public QObject {
    Q_OBJECT
public:
    explicit TickTimers(std::vector<TickSpec> ticks, QObject* parent = nullptr);
    /// Starts every timer; the first tick of each is due one period from now.
    void start();
    void stop();
    const LatenessLog& lateness(std::size_t tick) const { return logs_.at(tick); }
    const std::string& name(std::size_t tick) const { return specs_.at(tick).name; }
    std::size_t size() const { return specs_.size(); }
    /// A short report of every timer's lateness: p50, p99, maximum, missed ticks.
    std::string report() const;

private:
    void fire(std::size_t tick);

    std::vector<TickSpec> specs_;
    std::vector<QTimer*> timers_;
    std::vector<double> dueMs_;
    std::vector<LatenessLog> logs_;
    QElapsedTimer elapsed_;
};

}  // namespace kelmar::ui
