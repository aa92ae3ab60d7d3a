/*
 * Sleeps, finds per-user and program folders, and opens web addresses. OpenURL runs each address
 * through IsOpenableUrl before anything is launched, then logs it for opening by hand and passes
 * it to the launcher. The folder functions return text ending in '/' or nothing at all.
 */
#include "moravel/system/mv_system_utilities.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/system/implementation/mvi_process_launcher.h"
#include "moravel/system/implementation/mvi_program_path.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace
{

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    for (std::string::size_type index = 0; '\0' != prefix[index]; ++index)
    {
        // The length test must come first, so that a text shorter than the prefix is a mismatch.
        // The cast is needed because tolower is undefined for negative char values.
        if (index >= text.size() || std::tolower(static_cast<unsigned char>(text[index])) !=
                                        static_cast<unsigned char>(prefix[index]))
        {
            return false;
        }
    }
    return true;
}

bool HasControlCharacter(const std::string& text)
{
    for (const char character : text)
    {
        const unsigned char byte = static_cast<unsigned char>(character);
        // Bytes from 0x80 up pass, so UTF-8 text is not taken for control characters.
        if (byte < 0x20 || 0x7F == byte)
        {
            return true;
        }
    }
    return false;
}

} // namespace

void Moravel::System::Sleep(Core::uint32 milliseconds)
{
    if (0 == milliseconds)
    {
        return;
    }

    timespec request;
    request.tv_sec = static_cast<time_t>(milliseconds / 1000);
    // The remainder stays below 1000, which keeps tv_nsec under the one billion that nanosleep
    // accepts: 2500 gives 2 s and 500000000 ns.
    request.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    timespec remaining;
    while (0 != nanosleep(&request, &remaining))
    {
        if (EINTR != errno)
        {
            return;
        }
        // Continues with the time left after a signal; repeating the first request would lengthen
        // the sleep with every interruption.
        request = remaining;
    }
}

std::string Moravel::System::GetUserConfigFolder()
{
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    // A variable set to an empty text counts as unset; otherwise the result would be "/".
    if (nullptr != configHome && '\0' != configHome[0])
    {
        return std::string(configHome) + "/";
    }

    const char* home = std::getenv("HOME");
    if (nullptr != home)
    {
        return std::string(home) + "/.config/";
    }
    return std::string();
}

std::string Moravel::System::GetProgramFolder()
{
    return GetPathDirectory(mvImplementation::ReadProgramPath());
}

bool Moravel::System::IsOpenableUrl(const std::string& url)
{
    const bool webScheme = StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
    return webScheme && !HasControlCharacter(url);
}

void Moravel::System::OpenURL(const std::string& url)
{
    if (!IsOpenableUrl(url))
    {
        Core::LogInternal(2,
                          "mvExternalWarning: Refused to open \"%s\", only http:// and https:// addresses "
                          "are opened.\n",
                          url.c_str());
        return;
    }

    {
        Core::ScopedLogEntry entry;
        Core::DebugLogger::Get().SetLevel(1);
        entry
            << "If browser window has not opened automatically, please manually browse to the following URL "
               "to continue:\n"
            << url;
    }

    mvImplementation::LaunchDetached("/usr/bin/xdg-open", url);
}
