#pragma once

// The entry points through which the game drives the online services, and the leaderboard folder that holds
// the pending queue. Start-up sets the folder (and the queue's ghosts folder) and calls Startup; every
// interface scene calls Update once per frame; shut-down calls Shutdown. Main thread only.

#include <string>

namespace Fennick
{

namespace Leaderboards
{

// Stores the folder (backslashes turned into "/") and creates it with its parents; true when it exists
// afterwards.
bool SetLeaderboardFolder(const std::string& folder);
std::string GetLeaderboardFolder();
// The leaderboard folder + "ghosts/", created on each call.
std::string GetLeaderboardGhostsFolder();

} // namespace Leaderboards

// Loads the pending leaderboard queue.
void Startup();
// The store service's update while it is connected, then the pending queue's.
void Update(float deltaSeconds);
// Saves the pending leaderboard queue.
void Shutdown();

} // namespace Fennick
