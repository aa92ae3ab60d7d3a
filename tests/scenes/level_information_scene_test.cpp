#include "corsaline/corsaline_core.h"
#include "corsaline/ghost.h"
#include "fennick/leaderboards.h"
#include "game/user_folders.h"
#include "moravel/audio/mv_audio_manager.h"
#include "scenes/level_menus_fixture.h"
#include "support/report_recorder.h"
#include "support/frame_brightness.h"
#include "support/virtual_gamepads.h"

#include <cmath>
#include <vector>

using Fennick::Leaderboards::LeaderboardEntry;
using Moravel::Application::Key;
using Vantorra::TrackState;
namespace Leaderboards = Fennick::Leaderboards;
namespace TrackManager = Vantorra::TrackManager;

namespace
{

class LevelInformationSceneTest : public VantorraTest::LevelMenusTest
{
protected:
    void SetUp() override
    {
        LevelMenusTest::SetUp();
        for (int track = 1; track <= 4; ++track)
        {
            SetTrackState(track, TrackState::Unlocked);
        }
    }

    void TearDown() override
    {
        // The boards live for the whole process: leave them as they were.
        for (const std::string& name : mTouchedBoards)
        {
            Leaderboards::LeaderboardInterface& board = Leaderboards::FindLeaderboard(name);
            board.GetEntries().clear();
            for (size_t slot = 0; slot < Leaderboards::LeaderboardInterface::kEntrySlotCount; ++slot)
            {
                board.GetEntrySlot(slot) = LeaderboardEntry();
            }
        }
        LevelMenusTest::TearDown();
    }

    // The level information of the track, shown as the level select shows it.
    void ShowTrack(int track)
    {
        LevelInformation().SetTrackNumber(track, false);
        Gameplay().SetTrackNumber(track);
        ShowOverIsland(Vantorra::kLevelInformationScene);
        Frame();
    }

    Leaderboards::LeaderboardInterface& Board(int track, bool perfect)
    {
        const std::string name = TrackManager::GetLeaderboardName(track, perfect);
        mTouchedBoards.push_back(name);
        return Leaderboards::FindLeaderboard(name);
    }

    // The board's rows arrive as the store would deliver them.
    void DeliverEntries(int track, bool perfect, int count)
    {
        Leaderboards::LeaderboardInterface& board = Board(track, perfect);
        board.GetEntries().clear();
        for (int rank = 1; rank <= count; ++rank)
        {
            LeaderboardEntry entry;
            entry.name = "Racer" + std::to_string(rank);
            entry.rank = rank;
            entry.time = 40000 + rank * 1000;
            board.GetEntries().push_back(entry);
        }
        Leaderboards::NotifyListeners(board, Leaderboards::kEntriesUpdatedEvent, Leaderboards::RequestKey());
    }

    // Slot 3's ghost download has finished.
    void DeliverGhost(int track, bool perfect, int rank, const std::string& ghostFile)
    {
        Leaderboards::LeaderboardInterface& board = Board(track, perfect);
        LeaderboardEntry& entry = board.GetEntrySlot(3);
        entry.rank = rank;
        entry.ghostFile = ghostFile;
        entry.time = 40000 + rank * 1000;
        Leaderboards::NotifyListeners(board, Leaderboards::kSlotThreeGhostEvent, Leaderboards::RequestKey());
    }

    static const Vantorra::LevelInformationScene& Screen() { return LevelInformation(); }
    static bool RowShown(int row) { return Screen().GetRankRow(row).IsVisible(); }

    // Clicks at a point of the interface.
    static void ClickAt(const Moravel::Math::Vector2& point)
    {
        PointAt(point.x, point.y);
        Moravel::Application::Input::SetKeyDown(Key::LeftMouse);
        Frame();
        Moravel::Application::Input::SetKeyUp(Key::LeftMouse);
        Frame();
    }

    // The audio table goes for the action: every sound it plays is then reported, so the reports count them.
    template <typename Action> static size_t CountSoundsOf(Action&& action)
    {
        Moravel::Audio::theAudioManager.UnloadEventTable("audio_events");
        VantorraTest::ReportRecorder reports;
        action();
        Moravel::Audio::theAudioManager.LoadEventTable("audio_events", "data/audio/audio_events.json");
        size_t sounds = 0;
        for (const std::string& message : reports.Messages())
        {
            sounds += message.find("No audio table") != std::string::npos ? 1u : 0u;
        }
        return sounds;
    }

    std::vector<std::string> mTouchedBoards;
};

TEST_F(LevelInformationSceneTest, ShowsTheTracksTargetTimesAndWaitsForTheLeaderboard)
{
    ShowTrack(3);
    const Vantorra::LevelSelectTrackEntity& panel = Screen().GetTrackPanel();
    const TrackState trophies[] = {TrackState::Gold, TrackState::Silver, TrackState::Bronze};
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ(Corsaline::Core::TimeToString(TrackManager::GetTrophyTime(3, trophies[k])),
                  panel.GetTargetRow(k).text.GetText());
    }
    EXPECT_EQ(TrackManager::GetTrackName(3), panel.GetNameText().GetText());
    EXPECT_EQ("--. 0:00.000 - " + TrackManager::GetPlayerName(), panel.GetCaption().GetText());
    EXPECT_TRUE(Vantorra::LevelInformationScene::IsPerfectRunSelected());
    EXPECT_TRUE(Screen().GetPerfectRunTab().IsSelected());
    EXPECT_FALSE(Screen().GetBestEverTab().IsSelected());
    EXPECT_EQ(0, Screen().CountVisibleRows());
    EXPECT_EQ(0, Screen().GetSelectedRow());
    EXPECT_TRUE(Screen().GetSpinner().IsVisible());
    EXPECT_FLOAT_EQ(1.0f, Screen().GetInterfaceColor().GetAlpha());
}

// No leaderboard answers in this build: the spinner turns for ten seconds, then the message stays.
TEST_F(LevelInformationSceneTest, TheSpinnerGivesWayToTheInaccessibleMessageAfterTenSeconds)
{
    ShowTrack(1);
    // The opening frame has counted already.
    const float start = Screen().GetTimeout();
    EXPECT_NEAR(10.0f - 0.016f, start, 1e-4f);
    const float turned = Screen().GetSpinner().GetRotation();
    LevelInformation().OnUpdate(0.25f);
    EXPECT_FLOAT_EQ(turned - 90.0f, Screen().GetSpinner().GetRotation()) << "one turn a second";
    for (int i = 0; i < 19; ++i)
    {
        LevelInformation().OnUpdate(0.5f);
    }
    EXPECT_NEAR(start - 9.75f, Screen().GetTimeout(), 1e-4f);
    EXPECT_TRUE(Screen().GetSpinner().IsVisible());
    EXPECT_FALSE(Screen().GetMessageLine(0).IsVisible());
    LevelInformation().OnUpdate(0.25f);
    EXPECT_FALSE(Screen().GetSpinner().IsVisible());
    EXPECT_EQ("It looks like the leaderboards are inaccessible", Screen().GetMessageLine(0).GetText());
    EXPECT_EQ("at this time, please try again later.", Screen().GetMessageLine(1).GetText());
    EXPECT_TRUE(Screen().GetMessageLine(0).IsVisible());
    EXPECT_TRUE(Screen().GetMessageLine(1).IsVisible());

    // Another track or mode restarts the count but not the wait.
    LevelInformation().SetTrackNumber(2, false);
    Tap(Key::RightArrow);
    EXPECT_FLOAT_EQ(10.0f, Screen().GetTimeout());
    EXPECT_FALSE(Screen().GetSpinner().IsVisible());
    EXPECT_TRUE(Screen().GetMessageLine(1).IsVisible());
}

TEST_F(LevelInformationSceneTest, LeaderboardRowsAppearOneAfterAnotherForTheBoardOnShow)
{
    ShowTrack(2);
    DeliverEntries(3, true, 4);
    EXPECT_EQ(0, Screen().CountVisibleRows()) << "another track's board";
    DeliverEntries(2, false, 4);
    EXPECT_EQ(0, Screen().CountVisibleRows()) << "the other mode's board";

    DeliverEntries(2, true, 3);
    EXPECT_EQ(3, Screen().CountVisibleRows());
    EXPECT_FALSE(RowShown(3));
    EXPECT_FALSE(Screen().GetSpinner().IsVisible());
    EXPECT_FALSE(Screen().GetMessageLine(0).IsVisible());
    EXPECT_EQ("2.", Screen().GetRankRow(1).GetRankText().GetText());
    EXPECT_EQ("Racer2", Screen().GetRankRow(1).GetNameText().GetText());
    EXPECT_EQ("0:42.000", Screen().GetRankRow(1).GetTimeText().GetText());

    // Rows grow in 70 ms apart: after 100 ms the third has not started.
    Steps(LevelInformation(), 10);
    EXPECT_GT(Screen().GetRankRow(0).GetScale().x, 0.0f);
    EXPECT_FLOAT_EQ(0.0f, Screen().GetRankRow(2).GetScale().x);
    Steps(LevelInformation(), 50);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_FLOAT_EQ(1.0f, Screen().GetRankRow(row).GetScale().x) << row;
    }

    // Twelve entries fill the ten rows.
    DeliverEntries(2, true, 12);
    EXPECT_EQ(10, Screen().CountVisibleRows());
}

TEST_F(LevelInformationSceneTest, TheModeTabsRebuildThePageOnlyWhenTheModeChanges)
{
    ShowTrack(1);
    DeliverEntries(1, true, 3);
    Tap(Key::DownArrow);
    EXPECT_EQ(1, Screen().GetSelectedRow());

    // The Perfect Run mode is selected already: nothing is rebuilt.
    Tap(Key::LeftArrow);
    EXPECT_EQ(3, Screen().CountVisibleRows());
    EXPECT_EQ(1, Screen().GetSelectedRow());

    Tap(Key::D);
    EXPECT_FALSE(Vantorra::LevelInformationScene::IsPerfectRunSelected());
    EXPECT_TRUE(Screen().GetBestEverTab().IsSelected());
    EXPECT_FALSE(Screen().GetPerfectRunTab().IsSelected());
    EXPECT_EQ(0, Screen().CountVisibleRows()) << "the page of the Best Ever board";
    EXPECT_EQ(0, Screen().GetSelectedRow()) << "a key selects row 0";

    // A click on a tab selects the player's own row.
    ClickAt(Screen().GetPerfectRunTab().GetPosition());
    EXPECT_TRUE(Vantorra::LevelInformationScene::IsPerfectRunSelected());
    EXPECT_TRUE(Screen().GetPerfectRunTab().IsSelected());
    EXPECT_EQ(-1, Screen().GetSelectedRow());
    EXPECT_TRUE(Screen().GetPlayerRow().IsHighlighted());
    DeliverEntries(1, true, 2);
    ClickAt(Screen().GetPerfectRunTab().GetPosition());
    EXPECT_EQ(2, Screen().CountVisibleRows()) << "the selected tab again rebuilds nothing";

    // The mode survives leaving the screen.
    Open(Vantorra::kTitleScene);
    EXPECT_TRUE(Vantorra::LevelInformationScene::IsPerfectRunSelected());
}

TEST_F(LevelInformationSceneTest, RowKeysWrapOverTheVisibleRows)
{
    ShowTrack(1);
    DeliverEntries(1, true, 3);
    struct Move
    {
        Key key;
        int row;
    };
    const Move moves[] = {{Key::DownArrow, 1}, {Key::S, 2}, {Key::DownArrow, 0},
                          {Key::UpArrow, 2},   {Key::W, 1}, {Key::UpArrow, 0}};
    for (const Move& move : moves)
    {
        Tap(move.key);
        EXPECT_EQ(move.row, Screen().GetSelectedRow()) << move.key;
        EXPECT_TRUE(Screen().GetRankRow(move.row).IsHighlighted());
        EXPECT_FALSE(Screen().GetPlayerRow().IsHighlighted());
    }
    // From the player's own row, up goes to the last visible row.
    ClickAt(Screen().GetBestEverTab().GetPosition());
    EXPECT_EQ(-1, Screen().GetSelectedRow());
    DeliverEntries(1, false, 2);
    Tap(Key::UpArrow);
    EXPECT_EQ(1, Screen().GetSelectedRow());
}

// The choices that leave the screen or pick a ghost, in a suite of their own.
class LevelInformationChoicesTest : public LevelInformationSceneTest
{
};

// Space toggles the ghost and is also the menus' activate key: one press does only the toggle.
TEST_F(LevelInformationChoicesTest, SpaceTogglesTheRowsGhostWithoutStartingTheRace)
{
    ShowTrack(1);
    DeliverEntries(1, true, 3);
    EXPECT_EQ(0u, CountSoundsOf([] { Tap(Key::Space); }));
    EXPECT_TRUE(Screen().GetRankRow(0).IsGhostSelected());
    EXPECT_FALSE(Screen().GetPlayerRow().IsGhostSelected());
    EXPECT_TRUE(Screen().GetRankRow(0).GetSpinner().IsVisible()) << "waiting for the download";
    Frame();
    EXPECT_EQ(Scene(Vantorra::kWorldIslandScene), Moravel::Game::GameScene::GetCurrentScene());
    EXPECT_TRUE(Vantorra::WorldIslandScene::IsOpen());

    // The same row again goes back to the player's own ghost.
    Tap(Key::Space);
    EXPECT_FALSE(Screen().GetRankRow(0).IsGhostSelected());
    EXPECT_TRUE(Screen().GetPlayerRow().IsGhostSelected());
    Frame();
    EXPECT_EQ(Scene(Vantorra::kWorldIslandScene), Moravel::Game::GameScene::GetCurrentScene());

    // Enter still races.
    Tap(Key::Enter);
    FramesUntilTheRaceOpens();
    EXPECT_EQ(Scene(Vantorra::kGameplayScene), Moravel::Game::GameScene::GetCurrentScene());
}

// "Go Race!" shows at once that the race is loading: the frame drawn right after the choice is the menu
// darkened under "Loading" and the track, and until the race opens (and loads its track, for as long as that
// takes) every frame shown is that one. The race is neither built nor opened before it has been drawn.
TEST_F(LevelInformationChoicesTest, GoRaceShowsThatTheRaceIsLoadingBeforeItOpens)
{
    ShowTrack(2);
    Frame();
    const double menu = VantorraTest::FrameBrightness(mGraphics.Context());
    ASSERT_GT(menu, 20.0) << "the island and the menu are drawn";
    Moravel::Application::Input::SetKeyDown(Key::Enter);
    Frame();
    Moravel::Application::Input::SetKeyUp(Key::Enter);
    const Vantorra::Interface::LoadingNotice& notice = Screen().GetLoadingNotice();
    EXPECT_TRUE(notice.IsVisible());
    EXPECT_EQ("Loading", notice.GetLabel().GetText());
    EXPECT_EQ("2. " + TrackManager::GetTrackName(2), notice.GetDetail().GetText());
    std::vector<double> shown;
    for (int frame = 0; frame < 4 && Scene(Vantorra::kGameplayScene) != Moravel::Game::GameScene::GetCurrentScene();
         ++frame)
    {
        Frame();
        if (Scene(Vantorra::kGameplayScene) != Moravel::Game::GameScene::GetCurrentScene())
        {
            shown.push_back(VantorraTest::FrameBrightness(mGraphics.Context()));
        }
    }
    ASSERT_EQ(Scene(Vantorra::kGameplayScene), Moravel::Game::GameScene::GetCurrentScene());
    EXPECT_EQ(2, Gameplay().GetTrackNumber());
    // The first frame after the choice, 16 ms of game time, and every one until the race opened.
    ASSERT_FALSE(shown.empty()) << "the race opened with no frame of the notice before it";
    for (const double brightness : shown)
    {
        EXPECT_LT(brightness, menu * 0.5) << "the menu under the notice, darkened";
        EXPECT_GT(brightness, 1.0) << "not a black screen";
    }
}

// Escape is both the screen's back key and the menus' cancel key: one release plays one back sound.
TEST_F(LevelInformationChoicesTest, EscapeGoesBackToTheLevelSelectWithOneBackSound)
{
    ShowTrack(2);
    EXPECT_EQ(1u, CountSoundsOf([] { Tap(Key::Escape); }));
    Frame();
    EXPECT_EQ(Scene(Vantorra::kWorldIslandScene), Moravel::Game::GameScene::GetCurrentScene());
    EXPECT_EQ(10u, LevelSelect().GetEntitiesByType("LevelSelectEntity").size()) << "the level select is up";
}

TEST_F(LevelInformationChoicesTest, ADownloadedGhostIsRacedOnlyFromTheGhostsFolder)
{
    ShowTrack(2);
    DeliverEntries(2, true, 10);
    DeliverGhost(2, true, 4, "rival_4.rec");
    EXPECT_TRUE(Screen().GetRankRow(3).IsGhostSelected());
    EXPECT_TRUE(Screen().GetRankRow(3).GetGhostIcon().IsVisible()) << "arrived";
    EXPECT_TRUE(Gameplay().HasRaceGhost());

    const char* const unsafe[] = {
        "../rival.rec", "/tmp/rival.rec", "ghosts/rival.rec", "..\\rival.rec", "..", ""};
    for (const char* name : unsafe)
    {
        SCOPED_TRACE(name);
        Gameplay().ClearRaceGhost();
        DeliverGhost(2, true, 5, name);
        EXPECT_FALSE(Gameplay().HasRaceGhost());
        EXPECT_FALSE(Screen().GetRankRow(4).IsGhostSelected());
        EXPECT_TRUE(Screen().GetPlayerRow().IsGhostSelected()) << "the player's own ghost instead";
    }

    // Ranks outside the ten rows change nothing.
    for (int rank : {0, 11})
    {
        DeliverGhost(2, true, rank, "rival.rec");
        EXPECT_FALSE(Gameplay().HasRaceGhost()) << rank;
    }
    DeliverGhost(2, true, 10, "rival_10.rec");
    EXPECT_TRUE(Screen().GetRankRow(9).IsGhostSelected());
}

// A ghost of 12 samples, written where downloads land.
void WriteRivalGhost(const std::string& name)
{
    Corsaline::Ghost ghost("data/meshes/racecar/ghost_racecar.msh", 3);
    Moravel::Math::Matrix4 transform;
    for (int step = 0; step < 48; ++step)
    {
        transform.m[14] = static_cast<float>(step);
        ghost.RecordSample(transform);
    }
    ASSERT_TRUE(ghost.SaveToFile(Vantorra::GetGhostsFolder() + name));
}

TEST_F(LevelInformationChoicesTest, GoRaceStartsTheTrackWithTheChosenGhost)
{
    WriteRivalGhost("rival_2.rec");
    ShowTrack(3);
    DeliverEntries(3, true, 5);
    DeliverGhost(3, true, 2, "rival_2.rec");
    ASSERT_TRUE(Gameplay().HasRaceGhost());
    // The race button, clicked.
    const Moravel::Math::Vector2 button = Screen().GetRaceButton().GetPosition();
    ClickAt(Moravel::Math::Vector2{button.x + 132.0f, button.y + 44.0f});
    FramesUntilTheRaceOpens();
    EXPECT_EQ(Scene(Vantorra::kGameplayScene), Moravel::Game::GameScene::GetCurrentScene());
    EXPECT_EQ(3, Gameplay().GetTrackNumber());
    EXPECT_TRUE(Gameplay().IsPerfectRunSelected());
    EXPECT_EQ(12u, Gameplay().GetGhost().GetPlaybackSamples().size()) << "the rival's ghost races";

    // Back on the screen, the page starts afresh without the leaderboard ghost; Best Ever and Enter race
    // against the player's own (missing) best.
    ShowOverIsland(Vantorra::kLevelInformationScene);
    EXPECT_FALSE(Gameplay().HasRaceGhost());
    Tap(Key::RightArrow);
    Tap(Key::Enter);
    FramesUntilTheRaceOpens();
    EXPECT_EQ(Scene(Vantorra::kGameplayScene), Moravel::Game::GameScene::GetCurrentScene());
    EXPECT_FALSE(Gameplay().IsPerfectRunSelected());
    EXPECT_TRUE(Gameplay().GetGhost().GetPlaybackSamples().empty());
}

#if VANTORRA_SDL_GAMEPADS
// A pad alone: its shoulder buttons switch the boards, the D-pad moves over the rows, Y picks the row's
// ghost and A races. A pad the mapping database does not know does the same by the fixed numbers, and one
// with three buttons and a hat switches the boards with the hat and picks the ghost with button 2.
TEST_F(LevelInformationChoicesTest, APadSwitchesTheBoardsPicksAGhostAndRaces)
{
    // Stick and hat moves, told from button numbers by being negative.
    const int kStickDown = -1;
    const int kHatLeft = -2;
    const int kHatRight = -3;
    const int kHatDown = -4;
    namespace Pads = Moravel::System::Unstable;
    const struct
    {
        const char* name;
        bool standard;
        VantorraTest::RawPadLayout layout;
        int next;
        int previous;
        int down;
        int ghost;
        int race;
    } rows[] = {
        {"standard layout", true, {}, Pads::PadRightShoulder, Pads::PadLeftShoulder, Pads::PadDPadDown,
         Pads::PadY, Pads::PadA},
        // An unknown pad moves with its stick (its button 1 backs out).
        {"unknown pad", false, {"Unknown pad", 4, 14, 0}, 9, 8, kStickDown, 13, 10},
        {"three buttons and a hat", false, {"Small pad", 0, 3, 1}, kHatRight, kHatLeft, kHatDown, 2, 0},
    };
    for (const auto& row : rows)
    {
        VantorraTest::VirtualGamepads pads;
        const int pad = row.standard ? pads.AttachStandard("Menu pad") : pads.AttachRaw(row.layout);
        pads.Update();
        const auto tapPad = [&pads, pad, kStickDown, kHatLeft, kHatRight](int button)
        {
            const Moravel::Core::uint8 hat = kHatLeft == button ? 8 : (kHatRight == button ? 2 : 4);
            for (const bool down : {true, false})
            {
                if (kStickDown == button)
                {
                    pads.Axis(pad, 1, down ? 32767 : 0);
                }
                else if (button < 0)
                {
                    pads.Hat(pad, 0, down ? hat : 0);
                }
                else
                {
                    pads.Button(pad, button, down);
                }
                pads.Update();
                Frame(0.011f);
            }
        };
        ShowTrack(1);
        DeliverEntries(1, true, 3);
        ASSERT_TRUE(Vantorra::LevelInformationScene::IsPerfectRunSelected()) << row.name;
        tapPad(row.next);
        EXPECT_FALSE(Vantorra::LevelInformationScene::IsPerfectRunSelected()) << row.name;
        EXPECT_TRUE(Screen().GetBestEverTab().IsSelected()) << row.name;
        tapPad(row.previous);
        EXPECT_TRUE(Vantorra::LevelInformationScene::IsPerfectRunSelected()) << row.name;
        DeliverEntries(1, true, 3);
        tapPad(row.down);
        EXPECT_EQ(1, Screen().GetSelectedRow()) << row.name;
        tapPad(row.ghost);
        EXPECT_TRUE(Screen().GetRankRow(1).IsGhostSelected()) << row.name;
        EXPECT_EQ(Scene(Vantorra::kWorldIslandScene), Moravel::Game::GameScene::GetCurrentScene())
            << row.name;
        tapPad(row.race);
        FramesUntilTheRaceOpens();
        EXPECT_EQ(Scene(Vantorra::kGameplayScene), Moravel::Game::GameScene::GetCurrentScene()) << row.name;
        EXPECT_TRUE(Gameplay().IsPerfectRunSelected()) << row.name;
    }
}
#endif

} // namespace
