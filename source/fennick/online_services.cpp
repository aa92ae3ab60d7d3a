/*
 * Keeps the leaderboard folder and forwards the game's start, frame and exit calls to the pending
 * queue. The folder must be set before Startup, since the queue file's path is built from it.
 */
#include "fennick/online_services.h"

#include "fennick/pending_posts.h"
#include "fennick/services/steam_service.h"
#include "moravel/system/mv_file_utilities.h"
#include "moravel/system/mv_path_utilities.h"

namespace
{

std::string sLeaderboardFolder;

} // namespace

bool Fennick::Leaderboards::SetLeaderboardFolder(const std::string& folder)
{
    sLeaderboardFolder = Moravel::System::NormalizePath(folder);
    return Moravel::System::CreateDirectory(sLeaderboardFolder);
}

std::string Fennick::Leaderboards::GetLeaderboardFolder()
{
    return sLeaderboardFolder;
}

std::string Fennick::Leaderboards::GetLeaderboardGhostsFolder()
{
    // No separator is added, so the stored folder must end in "/": "save/" gives "save/ghosts/".
    const std::string folder = sLeaderboardFolder + "ghosts/";
    Moravel::System::CreateDirectory(folder);
    return folder;
}

void Fennick::Startup()
{
    PendingPosts::Load();
}

void Fennick::Update(float deltaSeconds)
{
    if (SteamService::IsConnected())
    {
        SteamService::Update(deltaSeconds);
    }
    PendingPosts::Update(deltaSeconds);
}

void Fennick::Shutdown()
{
    PendingPosts::Save();
}
