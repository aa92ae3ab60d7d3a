#pragma once

// Where the ghost of a leaderboard entry is read from. A downloaded ghost is named by the entry, which comes
// from outside the game, so the name must be a plain file name; the file is then taken from the ghosts folder
// and read like any other ghost.

#include <string>

namespace Vantorra
{

// True for a file name without folders: not empty, not "." or "..", no "/" or "\\", no control characters.
bool IsPlainGhostFileName(const std::string& name);

// The ghosts folder + the name; empty when the name is not a plain file name.
std::string GetLeaderboardGhostPath(const std::string& name);

} // namespace Vantorra
