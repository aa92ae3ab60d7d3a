/*
 * Drives the level select page, shown as a child of the world island, through real key, pointer
 * and frame input and checks what it selects, displays and opens. Each test writes lock states
 * into the shared track records, opens the island with the page, runs frames and then reads the
 * page's buttons, marker and side panel. A choice is followed further, into the gameplay scene
 * that receives the track number and the information scene that takes the page's place over the
 * island. Input reaches the scenes only when a frame runs, so checks follow a frame or a direct
 * call to the page.
 */
#include "corsaline/corsaline_core.h"
#include "entities_2d/level_select_entity.h"
#include "scenes/level_menus_fixture.h"
#include "support/report_recorder.h"

using Moravel::Application::Key;
using Vantorra::TrackState;
namespace TrackManager = Vantorra::TrackManager;

namespace
{

class LevelSelectSceneTest : public VantorraTest::LevelMenusTest
{
protected:
    // Tracks 1 to count unlocked, the rest locked.
    static void UnlockFirst(int count)
    {
        // Every track is written, so a call also wipes trophies and locks set earlier; special
        // states must be set after it.
        for (int track = 1; track <= TrackManager::GetNumberOfTracks(); ++track)
        {
            SetTrackState(track, track <= count ? TrackState::Unlocked : TrackState::Locked);
        }
    }

    // The tests index the result by slot, so it has to keep the page's order: element 0 is track
    // 1. The cast relies on the type name passed to the lookup.
    static std::vector<Vantorra::LevelSelectEntity*> Buttons()
    {
        std::vector<Vantorra::LevelSelectEntity*> buttons;
        for (Moravel::Game::Entity* entity : LevelSelect().GetEntitiesByType("LevelSelectEntity"))
        {
            buttons.push_back(static_cast<Vantorra::LevelSelectEntity*>(entity));
        }
        return buttons;
    }
};

TEST_F(LevelSelectSceneTest, ThePageHoldsTheTracksInRowsOfFiveWithTheirLocks)
{
    UnlockFirst(3);
    // A gold track counts as open: track 2 must show its trophy and no lock.
    SetTrackState(2, TrackState::Gold);
    ShowOverIsland(Vantorra::kLevelSelectScene);
    Frame();
    // Ten tracks fill the first page of fifteen slots: two rows of five.
    const std::vector<Vantorra::LevelSelectEntity*> buttons = Buttons();
    ASSERT_EQ(10u, buttons.size());
    for (size_t slot = 0; slot < buttons.size(); ++slot)
    {
        const int track = static_cast<int>(slot) + 1;
        EXPECT_EQ(track, buttons[slot]->GetTrackNumber());
        EXPECT_EQ(LevelSelect().GetLevelButtonPosition(static_cast<int>(slot)).x, buttons[slot]->GetPosition().x);
        // Slots 0 to 4 are the upper row and 5 to 9 the lower, so track 6 (slot 5) is the first at
        // y 614.
        EXPECT_EQ(slot < 5 ? 414.0f : 614.0f, buttons[slot]->GetPosition().y);
        EXPECT_EQ(track > 3, buttons[slot]->GetLockedSprite().IsVisible()) << track;
        EXPECT_EQ(track == 1, buttons[slot]->GetActiveSprite().IsVisible()) << "selected: " << track;
    }
    EXPECT_TRUE(buttons[1]->GetIcon().IsVisible()) << "the gold trophy of track 2";
    EXPECT_EQ(1, LevelSelect().GetSelectedTrack());
    EXPECT_EQ(1, LevelSelect().GetFirstTrack());
    EXPECT_EQ(LevelSelect().GetLevelButtonPosition(0).x, LevelSelect().GetTarget().GetPosition().x);

    // Ten tracks make one page: paging changes nothing.
    LevelSelect().NextPage();
    LevelSelect().PreviousPage();
    EXPECT_EQ(1, LevelSelect().GetFirstTrack());
    EXPECT_EQ(1, LevelSelect().GetSelectedTrack());
}

TEST_F(LevelSelectSceneTest, TheArrowKeysMoveTheSelectionOverUnlockedTracksOnly)
{
    struct Case
    {
        int unlocked;        // tracks 1 to this are unlocked
        int lockedToo;       // and this one locked again (0: none)
        int from;
        Key key;
        int to;
    };
    // Track 8 lies straight below track 3. Down from 3 reaches 8 when it is open, 7 when 8 is
    // locked, and 6 when the open tracks end there. With five open the lower row offers nothing,
    // so the selection stays.
    const Case cases[] = {
        {3, 0, 3, Key::RightArrow, 3},  {3, 0, 3, Key::LeftArrow, 2},   {6, 0, 5, Key::RightArrow, 6},
        {10, 8, 3, Key::DownArrow, 7},  {10, 7, 3, Key::DownArrow, 8},  {7, 0, 3, Key::DownArrow, 7},
        {6, 0, 3, Key::DownArrow, 6},   {5, 0, 1, Key::DownArrow, 1},   {10, 0, 4, Key::UpArrow, 4},
        {10, 0, 9, Key::UpArrow, 4},    {10, 0, 10, Key::RightArrow, 10}, {10, 0, 2, Key::S, 7},
    };
    ShowOverIsland(Vantorra::kLevelSelectScene);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // The page stays open across the cases, so states and selection are set afresh before each
        // key.
        UnlockFirst(c.unlocked);
        if (0 != c.lockedToo)
        {
            SetTrackState(c.lockedToo, TrackState::Locked);
        }
        LevelSelect().SelectTrack(c.from, false);
        Tap(c.key);
        EXPECT_EQ(c.to, LevelSelect().GetSelectedTrack());
        EXPECT_EQ(c.to, LevelSelect().GetTarget().mTrackNumber);
    }
}

TEST_F(LevelSelectSceneTest, SelectingATrackFillsThePanelAndForgetsAChosenLeaderboardGhost)
{
    UnlockFirst(10);
    ShowOverIsland(Vantorra::kLevelSelectScene);
    Gameplay().SetRaceGhost("somewhere.rec", 5000, 1);
    LevelSelect().SelectTrack(4, false);
    // The ghost was set just before, so its absence shows that changing the selection to track 4
    // cleared it.
    EXPECT_FALSE(Gameplay().HasRaceGhost());
    EXPECT_EQ(TrackManager::GetTrackName(4), LevelSelect().GetTrackPanel().GetNameText().GetText());
    EXPECT_EQ(Corsaline::Core::TimeToString(TrackManager::GetTrophyTime(4, TrackState::Gold)),
              LevelSelect().GetTrackPanel().GetTargetRow(0).text.GetText());
    EXPECT_EQ("Best Time: 0:00.000", LevelSelect().GetTrackPanel().GetCaption().GetText());

    // Selecting the selected track again only moves the marker.
    Gameplay().SetRaceGhost("somewhere.rec", 5000, 4);
    LevelSelect().SelectTrack(4, false);
    EXPECT_TRUE(Gameplay().HasRaceGhost());
}

TEST_F(LevelSelectSceneTest, ActivateOpensTheTracksInformationAndCancelGoesToTheTitle)
{
    UnlockFirst(10);
    ShowOverIsland(Vantorra::kLevelSelectScene);
    LevelSelect().SelectTrack(6, false);
    Tap(Key::Enter);
    EXPECT_EQ(6, Gameplay().GetTrackNumber());
    EXPECT_EQ(6, LevelInformation().GetTrackNumber());
    // The information scene is a child of the island, so the current scene is still the island.
    EXPECT_EQ(Scene(Vantorra::kWorldIslandScene), Moravel::Game::GameScene::GetCurrentScene());
    EXPECT_FLOAT_EQ(1.0f, LevelInformation().GetInterfaceColor().GetAlpha()) << "the island reopened with it";

    ShowOverIsland(Vantorra::kLevelSelectScene);
    Tap(Key::Escape);
    // Tap has already run two frames; the title is expected to be current after this third one.
    Frame();
    EXPECT_EQ(Scene(Vantorra::kTitleScene), Moravel::Game::GameScene::GetCurrentScene());
    EXPECT_FALSE(Vantorra::WorldIslandScene::IsOpen());
}

TEST_F(LevelSelectSceneTest, PointingAtAButtonSelectsItsTrackAndAClickOpensIt)
{
    UnlockFirst(4);
    ShowOverIsland(Vantorra::kLevelSelectScene);
    Frame();
    // Track 3's button stands at (960, 414).
    PointAt(960.0f, 414.0f);
    // PointAt only records the pointer position; this frame lets the page react to it.
    Frame();
    EXPECT_EQ(3, LevelSelect().GetSelectedTrack());
    // Track 8 is locked: pointing at it changes nothing.
    PointAt(1161.0f, 615.0f);
    // With the row and column spacing used here, this point is the fourth slot of the lower row,
    // track 9, locked because only four tracks are open.
    Frame();
    EXPECT_EQ(3, LevelSelect().GetSelectedTrack());

    PointAt(1161.0f, 414.0f);
    // The move and the press arrive in the same frame, so the click has to open track 4, not track
    // 3, which was selected until then.
    Moravel::Application::Input::SetKeyDown(Key::LeftMouse);
    Frame();
    Moravel::Application::Input::SetKeyUp(Key::LeftMouse);
    EXPECT_EQ(4, Gameplay().GetTrackNumber());
    // The press has already handed over the track number; the scene change it asked for is carried
    // out at the start of this next frame.
    Frame();
    EXPECT_EQ(4, LevelInformation().GetTrackNumber());
    EXPECT_FLOAT_EQ(1.0f, LevelInformation().GetInterfaceColor().GetAlpha());
}

} // namespace
