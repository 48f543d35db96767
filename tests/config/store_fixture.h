/*
 * Gives each configuration-store test its own temporary folder. The folder holds a data subfolder,
 * a log subfolder for the diagnostic log, and a settings file. It is wiped when the test starts
 * and again when it ends. Helpers open databases in the data folder, read the rows of one table,
 * search the recent log lines, overwrite a file with junk, and look for the damaged copy left
 * beside it. Members are built in declaration order, so dir_ is set before store_ takes its path
 * from it.
 */
#pragma once
// A fresh data folder, per-user store and diagnostic log for the configuration store tests.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/plant.h"
#include "platform/clock.h"
#include "support/test_clock.h"
#include "platform/database.h"
#include "platform/diag_log.h"
#include "platform/settings_store.h"

namespace kelmar::testing {

class StoreFixture : public ::testing::Test {
protected:
    // The process id together with the suite and test names gives every test of every run its own
    // folder, so tests never share files.
    StoreFixture()
        : dir_(std::filesystem::temp_directory_path() /
               ("kelmar-cfg-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          store_(dir_ / "settings.ini") {
        // Clears anything left in a folder of the same name before the data folder is created
        // empty.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "data");
        log_.setDirectory(dir_ / "log");
        // Points the plant at the same data folder that dataFile reads from, so the code under
        // test and the helpers see the same files.
        plant_.DataPath = (dir_ / "data").string();
    }
    ~StoreFixture() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dataFile(const std::string& name) const { return dir_ / "data" / name; }

    Database open(const std::string& name, const DbSchema& schema) {
        auto db = Database::open(dataFile(name), schema);
        // A failed open is recorded as a non-fatal test failure that carries the database's own
        // message.
        if (!db) ADD_FAILURE() << db.error().message;
        return std::move(db).value();
    }

    // Opens a fresh connection on every call. If the read fails, it records a failure and returns
    // no rows.
    std::vector<DbRow> rows(const std::string& name, const DbSchema& schema, const std::string& table) {
        auto db = open(name, schema);
        auto all = db.rows(table);
        if (!all) ADD_FAILURE() << all.error().message;
        return all ? *all : std::vector<DbRow>{};
    }

    bool logged(const std::string& part) const {
        const auto lines = log_.recent();
        // A line matches if it contains the given text anywhere, not only if it equals it.
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Overwrites the file with bytes that are not a database, as a damaged disk leaves it.
    void damage(const std::string& name) {
        std::ofstream out(dataFile(name), std::ios::binary | std::ios::trunc);
        out << std::string(4096, 'x');
    }

    bool hasDamagedCopy(const std::string& name) const {
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "data")) {
            // rfind with position 0 only tests the start of the name. Any file named name +
            // ".damaged-" plus a suffix counts.
            if (entry.path().filename().string().rfind(name + ".damaged-", 0) == 0) return true;
        }
        return false;
    }

    std::filesystem::path dir_;
    DiagLog log_;
    // Declared after log_, so log_ already exists when this scope takes it.
    ScopedDiagLog scoped_{log_};
    SettingsStore store_;
    TestClock clock_{DateTime{2026, 3, 5, 7, 30, 0, 0}};
    Plant plant_;
};

}  // namespace kelmar::testing
