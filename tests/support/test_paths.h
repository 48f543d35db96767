#pragma once
// Where the tests find their fixtures and the kelmar program. The paths are given to
// one file of the test program only (test_paths.cpp), so every other test file
// compiles to the same object whatever folder the checkout is in, and a compiler
// cache can share it between checkouts. KELMAR_FIXTURES_DIR and KELMAR_PROGRAM name
// these functions for the test files.
namespace kelmar::testing {

/// The folder of the test fixtures (tests/fixtures of the checkout).
const char* fixturesDirPath();
/// The kelmar program of this build.
const char* programPath();

}  // namespace kelmar::testing
