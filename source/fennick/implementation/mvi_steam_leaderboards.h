#pragma once

// The store leaderboard: what a board needs to post to the store platform and to download ghosts from it.
// The exchange with the platform itself is not part of this build; the board keeps its request state and
// its checks, and the registry creates it only while the store service is connected.

#include "fennick/leaderboards.h"
#include "fennick/pending_posts.h"

#include <set>

namespace Fennick
{
namespace Leaderboards
{
namespace Implementation
{

// One line in the log's "Steam" channel, for what the store exchange turned down.
void LogSteam(const char* text);

class SteamLeaderboard : public LeaderboardInterface
{
public:
    // An empty name is reported; the board is made all the same.
    explicit SteamLeaderboard(const std::string& name);
    ~SteamLeaderboard() override;

    // Reported while the store service is not connected; otherwise nothing in this build.
    void FetchLeaderboardInformation();

    // A post is under way: its name, time and ghost file are set and the ghost exists.
    bool IsBusy() const;

    // Completes the pending ghost download: the slot whose key matches is told (its ghost emptied on
    // failure) through the listeners, and the keys are cleared.
    void GhostDownloadFinished(bool success);

    // Request state, written by the store exchange (absent from this build) and zero or empty until then.
    Moravel::Core::uint64 mLeaderboardHandle = 0;
    std::set<Moravel::Core::uint64> mOutstandingRequests;
    RequestKey mGhostDownloadKey;
    // Ghost-download keys of entry slots 1, 2 and 3.
    std::array<RequestKey, 3> mSlotGhostKeys;
    PendingPost mPendingPost;
    Moravel::Core::uint64 mLastFetchTime = 0;
};

} // namespace Implementation
} // namespace Leaderboards
} // namespace Fennick
