#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mapping_file.h"

#include "moravel/core/mv_regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The file's bytes up to the limit, a block at a time into room for the size it has now; false with errno
// set when a read fails. The file is cut, not refused, past the limit (the shared reader refuses it).
bool ReadMappingBytes(int descriptor, std::size_t mostBytes, Moravel::String& text)
{
    struct stat status = {};
    if (0 == fstat(descriptor, &status))
    {
        text.reserve(std::min(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), mostBytes));
    }
    char block[65536];
    while (text.size() < mostBytes)
    {
        const ssize_t count = read(descriptor, block, std::min(sizeof(block), mostBytes - text.size()));
        if (count < 0 && EINTR == errno)
        {
            continue;
        }
        if (count <= 0)
        {
            return 0 == count;
        }
        text.append(block, static_cast<std::size_t>(count));
    }
    return true;
}

} // namespace

namespace mvImplementation
{

MappingFileRead ReadMappingFile(const Moravel::String& path, std::size_t mostBytes, Moravel::String& text,
                                Moravel::String& problem)
{
    text.clear();
    // The rule for every file of the player's: a regular file only, never an open that waits.
    Moravel::Core::FileReadResult refusal;
    const int descriptor = Moravel::Core::OpenRegularFile(path, refusal);
    if (descriptor < 0)
    {
        const bool notAFile = Moravel::Core::FileReadStatus::NotRegularFile == refusal.status;
        problem = notAFile ? "it is " + refusal.reason : refusal.reason;
        return Moravel::Core::FileReadStatus::Missing == refusal.status ? MappingFileRead::Missing
                                                                        : MappingFileRead::Unreadable;
    }
    MappingFileRead result = MappingFileRead::Read;
    if (!ReadMappingBytes(descriptor, mostBytes + 1, text))
    {
        problem = std::strerror(errno);
        text.clear();
        result = MappingFileRead::Unreadable;
    }
    close(descriptor);
    return result;
}

} // namespace mvImplementation
