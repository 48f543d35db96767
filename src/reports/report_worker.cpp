#include "reports/report_worker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <utility>

#include "platform/worker_guard.h"

namespace kelmar {

namespace {
constexpr int kWorkerNice = 10;
}  // namespace

ReportWorker::ReportWorker() : thread_([this] { run(); }) {}

ReportWorker::~ReportWorker() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

int ReportWorker::request(const Plant& layout, ReportKind kind, const std::string& date) {
    auto copy = std::make_unique<Plant>(layout);
    // The copy carries the layout only; the queues and records the plant fills while it
    // runs are not needed by a report.
    copy->OutQueue.clear();
    std::lock_guard lock(mutex_);
    waiting_ = Job{++latest_, std::move(copy), kind, date};
    finished_.reset();
    wake_.notify_all();
    return latest_;
}

std::optional<OpenedReport> ReportWorker::takeFinished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, std::nullopt);
}

bool ReportWorker::busy() const {
    std::lock_guard lock(mutex_);
    return waiting_.has_value() || building_ != 0;
}

void ReportWorker::run() {
    // A report may wait; the scan may not. On a machine with few cores the worker gives
    // way to the plant thread (this thread's own nice value; failure only costs the lead).
    (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || waiting_.has_value(); });
        if (stop_) return;
        Job job = std::move(*waiting_);
        waiting_.reset();
        building_ = job.number;
        lock.unlock();
        OpenedReport built;
        const bool done = guardedRound(Worker::ReportWorker, [&] {
            workerFaultPoint(Worker::ReportWorker);
            built = openReport(*job.layout, job.kind, job.date);
        });
        if (!done) {
            // The screen gets an empty report that says why, not a wait without end.
            built = OpenedReport{};
            built.report.kind = job.kind;
            built.report.date = job.date;
            built.state = MonthFileState::Unreadable;
            built.report.message = "보고서를 만들지 못했습니다 (진단 기록 참조)";
        }
        lock.lock();
        building_ = 0;
        // A report overtaken by a newer request is dropped.
        if (job.number == latest_ && !waiting_) finished_ = std::move(built);
    }
}

}  // namespace kelmar
