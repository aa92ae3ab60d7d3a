/*
 * Checks how a SteamLeaderboard behaves while the store service is not connected. The tests put
 * pending posts and request keys straight into the board's members, call it, and compare what
 * comes out on two separate paths: reports, gathered by the fixture's recorder, and lines on the
 * "Steam" log channel, gathered by LogOf. Reports pile up in the recorder until it is cleared, so
 * each comparison covers everything since the last Clear. Ghost downloads are followed further, to
 * the listeners.
 */
#include "fennick/implementation/mvi_steam_leaderboards.h"
#include "support/channel_level_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{

namespace Implementation = Fennick::Leaderboards::Implementation;
using Fennick::Leaderboards::kSlotOneGhostEvent;
using Fennick::Leaderboards::kSlotThreeGhostEvent;
using Fennick::Leaderboards::kSlotTwoGhostEvent;
using Fennick::Leaderboards::LeaderboardInterface;
using Fennick::Leaderboards::LeaderboardListenerInterface;
using Fennick::Leaderboards::RequestKey;
using Implementation::SteamLeaderboard;
using VantorraTest::ReportRecorder;

const char* const kNotConnected = "Error: SteamService is not connected, cannot PostBestTimeAndGhost().";

// Constructing one is enough to have it called; no test registers it by hand. Each call also
// stores the ghost files of slots 1 to 3, joined with "|", because a test must see the slots as
// they were during the call, not after it.
class EventListener : public LeaderboardListenerInterface
{
public:
    void OnLeaderboardEvent(const LeaderboardInterface& leaderboard, const int& event) override
    {
        mEvents.push_back(event);
        mGhostFiles.push_back(leaderboard.GetEntrySlot(1).ghostFile + "|" +
                              leaderboard.GetEntrySlot(2).ghostFile + "|" +
                              leaderboard.GetEntrySlot(3).ghostFile);
    }
    std::vector<int> mEvents;
    std::vector<std::string> mGhostFiles;
};

// What the action logged on channel "Steam" (reports are checked through the recorder).
template <typename Action> std::string LogOf(Action action)
{
    VantorraTest::StandardOutputCapture output;
    action();
    return VantorraTest::LinesOfChannel(Moravel::Core::RemoveEscapeSequences(output.Finish()), "Steam");
}

class SteamLeaderboardTest : public testing::Test
{
protected:
    // The ghost has to exist on disk, since a pending post counts only while its file is there.
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // test body runs.
    void SetUp() override { std::ofstream(mGhost) << "ghost"; }

    VantorraTest::ScratchFolder mScratch;
    // Must stay below mScratch: members are initialised in declaration order, and this one calls
    // it.
    std::string mGhost = mScratch.File("demo_slaboom.rec");
    VantorraTest::ChannelLevelScope mSteamLog{"Steam", 1};
    ReportRecorder mReports;
};

TEST_F(SteamLeaderboardTest, AnEmptyNameIsReportedAndTheBoardMadeAllTheSame)
{
    const SteamLeaderboard board("");
    EXPECT_EQ(std::vector<std::string>{"Error: Don't create SteamLeaderboards with invalid names."},
              mReports.Messages());
    EXPECT_EQ("", board.GetName());
    EXPECT_TRUE(board.mGhostDownloadKey.IsZero());
    EXPECT_FALSE(board.IsBusy());
}

TEST_F(SteamLeaderboardTest, FetchingWithoutTheStoreIsReported)
{
    SteamLeaderboard board("0.4.8_demo_track_3");
    board.FetchLeaderboardInformation();
    EXPECT_EQ(
        std::vector<std::string>{
            "Error: SteamService is not connected, cannot FetchLeaderboardInformation()."},
        mReports.Messages());
    // Through the base, nothing is fetched while the store is not connected.
    mReports.Clear();
    // Same object as above, but called through the base, which must stay silent where the direct
    // call reports.
    static_cast<LeaderboardInterface&>(board).FetchLeaderboardInformation();
    EXPECT_TRUE(mReports.Messages().empty());
}

TEST_F(SteamLeaderboardTest, APostIsRefusedWhileAnotherIsUnderWay)
{
    SteamLeaderboard board("0.4.8_demo_track_3");
    // Time and ghost are both usable, so the missing connection is the sole complaint, and it
    // comes as a report, not as a log line.
    EXPECT_EQ("", LogOf([&] { board.PostBestTimeAndGhost(5750, mGhost); }));
    EXPECT_EQ(std::vector<std::string>{kNotConnected}, mReports.Messages());

    // A post that counts as under way needs a ghost file that exists and a time other than 0. The
    // checks further down take away one of the two at a time.
    board.mPendingPost = Fennick::PendingPost{"0.4.8_demo_track_3", mGhost, 6000};
    EXPECT_TRUE(board.IsBusy());
    EXPECT_EQ("Steam: Error: Failed to PostBestTimeAndGhost; the leaderboards are already busy.\n",
              LogOf([&] { board.PostBestTimeAndGhost(5750, mGhost); }));

    // A pending post whose ghost is gone no longer counts.
    board.mPendingPost.ghostFile = mScratch.File("gone.rec");
    EXPECT_FALSE(board.IsBusy());
    // The ghost exists again here, so the time of 0 alone frees the board.
    board.mPendingPost = Fennick::PendingPost{"0.4.8_demo_track_3", mGhost, 0};
    EXPECT_FALSE(board.IsBusy());
}

TEST_F(SteamLeaderboardTest, AFinishedGhostDownloadTellsTheListenersOfItsSlot)
{
    SteamLeaderboard board("0.4.8_demo_track_3");
    for (size_t slot = 1; slot <= 3; ++slot)
    {
        board.GetEntrySlot(slot).ghostFile = "slot" + std::to_string(slot) + ".rec";
        // Slot 1 has its key at index 0, slot 3 at index 2. The keys differ in their first part
        // only.
        board.mSlotGhostKeys[slot - 1] = RequestKey{slot, 7};
    }
    EventListener listener;

    // No download pending.
    EXPECT_EQ("Steam: Error: GhostDownloadFinished without a valid download key.\n",
              LogOf([&] { board.GhostDownloadFinished(true); }));
    EXPECT_TRUE(listener.mEvents.empty());

    // Equals the key of slot 2, so that slot's event is sent, and both the pending key and the
    // slot's own key (index 1) are cleared. Slot 1 keeps its key.
    board.mGhostDownloadKey = RequestKey{2, 7};
    EXPECT_EQ("", LogOf([&] { board.GhostDownloadFinished(true); }));
    EXPECT_EQ(std::vector<int>{kSlotTwoGhostEvent}, listener.mEvents);
    EXPECT_TRUE(board.mGhostDownloadKey.IsZero());
    EXPECT_TRUE(board.mSlotGhostKeys[1].IsZero());
    EXPECT_FALSE(board.mSlotGhostKeys[0].IsZero());

    // A failed download empties the slot's ghost before the listeners hear of it.
    board.mGhostDownloadKey = RequestKey{3, 7};
    EXPECT_EQ("Steam: Error: GhostDownloadFinished with an failed result.\n",
              LogOf([&] { board.GhostDownloadFinished(false); }));
    EXPECT_EQ((std::vector<int>{kSlotTwoGhostEvent, kSlotThreeGhostEvent}), listener.mEvents);
    // Slot 3 is already empty in the text built inside the handler; slot 2 keeps its file because
    // its download succeeded.
    EXPECT_EQ("slot1.rec|slot2.rec|", listener.mGhostFiles.back());

    // A key of no slot only clears the pending key.
    board.mGhostDownloadKey = RequestKey{9, 9};
    board.GhostDownloadFinished(true);
    EXPECT_EQ(2u, listener.mEvents.size());
    EXPECT_TRUE(board.mGhostDownloadKey.IsZero());
    // Slot 1 still has the key given at the start, so its event goes out even after the unmatched
    // key.
    board.mGhostDownloadKey = RequestKey{1, 7};
    board.GhostDownloadFinished(true);
    EXPECT_EQ(kSlotOneGhostEvent, listener.mEvents.back());
    EXPECT_TRUE(mReports.Messages().empty());
}

} // namespace
