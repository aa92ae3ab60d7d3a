#pragma once

// Starts helper programs without a shell, so nothing in their argument can change what runs.

#include <string>

namespace mvImplementation
{

// Runs the program with the single argument in a detached grandchild; the intermediate child is reaped
// before this returns, so no zombie is left and the caller never waits for the program. True when the
// program was handed to the system (whether it then starts is not known here).
bool LaunchDetached(const char* program, const std::string& argument);

} // namespace mvImplementation
