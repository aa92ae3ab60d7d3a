#include "moravel/system/implementation/mvi_program_path.h"

#include <climits>
#include <unistd.h>

std::string mvImplementation::ReadProgramPath()
{
    // readlink does not end the text, and cuts a path that does not fit without saying so.
    char path[PATH_MAX + 1];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(path))
    {
        return std::string();
    }
    return std::string(path, static_cast<size_t>(length));
}
