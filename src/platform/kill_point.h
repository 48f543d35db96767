#pragma once
// Named points where the crash tests stop the program dead. The program runs as usual
// unless the environment variable KELMAR_KILL_AT names a point: "name" kills the process
// (SIGKILL, no clean-up of any kind) at its first passage, "name:n" at its n-th. The
// points sit where a power cut would hurt most: between the writes of one batch record.
namespace kelmar {

/// Called by the writers at each named moment; returns at once when not armed.
void killPoint(const char* name);

/// Whether this passage of the named point is the one to die at; the caller then does
/// half of its work and calls killNow (a write torn in its middle). Each call is a passage.
bool killPointDue(const char* name);
[[noreturn]] void killNow();

/// Called just before work that must be cut in its middle (a checkpoint): when armed, the
/// kill comes from another thread `delayUs` microseconds later, while the work runs.
void killPointSoon(const char* name, int delayUs);

}  // namespace kelmar
