#pragma once
// Things the operator must be told about that happen far below the screens: a damaged
// file set aside and rebuilt, a stored code found damaged and put back to its default, a
// background worker that threw and went on.
// The store that meets one posts it here; the application takes them on its next tick
// and puts each on the alarm line.
#include <string>
#include <vector>

namespace kelmar {

enum class NoticeKind {
    DatabaseRepaired,    // subject: the file, copied aside and rebuilt
    AccessCodeRestored,  // subject: the setting whose hash was damaged
    WorkerFailed,        // subject: the background worker's name; code: which (platform/worker_guard.h)
};

struct Notice {
    NoticeKind kind;
    std::string subject;
    int code = 0;
    bool operator==(const Notice&) const = default;
};

/// Called by the store that met the event; safe from any thread.
void postNotice(Notice notice);
/// Called by the application's tick: every notice posted since the last call, oldest first.
std::vector<Notice> takeNotices();

}  // namespace kelmar
