#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"

#include "moravel/core/mv_debug_log.h"

#include <SDL2/SDL.h>
#include <chrono>
#include <fstream>
#include <sstream>
#include <strings.h>

using Moravel::Core::LogInternal;

namespace
{

const char* const kPlatformField = "platform:";
const char* const kThisPlatform = "Linux";

// A file being added, and what it gave so far.
struct MappingsFile
{
    Moravel::String path;
    Moravel::String text;
    size_t next = 0;
    int lineNumber = 0;
    bool pending = false;
    bool cutLogged = false;
    int platformLines = 0;
    int taken = 0;
    int otherPlatforms = 0;
    int refused = 0;
    int firstRefusedLine = 0;
    Moravel::String firstRefusal;
};

MappingsFile sFile;

Moravel::String TrimmedLine(const Moravel::String& line)
{
    const Moravel::String::size_type first = line.find_first_not_of(" \t\r");
    if (Moravel::String::npos == first)
    {
        return Moravel::String();
    }
    const Moravel::String::size_type last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// As SDL's file reader: a line counts only with a platform field naming this platform.
bool IsForThisPlatform(const Moravel::String& line)
{
    const Moravel::String::size_type field = line.find(kPlatformField);
    if (Moravel::String::npos == field)
    {
        return false;
    }
    const Moravel::String::size_type start = field + std::char_traits<char>::length(kPlatformField);
    const Moravel::String::size_type comma = line.find(',', start);
    if (Moravel::String::npos == comma)
    {
        return false;
    }
    const Moravel::String platform = line.substr(start, comma - start);
    return 0 == strcasecmp(platform.c_str(), kThisPlatform);
}

// What SDL's own parser leaves unchecked (it takes "any words,more words" as a mapping): the pad's identity
// as 32 hexadecimal digits, a name, and then only "input:element" fields, at least one of them an input
// rather than the platform. Null for a mapping, else what is wrong.
const char* MappingProblem(const Moravel::String& line)
{
    const Moravel::String::size_type identityEnd = line.find(',');
    if (32 != identityEnd || line.find_first_not_of("0123456789abcdefABCDEF") < identityEnd)
    {
        return "its first field is not a pad's identity of 32 hexadecimal digits";
    }
    const Moravel::String::size_type nameEnd = line.find(',', identityEnd + 1);
    if (Moravel::String::npos == nameEnd || nameEnd == identityEnd + 1)
    {
        return "it has no name and no inputs";
    }
    int inputs = 0;
    for (Moravel::String::size_type start = nameEnd + 1; start < line.size();)
    {
        Moravel::String::size_type end = line.find(',', start);
        end = (Moravel::String::npos == end) ? line.size() : end;
        const Moravel::String field = line.substr(start, end - start);
        const Moravel::String::size_type colon = field.find(':');
        if (!field.empty() && (Moravel::String::npos == colon || 0 == colon || colon + 1 == field.size()))
        {
            return "a field is not \"input:element\"";
        }
        inputs += (!field.empty() && 0 != field.compare(0, colon + 1, kPlatformField)) ? 1 : 0;
        start = end + 1;
    }
    return inputs > 0 ? nullptr : "it names no input";
}

// The line given to SDL; null when taken, else why not.
const char* AddMapping(const Moravel::String& line)
{
    const char* problem = MappingProblem(line);
    if (nullptr != problem)
    {
        return problem;
    }
    return SDL_GameControllerAddMapping(line.c_str()) < 0 ? SDL_GetError() : nullptr;
}

// At most the byte limit, ending at a line's end; the rest is left unread.
bool ReadMappingsText(const Moravel::String& path, Moravel::String& text, bool& cut)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        return false;
    }
    text.assign(static_cast<size_t>(mvImplementation::kMostMappingBytes) + 1, '\0');
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    cut = text.size() > static_cast<size_t>(mvImplementation::kMostMappingBytes);
    if (cut)
    {
        const Moravel::String::size_type end = text.rfind('\n', mvImplementation::kMostMappingBytes - 1);
        text.resize(Moravel::String::npos == end ? 0 : end + 1);
    }
    return true;
}

// Once a file: a file past the byte limit is cut before its lines are counted.
void LogCut(const char* what)
{
    if (sFile.cutLogged)
    {
        return;
    }
    sFile.cutLogged = true;
    LogInternal(1, "mvInfo: Gamepad mappings from \"%s\" are cut after %s; the rest is not read.\n",
                sFile.path.c_str(), what);
}

void FinishMappingsFile()
{
    sFile.pending = false;
    Moravel::String refusals = std::to_string(sFile.refused) + " lines are no mappings";
    if (sFile.refused > 0)
    {
        refusals +=
            " (the first, line " + std::to_string(sFile.firstRefusedLine) + ": " + sFile.firstRefusal + ")";
    }
    LogInternal(1,
                "mvInfo: Gamepad mappings from \"%s\": %d taken; %d lines for other platforms skipped; %s.\n",
                sFile.path.c_str(), sFile.taken, sFile.otherPlatforms, refusals.c_str());
    sFile.text = Moravel::String();
}

// One line of the file given to SDL; false when the file ends or is cut here.
bool AddNextLine()
{
    if (sFile.next >= sFile.text.size())
    {
        return false;
    }
    Moravel::String::size_type end = sFile.text.find('\n', sFile.next);
    if (Moravel::String::npos == end)
    {
        end = sFile.text.size();
    }
    const Moravel::String line = TrimmedLine(sFile.text.substr(sFile.next, end - sFile.next));
    sFile.next = end + 1;
    ++sFile.lineNumber;
    if (line.empty() || '#' == line[0])
    {
        return true;
    }
    if (!IsForThisPlatform(line))
    {
        ++sFile.otherPlatforms;
        return true;
    }
    if (sFile.platformLines == mvImplementation::kMostMappingLines)
    {
        LogCut((std::to_string(mvImplementation::kMostMappingLines) + " lines for " + kThisPlatform).c_str());
        return false;
    }
    ++sFile.platformLines;
    if (const char* problem = AddMapping(line))
    {
        if (0 == sFile.refused++)
        {
            sFile.firstRefusedLine = sFile.lineNumber;
            sFile.firstRefusal = problem;
        }
        return true;
    }
    ++sFile.taken;
    return true;
}

} // namespace

namespace mvImplementation
{

void BeginGamepadMappingsFile(const Moravel::String& path)
{
    ForgetGamepadMappings();
    if (path.empty())
    {
        return;
    }
    sFile.path = path;
    bool cut = false;
    if (!ReadMappingsText(path, sFile.text, cut))
    {
        sFile = MappingsFile();
        return;
    }
    if (cut)
    {
        LogCut((std::to_string(kMostMappingBytes / (1024 * 1024)) + " MiB").c_str());
    }
    sFile.pending = true;
}

bool ContinueGamepadMappings(double seconds)
{
    if (!sFile.pending)
    {
        return false;
    }
    const int takenBefore = sFile.taken;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do
    {
        if (!AddNextLine())
        {
            FinishMappingsFile();
            break;
        }
    } while (std::chrono::steady_clock::now() < end);
    return sFile.taken != takenBefore;
}

bool AreGamepadMappingsPending()
{
    return sFile.pending;
}

void ForgetGamepadMappings()
{
    sFile = MappingsFile();
}

int AddGamepadMappings(const Moravel::String& text, const Moravel::String& source)
{
    std::istringstream lines(text);
    Moravel::String line;
    int number = 0;
    int added = 0;
    while (std::getline(lines, line))
    {
        ++number;
        const Moravel::String mapping = TrimmedLine(line);
        if (mapping.empty() || '#' == mapping[0])
        {
            continue;
        }
        if (const char* problem = AddMapping(mapping))
        {
            LogInternal(1, "mvInfo: Gamepad mapping %s line %d is not a mapping (%s); skipped.\n",
                        source.c_str(), number, problem);
            continue;
        }
        ++added;
    }
    return added;
}

} // namespace mvImplementation
