#pragma once

// The mapping lines for SDL's game controllers that the game gives SDL, from every place a player can put
// them: SDL_GAMECONTROLLERCONFIG (lines), SDL_GAMECONTROLLERCONFIG_FILE and the player's gamecontrollerdb.txt
// (files: only the lines for Linux), and the test feed. One reader takes them all, line by line as SDL's own
// readers would (mvi_gamepad_mapping_lines.h), and counts and logs what it took; SDL is kept from reading the
// two variables itself. SDL_GAMECONTROLLERCONFIG's lines win over the files' for the same pad, as they do
// in SDL.
//
// SDL's cost for each line grows with the lines it already has, so the texts are added a slice of time at a
// time: the game keeps answering its window and its signals while a big file loads. A text past
// kMostMappingBytes (cut at its last whole line), or with more than kMostMappingLines lines for this
// platform, is cut there, with a log line for each limit reached; no real database comes near either.

#include "moravel/core/mv_types.h"

#include <string>

namespace mvImplementation
{

constexpr long kMostMappingBytes = 8L * 1024 * 1024;
constexpr int kMostMappingLines = 10000;

// What a text gave.
struct GamepadMappingCounts
{
    int taken = 0;
    // Of the taken, those for a pad SDL had a mapping for, which they replace (SDL's own, or an earlier
    // line).
    int replacing = 0;
    int otherPlatforms = 0;
    int withoutPlatform = 0;
    // Left out by their hint field, as SDL leaves them out.
    int leftOutByHint = 0;
    // Lines of a file for a pad SDL_GAMECONTROLLERCONFIG maps: its line stays.
    int keptFromEnvironment = 0;
    int refused = 0;
    int firstRefusedLine = 0;
    std::string firstRefusal;
};

// Before SDL's game controllers start: keeps SDL from reading the two variables itself (the game does).
void HideGamepadMappingVariablesFromSdl();

// Once SDL's game controllers run: reads SDL_GAMECONTROLLERCONFIG, the file SDL_GAMECONTROLLERCONFIG_FILE
// names and the player's file (none for an empty path), up to the byte limit, and queues their lines in
// that order; lines still queued from earlier are dropped. A file that cannot be read is logged with why
// (the player's only when it exists).
void BeginGamepadMappings(const Moravel::String& playerFile);
// Adds queued lines until the seconds are spent (at least one line); true when it took any. Each text logs
// what it gave when its last line is added.
bool ContinueGamepadMappings(double seconds);
bool AreGamepadMappingsPending();
// Drops the queue (the game controllers close).
void ForgetGamepadMappings();

// SDL 2.26 keeps the mapping of a "default" line (every pad no other line maps) in a pointer its quit does
// not clear, to memory the quit frees, and uses it after it starts again: once such a line is taken, SDL's
// game controllers stay started until the process ends.
bool HasTakenDefaultGamepadMapping();

// Adds the lines of a text at once, whatever platform they name (the test feed, tests), and logs what it gave
// as from the label.
GamepadMappingCounts AddGamepadMappings(const std::string& text, const std::string& label);

} // namespace mvImplementation
