#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mapping_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char* KindOfSpecialFile(mode_t mode)
{
    if (S_ISDIR(mode))
    {
        return "it is a folder";
    }
    if (S_ISFIFO(mode))
    {
        return "it is a named pipe (FIFO)";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode))
    {
        return "it is a device";
    }
    if (S_ISSOCK(mode))
    {
        return "it is a socket";
    }
    return "it is not a regular file";
}

// The file's bytes up to the limit, a block at a time into room for the size it has now; false with errno
// set when a read fails.
bool ReadUpTo(int descriptor, std::size_t mostBytes, std::size_t sizeNow, Moravel::String& text)
{
    text.reserve(std::min(sizeNow, mostBytes));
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
    // Without waiting: a pipe with no writer opens at once, and is then refused as one.
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
    {
        const int error = errno;
        problem = std::strerror(error);
        return ENOENT == error ? MappingFileRead::Missing : MappingFileRead::Unreadable;
    }
    struct stat status = {};
    MappingFileRead result = MappingFileRead::Read;
    if (0 != fstat(descriptor, &status))
    {
        problem = std::strerror(errno);
        result = MappingFileRead::Unreadable;
    }
    else if (!S_ISREG(status.st_mode))
    {
        problem = KindOfSpecialFile(status.st_mode);
        result = MappingFileRead::Unreadable;
    }
    else if (!ReadUpTo(descriptor, mostBytes + 1,
                       static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), text))
    {
        problem = std::strerror(errno);
        text.clear();
        result = MappingFileRead::Unreadable;
    }
    close(descriptor);
    return result;
}

} // namespace mvImplementation
