#pragma once

// A new player for the benchmarks that run the game's own scenes: the player's folders in a scratch folder
// (no profile, no ghost), the default settings, then the track table.

#include "fennick/pending_posts.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace VantorraBench
{

// Points the player's folders at a new scratch folder and resets the settings to the defaults. Gives the
// folder, for the benchmark to remove at its end; empty when it cannot be made.
inline std::string UseScratchPlayerFolder()
{
    char scratch[] = "/tmp/vantorra-bench-XXXXXX";
    if (nullptr == mkdtemp(scratch))
    {
        std::perror("mkdtemp");
        return std::string();
    }
    setenv("XDG_CONFIG_HOME", scratch, 1);
    Moravel::Game::Diagnostics::SetDiagnosticSettingsPath(std::string(scratch) + "/diagnostic_settings.txt");
    Vantorra::ResetUserSettingsToDefaults();
    return scratch;
}

// The track table and the queue's ghost folder, once the settings are as the benchmark wants them.
inline void CreateTrackTable()
{
    Fennick::PendingPosts::SetGhostsFolder(Vantorra::GetGhostsFolder());
    Vantorra::TrackManager::CreateTracks();
}

} // namespace VantorraBench
