#pragma once

// The game's entries on log channel "Gameplay", so every rule and message about the player's files and the
// game's start-up speaks at the same levels.

#include <string>

namespace Vantorra
{

// A problem the game handles and goes on from (a file it could not read or write, what it kept or dropped
// of it): level 1, the level of the channel's error and warning entries.
void LogGameplay(const std::string& text);

// Plain information (where the game runs from): level 0, shown whenever the channel is on.
void LogGameplayNote(const std::string& text);

} // namespace Vantorra
