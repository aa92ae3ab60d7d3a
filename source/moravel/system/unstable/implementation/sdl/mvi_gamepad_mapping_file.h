#pragma once

// A file of mapping lines the player names, read as the player's files are read: a regular file only (a
// folder, a pipe, a device or a link to one is never read, and opening one never waits), and no more of it
// than the limit and one byte, so that the caller can tell a file past the limit.

#include "moravel/core/mv_types.h"

#include <cstddef>

namespace mvImplementation
{

enum class MappingFileRead
{
    Read,
    Missing,
    Unreadable
};

// Unreadable gives the problem for the log: what the path is, or the system's reason.
MappingFileRead ReadMappingFile(const Moravel::String& path, std::size_t mostBytes, Moravel::String& text,
                                Moravel::String& problem);

} // namespace mvImplementation
