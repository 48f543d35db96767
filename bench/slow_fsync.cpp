// Preloaded into a program to make its disk as slow to flush as the flash or disk of a
// plant PC: every fsync and fdatasync waits 50 ms (KELMAR_FSYNC_MS to change it) before
// doing its work. Used by scan_lateness.sh.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

namespace {

void pauseFlush() {
    const char* text = getenv("KELMAR_FSYNC_MS");
    const long ms = text ? std::strtol(text, nullptr, 10) : 50;
    timespec wait{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&wait, nullptr);
}

using Flush = int (*)(int);

}  // namespace

extern "C" {

int fsync(int fd) {
    static const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fsync"));
    pauseFlush();
    return real(fd);
}

int fdatasync(int fd) {
    static const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "fdatasync"));
    pauseFlush();
    return real(fd);
}
}
