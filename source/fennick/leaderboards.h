#pragma once

// The leaderboards of the online services. Every track has two boards (best time, best perfect run); the
// registry maps each board name to its object, scenes read a board's entry slots and entries and listen for
// leaderboard events, and a new best goes into the pending queue. This build has no store connection, so
// every registered board is a NullLeaderboard and fetches and ghost requests do nothing. Main thread only.

#include "moravel/core/mv_types.h"

#include <array>
#include <string>
#include <vector>

namespace Fennick
{
namespace Leaderboards
{

// Identifies an asynchronous request; both halves 0 means no request.
struct RequestKey
{
    Moravel::Core::uint64 first = 0;
    Moravel::Core::uint64 second = 0;

    bool IsZero() const { return 0 == first && 0 == second; }
};

inline bool operator==(const RequestKey& a, const RequestKey& b)
{
    return a.first == b.first && a.second == b.second;
}

// One row of a board.
struct LeaderboardEntry
{
    std::string name;
    Moravel::Core::int32 time = 0;
    Moravel::Core::int32 rank = 0;
    // The local file of the entry's downloaded ghost; emptied when its download fails.
    std::string ghostFile;
};

// Listener events.
const int kLeaderboardUpdatedEvent = 0;
const int kSlotOneGhostEvent = 2;
const int kSlotTwoGhostEvent = 4;
const int kSlotThreeGhostEvent = 5;
const int kEntriesUpdatedEvent = 6;

class LeaderboardInterface
{
public:
    static const size_t kEntrySlotCount = 4;

    explicit LeaderboardInterface(const std::string& name);
    virtual ~LeaderboardInterface() = 0;

    // Empty for the invalid leaderboard that stands in for unregistered names.
    const std::string& GetName() const { return mName; }

    // Slots 1, 2 and 3 each receive a downloaded ghost; a slot number above 3 is reported and gives slot 0.
    const LeaderboardEntry& GetEntrySlot(size_t slot) const;
    LeaderboardEntry& GetEntrySlot(size_t slot);
    LeaderboardEntry CopyEntrySlot(size_t slot) const { return GetEntrySlot(slot); }

    const std::vector<LeaderboardEntry>& GetEntries() const { return mEntries; }
    std::vector<LeaderboardEntry>& GetEntries() { return mEntries; }
    std::vector<LeaderboardEntry> CopyEntries() const { return mEntries; }
    const std::vector<LeaderboardEntry>& GetSecondEntries() const { return mSecondEntries; }
    std::vector<LeaderboardEntry>& GetSecondEntries() { return mSecondEntries; }

    // The store leaderboard's fetch while the store service is connected; otherwise nothing.
    void FetchLeaderboardInformation();

    // The store leaderboard's post checks, reported or logged on channel "Steam"; the pending queue calls it
    // while the store service is connected.
    void PostBestTimeAndGhost(int timeMs, const std::string& ghostFile);

private:
    std::string mName;
    std::array<LeaderboardEntry, kEntrySlotCount> mEntrySlots;
    std::vector<LeaderboardEntry> mEntries;
    std::vector<LeaderboardEntry> mSecondEntries;
};

// Registered for as long as it lives (a copy registers too); called for every leaderboard event.
class LeaderboardListenerInterface
{
public:
    LeaderboardListenerInterface();
    LeaderboardListenerInterface(const LeaderboardListenerInterface& other);
    LeaderboardListenerInterface& operator=(const LeaderboardListenerInterface& other);
    virtual ~LeaderboardListenerInterface();

    virtual void OnLeaderboardEvent(const LeaderboardInterface& leaderboard, const int& event) = 0;
};

// Registers a board for each name not yet registered: a store leaderboard while the store service is
// connected, else a NullLeaderboard.
void FindOrCreateLeaderboards(const std::vector<std::string>& names);

bool IsLeaderboardRegistered(const std::string& name);

// The registered board; an unregistered name is reported and gives an invalid leaderboard (empty name).
const LeaderboardInterface& GetLeaderboard(const std::string& name);
LeaderboardInterface& FindLeaderboard(const std::string& name);

// Queues the post in the pending queue; the key is zero.
RequestKey PostBestTimeAndGhost(const std::string& leaderboardName, const int& timeMs,
                                const std::string& ghostFile);

// Looks the board up (an unregistered name is reported); the key is zero, as no download starts here.
RequestKey RequestGhostDownload(const std::string& leaderboardName, const LeaderboardEntry& entry);

// Calls every registered listener in registration order. A listener destroyed by an earlier one's handler
// is not called.
void NotifyListeners(LeaderboardInterface& leaderboard, const int& event, const RequestKey& key);

} // namespace Leaderboards
} // namespace Fennick
