#include "game/track_record.h"

#include <chrono>

Moravel::Core::int64 Vantorra::GetSystemTimeNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Vantorra::LeaderboardCache Vantorra::CreateFreshLeaderboardCache()
{
    // Old enough that the first look at a board fetches it again.
    const Moravel::Core::int64 kTwoHours = 7200LL * 1000000000LL;
    LeaderboardCache cache;
    cache.timeStamp1 = GetSystemTimeNanoseconds() - kTwoHours;
    cache.timeStamp2 = cache.timeStamp1;
    return cache;
}
