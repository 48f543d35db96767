/*
 * Supplies the durable-write steps: every descriptor is held in Fd so it closes on each return
 * path, writeAll loops over partial and interrupted writes, and a file that was written or renamed
 * is fsynced before its folder is. writeFileAtomically chains them: a temporary made beside the
 * target, filled, flushed, renamed over the target through renameDurably, and removed on any
 * failure. copyFileDurably follows the same order for a copy that must never replace an existing
 * file.
 */
#include "platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

namespace kelmar {
namespace fs = std::filesystem;

namespace {

// errno is read here, so this must be called straight after the failing system call, before
// anything else can change errno.
std::string errnoText(const char* what, const fs::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// Closes a descriptor when the scope ends.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// write may accept fewer bytes than asked; the rest is sent again until all is written, and EINTR
// retries with nothing lost.
Status writeAll(int fd, std::string_view data, const fs::path& path) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return makeError(errnoText("write", path));
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

}  // namespace

std::string fileStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

fs::path freshSidePath(const fs::path& path, const std::string& suffix) {
    std::error_code ec;
    fs::path candidate = path;
    candidate += suffix;
    // exists() reports a dangling symlink as absent, hence the is_symlink check. Example: with
    // x.bad and x.bad-1 taken, x.bad-2 is returned.
    for (int n = 1; fs::exists(candidate, ec) || fs::is_symlink(candidate, ec); ++n) {
        candidate = path;
        candidate += suffix + "-" + std::to_string(n);
    }
    return candidate;
}

Status copyFileDurably(const fs::path& from, const fs::path& to) {
    Fd in{::open(from.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return makeError(errnoText("open", from));
    // O_EXCL: a copy set aside earlier is never overwritten.
    Fd out{::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
    if (out.fd < 0) return makeError(errnoText("create", to));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return makeError(errnoText("read", from));
        }
        // A read of 0 bytes is end of file.
        if (n == 0) break;
        if (auto written = writeAll(out.fd, std::string_view(buffer, static_cast<size_t>(n)), to); !written)
            return written;
    }
    if (::fsync(out.fd) != 0) return makeError(errnoText("fsync", to));
    // The folder is flushed too so that the new name reaches the disk; a bare filename means the
    // current folder.
    return syncPath(to.parent_path().empty() ? fs::path(".") : to.parent_path(), true);
}

Status syncPath(const fs::path& path, bool directory) {
    // A folder must be opened read-only with O_DIRECTORY before it can be fsynced.
    Fd fd{::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC)};
    if (fd.fd < 0) return makeError(errnoText("open", path));
    if (::fsync(fd.fd) != 0) return makeError(errnoText("fsync", path));
    return {};
}

Status renameDurably(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return makeError(errnoText("rename", from) + " -> " + to.string());
    return syncPath(to.parent_path().empty() ? fs::path(".") : to.parent_path(), true);
}

Status writeFileAtomically(const fs::path& path, std::string_view contents) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return makeError("create folder " + folder.string() + ": " + ec.message());

    // mkstemp fills in the six X characters inside pattern, so pattern names the real file
    // afterwards; being in the target's folder keeps the later rename on one filesystem.
    std::string pattern = path.string() + ".tmp-XXXXXX";
    // mkstemp creates the file readable and writable by the user only.
    Fd tmp{::mkstemp(pattern.data())};
    if (tmp.fd < 0) return makeError(errnoText("create temporary for", path));
    const fs::path tmpPath = pattern;
    Status status;
    // The new file keeps the permissions of the one it replaces (a settings file the
    // maintainer made readable to the group stays so); a first file stays private.
    struct stat old {};
    // Without an old file stat fails and mkstemp's private mode stays; a failing chmod stops
    // everything before any data is written.
    if (::stat(path.c_str(), &old) == 0 && ::fchmod(tmp.fd, old.st_mode & 07777) != 0)
        status = makeError(errnoText("keep the permissions for", tmpPath));
    if (status) status = writeAll(tmp.fd, contents, tmpPath);
    // The data reaches the disk before the rename, so the final name never points at contents not
    // yet written.
    if (status && ::fsync(tmp.fd) != 0) status = makeError(errnoText("fsync", tmpPath));
    if (status) status = renameDurably(tmpPath, path);
    if (!status) fs::remove(tmpPath, ec);  // our own unfinished temporary, never the data
    return status;
}

}  // namespace kelmar
