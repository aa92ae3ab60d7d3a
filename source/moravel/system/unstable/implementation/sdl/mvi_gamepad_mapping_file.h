#pragma once

// A file of mapping lines the player names, opened as every file of the player's is
// (moravel/core/mv_regular_file.h: a regular file only, and opening one never waits), and read up to the
// limit and one byte, so that the caller can cut a file past the limit rather than refuse it.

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
