/*
 * Gathers notices from any thread in one list guarded by a mutex, and hands over the whole list in
 * one locked step, leaving it empty.
 */
#include "platform/notices.h"

#include <mutex>
#include <utility>

namespace kelmar {

namespace {
std::mutex gMutex;
std::vector<Notice> gNotices;
}  // namespace

void postNotice(Notice notice) {
    std::lock_guard lock(gMutex);
    gNotices.push_back(std::move(notice));
}

std::vector<Notice> takeNotices() {
    std::lock_guard lock(gMutex);
    return std::exchange(gNotices, {});
}

}  // namespace kelmar
