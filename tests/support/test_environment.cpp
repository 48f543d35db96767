// Every test run keeps the diagnostic log and the per-user settings in a
// folder of its own, so tests never write into the maintainer's real files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/diag_log.h"

namespace {

class IsolatedFolders : public ::testing::Environment {
public:
    void SetUp() override {
        root_ = std::filesystem::temp_directory_path() /
                ("kelmar-tests-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "state");
        std::filesystem::create_directories(root_ / "config");
        ::setenv("XDG_STATE_HOME", (root_ / "state").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
        kelmar::diag().setDirectory(root_ / "state" / "kelmar");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

private:
    std::filesystem::path root_;
};

const auto* const kIsolated = ::testing::AddGlobalTestEnvironment(new IsolatedFolders);

}  // namespace
