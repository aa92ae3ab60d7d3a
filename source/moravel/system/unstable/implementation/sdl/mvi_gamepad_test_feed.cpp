/*
 * Drives one virtual gamepad from text commands, read from the path that an environment variable
 * names. StartGamepadTestFeed opens the path, and each PumpGamepadTestFeed reads what has arrived,
 * gathers it in sFeed.pending and runs the complete lines through RunFeedCommand. Commands attach
 * or detach the pad, add a mapping line, or set a button, axis or hat. Without an open descriptor
 * the pump does nothing, so it can be called whether or not a feed was asked for.
 */
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_test_feed.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"
#include "moravel/system/unstable/implementation/sdl/mvi_virtual_gamepads.h"
#include "moravel/system/unstable/mvu_gamepad_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using Moravel::Core::LogInternal;

namespace
{

const size_t kFeedLineLength = 1024;

struct GamepadTestFeed
{
    int descriptor = -1;
    // The one pad the feed controls; attaching another replaces it.
    int pad = mvImplementation::kNoVirtualGamepad;
    // Bytes read but not yet run. Between reads this holds the start of a line whose newline has
    // not come.
    char pending[kFeedLineLength] = {};
    size_t pendingLength = 0;
};

GamepadTestFeed sFeed;

// A standard name on a standard pad, else a number.
bool FeedInputNumber(const char* text, bool button, int& number)
{
    Moravel::System::Unstable::PadButton padButton = Moravel::System::Unstable::PadA;
    Moravel::System::Unstable::PadAxis padAxis = Moravel::System::Unstable::PadLeftX;
    if (button && Moravel::System::Unstable::FindPadButton(text, padButton))
    {
        number = padButton;
        return true;
    }
    if (!button && Moravel::System::Unstable::FindPadAxis(text, padAxis))
    {
        number = padAxis;
        return true;
    }
    // The whole text must be a number from 0 to 255: "12" gives 12, while "12a", "256" and "-1"
    // are refused.
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 255)
    {
        return false;
    }
    number = static_cast<int>(value);
    return true;
}

// A trigger named by the standard layout takes the value the game reads, from 0 (let go) to 32767 (pressed
// fully): the virtual pad's own axis runs over the whole 16-bit range and rests at -32768, where 0 would be
// half pressed. Other axes take the virtual pad's values as they are.
Moravel::Core::int16 FeedAxisValue(const char* text, int value)
{
    Moravel::System::Unstable::PadAxis axis = Moravel::System::Unstable::PadLeftX;
    if (!Moravel::System::Unstable::FindPadAxis(text, axis) || !Moravel::System::Unstable::IsPadTrigger(axis))
    {
        return static_cast<Moravel::Core::int16>(value);
    }
    // The product is at most 32767 * 65535 = 2147385345, which still fits a 32-bit int. 0 gives
    // -32768, 16384 gives 0 and 32767 gives 32767.
    const int travel = std::clamp(value, 0, 32767);
    return static_cast<Moravel::Core::int16>(-32768 + travel * 65535 / 32767);
}

bool AttachFeedPad(const char* arguments)
{
    mvImplementation::VirtualGamepadDescription description;
    // Static because description.name points into it after the copy. The copies below write at
    // most sizeof(name) - 1 bytes, so the last byte stays zero and ends the name.
    static char name[kFeedLineLength];
    // Tested before plain "standard", which is a prefix of it and would match as well.
    if (0 == std::strncmp(arguments, "standard-of ", 12))
    {
        // A maker and product: SDL tells the pad's family from them.
        unsigned vendor = 0;
        unsigned product = 0;
        int consumed = 0;
        // %n stores how far the scan came and is not counted in the result, so two means both
        // numbers were read. From "1a 2b My pad" come 0x1a, 0x2b and consumed 6, which leaves "My
        // pad" as the name.
        if (std::sscanf(arguments + 12, "%x %x %n", &vendor, &product, &consumed) < 2)
        {
            return false;
        }
        std::strncpy(name, arguments + 12 + consumed, sizeof(name) - 1);
        description.name = name;
        description.vendor = static_cast<Moravel::Core::uint16>(vendor);
        description.product = static_cast<Moravel::Core::uint16>(product);
    }
    else if (0 == std::strncmp(arguments, "standard", 8))
    {
        const char* rest = arguments + 8;
        while (' ' == *rest)
        {
            ++rest;
        }
        std::strncpy(name, *rest != '\0' ? rest : "Test pad", sizeof(name) - 1);
        description.name = name;
    }
    else
    {
        unsigned vendor = 0;
        unsigned product = 0;
        int consumed = 0;
        if (std::sscanf(arguments, "raw %d %d %d %x %x %n", &description.axes, &description.buttons,
                        &description.hats, &vendor, &product, &consumed) < 5)
        {
            return false;
        }
        std::strncpy(name, arguments + consumed, sizeof(name) - 1);
        description.name = name;
        description.vendor = static_cast<Moravel::Core::uint16>(vendor);
        description.product = static_cast<Moravel::Core::uint16>(product);
        description.standardLayout = false;
    }
    // Reached only when the arguments were understood, so a bad attach line leaves the present pad
    // as it is.
    mvImplementation::DetachVirtualGamepad(sFeed.pad);
    sFeed.pad = mvImplementation::AttachVirtualGamepad(description);
    return true;
}

// Returns false for a line it cannot carry out, which RunFeedLines logs. Blank lines and comments
// count as done.
bool RunFeedCommand(char* line)
{
    char word[32] = {};
    char input[64] = {};
    int value = 0;
    int number = 0;
    if ('\0' == line[0] || '#' == line[0])
    {
        return true;
    }
    // Attach and mapping are matched by their first word, since what follows may hold spaces and
    // does not fit the three-part form further down.
    if (0 == std::strncmp(line, "attach ", 7))
    {
        return AttachFeedPad(line + 7);
    }
    if (0 == std::strncmp(line, "mapping ", 8))
    {
        const mvImplementation::GamepadMappingCounts counts =
            mvImplementation::AddGamepadMappings(line + 8, "the test feed");
        // A line that is refused, left out by its hint or kept out by the environment's mapping
        // takes nothing, so the command then counts as failed.
        return counts.taken == 1;
    }
    if (0 == std::strcmp(line, "detach"))
    {
        mvImplementation::DetachVirtualGamepad(sFeed.pad);
        sFeed.pad = mvImplementation::kNoVirtualGamepad;
        return true;
    }
    // The widths leave room for the ending NUL in word[32] and input[64]. "button 3 1" presses
    // button 3 and "button 3 0" lets it go.
    if (std::sscanf(line, "%31s %63s %d", word, input, &value) != 3)
    {
        return false;
    }
    if (0 == std::strcmp(word, "button") && FeedInputNumber(input, true, number))
    {
        mvImplementation::SetVirtualGamepadButton(sFeed.pad, number, value != 0);
        return true;
    }
    if (0 == std::strcmp(word, "axis") && FeedInputNumber(input, false, number))
    {
        mvImplementation::SetVirtualGamepadAxis(sFeed.pad, number, FeedAxisValue(input, value));
        return true;
    }
    if (0 == std::strcmp(word, "hat") && FeedInputNumber(input, false, number))
    {
        mvImplementation::SetVirtualGamepadHat(sFeed.pad, number, static_cast<Moravel::Core::uint8>(value));
        return true;
    }
    return false;
}

void RunFeedLines()
{
    size_t start = 0;
    for (size_t index = 0; index < sFeed.pendingLength; ++index)
    {
        if ('\n' != sFeed.pending[index])
        {
            continue;
        }
        // Ends the command in place, so it runs straight from the buffer without a copy.
        sFeed.pending[index] = '\0';
        char* line = sFeed.pending + start;
        if (!RunFeedCommand(line))
        {
            LogInternal(1, "mvInfo: Test gamepad feed: \"%s\" is no command.\n", line);
        }
        start = index + 1;
    }
    // Moves the unfinished rest to the front; the ranges may overlap, hence memmove. From "button
    // 3 1\nax", 13 bytes, the command runs, start is 11 and "ax" stays with length 2.
    std::memmove(sFeed.pending, sFeed.pending + start, sFeed.pendingLength - start);
    sFeed.pendingLength -= start;
}

} // namespace

namespace mvImplementation
{

void StartGamepadTestFeed()
{
    const char* path = std::getenv("VANTORRA_TEST_GAMEPAD");
    if (nullptr == path || '\0' == path[0])
    {
        return;
    }
    // Overwrites the state without closing a descriptor it holds, so a running feed has to be
    // stopped before another start.
    sFeed = GamepadTestFeed();
    // O_NONBLOCK keeps a named pipe from holding up the game, both here when no writer is there
    // yet and in the reads of each pump.
    sFeed.descriptor = open(path, O_RDONLY | O_NONBLOCK);
    LogInternal(1, "mvInfo: Test gamepad feed \"%s\"%s\n", path,
                sFeed.descriptor < 0 ? " could not be opened." : ".");
}

void PumpGamepadTestFeed()
{
    if (sFeed.descriptor < 0)
    {
        return;
    }
    for (;;)
    {
        // Keeps room for at least one byte: a read of zero bytes would return 0 and look like the
        // end of the data.
        if (sFeed.pendingLength + 1 >= kFeedLineLength)
        {
            // A line longer than the buffer is no command; it is dropped whole.
            LogInternal(1, "mvInfo: Test gamepad feed: a line longer than %d characters is skipped.\n",
                        static_cast<int>(kFeedLineLength));
            sFeed.pendingLength = 0;
        }
        const ssize_t got = read(sFeed.descriptor, sFeed.pending + sFeed.pendingLength,
                                 kFeedLineLength - 1 - sFeed.pendingLength);
        // End of file, nothing to read yet and an error all end this pump alone. The descriptor
        // stays open, so the next pump picks up what is written later.
        if (got <= 0)
        {
            break;
        }
        sFeed.pendingLength += static_cast<size_t>(got);
        RunFeedLines();
    }
}

void StopGamepadTestFeed()
{
    if (sFeed.descriptor >= 0)
    {
        close(sFeed.descriptor);
    }
    // Sets the descriptor back to -1, so a later pump or a second stop does nothing with the
    // closed one.
    sFeed = GamepadTestFeed();
}

} // namespace mvImplementation
