#pragma once
// The threads that wait for a disk or build a report away from the scan (the batch
// writer, the settings writer, the report worker) must never die on something they
// throw: an exception that leaves a std::thread ends the whole process, and with it a
// plant in the middle of a batch. Each round of their work runs inside `guardedRound`:
// what is thrown is caught, written once to the diagnostic log, posted as a notice that
// the application puts on the alarm line, and the thread goes on with its next round.
//
// For the tests that prove it, a worker can be made to throw once at its named fault
// point (`armWorkerFault`); the point costs one relaxed atomic load when not armed.
#include <string>
#include <string_view>

namespace kelmar {

/// The background workers, named in the diagnostic log and told apart on the alarm line.
enum class Worker {
    BatchWriter = 1,
    SettingsWriter = 2,
    ReportWorker = 3,
    FleetMirror = 4,
};

/// The worker's name in the diagnostic log ("batch writer").
const char* workerName(Worker worker);

/// Called by a worker around one round of its work. Returns true when the round ended
/// normally, false when it threw (logged and posted; the caller treats the round as
/// failed and carries on).
template <typename Round>
bool guardedRound(Worker worker, Round&& round) noexcept;

/// Called by the worker inside its round, where the real work may throw: throws once
/// when the tests armed this worker's fault, otherwise returns at once.
void workerFaultPoint(Worker worker);

/// Test hook: the next passage of `worker`'s fault point throws a std::runtime_error.
void armWorkerFault(Worker worker);

/// Logs and posts a failed round. Used by guardedRound; safe from any thread, never throws.
void reportWorkerFailure(Worker worker, std::string_view what) noexcept;

template <typename Round>
bool guardedRound(Worker worker, Round&& round) noexcept {
    try {
        round();
        return true;
    } catch (const std::exception& error) {
        reportWorkerFailure(worker, error.what());
    } catch (...) {
        reportWorkerFailure(worker, "unknown exception");
    }
    return false;
}

}  // namespace kelmar
