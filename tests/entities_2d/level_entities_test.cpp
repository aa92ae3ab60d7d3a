/*
 * Builds the level select and level information entities one at a time, sets their state through
 * the track records or their setters, and checks sprites, texts, colours and positions through
 * getters. Clicks go through a recording object that stands in for the scene links, so a test
 * reads the resulting actions as a list of strings. Two tests draw for real and read pixels back,
 * because contrast and highlighting can only be judged in the finished picture. The tests share
 * the track records and the interface links, which the fixture creates before each test and takes
 * down after it. Entities see a changed record when they are built or given their track again, so
 * tests write the record first.
 */
#include "entities_2d/level_information_entities.h"
#include "entities_2d/level_select_entity.h"
#include "game/track_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "support/game_interface_fixture.h"
#include "support/recording_scene_links.h"
#include "user_interface/text_fitting.h"

#include <GL/glew.h>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using Moravel::Application::Key;
using Moravel::Math::Vector2;
using Vantorra::TrackState;
namespace TrackManager = Vantorra::TrackManager;
namespace Ui = MoravelExpress::Interface::Unstable;

namespace
{

// Only the frame's top-left corner and its texture are compared. The texture is needed because
// frames on two different sheets can start at the same coordinates.
bool ShowsFrame(const Moravel::Graphics::Sprite& sprite, const char* sheet, const char* name)
{
    const Moravel::Graphics::SpriteFrame expected =
        Moravel::Graphics::SpriteManager::GetSpriteFrame(sheet, name);
    return sprite.GetSpriteFrame().x == expected.x && sprite.GetSpriteFrame().y == expected.y &&
           sprite.GetSpriteFrame().GetTexture() == expected.GetTexture();
}

// The tracks must exist before SetState or an entity looks one up, and the links must be installed
// before an entity reports a click.
class LevelEntitiesTest : public VantorraTest::GameInterfaceTest
{
protected:
    void SetUp() override
    {
        GameInterfaceTest::SetUp();
        TrackManager::CreateTracks();
        Vantorra::SetInterfaceSceneLinks(&links);
    }
    void TearDown() override
    {
        // Undone in reverse order of SetUp. The global pointer is cleared while the member it
        // points to is still alive, so nothing can call into a destroyed recorder.
        Vantorra::SetInterfaceSceneLinks(nullptr);
        TrackManager::DestroyTracks();
        GameInterfaceTest::TearDown();
    }

    static void SetState(int track, TrackState state)
    {
        // Track numbers start at 1, so the number is turned into an index before the record is
        // written. The write bypasses the race results and changes no entity that already exists.
        TrackManager::GetTrackRecords()[static_cast<size_t>(TrackManager::GetTrackIndex(track))].state =
            state;
    }

    // The pointer at (x, y), the left button going down when click, one update of the entity.
    static void Point(Moravel::Game::Entity& entity, int x, int y, bool click)
    {
        MoveMouse(x, y);
        if (click)
        {
            // The press has to come before Update, so that the entity sees the button go down in
            // this very frame.
            PressKey(Key::LeftMouse);
        }
        entity.Update(0.016f);
        NextFrame();
        // The release gets a frame of its own, so the next call to Point starts with the button up
        // and its click is a new press.
        ReleaseKey(Key::LeftMouse);
        NextFrame();
    }

    VantorraTest::RecordingSceneLinks links;
};

TEST_F(LevelEntitiesTest, LevelButtonsStandInThreeRowsOfFive)
{
    const float columns[] = {560.0f, 760.0f, 960.0f, 1160.0f, 1360.0f};
    const float rows[] = {414.0f, 614.0f, 814.0f};
    for (int slot = 0; slot < 15; ++slot)
    {
        // Slots count from 0, left to right and then down: slot 7 is column 7 % 5 = 2 and row 7 /
        // 5 = 1, so it stands at (960, 614).
        const Vector2 at = Vantorra::GetLevelButtonPosition(slot, 210.0f);
        EXPECT_EQ(columns[slot % 5], at.x) << slot;
        EXPECT_EQ(rows[slot / 5], at.y) << slot;
    }
}

// Each progress state's look: a lock without number, no icon, the finish flag, the trophies, and the
// perfect-run star over the gold cup. A state the table does not know shows as locked.
TEST_F(LevelEntitiesTest, LevelButtonsShowTheTrackProgress)
{
    struct Case
    {
        TrackState state;
        const char* sheet;
        const char* icon;
        bool iconShown;
        float iconScale;
        bool numberShown;
        bool perfectShown;
    };
    // The icon's frame is checked even where the icon is hidden, which is why the Unlocked row
    // still names one. The last row casts 9, a value none of the other rows use, to reach the
    // fallback.
    const Case cases[] = {
        {TrackState::Locked, "level_select_sheet", "icon_lock", true, 0.75f, false, false},
        {TrackState::Unlocked, "game_icons_sheet", "score_unlocked", false, 0.5f, true, false},
        {TrackState::Finished, "level_select_sheet", "icon_trophy_finish", true, 0.65f, true, false},
        {TrackState::Bronze, "level_select_sheet", "icon_trophy_bronze", true, 0.5f, true, false},
        {TrackState::Silver, "level_select_sheet", "icon_trophy_silver", true, 0.5f, true, false},
        {TrackState::Gold, "level_select_sheet", "icon_trophy_golden", true, 0.5f, true, false},
        {TrackState::Perfect, "level_select_sheet", "icon_trophy_golden", true, 0.5f, true, true},
        {static_cast<TrackState>(9), "level_select_sheet", "icon_lock", true, 0.75f, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.state));
        SetState(3, c.state);
        // A new button is built for each state, after the state is written, so the look comes from
        // construction alone, without an update.
        Vantorra::LevelSelectEntity button(Vector2{960.0f, 414.0f}, 3);
        EXPECT_TRUE(ShowsFrame(button.GetIcon(), c.sheet, c.icon));
        EXPECT_EQ(c.iconShown, button.GetIcon().IsVisible());
        EXPECT_FLOAT_EQ(c.iconScale, button.GetIcon().GetScale().x);
        EXPECT_EQ(c.numberShown, button.GetNumberText().IsVisible());
        EXPECT_EQ(c.perfectShown, button.GetPerfectSprite().IsVisible());
        // The text is set even when the number is hidden, so this holds for the locked rows too.
        EXPECT_EQ("3", button.GetNumberText().GetText());
    }
}

TEST_F(LevelEntitiesTest, PointingSelectsAndAClickOpensTheTrack)
{
    SetState(2, TrackState::Unlocked);
    SetState(3, TrackState::Locked);
    Vantorra::LevelSelectEntity open(Vector2{760.0f, 414.0f}, 2);
    Vantorra::LevelSelectEntity locked(Vector2{960.0f, 414.0f}, 3);
    // A click in the middle of a locked button records nothing, not even a selection.
    Point(locked, 960, 414, true);
    EXPECT_TRUE(links.calls.empty());
    EXPECT_TRUE(locked.GetLockedSprite().IsVisible());

    // On the edge of the 128 x 128 square: outside.
    Point(open, 760 - 64, 414, false);
    EXPECT_TRUE(links.calls.empty());
    EXPECT_TRUE(open.GetNormalSprite().IsVisible());
    Point(open, 770, 420, false);
    EXPECT_EQ(std::vector<std::string>{"select 2"}, links.calls);
    // One more update with the pointer still inside comes before the sprites are checked. Whatever
    // it records is dropped by the clear below, so the click starts from an empty list.
    open.Update(0.016f);
    EXPECT_TRUE(open.GetActiveSprite().IsVisible());
    EXPECT_FALSE(open.GetNormalSprite().IsVisible());
    links.calls.clear();
    Point(open, 770, 420, true);
    // The order is part of the check: the track is selected first, then handed to the race and the
    // information, and the scene change comes last.
    EXPECT_EQ((std::vector<std::string>{"select 2", "race 2", "information 2", "island 5"}), links.calls);
}

// A result of 0 means there is nowhere to go. Buttons stand five to a row, so down adds 5 and up
// subtracts 5, while left and right step by one and may cross into another row, as from 5 to 6.
TEST_F(LevelEntitiesTest, NavigationReachesOnlyUnlockedTracks)
{
    std::set<int> unlocked;
    // The set is captured by reference, so each assignment to it below changes what the following
    // target calls see.
    auto isUnlocked = [&unlocked](int track) { return unlocked.count(track) != 0; };
    auto target = [&](int from, Ui::InterfaceEventType event)
    { return Vantorra::GetLevelNavigationTarget(from, event, 10, isUnlocked); };
    unlocked = {1, 2, 3};
    EXPECT_EQ(0, target(3, Ui::NavigateRight));
    EXPECT_EQ(2, target(3, Ui::NavigateLeft));
    EXPECT_EQ(0, target(1, Ui::NavigateLeft));
    unlocked = {1, 2, 3, 4, 5};
    // Down from 1 would be 6, which is locked, and the second row has no unlocked track at all, so
    // the move is refused.
    EXPECT_EQ(0, target(1, Ui::NavigateDown));
    unlocked = {1, 2, 3, 4, 5, 6, 7};
    // Down from 3 would be 8. That is locked, but its row has unlocked tracks, so the move falls
    // back to the last of them: 7 here, and 6 in the next case.
    EXPECT_EQ(7, target(3, Ui::NavigateDown));
    unlocked = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(6, target(3, Ui::NavigateDown));
    EXPECT_EQ(6, target(5, Ui::NavigateRight));
    EXPECT_EQ(0, target(4, Ui::NavigateUp));
    EXPECT_EQ(1, target(6, Ui::NavigateUp));
    unlocked = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    EXPECT_EQ(10, target(5, Ui::NavigateDown));
    EXPECT_EQ(0, target(10, Ui::NavigateDown));
    EXPECT_EQ(0, target(10, Ui::NavigateRight));
}

TEST_F(LevelEntitiesTest, TheTrackPanelShowsTimesNameAndRecords)
{
    Vantorra::LevelSelectTrackEntity panel;
    EXPECT_EQ(948, panel.GetPixelWidth());
    EXPECT_EQ(210, panel.GetPixelHeight());
    panel.SetTrack(1, false);
    EXPECT_EQ("0:16.000", panel.GetTargetRow(0).text.GetText());
    EXPECT_EQ("0:19.250", panel.GetTargetRow(1).text.GetText());
    EXPECT_EQ("0:25.000", panel.GetTargetRow(2).text.GetText());
    EXPECT_EQ("Steady State Driving", panel.GetNameText().GetText());
    EXPECT_TRUE(panel.GetImage().IsVisible());
    // The record rows are the player's name, the time and the rank. Without a result the time
    // reads as zero and the rank is hidden.
    EXPECT_EQ(TrackManager::GetPlayerName(), panel.GetRecordRow(0).text.GetText());
    EXPECT_FALSE(panel.GetRecordRow(0).icon.IsVisible());
    EXPECT_EQ("0:00.000", panel.GetRecordRow(1).text.GetText());
    EXPECT_FALSE(panel.GetRecordRow(2).text.IsVisible());
    // The times start 10 pixels right of their trophies.
    const auto& gold = panel.GetTargetRow(0);
    // The trophy is 128 pixels wide at scale 0.15, which is 19.2, so the text starts 29.2 pixels
    // right of the icon's position.
    EXPECT_FLOAT_EQ(gold.icon.GetPosition().x + 128.0f * 0.15f + 10.0f, gold.text.GetPosition().x);

    // The rank is written straight into the first track's record. SetTrack has to be called again
    // for the panel to pick it up.
    TrackManager::GetTrackRecords()[0].normalCache.playerRank = 12;
    panel.SetTrack(1, false);
    EXPECT_EQ("#12", panel.GetRecordRow(2).text.GetText());
    EXPECT_TRUE(panel.GetRecordRow(2).icon.IsVisible());
    // The record block is right-aligned on its widest text.
    const float right = panel.GetRecordRow(0).icon.GetPosition().x;
    TrackManager::SetPlayerName("Bartholomew");
    panel.SetTrack(1, false);
    // A wider name pushes the icons to the left, because the right edge of the block stays put.
    EXPECT_LT(panel.GetRecordRow(0).icon.GetPosition().x, right);
}

// The relative luminance of an sRGB colour of 0..255 channels, as the web's contrast rules define it.
double Luminance(int red, int green, int blue)
{
    auto linear = [](int channel)
    {
        const double value = channel / 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

double Contrast(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The small dark times and records stand on the track's picture, which is busy (cones, road, sky): every
// pixel behind each of them must contrast with the text at least as the web's rule for small text asks
// (4.5 to 1), whatever the picture shows there.
TEST_F(LevelEntitiesTest, TheTrackPanelsRowsStayReadableOverItsPicture)
{
    // A time and a rank are stored first so that all three record rows have something to show; the
    // loop below asserts that each text is visible.
    TrackManager::RecordRaceResult(1, 28851, false, "", "");
    TrackManager::GetTrackRecords()[0].normalCache.playerRank = 12;
    Vantorra::LevelSelectTrackEntity panel;
    panel.SetTrack(1, false);
    ASSERT_TRUE(panel.GetImage().IsVisible()) << "the test needs the track's picture";

    // The target is larger than the panel's 948 x 210.
    const int width = 1100;
    const int height = 260;
    Moravel::Graphics::RenderTarget target(width, height, Moravel::Graphics::ColorARGB8,
                                           Moravel::Graphics::Unknown);
    auto draw = [&]()
    {
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        // The window's viewport is put back afterwards, as the next test expects to find it.
        GLint viewport[4] = {0, 0, 0, 0};
        glGetIntegerv(GL_VIEWPORT, viewport);
        target.BindRenderTarget(0);
        mvImplementation::Renderer::Begin2D();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        panel.Render();
        mvImplementation::Renderer::End2D();
        // The pixels must be read while the target is still bound. At four bytes a pixel the rows
        // need no padding, so the buffer is exactly width * height * 4 bytes.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        target.UnbindRenderTarget();
        Moravel::Graphics::GLViewport::Set(viewport[0], viewport[1], viewport[2], viewport[3]);
        return pixels;
    };

    // Where the rows' texts lie; then the picture under them, drawn without them.
    std::vector<const Moravel::Graphics::Text*> texts;
    for (size_t row = 0; row < 3; ++row)
    {
        texts.push_back(&panel.GetTargetRow(row).text);
        texts.push_back(&panel.GetRecordRow(row).text);
    }
    std::vector<Vantorra::Interface::TextBox> boxes;
    for (const Moravel::Graphics::Text* text : texts)
    {
        ASSERT_TRUE(text->IsVisible());
        // The box is measured while the text is still shown, and only then is the text hidden, so
        // that the drawing below holds nothing but the background behind it.
        boxes.push_back(Vantorra::Interface::GetInkBox(*text));
        // The getters hand out const references, but the panel itself is not const, so casting the
        // const away is allowed here.
        const_cast<Moravel::Graphics::Text*>(text)->SetVisible(false);
    }
    const std::vector<std::uint8_t> behind = draw();
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const Moravel::Graphics::Color& colour = texts[i]->GetColor();
        const double text = Luminance(colour.GetRedByte(), colour.GetGreenByte(), colour.GetBlueByte());
        double worst = 1.0e9;
        // The start is rounded down and the end up, so pixels the text covers only partly count as
        // well: a box from 40.6 to 52.2 is checked from row 40 to row 52. The boxes must lie
        // inside the target, since they index the buffer directly.
        for (int y = static_cast<int>(boxes[i].top); y < static_cast<int>(std::ceil(boxes[i].bottom)); ++y)
        {
            for (int x = static_cast<int>(boxes[i].left); x < static_cast<int>(std::ceil(boxes[i].right));
                 ++x)
            {
                // Rows come bottom first.
                const std::uint8_t* pixel = &behind[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
                // One poor pixel decides the result: the minimum is kept, not an average. The
                // alpha byte is ignored.
                worst = std::min(worst, Contrast(text, Luminance(pixel[0], pixel[1], pixel[2])));
            }
        }
        EXPECT_GE(worst, 4.5) << "\"" << texts[i]->GetText() << "\" is hard to read over the picture";
    }
}

TEST_F(LevelEntitiesTest, APageButtonTurnsThePageAndADisabledOneIgnoresThePointer)
{
    // The flag picks the direction: false turns to the next page and flips the arrow, true turns
    // to the previous one.
    Vantorra::LevelSelectPageEntity next(Vector2{1500.0f, 600.0f}, false);
    Vantorra::LevelSelectPageEntity previous(Vector2{400.0f, 600.0f}, true);
    EXPECT_TRUE(next.GetArrow().IsFlippedHorizontally());
    Point(next, 1500, 600, true);
    Point(previous, 400, 600, true);
    EXPECT_EQ((std::vector<std::string>{"next page", "previous page"}), links.calls);
    // This button was last updated with the pointer on it, since the second Point updates only the
    // other one. The colour is therefore the one it has while pointed at.
    EXPECT_EQ(0xFF2E9FFFu, next.GetButton().GetColor().GetColorARGB());
    next.SetEnabled(false);
    Point(next, 1500, 600, true);
    // Still the two calls from before: the disabled button was clicked in its middle and added
    // none.
    EXPECT_EQ(2u, links.calls.size());
    EXPECT_EQ(0xFF1E2432u, next.GetButton().GetColor().GetColorARGB());
    EXPECT_EQ(0xFF959595u, next.GetArrow().GetColor().GetColorARGB());
}

// Real pixels: the current page's number is orange, the others white.
TEST_F(LevelEntitiesTest, ThePageDisplayHighlightsTheCurrentPage)
{
    // The window size is set before anything is drawn, so that window and pixel coordinates match
    // the positions used below.
    SetWindowSize(256, 256);
    VantorraTest::TestGLContext& context =
        VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
    Vantorra::LevelSelectPageDisplayEntity display;
    display.SetPosition(128.0f, 128.0f);
    display.SetPageCount(2);
    display.SetCurrentPage(0);
    VantorraTest::BeginDrawing();
    display.Render();
    VantorraTest::EndDrawing();
    auto countOrange = [&](int centreX)
    {
        int count = 0;
        for (int y = 108; y < 148; ++y)
        {
            for (int x = centreX - 20; x < centreX + 20; ++x)
            {
                const VantorraTest::Pixel pixel = context.ReadPixel(x, y);
                // White text has a blue channel far above 90, so it fails the test, and so do dark
                // background pixels through their red channel.
                count +=
                    (pixel.red > 200 && pixel.green > 100 && pixel.green < 190 && pixel.blue < 90) ? 1 : 0;
            }
        }
        return count;
    };
    // With two pages the numbers stand 50 pixels either side of the centre at 128, at 78 and 178.
    // Each count covers a 40 x 40 square around one of them. A lower bound is enough for the
    // orange one, as the exact count depends on the glyph's shape.
    EXPECT_GT(countOrange(78), 10);
    EXPECT_EQ(0, countOrange(178));
}

TEST_F(LevelEntitiesTest, RankRowsGrowInAfterTheirDelay)
{
    Vantorra::LevelInformationRankEntity row;
    const float nameX = row.GetNameText().GetPosition().x;
    // Before any entry is set the row shows placeholders.
    EXPECT_EQ("--.", row.GetRankText().GetText());
    EXPECT_EQ("_____", row.GetNameText().GetText());
    Fennick::Leaderboards::LeaderboardEntry entry;
    entry.rank = 12;
    entry.name = "Ann";
    entry.time = 83456;
    row.SetEntry(entry, Moravel::Game::GameTimer(70));
    EXPECT_EQ("12.", row.GetRankText().GetText());
    EXPECT_EQ("Ann", row.GetNameText().GetText());
    // 83456 milliseconds are 83 seconds and 456 thousandths, so 1 minute 23. Minutes have two
    // digits here, unlike on the track panel.
    EXPECT_EQ("01:23.456", row.GetTimeText().GetText());
    EXPECT_EQ(nameX, row.GetNameText().GetPosition().x);
    // SetEntry shrinks the row to nothing at once; Simulate, not Update, makes it grow after the
    // delay.
    EXPECT_EQ(0.0f, row.GetScale().x);
    for (int step = 0; step < 7; ++step)
    {
        row.Simulate();
    }
    EXPECT_EQ(0.0f, row.GetScale().x);
    for (int step = 0; step < 30; ++step)
    {
        row.Simulate();
    }
    // The comparison is exact, so the growth has to end on 1 and stay there however many steps
    // follow.
    EXPECT_EQ(1.0f, row.GetScale().x);
    EXPECT_TRUE(row.IsVisible());
}

TEST_F(LevelEntitiesTest, GhostChoiceSpinnerAndBackgrounds)
{
    Vantorra::LevelInformationRankEntity row;
    row.SetGhostSelected(true);
    // Choosing another player's ghost shows the spinner first. The icon already has its selected
    // picture but stays hidden until ShowGhostIcon swaps the two.
    EXPECT_FALSE(row.GetGhostIcon().IsVisible());
    EXPECT_TRUE(row.GetSpinner().IsVisible());
    EXPECT_TRUE(ShowsFrame(row.GetGhostIcon(), "level_select_sheet", "icon_ghost_selected"));
    EXPECT_FLOAT_EQ(48.0f / 128.0f, row.GetGhostIcon().GetScale().x);
    row.Update(0.25f);
    // A quarter of a second turns it by a quarter circle, so it makes one full turn a second.
    EXPECT_FLOAT_EQ(-90.0f, row.GetSpinner().GetRotation());
    row.ShowGhostIcon();
    EXPECT_TRUE(row.GetGhostIcon().IsVisible());
    EXPECT_FALSE(row.GetSpinner().IsVisible());
    row.Clear();
    EXPECT_FALSE(row.IsVisible());
    EXPECT_FALSE(row.IsGhostSelected());

    Vantorra::LevelInformationRankEntity own;
    // The player's own row needs no waiting: its icon appears at once and no spinner is shown. The
    // row is marked as the player's before the ghost is chosen.
    own.SetPlayerEntry(true);
    own.SetGhostSelected(true);
    EXPECT_TRUE(own.GetGhostIcon().IsVisible());
    EXPECT_FALSE(own.GetSpinner().IsVisible());

    // Each inner pair is player's row, then highlighted. The player's colour wins over the
    // highlight, which then only raises the alpha from 0xBC to 0xF0.
    const std::pair<std::pair<bool, bool>, Moravel::Core::uint32> backgrounds[] = {
        {{false, false}, 0x40000000u},
        {{false, true}, 0xCC2E9FFFu},
        {{true, false}, 0xBCFF9F2Eu},
        {{true, true}, 0xF0FF9F2Eu},
    };
    for (const auto& background : backgrounds)
    {
        Vantorra::LevelInformationRankEntity shown;
        shown.SetPlayerEntry(background.first.first);
        shown.SetHighlighted(background.first.second);
        EXPECT_EQ(background.second, shown.GetBackground().GetColor().GetColorARGB());
    }
    Vantorra::LevelInformationRankEntity lit;
    lit.SetHighlighted(true);
    // The order of the setters matters: marking the row as the player's after highlighting it
    // gives the plain player colour, not the highlighted 0xF0 one.
    lit.SetPlayerEntry(true);
    EXPECT_EQ(0xBCFF9F2Eu, lit.GetBackground().GetColor().GetColorARGB());
}

TEST_F(LevelEntitiesTest, EdgesOfRowsButtonsAndTabsAreOutside)
{
    Vantorra::LevelInformationRankEntity row;
    row.SetPosition(960.0f, 500.0f);
    // The row's position is the middle of its top edge: it reaches 469 pixels to the side and from
    // y 500 to 540, with the edges themselves outside.
    EXPECT_TRUE(row.ContainsPoint(Vector2{960.0f, 520.0f}));
    EXPECT_FALSE(row.ContainsPoint(Vector2{960.0f - 469.0f, 520.0f}));
    EXPECT_FALSE(row.ContainsPoint(Vector2{960.0f, 540.0f}));
    EXPECT_FALSE(row.ContainsPoint(Vector2{960.0f, 500.0f}));

    Vantorra::LevelInformationRaceButtonEntity race;
    race.SetPosition(1170.0f, 942.0f);
    // The button's position is its top-left corner, so x 1170 is its left edge. ContainsPoint also
    // sets the body's colour, darker outside and lighter inside, so each colour check belongs to
    // the call just before it.
    EXPECT_FALSE(race.ContainsPoint(Vector2{1170.0f, 980.0f}));
    EXPECT_EQ(0xFF00B894u, race.GetBody().GetColor().GetColorARGB());
    EXPECT_TRUE(race.ContainsPoint(Vector2{1171.0f, 943.0f}));
    EXPECT_EQ(0xFF55EFC4u, race.GetBody().GetColor().GetColorARGB());
    EXPECT_FALSE(race.ContainsPoint(Vector2{1170.0f + 264.0f, 980.0f}));

    Vantorra::LevelInformationModeTabEntity perfect("Perfect Run", true);
    perfect.SetPosition(723.0f, 262.0f);
    EXPECT_FLOAT_EQ(-474.0f * 0.5f * 0.65f, perfect.GetControlIcon().GetPosition().x);
    // The tab is 474 wide and centred on its position, so 723 - 237 = 486 is exactly its left
    // edge.
    Point(perfect, 723 - 237, 262, true);
    EXPECT_TRUE(links.calls.empty());
    Point(perfect, 723, 262, true);
    EXPECT_EQ(std::vector<std::string>{"mode tab"}, links.calls);
    EXPECT_EQ(&perfect, links.lastModeTab);
    // The selected look is set by its own call, after the click has been reported to the links.
    perfect.SetSelected(true);
    EXPECT_TRUE(perfect.GetSelectedSprite().IsVisible());
}

// Row selection: -1 is the player's row. Up from it never goes below it.
TEST_F(LevelEntitiesTest, LeaderboardRowSelectionStaysWithinTheRows)
{
    struct Case
    {
        int selected;
        int visible;
        int down;
        int up;
    };
    // Both directions wrap: with 10 rows, down from 9 gives 0 and up from 0 gives 9. Up from 0 or
    // -1 goes to the last visible row, visible - 1, which becomes -1 when no row is visible. Down
    // still gives 0 then.
    const Case cases[] = {
        {0, 10, 1, 9}, {9, 10, 0, 8}, {2, 3, 0, 1}, {-1, 3, 0, 2}, {-1, 0, 0, -1}, {0, 0, 0, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.selected) + " of " + std::to_string(c.visible));
        EXPECT_EQ(c.down, Vantorra::GetNextLeaderboardRow(c.selected, c.visible));
        EXPECT_EQ(c.up, Vantorra::GetPreviousLeaderboardRow(c.selected, c.visible));
    }
}

} // namespace
