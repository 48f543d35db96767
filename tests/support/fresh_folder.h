#pragma once
// A test's own folder at a fixed path: emptied when made, removed when destroyed. A
// fixture declares it before the members that write into it (a settings writer, a batch
// writer), so that it is removed only after their threads have ended; removing a folder
// under a writer that is still adding files to it fails, and slow runs meet that.
#include <filesystem>
#include <system_error>

namespace kelmar::test {

class FreshFolder {
public:
    explicit FreshFolder(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        std::filesystem::create_directories(path_);
    }
    ~FreshFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    FreshFolder(const FreshFolder&) = delete;
    FreshFolder& operator=(const FreshFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace kelmar::test
