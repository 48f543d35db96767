/*
 * Hands back the fixture folder and program paths that the build defines for this one file.
 */
#include "support/test_paths.h"

namespace kelmar::testing {

const char* fixturesDirPath() { return KELMAR_FIXTURES_DIR_PATH; }

const char* programPath() {
#ifdef KELMAR_PROGRAM_PATH
    return KELMAR_PROGRAM_PATH;
#else
    return "";
#endif
}

}  // namespace kelmar::testing
