/*
 * Hands game controller mapping lines to SDL a few at a time and counts what became of them.
 * BeginGamepadMappings turns the two environment variables and the player's file into queued
 * texts; ContinueGamepadMappings works on the front text until its time is spent and logs a
 * summary as a text finishes. That path and AddGamepadMappings, which takes a whole text at once,
 * both end in AddLine, where a line is skipped, refused or given to SDL. The environment's own
 * lines must come first in the queue, because the pads they map are gathered in sEnvironmentPads
 * and later texts are checked against that set.
 */
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mapping_file.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mapping_lines.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <set>

using Moravel::Core::LogInternal;
using mvImplementation::GamepadMappingCounts;
using mvImplementation::MappingLine;
using mvImplementation::MappingLineKind;
using mvImplementation::MappingText;

namespace
{

// SDL names these hints after the environment variables, so one string serves both getenv and
// SDL_SetHintWithPriority.
const char* const kLinesVariable = SDL_HINT_GAMECONTROLLERCONFIG;
const char* const kFileVariable = SDL_HINT_GAMECONTROLLERCONFIG_FILE;

// A text being added, and what it gave so far.
struct MappingSource
{
    // For the log: a quoted path, or the variable's name.
    std::string label;
    MappingText kind = MappingText::File;
    // True only for the text of SDL_GAMECONTROLLERCONFIG: its lines skip the check against
    // sEnvironmentPads and add to that set.
    bool environment = false;
    std::string text;
    std::size_t next = 0;
    // Reading stops here, which is before text.size() when the text holds a NUL byte.
    std::size_t end = 0;
    int lineNumber = 0;
    // Mappings and malformed lines; blanks, comments and lines skipped for their platform do not
    // use up the limit of kMostMappingLines.
    int linesForPlatform = 0;
    GamepadMappingCounts counts;
};

std::deque<MappingSource> sQueue;
// The pads SDL_GAMECONTROLLERCONFIG maps: SDL keeps its lines over any added later.
std::set<std::string> sEnvironmentPads;
// Once set it stays set, even through ForgetGamepadMappings, since what it warns of lasts until
// the process ends.
bool sTookDefault = false;
const char* const kDefaultPad = "default";

// With NAME not set, "hint:NAME:=1" gives true against not negated and lets the line in, while
// "hint:!NAME:=1" gives true against negated and leaves it out.
bool HintLetsIn(const MappingLine& line)
{
    const bool value = SDL_GetHintBoolean(line.hintName.c_str(), line.hintDefault ? SDL_TRUE : SDL_FALSE);
    return value != line.hintNegated;
}

// Only the first refusal keeps its line and reason. The reason is copied into a string, so a later
// SDL error cannot change what the summary says.
void Refuse(GamepadMappingCounts& counts, int lineNumber, const char* problem)
{
    if (0 == counts.refused++)
    {
        counts.firstRefusedLine = lineNumber;
        counts.firstRefusal = problem;
    }
}

// One line, as SDL's reader of that kind of text would take it.
void AddLine(const std::string& text, const MappingLine& line, bool environment, int lineNumber,
             GamepadMappingCounts& counts)
{
    counts.otherPlatforms += (MappingLineKind::OtherPlatform == line.kind) ? 1 : 0;
    counts.withoutPlatform += (MappingLineKind::NoPlatform == line.kind) ? 1 : 0;
    // A malformed line goes on to the hint check, so one whose hint says no counts as left out and
    // not as refused.
    if (MappingLineKind::Mapping != line.kind && MappingLineKind::NoMapping != line.kind)
    {
        return;
    }
    // SDL looks at the hint before anything else.
    if (line.hasHint && !HintLetsIn(line))
    {
        ++counts.leftOutByHint;
        return;
    }
    if (MappingLineKind::NoMapping == line.kind)
    {
        Refuse(counts, lineNumber, line.problem);
        return;
    }
    // Within the environment's own text this is passed over, so a later line there can still
    // replace an earlier one for the same pad.
    if (!environment && sEnvironmentPads.count(line.pad) > 0)
    {
        ++counts.keptFromEnvironment;
        return;
    }
    // SDL answers 1 for a new mapping, 0 when it updated one it had, and -1 on failure.
    const int added = SDL_GameControllerAddMapping(text.c_str());
    if (added < 0)
    {
        Refuse(counts, lineNumber, SDL_GetError());
        return;
    }
    ++counts.taken;
    counts.replacing += (0 == added) ? 1 : 0;
    sTookDefault = sTookDefault || kDefaultPad == line.pad;
    if (environment)
    {
        sEnvironmentPads.insert(line.pad);
    }
}

void LogCut(const MappingSource& source, const std::string& where)
{
    LogInternal(1, "mvInfo: Gamepad mappings from %s are cut after %s; the rest is not read.\n",
                source.label.c_str(), where.c_str());
}

void LogSummary(const std::string& label, MappingText kind, const GamepadMappingCounts& counts)
{
    std::string summary = std::to_string(counts.taken) + " taken";
    if (counts.replacing > 0)
    {
        summary +=
            " (" + std::to_string(counts.replacing) + " of them replace a mapping SDL had for the same pad)";
    }
    if (MappingText::File == kind)
    {
        summary += "; " + std::to_string(counts.otherPlatforms) + " lines for other platforms and " +
                   std::to_string(counts.withoutPlatform) + " lines without a platform skipped";
    }
    if (counts.leftOutByHint > 0)
    {
        summary += "; " + std::to_string(counts.leftOutByHint) + " left out by their hint field";
    }
    if (counts.keptFromEnvironment > 0)
    {
        summary += "; " + std::to_string(counts.keptFromEnvironment) + " for pads " + kLinesVariable +
                   " maps, whose lines stay";
    }
    summary += "; " + std::to_string(counts.refused) + " lines are no mappings";
    if (counts.refused > 0)
    {
        summary +=
            " (the first, line " + std::to_string(counts.firstRefusedLine) + ": " + counts.firstRefusal + ")";
    }
    LogInternal(1, "mvInfo: Gamepad mappings from %s: %s.\n", label.c_str(), summary.c_str());
}

// The next line given to SDL; false when the text ends or is cut here.
bool AddNextLine(MappingSource& source)
{
    // After a last line without a newline, next is end + 1, hence the comparison with >=. A text
    // ending in a newline gives no extra empty line.
    if (source.next >= source.end)
    {
        return false;
    }
    std::size_t lineEnd = source.text.find('\n', source.next);
    // The newline found may lie past a NUL byte, so the line is held to source.end.
    lineEnd = std::min(std::string::npos == lineEnd ? source.end : lineEnd, source.end);
    const std::string line = source.text.substr(source.next, lineEnd - source.next);
    const MappingLine judged = mvImplementation::ReadMappingLine(line, source.kind);
    if (MappingLineKind::Mapping == judged.kind || MappingLineKind::NoMapping == judged.kind)
    {
        // Checked before the line is counted, so exactly kMostMappingLines lines go through and
        // the next one cuts the text. Lines after it are not looked at, since the caller drops a
        // text that returns false.
        if (source.linesForPlatform == mvImplementation::kMostMappingLines)
        {
            LogCut(source, std::to_string(mvImplementation::kMostMappingLines) +
                               (MappingText::File == source.kind ? " lines for Linux" : " lines"));
            return false;
        }
        ++source.linesForPlatform;
    }
    source.next = lineEnd + 1;
    AddLine(line, judged, source.environment, ++source.lineNumber, source.counts);
    return true;
}

// Into the queue, cut at the byte limit (at its last whole line) and where SDL stops, at a NUL byte.
void QueueText(std::string label, MappingText kind, bool environment, std::string text)
{
    MappingSource source;
    source.label = std::move(label);
    source.kind = kind;
    source.environment = environment;
    source.text = std::move(text);
    // ReadMappingFile reads up to one byte past the limit, and that extra byte is how a file that
    // is too long shows here.
    if (source.text.size() > static_cast<std::size_t>(mvImplementation::kMostMappingBytes))
    {
        // The search starts at the last byte allowed, so a line whose newline is that very byte is
        // kept. With the last newline at index 8388599, 8388600 bytes stay; with none in range,
        // nothing does.
        const std::size_t lastEnd = source.text.rfind('\n', mvImplementation::kMostMappingBytes - 1);
        source.text.resize(std::string::npos == lastEnd ? 0 : lastEnd + 1);
        LogCut(source, std::to_string(mvImplementation::kMostMappingBytes / (1024 * 1024)) + " MiB");
    }
    source.end = mvImplementation::MappingTextEnd(source.text);
    if (source.end < source.text.size())
    {
        const long line =
            1 + std::count(source.text.begin(), source.text.begin() + static_cast<long>(source.end), '\n');
        LogInternal(1,
                    "mvInfo: Gamepad mappings from %s end at a NUL byte on line %ld, as SDL reads them; the "
                    "rest is not read.\n",
                    source.label.c_str(), line);
    }
    sQueue.push_back(std::move(source));
}

void QueueFile(const std::string& path, const std::string& label, bool logMissing)
{
    std::string text;
    std::string problem;
    const mvImplementation::MappingFileRead read = mvImplementation::ReadMappingFile(
        path, static_cast<std::size_t>(mvImplementation::kMostMappingBytes), text, problem);
    if (mvImplementation::MappingFileRead::Read == read)
    {
        QueueText(label, MappingText::File, false, std::move(text));
    }
    else if (logMissing || mvImplementation::MappingFileRead::Unreadable == read)
    {
        LogInternal(1,
                    "mvInfo: Gamepad mappings file %s cannot be read (%s); no mappings are taken from it.\n",
                    label.c_str(), problem.c_str());
    }
}

} // namespace

namespace mvImplementation
{

// Only SDL's hints change. The process environment keeps its values, which BeginGamepadMappings
// reads with getenv.
void HideGamepadMappingVariablesFromSdl()
{
    // A hint set over the environment is what SDL reads; an empty one it skips.
    SDL_SetHintWithPriority(kLinesVariable, "", SDL_HINT_OVERRIDE);
    SDL_SetHintWithPriority(kFileVariable, "", SDL_HINT_OVERRIDE);
}

void BeginGamepadMappings(const Moravel::String& playerFile)
{
    // Also empties sEnvironmentPads, so pads claimed by an earlier reading do not block lines of
    // this one.
    ForgetGamepadMappings();
    const char* lines = std::getenv(kLinesVariable);
    if (nullptr != lines && '\0' != lines[0])
    {
        QueueText(kLinesVariable, MappingText::Lines, true, lines);
    }
    const char* file = std::getenv(kFileVariable);
    if (nullptr != file && '\0' != file[0])
    {
        QueueFile(file, "\"" + std::string(file) + "\" (" + kFileVariable + ")", true);
    }
    if (!playerFile.empty())
    {
        QueueFile(playerFile, "\"" + playerFile + "\"", false);
    }
}

// The clock is looked at after each pass, so even zero seconds moves the queue on by one step. The
// end of a text is found on the pass after its last line, and its summary is logged then.
bool ContinueGamepadMappings(double seconds)
{
    bool took = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!sQueue.empty())
    {
        MappingSource& source = sQueue.front();
        const int takenBefore = source.counts.taken;
        const bool more = AddNextLine(source);
        // Compares the count around the call, because AddNextLine's own result tells only whether
        // the text goes on.
        took = took || source.counts.taken != takenBefore;
        if (!more)
        {
            // source refers to the queue's front, so the summary has to be logged before the pop
            // destroys it.
            LogSummary(source.label, source.kind, source.counts);
            sQueue.pop_front();
        }
        if (std::chrono::steady_clock::now() >= end)
        {
            break;
        }
    }
    return took;
}

bool AreGamepadMappingsPending()
{
    return !sQueue.empty();
}

void ForgetGamepadMappings()
{
    sQueue.clear();
    sEnvironmentPads.clear();
}

bool HasTakenDefaultGamepadMapping()
{
    return sTookDefault;
}

GamepadMappingCounts AddGamepadMappings(const std::string& text, const std::string& label)
{
    GamepadMappingCounts counts;
    std::size_t start = 0;
    // The <= lets an empty text, or the end after a last newline, through as one blank line, which
    // changes no count.
    for (int number = 1; start <= text.size(); ++number)
    {
        std::size_t lineEnd = text.find('\n', start);
        lineEnd = std::string::npos == lineEnd ? text.size() : lineEnd;
        const std::string line = text.substr(start, lineEnd - start);
        // Not marked as environment, so a line for a pad that SDL_GAMECONTROLLERCONFIG maps is
        // counted as kept from it and is not given to SDL.
        AddLine(line, ReadMappingLine(line, MappingText::Lines), false, number, counts);
        start = lineEnd + 1;
    }
    LogSummary(label, MappingText::Lines, counts);
    return counts;
}

} // namespace mvImplementation
