#include "platform/worker_guard.h"

#include <atomic>
#include <exception>
#include <stdexcept>

#include "platform/diag_log.h"
#include "platform/notices.h"

namespace kelmar {

namespace {

// One bit per worker: armed to throw at its next fault point.
std::atomic<unsigned> gArmed{0};

unsigned bitOf(Worker worker) { return 1u << static_cast<unsigned>(worker); }

}  // namespace

const char* workerName(Worker worker) {
    switch (worker) {
        case Worker::BatchWriter: return "batch writer";
        case Worker::SettingsWriter: return "settings writer";
        case Worker::ReportWorker: return "report worker";
        case Worker::FleetMirror: return "fleet mirror";
    }
    return "worker";
}

void workerFaultPoint(Worker worker) {
    if ((gArmed.load(std::memory_order_relaxed) & bitOf(worker)) == 0) return;
    if ((gArmed.fetch_and(~bitOf(worker)) & bitOf(worker)) == 0) return;
    throw std::runtime_error(std::string("fault injected into the ") + workerName(worker));
}

void armWorkerFault(Worker worker) { gArmed.fetch_or(bitOf(worker)); }

void reportWorkerFailure(Worker worker, std::string_view what) noexcept {
    try {
        diag().write(workerName(worker), std::string("stopped by an exception and went on: ") + std::string(what));
        postNotice(Notice{NoticeKind::WorkerFailed, workerName(worker), static_cast<int>(worker)});
    } catch (...) {
        // Out of memory while telling of a failure: nothing more can be said; the
        // worker still goes on.
    }
}

}  // namespace kelmar
