#pragma once

// The test half of the program entry: "--test" anywhere on the command line
// runs the built-in unit tests instead of the game.

#include <cstdio>
#include <string>

namespace Vantorra
{

// True when any argument, the program path included, is exactly "--test".
bool IsTestModeRequested(int argc, const char* const* argv);

// Whether folder (ending in "/") holds the built-in tests' data, data/development/unit_test/: the build
// folder of the repository's game does, beside its program; an installed game does not.
bool HasBuiltInTestData(const std::string& folder);

// Runs every registered built-in test into "test_results.txt" in the working
// directory under the version banner; 0 when all passed, 1 otherwise.
int RunTestMode();

// "--test" for the program in programFolder (ending in "/"): the tests read their data from that folder, so
// it becomes the working folder and receives "test_results.txt", and the folder the program was started from
// stays untouched. Without the data beside the program (an installed game) it writes one line to err and
// gives 2, as for a wrong command line; 1 when the folder cannot be entered.
int RunBuiltInTests(const std::string& programFolder, std::FILE* err);

} // namespace Vantorra
