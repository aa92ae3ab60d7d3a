/*
 * Boards live in a registry by name and are created once, as store or null boards depending on the
 * connection at that moment. Lookups return references, with a shared invalid board for unknown
 * names, so callers need no null check. A new best first goes into the pending queue, which later
 * calls the board's own post method, where the checks are made. Listeners register themselves
 * through their constructors and receive events synchronously from NotifyListeners.
 */
#include "fennick/leaderboards.h"

#include "fennick/implementation/mvi_leaderboards.h"
#include "fennick/implementation/mvi_steam_leaderboards.h"
#include "fennick/pending_posts.h"
#include "fennick/services/steam_service.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/system/mv_file_utilities.h"

#include <algorithm>

namespace Fennick
{
namespace Leaderboards
{
namespace
{

using Implementation::GetLeaderboardListeners;
using Implementation::GetLeaderboardRegistry;
using Implementation::LogSteam;

void ReportUnregistered(const std::string& name)
{
    Moravel::Core::Error::ReportError(
        __FILE__, __LINE__,
        "Error: The leaderboard named \"%s\" was not found, used FindOrCreateLeaderboard().", name.c_str());
}

LeaderboardInterface* FindRegistered(const std::string& name)
{
    auto& registry = GetLeaderboardRegistry();
    // Unlike operator[], find adds no null entry for an unknown name, which the count check in
    // FindOrCreateLeaderboards would then take for a registered board.
    const auto found = registry.find(name);
    return (found == registry.end()) ? nullptr : found->second.get();
}

} // namespace

LeaderboardInterface::LeaderboardInterface(const std::string& name) : mName(name) {}

// Pure virtual in the class, yet it needs this body because every derived destructor calls it.
LeaderboardInterface::~LeaderboardInterface() = default;

const LeaderboardEntry& LeaderboardInterface::GetEntrySlot(size_t slot) const
{
    if (slot >= kEntrySlotCount)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "Error: The leaderboard entry slot %zu does not exist, expected 0 to 3.",
            slot);
        return mEntrySlots[0];
    }
    return mEntrySlots[slot];
}

LeaderboardEntry& LeaderboardInterface::GetEntrySlot(size_t slot)
{
    // Goes through the const overload to share its range check; the cast removes only the const
    // added here, as this overload runs on non-const boards.
    return const_cast<LeaderboardEntry&>(static_cast<const LeaderboardInterface&>(*this).GetEntrySlot(slot));
}

void LeaderboardInterface::FetchLeaderboardInformation()
{
    if (!SteamService::IsConnected())
    {
        return;
    }
    // The method is not virtual, so calls through the base class arrive here and the cast picks
    // out store boards; other boards do nothing.
    if (auto* steamLeaderboard = dynamic_cast<Implementation::SteamLeaderboard*>(this))
    {
        steamLeaderboard->FetchLeaderboardInformation();
    }
}

void LeaderboardInterface::PostBestTimeAndGhost(int timeMs, const std::string& ghostFile)
{
    if (!SteamService::IsConnected())
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "Error: SteamService is not connected, cannot PostBestTimeAndGhost().");
    }
    if (mName.empty())
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "Error: Failed to PostBestTimeAndGhost; the leaderboard has an invalid name.");
    }

    // A time of 0 counts as unset, and the ghost must exist on disk at the moment of posting, not
    // just when it was queued.
    const bool valid =
        !mName.empty() && 0 != timeMs && !ghostFile.empty() && Moravel::System::DoesFileExist(ghostFile);
    if (!valid)
    {
        LogSteam("Error: Failed to PostBestTimeAndGhost; the parameters were invalid.");
        return;
    }
    // A board registered before the store connected is still a NullLeaderboard and ends here.
    auto* steamLeaderboard = dynamic_cast<Implementation::SteamLeaderboard*>(this);
    if (nullptr == steamLeaderboard)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: Failed to cast leaderboard to specific type.");
        return;
    }
    if (steamLeaderboard->IsBusy())
    {
        LogSteam("Error: Failed to PostBestTimeAndGhost; the leaderboards are already busy.");
        return;
    }
    // The upload to the store platform would start here; this build carries no store client.
}

LeaderboardListenerInterface::LeaderboardListenerInterface()
{
    // Only the address is stored, since the derived part is not built yet; no event may be sent
    // before construction completes.
    GetLeaderboardListeners().push_back(this);
}

// Delegates so that the copy registers its own address; a defaulted copy constructor would leave
// it out of the list.
LeaderboardListenerInterface::LeaderboardListenerInterface(const LeaderboardListenerInterface&)
    : LeaderboardListenerInterface()
{
}

LeaderboardListenerInterface& LeaderboardListenerInterface::operator=(const LeaderboardListenerInterface&)
{
    // Both stay registered as they are.
    return *this;
}

LeaderboardListenerInterface::~LeaderboardListenerInterface()
{
    auto& listeners = GetLeaderboardListeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
}

void FindOrCreateLeaderboards(const std::vector<std::string>& names)
{
    auto& registry = GetLeaderboardRegistry();
    for (const std::string& name : names)
    {
        // Existing boards are kept, so references handed out earlier stay valid, a repeated name
        // yields one board, and a board keeps its kind when the connection changes later.
        if (registry.count(name) > 0)
        {
            continue;
        }
        if (SteamService::IsConnected())
        {
            registry[name] = std::make_unique<Implementation::SteamLeaderboard>(name);
        }
        else
        {
            registry[name] = std::make_unique<NullLeaderboard>(name);
        }
    }
}

bool IsLeaderboardRegistered(const std::string& name)
{
    return nullptr != FindRegistered(name);
}

const LeaderboardInterface& GetLeaderboard(const std::string& name)
{
    if (const LeaderboardInterface* leaderboard = FindRegistered(name))
    {
        return *leaderboard;
    }
    static const Implementation::InvalidLeaderboard sInvalidLeaderboard;
    ReportUnregistered(name);
    return sInvalidLeaderboard;
}

LeaderboardInterface& FindLeaderboard(const std::string& name)
{
    if (LeaderboardInterface* leaderboard = FindRegistered(name))
    {
        return *leaderboard;
    }
    // A separate object from the one GetLeaderboard returns: data written to it is shared by later
    // failed lookups here but does not show there.
    static Implementation::InvalidLeaderboard sWritableInvalidLeaderboard;
    ReportUnregistered(name);
    return sWritableInvalidLeaderboard;
}

RequestKey PostBestTimeAndGhost(const std::string& leaderboardName, const int& timeMs,
                                const std::string& ghostFile)
{
    // The queue holds one post per board: queuing 61000 after 62000 for the same name replaces
    // both time and ghost, without comparing the times.
    PendingPosts::Add(leaderboardName, timeMs, ghostFile);
    return RequestKey();
}

RequestKey RequestGhostDownload(const std::string& leaderboardName, const LeaderboardEntry&)
{
    FindLeaderboard(leaderboardName);
    return RequestKey();
}

void NotifyListeners(LeaderboardInterface& leaderboard, const int& event, const RequestKey&)
{
    auto& listeners = GetLeaderboardListeners();
    // A handler may register or destroy listeners: walk a snapshot and skip those gone since.
    const std::vector<LeaderboardListenerInterface*> snapshot = listeners;
    for (LeaderboardListenerInterface* listener : snapshot)
    {
        // The reference sees removals made by handlers during the walk. Listeners added meanwhile
        // are missing from the snapshot and first hear the next event.
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
        {
            listener->OnLeaderboardEvent(leaderboard, event);
        }
    }
}

} // namespace Leaderboards
} // namespace Fennick
