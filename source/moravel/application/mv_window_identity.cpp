/*
 * Keeps the class names and icons for the program's windows in one record for the process. The
 * setters replace what was there, and the name getters work out their fallbacks at each call, so a
 * later change of name or environment shows in the next answer. Icons are checked on the way in
 * and again when packed.
 */
#include "moravel/application/mv_window_identity.h"

#include "moravel/core/mv_error_report.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace Moravel
{
namespace Application
{

namespace
{

struct Identity
{
    std::string instanceName;
    std::string className;
    std::vector<WindowIcon> icons;
};

// Built on first use, so a setter called from another file's static initialisation still finds a
// constructed record.
Identity& TheIdentity()
{
    static Identity identity;
    return identity;
}

// The product is taken in size_t so that large sides do not overflow a narrower type. A 16 x 16
// icon needs 256 pixels; a zero side fails even with no pixels.
bool IsWholeIcon(const WindowIcon& icon)
{
    const size_t count = static_cast<size_t>(icon.width) * icon.height;
    return count > 0 && icon.pixels.size() == count;
}

} // namespace

void SetWindowClass(const std::string& instanceName, const std::string& className)
{
    TheIdentity().instanceName = instanceName;
    TheIdentity().className = className;
}

void SetWindowIcons(const std::vector<WindowIcon>& icons)
{
    std::vector<WindowIcon>& kept = TheIdentity().icons;
    // The old list is emptied before the new one is read, so the argument must not be the list
    // GetWindowIcons returns.
    kept.clear();
    for (const WindowIcon& icon : icons)
    {
        if (!IsWholeIcon(icon))
        {
            Core::Error::ReportError(
                __FILE__, __LINE__,
                "mvExternalError: A window icon of %ux%u pixels came with %zu pixels; it is left out.",
                static_cast<unsigned>(icon.width), static_cast<unsigned>(icon.height), icon.pixels.size());
            continue;
        }
        kept.push_back(icon);
    }
}

std::string GetWindowInstanceName()
{
    const char* fromEnvironment = std::getenv("RESOURCE_NAME");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0')
    {
        return fromEnvironment;
    }
    if (!TheIdentity().instanceName.empty())
    {
        return TheIdentity().instanceName;
    }
    return program_invocation_short_name;
}

std::string GetWindowClassName()
{
    if (!TheIdentity().className.empty())
    {
        return TheIdentity().className;
    }
    // RESOURCE_NAME can reach the class name through this fallback, but does not override a class
    // name that was set.
    std::string name = GetWindowInstanceName();
    if (!name.empty())
    {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which a UTF-8 byte may be as a plain char.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    }
    return name;
}

const std::vector<WindowIcon>& GetWindowIcons()
{
    return TheIdentity().icons;
}

// A 16 x 16 icon adds 2 + 256 = 258 entries. One with a wrong pixel count is skipped, since a
// reader finds the next icon by width times height.
std::vector<Core::uint32> PackWindowIcons(const std::vector<WindowIcon>& icons)
{
    std::vector<Core::uint32> packed;
    for (const WindowIcon& icon : icons)
    {
        if (!IsWholeIcon(icon))
        {
            continue;
        }
        packed.push_back(icon.width);
        packed.push_back(icon.height);
        packed.insert(packed.end(), icon.pixels.begin(), icon.pixels.end());
    }
    return packed;
}

} // namespace Application
} // namespace Moravel
