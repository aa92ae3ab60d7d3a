#pragma once

// One row of the track table: where the track is, its targets and the player's progress on it. The player
// profile stores these records byte for byte (little-endian), so the layouts below are file layouts; the
// static_asserts hold them to their sizes and offsets.

#include "moravel/core/mv_types.h"

#include <cstddef>

namespace Vantorra
{

// Ordered: a track's state only rises in play.
enum class TrackState : Moravel::Core::uint8
{
    Locked = 0,
    Unlocked = 1,
    Finished = 2,
    Bronze = 3,
    Silver = 4,
    Gold = 5,
    Perfect = 6,
};

// One row of a cached leaderboard summary; kept and copied, never read by the game.
struct LeaderboardCacheEntry
{
    char name[64] = {};
    char text[32] = {};
    Moravel::Core::int32 number = 0;
    Moravel::Core::uint8 padding[4] = {};
    Moravel::Core::int64 value = 0;
};

struct LeaderboardCache
{
    static const int kRowCount = 10;

    // Nanoseconds of the system clock since 1970-01-01.
    Moravel::Core::int64 timeStamp1 = 0;
    Moravel::Core::int64 timeStamp2 = 0;
    LeaderboardCacheEntry rows[kRowCount] = {};
    // 0 for no rank (0xFFFFFFFF is read as none too).
    Moravel::Core::uint32 playerRank = 0;
    Moravel::Core::uint8 padding[4] = {};
};

struct TrackRecord
{
    static const int kPathSize = 256;
    static const int kNameSize = 64;

    // Texts padded with NUL bytes, not terminated when they fill the field.
    char path[kPathSize] = {};
    char name[kNameSize] = {};
    // Stored times and caches are taken over from a profile only when this matches.
    Moravel::Core::int32 dataVersion = 0;
    Moravel::Core::uint32 goldTime = 0;
    Moravel::Core::uint32 silverTime = 0;
    Moravel::Core::uint32 bronzeTime = 0;
    // Milliseconds; 0 for none yet.
    Moravel::Core::uint32 bestTime = 0;
    Moravel::Core::uint32 bestPerfectTime = 0;
    Moravel::Core::uint32 lastTime = 0;
    TrackState state = TrackState::Locked;
    Moravel::Core::uint8 padding[3] = {};
    LeaderboardCache normalCache;
    LeaderboardCache perfectCache;
};

static_assert(112 == sizeof(LeaderboardCacheEntry), "cache row layout");
static_assert(64 == offsetof(LeaderboardCacheEntry, text) && 96 == offsetof(LeaderboardCacheEntry, number) &&
                  104 == offsetof(LeaderboardCacheEntry, value),
              "cache row layout");
static_assert(1144 == sizeof(LeaderboardCache), "cache layout");
static_assert(16 == offsetof(LeaderboardCache, rows) && 1136 == offsetof(LeaderboardCache, playerRank),
              "cache layout");
static_assert(2640 == sizeof(TrackRecord), "track record layout");
static_assert(256 == offsetof(TrackRecord, name) && 320 == offsetof(TrackRecord, dataVersion) &&
                  324 == offsetof(TrackRecord, goldTime) && 336 == offsetof(TrackRecord, bestTime) &&
                  344 == offsetof(TrackRecord, lastTime) && 348 == offsetof(TrackRecord, state) &&
                  352 == offsetof(TrackRecord, normalCache) && 1496 == offsetof(TrackRecord, perfectCache),
              "track record layout");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "records are stored as they lie in memory");

// The system clock in nanoseconds since 1970-01-01.
Moravel::Core::int64 GetSystemTimeNanoseconds();

// Both time stamps two hours in the past, no rows, no rank.
LeaderboardCache CreateFreshLeaderboardCache();

} // namespace Vantorra
