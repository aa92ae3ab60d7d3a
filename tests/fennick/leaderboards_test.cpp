/*
 * Checks the leaderboard functions that work by name: registering boards, looking them up,
 * reaching their entry slots, queueing posts and telling listeners. A board is registered with
 * FindOrCreateLeaderboards first and fetched by name afterwards; an unregistered name gives a
 * report and a nameless board instead. The registry, the post queue and the list of listeners are
 * shared by the tests, so the tests compare sizes with earlier ones, clear what they changed or
 * let their listeners go out of scope.
 */
#include "fennick/implementation/mvi_leaderboards.h"
#include "fennick/leaderboards.h"
#include "fennick/pending_posts.h"
#include "support/channel_level_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <fstream>
#include <gtest/gtest.h>

namespace
{

namespace Implementation = Fennick::Leaderboards::Implementation;
using Fennick::Leaderboards::FindLeaderboard;
using Fennick::Leaderboards::FindOrCreateLeaderboards;
using Fennick::Leaderboards::GetLeaderboard;
using Fennick::Leaderboards::IsLeaderboardRegistered;
using Fennick::Leaderboards::kEntriesUpdatedEvent;
using Fennick::Leaderboards::kLeaderboardUpdatedEvent;
using Fennick::Leaderboards::kSlotThreeGhostEvent;
using Fennick::Leaderboards::LeaderboardEntry;
using Fennick::Leaderboards::LeaderboardInterface;
using Fennick::Leaderboards::LeaderboardListenerInterface;
using Fennick::Leaderboards::NotifyListeners;
using Fennick::Leaderboards::NullLeaderboard;
using Fennick::Leaderboards::PostBestTimeAndGhost;
using Fennick::Leaderboards::RequestGhostDownload;
using Fennick::Leaderboards::RequestKey;
using VantorraTest::ReportRecorder;

const char* const kUnregisteredReport =
    "Error: The leaderboard named \"no such board\" was not found, used FindOrCreateLeaderboard().";

std::string SteamLines(const std::string& log)
{
    return VantorraTest::LinesOfChannel(Moravel::Core::RemoveEscapeSequences(log), "Steam");
}

// Writes down every event it hears, and can run an action from its handler.
class RecordingListener : public LeaderboardListenerInterface
{
public:
    // The list is held by reference so that several listeners can write to one list, which then
    // shows the order of the calls. It must outlive them all.
    explicit RecordingListener(std::vector<std::string>& heard, const std::string& label)
        : mHeard(heard), mLabel(label)
    {
    }
    void OnLeaderboardEvent(const LeaderboardInterface& leaderboard, const int& event) override
    {
        mHeard.push_back(mLabel + ":" + leaderboard.GetName() + ":" + std::to_string(event));
        // An empty std::function throws when called, hence the check. The event is written down
        // first, so the record stands whatever the action does.
        if (mOnEvent)
        {
            mOnEvent();
        }
    }

    std::function<void()> mOnEvent;

private:
    std::vector<std::string>& mHeard;
    std::string mLabel;
};

TEST(Leaderboards, EveryNameGetsOneNullLeaderboard)
{
    FindOrCreateLeaderboards({"0.4.8_demo_track_4", "0.4.8_demo_track_4_perfect"});
    // The address is kept to show that registering the name again leaves the same object in place,
    // so references handed out earlier stay good.
    const LeaderboardInterface* first = &GetLeaderboard("0.4.8_demo_track_4");
    // Compared with itself later instead of with a fixed number, because other tests may have
    // registered boards too.
    const size_t registered = Implementation::GetLeaderboardRegistry().size();

    FindOrCreateLeaderboards({"0.4.8_demo_track_4", "0.4.8_demo_track_4_perfect"});
    EXPECT_EQ(registered, Implementation::GetLeaderboardRegistry().size());
    EXPECT_EQ(first, &GetLeaderboard("0.4.8_demo_track_4"));
    EXPECT_EQ(first, &FindLeaderboard("0.4.8_demo_track_4"));

    for (const char* name : {"0.4.8_demo_track_4", "0.4.8_demo_track_4_perfect"})
    {
        const LeaderboardInterface& board = GetLeaderboard(name);
        EXPECT_NE(nullptr, dynamic_cast<const NullLeaderboard*>(&board));
        EXPECT_EQ(name, board.GetName());
        EXPECT_TRUE(board.GetEntries().empty());
        EXPECT_TRUE(board.GetSecondEntries().empty());
        for (size_t slot = 0; slot < LeaderboardInterface::kEntrySlotCount; ++slot)
        {
            const LeaderboardEntry entry = board.CopyEntrySlot(slot);
            EXPECT_TRUE(entry.name.empty() && entry.ghostFile.empty());
            EXPECT_EQ(0, entry.time);
            EXPECT_EQ(0, entry.rank);
        }
    }
    EXPECT_TRUE(IsLeaderboardRegistered("0.4.8_demo_track_4_perfect"));
    // Names are matched with regard to case.
    EXPECT_FALSE(IsLeaderboardRegistered("0.4.8_demo_track_4_PERFECT"));
}

TEST(Leaderboards, AnUnregisteredNameIsReportedAndGetsTheInvalidLeaderboard)
{
    EXPECT_EQ(kUnregisteredReport, VantorraTest::FirstReportOf([] { GetLeaderboard("no such board"); }));
    EXPECT_EQ(kUnregisteredReport, VantorraTest::FirstReportOf([] { FindLeaderboard("no such board"); }));

    // Started after the two checks above, so the count of 2 below is one report for each of the
    // next two lookups.
    ReportRecorder reports;
    const LeaderboardInterface& readOnly = GetLeaderboard("no such board");
    LeaderboardInterface& writable = FindLeaderboard("no such board");
    EXPECT_EQ("", readOnly.GetName());
    EXPECT_EQ("", writable.GetName());
    // Both lookups return references, so a caller gets a real object even for an unknown name and
    // has to tell it by its type or its empty name.
    EXPECT_NE(nullptr, dynamic_cast<const Implementation::InvalidLeaderboard*>(&readOnly));
    EXPECT_NE(nullptr, dynamic_cast<Implementation::InvalidLeaderboard*>(&writable));
    EXPECT_EQ(2u, reports.Messages().size());

    // The ghost request looks the board up the same way.
    reports.Clear();
    EXPECT_TRUE(RequestGhostDownload("no such board", LeaderboardEntry()).IsZero());
    EXPECT_EQ(std::vector<std::string>{kUnregisteredReport}, reports.Messages());
    reports.Clear();
    FindOrCreateLeaderboards({"0.4.8_demo_track_5"});
    // A registered board without a store gives a zero key as well, but no report. The key alone
    // therefore does not tell an unknown name from a download that was not started.
    EXPECT_TRUE(RequestGhostDownload("0.4.8_demo_track_5", LeaderboardEntry()).IsZero());
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(Leaderboards, ASlotBeyondTheFourIsReported)
{
    FindOrCreateLeaderboards({"0.4.8_demo_track_6"});
    LeaderboardInterface& board = FindLeaderboard("0.4.8_demo_track_6");
    // GetEntrySlot gives access to the board's own slot: the name written here is seen by
    // CopyEntrySlot. Slot 3 is the last valid one.
    board.GetEntrySlot(3).name = "Marrowfin";
    EXPECT_EQ("Marrowfin", board.CopyEntrySlot(3).name);
    EXPECT_EQ("Error: The leaderboard entry slot 4 does not exist, expected 0 to 3.",
              VantorraTest::FirstReportOf([&] { board.GetEntrySlot(4); }));
    // The board stays registered after this test, so the name is taken out again.
    board.GetEntrySlot(3).name.clear();
}

TEST(Leaderboards, PostingABestTimeQueuesIt)
{
    // The queue is shared, so it is emptied first; otherwise the count of 1 and the use of front()
    // below could meet another test's post.
    Fennick::PendingPosts::Reset();
    ReportRecorder reports;
    // This test neither registers the board nor creates the ghost file. The post is queued all the
    // same, without a report, and the key returned is zero.
    EXPECT_TRUE(PostBestTimeAndGhost("0.4.8_demo_track_7", 12345, "/ghosts/demo_cone_spiracy.rec").IsZero());
    ASSERT_EQ(1u, Fennick::PendingPosts::GetPendingPosts().size());
    const Fennick::PendingPost& post = Fennick::PendingPosts::GetPendingPosts().front();
    EXPECT_EQ("0.4.8_demo_track_7", post.leaderboardName);
    EXPECT_EQ(12345, post.time);
    EXPECT_EQ("/ghosts/demo_cone_spiracy.rec", post.ghostFile);
    EXPECT_TRUE(reports.Messages().empty());
    Fennick::PendingPosts::Reset();
}

TEST(Leaderboards, WithoutAStoreFetchingDoesNothingAndPostingIsChecked)
{
    FindOrCreateLeaderboards({"0.4.8_demo_track_8"});
    LeaderboardInterface& board = FindLeaderboard("0.4.8_demo_track_8");
    VantorraTest::ScratchFolder scratch;
    const std::string ghost = scratch.File("demo_high_speed_hill.rec");
    std::ofstream(ghost) << "ghost";
    VantorraTest::ChannelLevelScope steamLog("Steam", 1);

    ReportRecorder reports;
    board.FetchLeaderboardInformation();
    EXPECT_TRUE(reports.Messages().empty());

    const std::string notConnected = "Error: SteamService is not connected, cannot PostBestTimeAndGhost().";
    const std::string invalid =
        "Steam: Error: Failed to PostBestTimeAndGhost; the parameters were invalid.\n";
    // Each row is a call and what it must leave behind. The missing connection is reported in
    // every row, yet the checks go on after it. Usable arguments get as far as the cast to a store
    // leaderboard, which fails and is reported. A time of 0, an empty path or a missing file stops
    // the post earlier, with a line in the "Steam" log and no cast report.
    const struct
    {
        int time;
        std::string ghost;
        std::vector<std::string> reports;
        std::string log;
    } cases[] = {
        // A board that is no store leaderboard cannot post.
        {13750, ghost, {notConnected, "Error: Failed to cast leaderboard to specific type."}, ""},
        {0, ghost, {notConnected}, invalid},
        {13750, "", {notConnected}, invalid},
        {13750, scratch.File("missing.rec"), {notConnected}, invalid},
    };
    for (const auto& post : cases)
    {
        // Without this, the reports of earlier rows would be counted in this one.
        reports.Clear();
        VantorraTest::StandardOutputCapture output;
        board.PostBestTimeAndGhost(post.time, post.ghost);
        EXPECT_EQ(post.log, SteamLines(output.Finish())) << post.time << post.ghost;
        EXPECT_EQ(post.reports, reports.Messages()) << post.time << post.ghost;
    }

    // The invalid leaderboard has no name, which is reported before the parameters are checked.
    reports.Clear();
    LeaderboardInterface& invalidBoard = FindLeaderboard("no such board");
    // The lookup above has just reported the unknown name; clearing again leaves only what the
    // post itself reports.
    reports.Clear();
    VantorraTest::StandardOutputCapture output;
    // These are the arguments that pass in the first row of the table, so the "invalid parameters"
    // line comes from the board's empty name.
    invalidBoard.PostBestTimeAndGhost(13750, ghost);
    EXPECT_EQ(invalid, SteamLines(output.Finish()));
    EXPECT_EQ(
        (std::vector<std::string>{
            notConnected, "Error: Failed to PostBestTimeAndGhost; the leaderboard has an invalid name."}),
        reports.Messages());
}

TEST(LeaderboardListeners, AreCalledInRegistrationOrderWhileTheyLive)
{
    FindOrCreateLeaderboards({"0.4.8_demo_track_9"});
    LeaderboardInterface& board = FindLeaderboard("0.4.8_demo_track_9");
    std::vector<std::string> heard;

    // No listener: nothing happens.
    NotifyListeners(board, kEntriesUpdatedEvent, RequestKey());

    RecordingListener first(heard, "first");
    {
        RecordingListener second(heard, "second");
        // A copy is a listener in its own right and joins at the end, so the calls go first,
        // second, copy. It carries the label "first" too, which is why that label is heard twice.
        RecordingListener copy(first);
        NotifyListeners(board, kSlotThreeGhostEvent, RequestKey());
        EXPECT_EQ((std::vector<std::string>{"first:0.4.8_demo_track_9:5", "second:0.4.8_demo_track_9:5",
                                            "first:0.4.8_demo_track_9:5"}),
                  heard);
    }
    // Leaving the block destroyed the second listener and the copy, which also took them off the
    // list. The next event reaches the one that is left.
    heard.clear();
    NotifyListeners(board, kLeaderboardUpdatedEvent, RequestKey());
    EXPECT_EQ(std::vector<std::string>{"first:0.4.8_demo_track_9:0"}, heard);
}

TEST(LeaderboardListeners, AListenerDestroyedByAnEarlierHandlerIsNotCalled)
{
    FindOrCreateLeaderboards({"0.4.8_demo_track_9"});
    LeaderboardInterface& board = FindLeaderboard("0.4.8_demo_track_9");
    std::vector<std::string> heard;
    RecordingListener first(heard, "first");
    // Held by pointer so that it can be destroyed in the middle of a notification.
    auto second = std::make_unique<RecordingListener>(heard, "second");
    // The first listener was registered earlier, so its handler runs first and removes the second
    // while NotifyListeners is still going through the list.
    first.mOnEvent = [&] { second.reset(); };
    NotifyListeners(board, kEntriesUpdatedEvent, RequestKey());
    EXPECT_EQ(std::vector<std::string>{"first:0.4.8_demo_track_9:6"}, heard);
    // Counts the listeners of the whole program, so it also relies on no other test leaving one
    // alive.
    EXPECT_EQ(1u, Implementation::GetLeaderboardListeners().size());
}

} // namespace
