/*
 * Checks a store board's request state: a pending post makes the board busy, and ghost-download
 * keys tie a finished download to an entry slot. A finished download becomes a listener event for
 * that slot, after which its keys are zero again.
 */
#include "fennick/implementation/mvi_steam_leaderboards.h"

#include "fennick/services/steam_service.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/system/mv_file_utilities.h"

namespace Fennick
{
namespace Leaderboards
{
namespace Implementation
{

void LogSteam(const char* text)
{
    Moravel::Core::ScopedLogEntry entry("Steam", 1);
    entry << text;
}

SteamLeaderboard::SteamLeaderboard(const std::string& name) : LeaderboardInterface(name)
{
    if (name.empty())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: Don't create SteamLeaderboards with invalid names.");
    }
}

SteamLeaderboard::~SteamLeaderboard() = default;

void SteamLeaderboard::FetchLeaderboardInformation()
{
    if (!SteamService::IsConnected())
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "Error: SteamService is not connected, cannot FetchLeaderboardInformation().");
    }
}

bool SteamLeaderboard::IsBusy() const
{
    return !mPendingPost.leaderboardName.empty() && 0 != mPendingPost.time &&
           !mPendingPost.ghostFile.empty() && Moravel::System::DoesFileExist(mPendingPost.ghostFile);
}

void SteamLeaderboard::GhostDownloadFinished(bool success)
{
    // Unused slots hold zero keys too, so a zero download key would otherwise match the first of
    // them and announce a ghost.
    if (mGhostDownloadKey.IsZero())
    {
        LogSteam("Error: GhostDownloadFinished without a valid download key.");
        return;
    }
    if (!success)
    {
        LogSteam("Error: GhostDownloadFinished with an failed result.");
    }

    // Index i belongs to slot i + 1: a match at i = 1 concerns slot 2 and sends event 4.
    static const int kSlotEvents[] = {kSlotOneGhostEvent, kSlotTwoGhostEvent, kSlotThreeGhostEvent};
    for (size_t i = 0; i < mSlotGhostKeys.size(); ++i)
    {
        if (mSlotGhostKeys[i] == mGhostDownloadKey)
        {
            if (!success)
            {
                // Emptied before the listeners run, so a handler reading the slot finds no file.
                GetEntrySlot(i + 1).ghostFile.clear();
            }
            NotifyListeners(*this, kSlotEvents[i], mSlotGhostKeys[i]);
            mSlotGhostKeys[i] = RequestKey();
            break;
        }
    }
    mGhostDownloadKey = RequestKey();
}

} // namespace Implementation
} // namespace Leaderboards
} // namespace Fennick
