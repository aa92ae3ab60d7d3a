/*
 * Searches with strstr and accepts a hit only when a space or an end of the list bounds it on both
 * sides.
 */
#include "moravel/application/implementation/linux/mvi_linux_glx_extensions.h"

#include <cstring>

namespace mvImplementation
{

bool HasGlxExtension(const char* list, const char* name)
{
    const size_t length = std::strlen(name);
    // strstr finds an empty name everywhere, even at the terminator, where at + 1 would leave the
    // list.
    if (list == nullptr || length == 0)
    {
        return false;
    }
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name))
    {
        const bool startsName = at == list || at[-1] == ' ';
        const bool endsName = at[length] == ' ' || at[length] == '\0';
        if (startsName && endsName)
        {
            return true;
        }
    }
    return false;
}

} // namespace mvImplementation
