#pragma once

// The test half of the program entry: "--test" anywhere on the command line
// runs the built-in unit tests instead of the game.

namespace Vantorra
{

// True when any argument, the program path included, is exactly "--test".
bool IsTestModeRequested(int argc, const char* const* argv);

// Runs every registered built-in test into "test_results.txt" in the working
// directory under the version banner; 0 when all passed, 1 otherwise.
int RunTestMode();

} // namespace Vantorra
