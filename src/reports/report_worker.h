#pragma once
// Reports are built away from the plant: a month of production is some ten thousand
// rows, and reading and summing them where the 30 ms scan runs would make it late.
// The worker thread opens the month database itself, read-only, builds the report and
// leaves it for the screen to collect on its own thread. Only the latest request
// counts: a report asked for while another is being built replaces it.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/plant.h"
#include "reports/report_open.h"

namespace kelmar {

class ReportWorker {
public:
    ReportWorker();
    ~ReportWorker();
    ReportWorker(const ReportWorker&) = delete;
    ReportWorker& operator=(const ReportWorker&) = delete;

    /// Called by the report screen on the plant's thread with a copy of the plant (the
    /// layout the report is drawn in). Returns the request's number.
    int request(const Plant& layout, ReportKind kind, const std::string& date);

    /// Called by the report screen on its own thread: the report of the latest request
    /// once it is built (only once), otherwise nullopt.
    std::optional<OpenedReport> takeFinished();

    /// True while a request is waiting or being built.
    bool busy() const;

private:
    struct Job {
        int number = 0;
        std::unique_ptr<Plant> layout;
        ReportKind kind = ReportKind::Title;
        std::string date;
    };
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<Job> waiting_;
    std::optional<OpenedReport> finished_;
    int latest_ = 0;
    int building_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace kelmar
