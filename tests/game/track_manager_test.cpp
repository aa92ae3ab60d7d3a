/*
 * Exercises the table of ten tracks that holds the player's progress: trophy states, best times,
 * leaderboard caches and the player name. A test typically builds the table with CreateTracks,
 * feeds it finishes through RecordRaceResult, then reads the result back through the getters, the
 * raw records and the queue of pending leaderboard posts. The table, the name, the settings and
 * the queue are shared state behind free functions, so one call's effect is still there for the
 * next. That is why CreateTracks is repeated where rows must not influence each other, and why the
 * queue is emptied just before a step whose posts are counted.
 */
#include "fennick/implementation/mvi_leaderboards.h"
#include "fennick/leaderboards.h"
#include "game/track_manager.h"
#include "support/report_recorder.h"
#include "track_table_fixture.h"

#include <gtest/gtest.h>
#include <limits>
#include <tuple>

namespace
{

using Moravel::Core::int64;
using Moravel::Core::uint32;
using Vantorra::TrackState;
namespace TrackManager = Vantorra::TrackManager;

// Cache time stamps count nanoseconds, while race, best and trophy times count milliseconds; the
// two must not be mixed.
const int64 kOneSecond = 1000000000LL;

using PostRow = std::tuple<std::string, int, std::string>;

// Flattens the pending posts into tuples, which compare by value, so one EXPECT_EQ checks the
// number of posts, their order and the three fields of each.
std::vector<PostRow> QueuedPosts()
{
    std::vector<PostRow> rows;
    for (const Fennick::PendingPost& post : Fennick::PendingPosts::GetPendingPosts())
    {
        rows.emplace_back(post.leaderboardName, post.time, post.ghostFile);
    }
    return rows;
}

class TrackManagerTest : public VantorraTest::TrackTableTest
{
protected:
    // Reads the live record, for fields such as the last time and the cache stamps. Track numbers
    // start at 1 and records at 0, so track 10 is record 9. Nothing checks the number here: it
    // must be 1 to 10, and the table must exist. The result is a reference, so it shows later
    // changes; copy it to keep a value from before a call.
    const Vantorra::TrackRecord& RecordOf(int number) { return TrackManager::GetTrackRecords()[number - 1]; }
};

TEST_F(TrackManagerTest, AFreshTableHasTenTracksWithOnlyTheFirstPlayable)
{
    // The creation moment is not known exactly, so the clock is read on both sides of it. Each
    // cache stamp must then lie between the two readings, less 7200 seconds.
    const int64 before = Vantorra::GetSystemTimeNanoseconds();
    TrackManager::CreateTracks();
    const int64 after = Vantorra::GetSystemTimeNanoseconds();

    ASSERT_EQ(10, TrackManager::GetNumberOfTracks());
    EXPECT_EQ(TrackState::Unlocked, TrackManager::GetTrackState(1));
    for (int number = 1; number <= 10; ++number)
    {
        if (number > 1)
        {
            EXPECT_EQ(TrackState::Locked, TrackManager::GetTrackState(number));
            EXPECT_FALSE(TrackManager::IsTrackUnlocked(number));
        }
        // A best time of 0 means that none has been set yet.
        EXPECT_EQ(0u, TrackManager::GetBestTime(number));
        EXPECT_EQ(0u, TrackManager::GetBestPerfectTime(number));
        EXPECT_EQ(0u, RecordOf(number).lastTime);
        EXPECT_EQ(1, RecordOf(number).dataVersion);
        EXPECT_FALSE(TrackManager::IsTrackCompleted(number));
        // Fresh caches: two hours old, no rank.
        for (const Vantorra::LeaderboardCache* cache :
             {&RecordOf(number).normalCache, &RecordOf(number).perfectCache})
        {
            EXPECT_GE(cache->timeStamp1, before - 7200 * kOneSecond);
            EXPECT_LE(cache->timeStamp1, after - 7200 * kOneSecond);
            // Both stamps of a cache start out the same, so the range checked for the first one
            // holds for the second too.
            EXPECT_EQ(cache->timeStamp1, cache->timeStamp2);
            EXPECT_EQ(0u, cache->playerRank);
        }
        EXPECT_EQ(0u, TrackManager::GetLeaderboardRank(number, true));
    }
    EXPECT_TRUE(TrackManager::IsTrackUnlocked(1));
    EXPECT_FALSE(TrackManager::IsEverythingUnlocked());
    EXPECT_EQ("Marrowfin", TrackManager::GetPlayerName());
    EXPECT_EQ(TrackManager::GetDefaultPlayerName(), TrackManager::GetPlayerName());

    // Both boards of every track are registered.
    for (int number = 1; number <= 10; ++number)
    {
        for (const bool perfect : {false, true})
        {
            const std::string name = TrackManager::GetLeaderboardName(number, perfect);
            // The pointer form of dynamic_cast gives null on a mismatch, where the reference form
            // would throw, so a board of another type fails here with its name printed.
            EXPECT_NE(nullptr, dynamic_cast<const Fennick::Leaderboards::NullLeaderboard*>(
                                   &Fennick::Leaderboards::GetLeaderboard(name)))
                << name;
        }
    }
}

TEST_F(TrackManagerTest, TracksAreTheBuiltInTen)
{
    TrackManager::CreateTracks();
    // The row order is the track order: row 0 is track 1. Times are in milliseconds, and a smaller
    // target is the better trophy.
    const struct
    {
        const char* stem;
        const char* name;
        uint32 gold;
        uint32 silver;
        uint32 bronze;
    } tracks[] = {
        {"demo_steady_state_driving", "Steady State Driving", 16000, 19250, 25000},
        {"demo_conetastic", "Conetastic", 9750, 11500, 15000},
        {"demo_slaboom", "Slaboom", 5750, 6900, 8000},
        {"demo_leaking_oil", "Leaking Oil", 8500, 10250, 12000},
        {"demo_merry_go_round", "Merry Go Round", 13250, 15750, 18250},
        {"demo_loopy_boomer", "Loopy Boomer", 14000, 16500, 19250},
        {"demo_cone_spiracy", "Cone Spiracy", 19250, 22750, 26500},
        {"demo_high_speed_hill", "High Speed Hill", 13750, 16500, 19250},
        {"demo_ramp_rally", "Ramp Rally", 7500, 9000, 10500},
        {"demo_the_hot_box", "The Hot Box", 16000, 19000, 22000},
    };
    for (int number = 1; number <= 10; ++number)
    {
        const auto& track = tracks[number - 1];
        EXPECT_EQ(std::string("data/tracks/") + track.stem + ".trk", TrackManager::GetTrackFilepath(number));
        EXPECT_EQ(track.stem, TrackManager::GetTrackFileStem(number));
        EXPECT_EQ(std::string("data/tracks/images/") + track.stem + ".png",
                  TrackManager::GetTrackImagePath(number));
        EXPECT_EQ(track.name, TrackManager::GetTrackName(number));
        EXPECT_EQ(track.gold, TrackManager::GetTrophyTime(number, TrackState::Gold));
        // Perfect has no target of its own: it is gold's time, driven as a perfect run.
        EXPECT_EQ(track.gold, TrackManager::GetTrophyTime(number, TrackState::Perfect));
        EXPECT_EQ(track.silver, TrackManager::GetTrophyTime(number, TrackState::Silver));
        EXPECT_EQ(track.bronze, TrackManager::GetTrophyTime(number, TrackState::Bronze));
    }
    EXPECT_EQ("0.4.8_demo_track_3_perfect", TrackManager::GetLeaderboardName(3, true));
    EXPECT_EQ("0.4.8_demo_track_10", TrackManager::GetLeaderboardName(10, false));
}

TEST_F(TrackManagerTest, ARaceEarnsTheTrophyAtOrBelowItsTarget)
{
    // Track 2: gold 9750, silver 11500, bronze 15000.
    const struct
    {
        // Each target is tried at its exact value and one millisecond above it. The perfect flag
        // matters only within gold's time: 9750 perfect earns Perfect, but 9751 perfect earns
        // plain Silver.
        uint32 time;
        bool perfect;
        TrackState state;
    } races[] = {
        {9750, false, TrackState::Gold},    {9751, false, TrackState::Silver},
        {9750, true, TrackState::Perfect},  {9751, true, TrackState::Silver},
        {11500, false, TrackState::Silver}, {11501, false, TrackState::Bronze},
        {15000, false, TrackState::Bronze}, {15001, false, TrackState::Finished},
        {1, false, TrackState::Gold},       {15001, true, TrackState::Finished},
    };
    for (const auto& race : races)
    {
        // A state never drops, so without a fresh table the Gold from the 9750 row would hide the
        // Silver expected for 9751.
        TrackManager::CreateTracks();
        // The result is the number of the following track. Track 2 is still locked on this fresh
        // table, and its finish is recorded all the same.
        EXPECT_EQ(3, TrackManager::RecordRaceResult(2, race.time, race.perfect, "n.rec", "p.rec"));
        EXPECT_EQ(race.state, TrackManager::GetTrackState(2)) << race.time << " perfect " << race.perfect;
        EXPECT_EQ(race.time, RecordOf(2).lastTime);
        EXPECT_EQ(race.time, TrackManager::GetBestTime(2));
        // A perfect run counts for both bests; any other run leaves the perfect best at 0.
        EXPECT_EQ(race.perfect ? race.time : 0u, TrackManager::GetBestPerfectTime(2));
        // Any recorded finish opens the next track, even 15001, which misses bronze.
        EXPECT_EQ(TrackState::Unlocked, TrackManager::GetTrackState(3));
    }
}

TEST_F(TrackManagerTest, TheTrophyForATimeFollowsTheRuleARaceIsRecordedBy)
{
    // Track 2: gold 9750, silver 11500, bronze 15000; a time at a target earns it.
    const struct
    {
        uint32 time;
        bool perfect;
        TrackState trophy;
    } times[] = {
        {9749, false, TrackState::Gold},    {9750, false, TrackState::Gold},
        {9750, true, TrackState::Perfect},  {9751, true, TrackState::Silver},
        {11500, false, TrackState::Silver}, {11501, false, TrackState::Bronze},
        {15000, false, TrackState::Bronze}, {15001, false, TrackState::Finished},
    };
    for (const auto& row : times)
    {
        TrackManager::CreateTracks();
        // Asked before the race is recorded, so the answer comes from the time and the targets,
        // with no earlier result on the track.
        EXPECT_EQ(row.trophy, TrackManager::GetTrophyForTime(2, row.time, row.perfect)) << row.time;
        // A first finish on a fresh table earns exactly the trophy the time is worth.
        TrackManager::RecordRaceResult(2, row.time, row.perfect, "n.rec", "p.rec");
        EXPECT_EQ(row.trophy, TrackManager::GetTrackState(2)) << row.time;
    }
}

TEST_F(TrackManagerTest, ASlowerRaceLowersNothingAndChangesNoBest)
{
    TrackManager::CreateTracks();
    TrackManager::RecordRaceResult(1, 15000, true, "n.rec", "p.rec");
    ASSERT_EQ(TrackState::Perfect, TrackManager::GetTrackState(1));
    // A copy, not a reference: it has to keep the stamps as they were before the two races below.
    const Vantorra::TrackRecord before = RecordOf(1);
    // The first race queued its own posts; they are dropped so that the empty queue expected below
    // speaks only for the later races.
    Fennick::PendingPosts::Reset();

    EXPECT_EQ(2, TrackManager::RecordRaceResult(1, 20000, false, "n.rec", "p.rec"));
    EXPECT_EQ(TrackState::Perfect, TrackManager::GetTrackState(1));
    // The last time follows every recorded race, slower ones included, while state and bests stand
    // still.
    EXPECT_EQ(20000u, RecordOf(1).lastTime);
    EXPECT_EQ(15000u, TrackManager::GetBestTime(1));
    EXPECT_EQ(15000u, TrackManager::GetBestPerfectTime(1));

    // A run of exactly the best time is no new best: nothing posted, the caches not aged.
    EXPECT_EQ(2, TrackManager::RecordRaceResult(1, 15000, true, "n.rec", "p.rec"));
    EXPECT_TRUE(Fennick::PendingPosts::GetPendingPosts().empty());
    EXPECT_EQ(before.normalCache.timeStamp1, RecordOf(1).normalCache.timeStamp1);
    EXPECT_EQ(before.perfectCache.timeStamp2, RecordOf(1).perfectCache.timeStamp2);
}

TEST_F(TrackManagerTest, APerfectRunCanSetAndPostBothBests)
{
    TrackManager::CreateTracks();
    TrackManager::UnlockNextTrack(1);
    const std::string ghosts = Vantorra::GetGhostsFolder();
    // An ordinary run first, so that track 2 has a normal best to beat but no perfect one.
    TrackManager::RecordRaceResult(2, 9500, false, ghosts + "demo_conetastic.rec", "");
    Fennick::PendingPosts::Reset();
    // Taken after the 9500 run, which has already aged the caches once, so only the ageing of the
    // next race is measured.
    const int64 normalStamp = RecordOf(2).normalCache.timeStamp1;
    const int64 perfectStamp = RecordOf(2).perfectCache.timeStamp2;

    // 9000 beats the normal best of 9500 and is the first perfect time, so this single race sets
    // two new bests.
    TrackManager::RecordRaceResult(2, 9000, true, ghosts + "demo_conetastic.rec",
                                   ghosts + "demo_conetastic_p.rec");
    EXPECT_EQ(9000u, TrackManager::GetBestTime(2));
    EXPECT_EQ(9000u, TrackManager::GetBestPerfectTime(2));
    // The normal post comes first, and each board gets its own ghost file.
    EXPECT_EQ((std::vector<PostRow>{{"0.4.8_demo_track_2", 9000, ghosts + "demo_conetastic.rec"},
                                    {"0.4.8_demo_track_2_perfect", 9000, ghosts + "demo_conetastic_p.rec"}}),
              QueuedPosts());
    // Each new best ages all four time stamps by 305 seconds.
    EXPECT_EQ(normalStamp - 2 * 305 * kOneSecond, RecordOf(2).normalCache.timeStamp1);
    // Each best ages both caches, not just its own, so the perfect stamp also moves back by 2 *
    // 305 = 610 seconds.
    EXPECT_EQ(perfectStamp - 2 * 305 * kOneSecond, RecordOf(2).perfectCache.timeStamp2);
}

TEST_F(TrackManagerTest, NewBestsAreNotQueuedWhenThePlayerDoesNotPost)
{
    Vantorra::GetUserSettings().post_to_leaderboards = false;
    TrackManager::CreateTracks();
    TrackManager::RecordRaceResult(1, 15000, true, "n.rec", "p.rec");
    EXPECT_EQ(15000u, TrackManager::GetBestTime(1));
    EXPECT_EQ(15000u, TrackManager::GetBestPerfectTime(1));
    EXPECT_TRUE(Fennick::PendingPosts::GetPendingPosts().empty());

    // A direct post obeys the same setting as a recorded race.
    TrackManager::PostRaceTime(1, 14000, false, "n.rec");
    EXPECT_TRUE(Fennick::PendingPosts::GetPendingPosts().empty());
    Vantorra::GetUserSettings().post_to_leaderboards = true;
    TrackManager::PostRaceTime(1, 14000, true, "p.rec");
    // Only the time posted after the setting came back is queued; those turned away earlier are
    // not kept for later.
    EXPECT_EQ((std::vector<PostRow>{{"0.4.8_demo_track_1_perfect", 14000, "p.rec"}}), QueuedPosts());
}

TEST_F(TrackManagerTest, AZeroTimeFinishRecordsNothing)
{
    TrackManager::CreateTracks();
    // Since 0 stands for "no time yet" in the table, a finish of 0 is refused as a whole: it is
    // logged, returns -1, and changes neither state, best nor queue.
    const std::string log =
        LogOf([] { EXPECT_EQ(-1, TrackManager::RecordRaceResult(1, 0, true, "n.rec", "p.rec")); });
    EXPECT_EQ("Gameplay: Error: A finish time of 0 ms on track 1 was not recorded.\n", log);
    EXPECT_EQ(TrackState::Unlocked, TrackManager::GetTrackState(1));
    EXPECT_EQ(TrackState::Locked, TrackManager::GetTrackState(2));
    EXPECT_EQ(0u, TrackManager::GetBestTime(1));
    EXPECT_TRUE(Fennick::PendingPosts::GetPendingPosts().empty());
}

TEST_F(TrackManagerTest, FinishingTheLastTrackUnlocksEverything)
{
    TrackManager::CreateTracks();
    EXPECT_EQ(10, TrackManager::RecordRaceResult(9, 30000, false, "n.rec", "p.rec"));
    EXPECT_EQ(TrackState::Finished, TrackManager::GetTrackState(9));
    EXPECT_EQ(TrackState::Unlocked, TrackManager::GetTrackState(10));
    // Having track 10 unlocked is not enough; the answer changes only once it has been finished.
    EXPECT_FALSE(TrackManager::IsEverythingUnlocked());

    // Here -1 means that no track follows, not that the finish was refused as a zero time is.
    EXPECT_EQ(-1, TrackManager::RecordRaceResult(10, 30000, false, "n.rec", "p.rec"));
    EXPECT_TRUE(TrackManager::IsEverythingUnlocked());

    // Unlocking never lowers a state.
    TrackManager::RecordRaceResult(1, 1000, false, "n.rec", "p.rec");
    EXPECT_EQ(TrackState::Unlocked, TrackManager::GetTrackState(2));
    TrackManager::RecordRaceResult(2, 1000, false, "n.rec", "p.rec");
    // Track 2 now holds Gold, and unlocking it again must not put it back to Unlocked.
    TrackManager::UnlockNextTrack(1);
    EXPECT_EQ(TrackState::Gold, TrackManager::GetTrackState(2));
    EXPECT_EQ(3, TrackManager::GetNextTrackNumber(2));
    EXPECT_EQ(-1, TrackManager::GetNextTrackNumber(10));
}

TEST_F(TrackManagerTest, TheTrophyTimeOfAStateWithoutATrophyIsReported)
{
    TrackManager::CreateTracks();
    EXPECT_EQ("The trophy was not Golden, Silver or Bronze as expected.",
              VantorraTest::FirstReportOf([] { TrackManager::GetTrophyTime(2, TrackState::Finished); }));
    // The recorder collects reports while the calls run on, so the returned value can be checked
    // too: 0 for a state without a trophy.
    VantorraTest::ReportRecorder reports;
    EXPECT_EQ(0u, TrackManager::GetTrophyTime(2, TrackState::Locked));
    EXPECT_EQ(1u, reports.Messages().size());
}

TEST_F(TrackManagerTest, AnInvalidTrackNumberIsReportedAndTrackOneStandsIn)
{
    TrackManager::CreateTracks();
    // Gives track 1 a best that no other track has, so a returned 17000 proves that track 1
    // answered and not an empty default.
    TrackManager::RecordRaceResult(1, 17000, false, "n.rec", "p.rec");
    const std::string report = "Invalid trackNumber found... This would create an invalid trackIndex.";
    EXPECT_EQ(report, VantorraTest::FirstReportOf([] { TrackManager::GetBestTime(0); }));
    EXPECT_EQ(report, VantorraTest::FirstReportOf([] { TrackManager::GetBestTime(11); }));

    VantorraTest::ReportRecorder reports;
    EXPECT_EQ(17000u, TrackManager::GetBestTime(0));
    EXPECT_EQ(17000u, TrackManager::GetBestTime(11));
    EXPECT_EQ("Steady State Driving", TrackManager::GetTrackName(-3));
    EXPECT_EQ("0.4.8_demo_track_1", TrackManager::GetLeaderboardName(12, false));
    EXPECT_EQ(0, TrackManager::GetTrackIndex(11));
    // One report for each of the five calls above, whichever function was given the bad number.
    EXPECT_EQ(5u, reports.Messages().size());
    reports.Clear();
    EXPECT_EQ(4, TrackManager::GetTrackIndex(5));
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(TrackManagerTest, QuestionsBeforeTheTableExistsAreReportedWithoutHarm)
{
    // CreateTracks is deliberately not called here: this test needs an empty table.
    VantorraTest::ReportRecorder reports;
    EXPECT_EQ(0, TrackManager::GetNumberOfTracks());
    EXPECT_EQ(0u, TrackManager::GetBestTime(1));
    EXPECT_EQ("", TrackManager::GetTrackName(1));
    // Asking for the number of tracks is legitimate on an empty table and reports nothing; the two
    // questions about track 1 report once each.
    EXPECT_EQ(2u, reports.Messages().size());
}

TEST_F(TrackManagerTest, ThePlayerNameKeepsAtMost32Bytes)
{
    // An empty name falls back to the default, but a single space is a name and is not trimmed.
    // The last row is 40 bytes long and is cut to 32. It must stay last, because the check after
    // the loop relies on a full field.
    const struct
    {
        std::string name;
        std::string stored;
    } names[] = {
        {"", "Marrowfin"},
        {" ", " "},
        {"Ann", "Ann"},
        {std::string(32, 'b'), std::string(32, 'b')},
        {std::string(32, 'c') + "overflow", std::string(32, 'c')},
    };
    for (const auto& row : names)
    {
        TrackManager::SetPlayerName(row.name);
        EXPECT_EQ(row.stored, TrackManager::GetPlayerName()) << row.name;
    }
    // A shorter name leaves no bytes of a longer one behind.
    TrackManager::SetPlayerName("Al");
    // "Al" fills bytes 0 and 1. Bytes 2 and 31 held 'c' from the name before, so zeros there show
    // that the rest of the field was cleared.
    EXPECT_EQ('\0', TrackManager::GetPlayerNameField()[2]);
    EXPECT_EQ('\0', TrackManager::GetPlayerNameField()[31]);
}

TEST_F(TrackManagerTest, AgeingADamagedTimeStampStopsAtTheSmallestValue)
{
    TrackManager::CreateTracks();
    const int64 lowest = std::numeric_limits<int64>::min();
    // Only 5 nanoseconds are left above the smallest value. Ageing by more than that with a plain
    // subtraction would overflow a signed integer, which is undefined behaviour in C++, so the
    // stamp has to stop at the limit.
    TrackManager::GetTrackRecords()[0].normalCache.timeStamp1 = lowest + 5;
    TrackManager::ExpireLeaderboardCaches(1);
    EXPECT_EQ(lowest, RecordOf(1).normalCache.timeStamp1);
}

} // namespace
