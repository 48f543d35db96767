#pragma once
// Golden reference files: a printed page, a log file or a report is compared with the text
// kept under tests/fixtures/golden/. On a difference (or a missing golden file) the text
// produced is written to "<name>.actual" beside the golden file and the test fails, so the
// two can be compared with any diff tool and the .actual renamed once it is right.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace kelmar::test {

inline std::filesystem::path goldenPath(const std::string& name) {
    return std::filesystem::path(KELMAR_FIXTURES_DIR) / "golden" / name;
}

/// Fails the test (and writes <name>.actual) when actual differs from the golden file.
inline void expectGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path golden = goldenPath(name);
    std::filesystem::path actualPath = golden;
    actualPath += ".actual";

    std::ifstream in(golden, std::ios::binary);
    const std::string expected{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.is_open() && expected == actual) {
        std::error_code ec;
        std::filesystem::remove(actualPath, ec);  // a stale .actual from an earlier failure
        return;
    }
    std::ofstream(actualPath, std::ios::binary) << actual;
    if (!in.is_open()) {
        ADD_FAILURE() << "golden file " << golden << " missing; wrote " << actualPath;
        return;
    }
    // Point at the first differing line to save a trip to the diff tool.
    std::istringstream e(expected), a(actual);
    std::string el, al;
    int line = 1;
    for (;; ++line) {
        const bool moreExpected = static_cast<bool>(std::getline(e, el));
        const bool moreActual = static_cast<bool>(std::getline(a, al));
        if (!moreExpected) el = "<end>";
        if (!moreActual) al = "<end>";
        if (!moreExpected || !moreActual || el != al) break;
    }
    ADD_FAILURE() << "differs from golden file " << golden << " (first at line " << line << ")\n  expected: ["
                  << el << "]\n  actual:   [" << al << "]\n  wrote " << actualPath;
}

}  // namespace kelmar::test
