#pragma once

// Where the running program's file is, as the kernel knows it.

#include <string>

namespace mvImplementation
{

// The absolute path of the running program with every symbolic link resolved (so a link to it in a folder
// on PATH names the real file); empty when the system cannot tell.
std::string ReadProgramPath();

} // namespace mvImplementation
