#include "scenes/gameplay_interface_scene.h"

#include "entities_2d/control_icon.h"
#include "entities_2d/settings_screen_entity.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "game/menu_navigation.h"
#include "game/track_manager.h"
#include "game/user_settings.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "renderer/blur_post_process.h"
#include "scenes/game_victory_scene.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_fixture.h"
#include "scenes/title_scene.h"
#include "scenes/world_shaders.h"
#include "support/environment_variable_scope.h"
#include "support/fake_joysticks.h"
#include "support/log_capture.h"
#include "support/sprite_drawing.h"
#include "user_interface/interface_look.h"
#include "user_interface/text_fitting.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

namespace Input = Moravel::Application::Input;
namespace Unstable = MoravelExpress::Interface::Unstable;
using Moravel::Application::Key;
using MoravelExpress::Graphics::ShadowedText;
using Vantorra::GameplayInterfaceScene;

// The overlays as the race shows them: the ten scenes exist, the track table is fresh in a user-data folder
// of the test's own, and the game's interface input reads the keyboard (and gamepad 0 once opened).
class GameplayInterfaceSceneTest : public VantorraTest::GameScenesTest
{
protected:
    void SetUp() override
    {
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        Vantorra::TrackManager::DestroyTracks();
        Vantorra::ResetUserSettingsToDefaults();
        Vantorra::GetUserSettings().post_to_leaderboards = false;
        Vantorra::TrackManager::CreateTracks();
        Unstable::SetFocusedElement(nullptr);
        GameScenesTest::SetUp();
        mvImplementation::SetScreenSize(1920, 1080);
        mScene = std::make_unique<GameplayInterfaceScene>();
        mShown = mScene.get();
        Frame();
    }

    void TearDown() override
    {
        mScene.reset();
        GameScenesTest::TearDown();
        Vantorra::TrackManager::DestroyTracks();
        Unstable::SetFocusedElement(nullptr);
    }

    // One frame as the owning race runs it: devices and actions are read, the scene updates (its interface
    // reads the events), then the keyboard rolls over.
    void Frame()
    {
        Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
        mvImplementation::UpdateInputActions(0.016f);
        mShown->OnUpdate(0.016f);
        Input::UpdateInputState();
    }

    // A key down in one frame and up in the next.
    void Tap(Key key)
    {
        Input::SetKeyDown(key);
        Frame();
        Input::SetKeyUp(key);
        Frame();
    }

    // A scene change carried out in a frame of one millisecond (the race's particles take no empty frame).
    static Moravel::Game::GameScene* ChangeInShortFrame()
    {
        Moravel::Game::GameScene::RunFrame(0.001f);
        return Moravel::Game::GameScene::GetCurrentScene();
    }

    static Unstable::Element* Focused() { return Unstable::FindFocusedElement(); }

    static std::string TextAt(const Moravel::Graphics::GraphicList& list, size_t index)
    {
        const auto* text = dynamic_cast<const ShadowedText*>(list.GetGraphics().at(index));
        return nullptr != text ? text->GetText() : std::string("(not a shadowed text)");
    }

    VantorraTest::ScratchFolder mScratch;
    VantorraTest::EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME", mScratch.File("config")};
    std::unique_ptr<GameplayInterfaceScene> mScene;
    // The scene that Frame updates.
    GameplayInterfaceScene* mShown = nullptr;
};

TEST_F(GameplayInterfaceSceneTest, StartsHiddenWithBothColumnsLaidOutAndLinked)
{
    GameplayInterfaceScene& scene = *mScene;
    EXPECT_FALSE(scene.IsVisible());
    EXPECT_TRUE(scene.IsActive());
    EXPECT_FALSE(scene.GetPauseList().IsVisible());
    EXPECT_FALSE(scene.GetFinishList().IsVisible());
    EXPECT_FALSE(scene.IsFinishShown());
    EXPECT_FALSE(scene.IsSettingsScreenOpen());
    // The loading notice lies over both overlays, hidden.
    ASSERT_EQ(3u, scene.GetGraphics().size());
    EXPECT_EQ(&scene.GetPauseList(), scene.GetGraphics()[0]);
    EXPECT_EQ(&scene.GetFinishList(), scene.GetGraphics()[1]);
    EXPECT_EQ(&scene.GetLoadingNotice(), scene.GetGraphics()[2]);
    EXPECT_FALSE(scene.GetLoadingNotice().IsVisible());

    // Buttons are 303 x 66 (0.66 of the 460 x 100 plate), centred on x 960, 20 pixels apart.
    const struct
    {
        Vantorra::Interface::IconTextButton* button;
        Unstable::PixelSpace top;
        const char* caption;
    } rows[] = {
        {&scene.GetContinueButton(), 450, "Continue"},  {&scene.GetPauseRestartButton(), 536, "Restart"},
        {&scene.GetSettingsButton(), 622, "Settings"},  {&scene.GetPauseExitButton(), 708, "Exit"},
        {&scene.GetNextLevelButton(), 550, "Next Level"}, {&scene.GetFinishRestartButton(), 636, "Restart"},
        {&scene.GetFinishExitButton(), 722, "Exit"},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(303, row.button->GetWidth()) << row.caption;
        EXPECT_EQ(66, row.button->GetHeight()) << row.caption;
        EXPECT_EQ(Unstable::PixelPoint(809, row.top), row.button->GetPixelPosition()) << row.caption;
        EXPECT_EQ(row.caption, row.button->GetCaption().GetText());
    }

    // Each column is a ring from top to bottom.
    const std::vector<std::vector<Unstable::Element*>> columns = {
        {&scene.GetContinueButton(), &scene.GetPauseRestartButton(), &scene.GetSettingsButton(),
         &scene.GetPauseExitButton()},
        {&scene.GetNextLevelButton(), &scene.GetFinishRestartButton(), &scene.GetFinishExitButton()},
    };
    for (const auto& column : columns)
    {
        for (size_t i = 0; i < column.size(); ++i)
        {
            EXPECT_EQ(column[(i + 1) % column.size()], column[i]->GetNeighbor(Unstable::Down)) << i;
            EXPECT_EQ(column[(i + column.size() - 1) % column.size()], column[i]->GetNeighbor(Unstable::Up)) << i;
        }
    }
}

TEST_F(GameplayInterfaceSceneTest, IconTextButtonsShowTheirStateGraphics)
{
    Vantorra::Interface::IconTextButton button("next", "Next Level");
    const Moravel::Graphics::Sprite& icon = button.GetIcon();
    EXPECT_FLOAT_EQ(60.0f / 256.0f, icon.GetScale().x) << "the icon is drawn 60 pixels wide";
    EXPECT_FLOAT_EQ(14.0f, icon.GetPosition().x);
    EXPECT_FLOAT_EQ(33.0f, icon.GetPosition().y) << "the middle of the 66 pixels high plate";
    for (const ShadowedText* caption : {&button.GetCaption(), &button.GetActiveCaption()})
    {
        EXPECT_EQ("Next Level", caption->GetText());
        EXPECT_FLOAT_EQ(88.0f, caption->GetPosition().x);
        EXPECT_FLOAT_EQ(33.0f, caption->GetPosition().y);
        EXPECT_FLOAT_EQ(0.66f, caption->GetScale().x);
    }
    EXPECT_EQ(Vantorra::kLabelShadowColor.GetColorARGB(), button.GetCaption().GetShadowColor().GetColorARGB());
    EXPECT_EQ(Vantorra::kLabelFocusedShadowColor.GetColorARGB(),
              button.GetActiveCaption().GetShadowColor().GetColorARGB());
    EXPECT_EQ(0xFFFF0000u, button.GetDisabledSprite().GetColor().GetColorARGB());

    // What each state draws, read back from a render into a target: the plates differ, the icon and caption
    // are always there.
    Moravel::Graphics::RenderTarget target(320, 80, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
    auto draw = [&](Unstable::ElementState state)
    {
        button.SetState(state);
        target.BindRenderTarget(0);
        mvImplementation::Renderer::Begin2D();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        button.Render();
        // Rows bottom first.
        std::vector<std::uint8_t> pixels(320 * 80 * 4);
        glReadPixels(0, 0, 320, 80, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        target.UnbindRenderTarget();
        return pixels;
    };
    const std::vector<std::uint8_t> hidden = draw(Unstable::Hidden);
    const std::vector<std::uint8_t> normal = draw(Unstable::Normal);
    const std::vector<std::uint8_t> focused = draw(Unstable::Focused);
    const std::vector<std::uint8_t> active = draw(Unstable::Active);
    const std::vector<std::uint8_t> disabled = draw(Unstable::Disabled);
    EXPECT_EQ(std::vector<std::uint8_t>(hidden.size(), 0), hidden) << "hidden draws nothing";
    EXPECT_NE(hidden, normal);
    EXPECT_NE(normal, focused);
    EXPECT_EQ(focused, active) << "focused and active look alike";
    EXPECT_NE(normal, disabled);
    // The disabled plate is tinted red: at the plate's right end (past the caption) green and blue are gone.
    const size_t plateEnd = (static_cast<size_t>(80 - 1 - 33) * 320 + 290) * 4;
    EXPECT_GT(disabled[plateEnd + 3], 0) << "the plate is drawn there";
    EXPECT_EQ(0, disabled[plateEnd + 1]);
    EXPECT_EQ(0, disabled[plateEnd + 2]);
}

// Each button of an overlay shows a picture of its own, and Exit shows the sheet's exit picture (a door
// left through), in both overlays.
TEST_F(GameplayInterfaceSceneTest, EveryOverlayButtonHasAPictureOfItsOwn)
{
    Vantorra::GameplayInterfaceScene scene;
    auto frameOf = [](const Vantorra::Interface::IconTextButton& button)
    {
        const Moravel::Graphics::SpriteFrame& frame = button.GetIcon().GetSpriteFrame();
        return std::vector<int>{static_cast<int>(frame.GetTexture().GetIndex()), frame.GetPixelLeft(),
                                frame.GetPixelTop(), frame.GetPixelWidth(), frame.GetPixelHeight()};
    };
    const Moravel::Graphics::Sprite exit("game_icons_sheet", "exit");
    const std::vector<int> exitFrame = frameOf(scene.GetPauseExitButton());
    EXPECT_EQ(exitFrame[1], exit.GetSpriteFrame().GetPixelLeft());
    EXPECT_EQ(exitFrame[2], exit.GetSpriteFrame().GetPixelTop());
    EXPECT_EQ(exitFrame, frameOf(scene.GetFinishExitButton()));
    const std::vector<const Vantorra::Interface::IconTextButton*> columns[] = {
        {&scene.GetContinueButton(), &scene.GetPauseRestartButton(), &scene.GetSettingsButton(),
         &scene.GetPauseExitButton()},
        {&scene.GetNextLevelButton(), &scene.GetFinishRestartButton(), &scene.GetFinishExitButton()},
    };
    for (const auto& column : columns)
    {
        for (size_t i = 0; i < column.size(); ++i)
        {
            for (size_t j = i + 1; j < column.size(); ++j)
            {
                EXPECT_NE(frameOf(*column[i]), frameOf(*column[j]))
                    << column[i]->GetCaption().GetText() << " and " << column[j]->GetCaption().GetText();
            }
        }
    }
}

TEST_F(GameplayInterfaceSceneTest, PauseBuildsItsOverlayOnceAndFocusesContinue)
{
    GameplayInterfaceScene& scene = *mScene;
    for (int time = 0; time < 2; ++time)
    {
        scene.ShowPause();
        EXPECT_TRUE(scene.IsVisible());
        EXPECT_TRUE(scene.IsActive());
        EXPECT_TRUE(scene.GetPauseList().IsVisible());
        EXPECT_FALSE(scene.GetFinishList().IsVisible());
        EXPECT_FALSE(scene.IsFinishShown());
        EXPECT_EQ(&scene.GetContinueButton(), Focused());

        const std::vector<Moravel::Graphics::Graphic*>& graphics = scene.GetPauseList().GetGraphics();
        ASSERT_EQ(5u, graphics.size())
            << "panel, title, buttons and the two hints; pausing again does not add to them";
        EXPECT_EQ(&scene.GetChooseHint(), graphics[3]);
        EXPECT_EQ(&scene.GetResumeHint(), graphics[4]);
        const auto* panel = dynamic_cast<const MoravelExpress::Graphics::NineSlice*>(graphics[0]);
        ASSERT_NE(nullptr, panel);
        // The 500 pixels wide panel keeps its top edge at 290 and reaches down far enough to hold the Exit
        // button and the row of hints under it (36 pixels high, 24 below the button) inside its border line
        // (15 pixels in) with a margin of 12.
        EXPECT_EQ(500, panel->GetPixelWidth());
        EXPECT_FLOAT_EQ(960.0f, panel->GetPosition().x);
        EXPECT_FLOAT_EQ(290.0f, panel->GetPosition().y - panel->GetPixelHeight() * 0.5f);
        const Unstable::Element& exit = scene.GetPauseExitButton();
        const float exitBottom = static_cast<float>(exit.GetPixelPosition().y + exit.GetHeight());
        const float hintsBottom = exitBottom + 24.0f + 36.0f;
        EXPECT_LE(hintsBottom + 12.0f + 15.0f, panel->GetPosition().y + panel->GetPixelHeight() * 0.5f);
        EXPECT_LE(panel->GetPosition().y + panel->GetPixelHeight() * 0.5f, hintsBottom + 12.0f + 15.0f + 1.0f)
            << "and no further";
        for (const Vantorra::InterfaceControlLabel* hint : {&scene.GetChooseHint(), &scene.GetResumeHint()})
        {
            EXPECT_FLOAT_EQ(exitBottom + 24.0f + 18.0f, hint->GetPosition().y) << "the icons' middle";
        }
        // Side by side, centred on the panel, the choose hint first.
        const float chooseLeft = scene.GetChooseHint().GetPosition().x -
                                 scene.GetChooseHint().GetIcon().GetPixelWidth() *
                                     scene.GetChooseHint().GetIcon().GetScale().x * 0.5f;
        const float resumeRight = scene.GetResumeHint().GetPosition().x -
                                  scene.GetResumeHint().GetIcon().GetPixelWidth() *
                                      scene.GetResumeHint().GetIcon().GetScale().x * 0.5f +
                                  scene.GetResumeHint().GetPixelWidth();
        EXPECT_NEAR(960.0f, (chooseLeft + resumeRight) * 0.5f, 1.0f);
        EXPECT_LT(scene.GetChooseHint().GetPosition().x, scene.GetResumeHint().GetPosition().x);
        EXPECT_EQ("Game Paused!", TextAt(scene.GetPauseList(), 1));
        EXPECT_FLOAT_EQ(340.0f, graphics[1]->GetPosition().y);
        // Our font draws the title wider than the panel: it is scaled to stand inside the margins.
        EXPECT_LE(graphics[1]->GetPixelWidth() * graphics[1]->GetScale().x, 500.0f - 2.0f * (15.0f + 12.0f));
        EXPECT_LT(graphics[1]->GetScale().x, 1.0f);
        const auto* renderer = dynamic_cast<const Vantorra::Interface::InterfaceRendererEntity*>(graphics[2]);
        ASSERT_NE(nullptr, renderer);
        EXPECT_EQ(&scene.GetPauseScreen(), renderer->GetRoot());

        // Moving the focus away and pausing again brings it back to Continue.
        Tap(Key::DownArrow);
        EXPECT_EQ(&scene.GetPauseRestartButton(), Focused());
    }

    scene.HideOverlays();
    EXPECT_FALSE(scene.IsVisible());
    EXPECT_TRUE(scene.IsActive()) << "hiding leaves the scene running";
    EXPECT_FALSE(scene.GetPauseList().IsVisible());
}

// The title and the pause overlay show what chooses (and, paused, what goes back to the race) as the keys
// while the keyboard was used last and as the buttons of the pad used last otherwise, like the other menus'
// hints: the scenes update them.
TEST_F(GameplayInterfaceSceneTest, TheTitleAndPauseHintsFollowTheDeviceUsedLast)
{
    GameplayInterfaceScene& scene = *mScene;
    // The race clears this scene's entities whenever it opens: the hints are not among them.
    scene.RemoveAllEntities();
    scene.ShowPause();
    Vantorra::TitleScene title;
    // Opened and faded in, as a player sees it.
    title.OnOpen();
    for (int step = 0; step < 60; ++step)
    {
        title.OnSimulate();
    }
    auto frameOf = [](const std::string& name)
    {
        const Moravel::Graphics::SpriteFrame frame =
            Moravel::Graphics::Sprite("controls_sheet", name).GetSpriteFrame();
        return std::vector<int>{frame.GetPixelLeft(), frame.GetPixelTop()};
    };
    auto shown = [](const Vantorra::InterfaceControlLabel& hint)
    {
        const Moravel::Graphics::SpriteFrame& frame = hint.GetIcon().GetImage().GetSpriteFrame();
        return std::vector<int>{frame.GetPixelLeft(), frame.GetPixelTop()};
    };
    // The title builds its hint in its first update once the controls' pictures are loaded, as they are here.
    title.OnUpdate(0.016f);
    ASSERT_NE(nullptr, title.GetChooseHint());
    const struct
    {
        const Vantorra::InterfaceControlLabel* hint;
        const char* caption;
        const char* key;
        const char* pad;
    } hints[] = {
        {title.GetChooseHint(), "Choose", "enter", "360_a"},
        {&scene.GetChooseHint(), "Choose", "enter", "360_a"},
        {&scene.GetResumeHint(), "Continue", "esc", "360_b"},
    };
    for (bool keyboard : {false, true})
    {
        Vantorra::ControlIcon::SetKeyboardInUse(keyboard);
        scene.OnUpdate(0.016f);
        title.OnUpdate(0.016f);
        for (const auto& hint : hints)
        {
            // Dark on the title's sand, light on the pause panel; drawn by their screens.
            const bool onTitle = hint.hint == title.GetChooseHint();
            const std::vector<Moravel::Graphics::Graphic*>& drawn =
                onTitle ? title.GetGraphics() : scene.GetPauseList().GetGraphics();
            EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), hint.hint)) << hint.caption;
            EXPECT_TRUE(hint.hint->IsVisible()) << hint.caption;
            EXPECT_EQ(onTitle ? 0xFF000000u : Vantorra::kPanelTextColor.GetColorARGB(),
                      hint.hint->GetCaption().GetColor().GetColorARGB())
                << hint.caption;
            EXPECT_EQ(hint.caption, hint.hint->GetCaption().GetText());
            const std::string picture =
                keyboard ? std::string("light/keyboard_white_") + hint.key + ".png"
                         : Vantorra::ControlIcon::GetGamepadImageName(
                               hint.pad, Vantorra::ControlIcon::GetPadFamilyInUse());
            EXPECT_EQ(frameOf(picture), shown(*hint.hint)) << hint.caption << " shows " << picture;
        }
    }
    // The title's hint stands under its column, inside the part of the picture every window shows.
    const Unstable::Element& exit = title.GetExitButton();
    EXPECT_GT(title.GetChooseHint()->GetPosition().y,
              static_cast<float>(exit.GetPixelPosition().y + exit.GetHeight()));
    EXPECT_LT(title.GetChooseHint()->GetPosition().y, 1080.0f);
}

TEST_F(GameplayInterfaceSceneTest, FinishShowsTheTimeTheBestAndThePerfectStamp)
{
    GameplayInterfaceScene& scene = *mScene;
    using Vantorra::TrackManager::RecordRaceResult;
    const struct
    {
        int track;
        Moravel::Core::uint32 recorded; // 0: none before the shown run
        Moravel::Core::uint32 shown;
        bool perfect;
        const char* time;
        const char* best;
    } cases[] = {
        // No best yet: the best line shows zero.
        {2, 0, 43233, false, "Time: 0:43.233", "Best: 0:00.000"},
        // A new best shows the same time twice (the race records the run before the overlay).
        {1, 43233, 43233, true, "Time: 0:43.233", "Best: 0:43.233"},
        // A slower run keeps the older best; times from a minute on show two-digit minutes, from an hour on
        // the hours.
        {1, 0, 83456, false, "Time: 01:23.456", "Best: 0:43.233"},
        {1, 0, 3723004, true, "Time: 1:02:03.004", "Best: 0:43.233"},
        {1, 0, 5, false, "Time: 0:00.005", "Best: 0:43.233"},
    };
    for (const auto& c : cases)
    {
        if (0 != c.recorded)
        {
            RecordRaceResult(c.track, c.recorded, c.perfect, "", "");
        }
        scene.ShowFinish(c.shown, c.track, c.perfect);
        EXPECT_TRUE(scene.IsVisible());
        EXPECT_TRUE(scene.IsFinishShown());
        EXPECT_TRUE(scene.GetFinishList().IsVisible());
        EXPECT_FALSE(scene.GetPauseList().IsVisible());
        EXPECT_EQ(&scene.GetNextLevelButton(), Focused());

        const std::vector<Moravel::Graphics::Graphic*>& graphics = scene.GetFinishList().GetGraphics();
        ASSERT_EQ(6u, graphics.size()) << "panel, title, time, best, buttons, stamp";
        EXPECT_NE(nullptr, dynamic_cast<const MoravelExpress::Graphics::NineSlice*>(graphics[0]));
        EXPECT_EQ("Victory!", TextAt(scene.GetFinishList(), 1));
        EXPECT_EQ(c.time, TextAt(scene.GetFinishList(), 2));
        EXPECT_EQ(c.best, TextAt(scene.GetFinishList(), 3));
        EXPECT_FLOAT_EQ(480.0f, graphics[2]->GetPosition().y);
        EXPECT_FLOAT_EQ(520.0f, graphics[3]->GetPosition().y);
        EXPECT_EQ(550, scene.GetNextLevelButton().GetPixelPosition().y)
            << "the column stays below the results";
        const auto* panel = dynamic_cast<const MoravelExpress::Graphics::NineSlice*>(graphics[0]);
        ASSERT_NE(nullptr, panel);
        const Unstable::Element& exit = scene.GetFinishExitButton();
        EXPECT_LE(static_cast<float>(exit.GetPixelPosition().y + exit.GetHeight()) + 12.0f + 15.0f,
                  panel->GetPosition().y + panel->GetPixelHeight() * 0.5f)
            << "the panel reaches below the Exit button";
        EXPECT_NE(nullptr, dynamic_cast<const Vantorra::Interface::InterfaceRendererEntity*>(graphics[4]));

        const Moravel::Graphics::Text& stamp = scene.GetPerfectText();
        EXPECT_EQ(&stamp, graphics[5]);
        EXPECT_EQ(c.perfect, stamp.IsVisible()) << c.time;
        EXPECT_EQ("PERFECT!", stamp.GetText());
        EXPECT_EQ(0xFFBB00FFu, stamp.GetColor().GetColorARGB());
        EXPECT_FLOAT_EQ(25.0f, stamp.GetRotation());
        // Near the panel's top-right corner, but below the title and above the time, scaled to fit there
        // (the interface layout test checks that it keeps clear of both and of the panel's border).
        EXPECT_GT(stamp.GetPosition().x, 1100.0f);
        EXPECT_LT(stamp.GetPosition().x, 1210.0f - 15.0f);
        EXPECT_GT(stamp.GetPosition().y, 340.0f);
        EXPECT_LT(stamp.GetPosition().y, 480.0f);
        EXPECT_GT(stamp.GetScale().x, 0.4f) << "still readable";
        EXPECT_LT(stamp.GetScale().x, 1.0f);
    }

    scene.HideOverlays();
    EXPECT_FALSE(scene.IsFinishShown());
    EXPECT_FALSE(scene.GetFinishList().IsVisible());
    EXPECT_FALSE(scene.IsVisible());
}

// A finish whose result could not be saved says so in one short line of the overlay's font, in the penalty
// colour, between the title and the time, inside the panel, with the results and buttons moved down to keep
// clear of it; the next finish's overlay is built without it.
TEST_F(GameplayInterfaceSceneTest, AResultThatCouldNotBeSavedAddsOneLineInsideThePanel)
{
    GameplayInterfaceScene& scene = *mScene;
    scene.ShowFinish(43233, 1, true);
    const float exitTopBefore = static_cast<float>(scene.GetFinishExitButton().GetPixelPosition().y);
    scene.ShowProgressNotSaved();
    EXPECT_TRUE(scene.IsFinishShown());
    const std::vector<Moravel::Graphics::Graphic*>& graphics = scene.GetFinishList().GetGraphics();
    auto textNamed = [&](const std::string& prefix) -> const ShadowedText* {
        for (const Moravel::Graphics::Graphic* graphic : graphics)
        {
            const auto* text = dynamic_cast<const ShadowedText*>(graphic);
            if (nullptr != text && 0 == text->GetText().rfind(prefix, 0))
            {
                return text;
            }
        }
        return nullptr;
    };
    const ShadowedText* line = textNamed("Progress not saved!");
    const ShadowedText* title = textNamed("Victory!");
    const ShadowedText* time = textNamed("Time: ");
    ASSERT_NE(nullptr, line);
    ASSERT_NE(nullptr, title);
    ASSERT_NE(nullptr, time);
    EXPECT_EQ(0xFFE14949u, line->GetColor().GetColorARGB());
    EXPECT_TRUE(line->IsVisible());

    // Centred in the panel (500 wide at x 960), clear of the title above and the time line below.
    const Vantorra::Interface::TextBox box = Vantorra::Interface::GetInkBox(*line);
    EXPECT_FLOAT_EQ(960.0f, line->GetPosition().x);
    EXPECT_GT(box.Width(), 100.0f);
    EXPECT_GT(box.left, 960.0f - 250.0f + 30.0f) << "within the panel's border";
    EXPECT_LT(box.right, 960.0f + 250.0f - 30.0f) << "within the panel's border";
    EXPECT_GT(box.top, Vantorra::Interface::GetInkBox(*title).bottom);
    EXPECT_LT(box.bottom, Vantorra::Interface::GetInkBox(*time).top);
    EXPECT_GT(static_cast<float>(scene.GetFinishExitButton().GetPixelPosition().y), exitTopBefore)
        << "the buttons make room for the line";

    scene.ShowFinish(43000, 1, false);
    EXPECT_EQ(6u, scene.GetFinishList().GetGraphics().size());
    EXPECT_FLOAT_EQ(exitTopBefore, static_cast<float>(scene.GetFinishExitButton().GetPixelPosition().y));
}

TEST_F(GameplayInterfaceSceneTest, KeysAndGamepadMoveTheFocusRoundTheShownColumn)
{
    GameplayInterfaceScene& scene = *mScene;
    // A pad the game does not know moves with its first stick (its first buttons choose and back out).
    VantorraTest::FakeJoysticks pads({0}, 12, 2);
    pads.Axis(0, 0, 0);
    pads.Axis(0, 1, 0);
    Frame();
    const Moravel::Core::uint8 kStickDown = 1;
    auto padTap = [&](Moravel::Core::uint8 direction)
    {
        pads.Axis(0, 1, kStickDown == direction ? 32767 : -32767);
        Frame();
        pads.Axis(0, 1, 0);
        Frame();
    };

    scene.ShowPause();
    Tap(Key::DownArrow);
    EXPECT_EQ(&scene.GetPauseRestartButton(), Focused());
    Tap(Key::S);
    EXPECT_EQ(&scene.GetSettingsButton(), Focused());
    padTap(1);
    EXPECT_EQ(&scene.GetPauseExitButton(), Focused());
    Tap(Key::DownArrow);
    EXPECT_EQ(&scene.GetContinueButton(), Focused()) << "down from the last wraps to the first";
    padTap(0);
    EXPECT_EQ(&scene.GetPauseExitButton(), Focused()) << "up from the first wraps to the last";
    Tap(Key::W);
    EXPECT_EQ(&scene.GetSettingsButton(), Focused());

    scene.ShowFinish(43233, 1, false);
    Tap(Key::UpArrow);
    EXPECT_EQ(&scene.GetFinishExitButton(), Focused()) << "the finish column is the one navigated";
    Tap(Key::DownArrow);
    EXPECT_EQ(&scene.GetNextLevelButton(), Focused());

    // Whenever an update finds nothing focused while an overlay shows, the overlay's first button gets it.
    Unstable::SetFocusedElement(nullptr);
    Frame();
    EXPECT_EQ(&scene.GetNextLevelButton(), Focused());
    scene.HideOverlays();
    scene.ShowPause();
    Unstable::SetFocusedElement(nullptr);
    Frame();
    EXPECT_EQ(&scene.GetContinueButton(), Focused());

    // Hidden overlays take no input and restore no focus.
    scene.HideOverlays();
    Unstable::SetFocusedElement(nullptr);
    Tap(Key::DownArrow);
    EXPECT_EQ(nullptr, Focused());
}

TEST_F(GameplayInterfaceSceneTest, ExitLeavesForTheTitleFromBothOverlays)
{
    GameplayInterfaceScene& scene = *mScene;
    for (const bool finish : {false, true})
    {
        finish ? scene.ShowFinish(43233, 1, false) : scene.ShowPause();
        Tap(Key::UpArrow);
        ASSERT_EQ(finish ? &scene.GetFinishExitButton() : &scene.GetPauseExitButton(), Focused());
        Tap(Key::Enter);
        EXPECT_FALSE(scene.IsVisible()) << finish;
        EXPECT_FALSE(scene.IsFinishShown());
        EXPECT_FALSE(scene.GetPauseList().IsVisible());
        EXPECT_FALSE(scene.GetFinishList().IsVisible());
        EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange()) << finish;
    }
}

TEST_F(GameplayInterfaceSceneTest, SettingsOpensThePauseSettingsScreenWhichHoldsTheOverlayInput)
{
    GameplayInterfaceScene& scene = *mScene;
    scene.ShowPause();
    Tap(Key::DownArrow);
    Tap(Key::DownArrow);
    ASSERT_EQ(&scene.GetSettingsButton(), Focused());
    Tap(Key::Enter);

    ASSERT_TRUE(scene.IsSettingsScreenOpen());
    const std::list<Moravel::Game::Entity*> screens = scene.GetEntitiesByType("SettingsScreenEntity");
    ASSERT_EQ(1u, screens.size());
    auto* settings = dynamic_cast<Vantorra::SettingsScreenEntity*>(screens.front());
    ASSERT_NE(nullptr, settings);
    EXPECT_TRUE(settings->IsPaused()) << "the pause form of the screen";
    EXPECT_TRUE(scene.IsVisible()) << "the overlay stays as it is";
    EXPECT_TRUE(scene.GetPauseList().IsVisible());
    EXPECT_EQ(5u, scene.GetPauseList().GetGraphics().size()) << "panel, title, buttons and the two hints";

    // The overlay's buttons react to nothing while the screen is up: the screen keeps the focus.
    const std::vector<Unstable::Element*> overlayButtons = {
        &scene.GetContinueButton(), &scene.GetPauseRestartButton(), &scene.GetSettingsButton(),
        &scene.GetPauseExitButton()};
    for (const Key key : {Key::DownArrow, Key::UpArrow, Key::S})
    {
        Tap(key);
        ASSERT_NE(nullptr, Focused());
        for (Unstable::Element* button : overlayButtons)
        {
            EXPECT_NE(button, Focused()) << static_cast<int>(key);
        }
    }
    EXPECT_TRUE(scene.IsVisible());

    // Escape closes the screen; it leaves at the next step, and the overlay's first button is focused again.
    Tap(Key::Escape);
    scene.OnSimulate();
    EXPECT_FALSE(scene.IsSettingsScreenOpen());
    Frame();
    EXPECT_EQ(&scene.GetContinueButton(), Focused());
}

// The overlays of the race scene itself, with the engine's graphics contexts and the world shaders as
// start-up makes them, so that the race opens and draws.
class RaceOverlaysTest : public GameplayInterfaceSceneTest
{
protected:
    void SetUp() override
    {
        gvnImplementation::CreateEngineGraphicsContexts();
        Vantorra::CreateWorldShaders();
        Galvanor::Graphics::LoadInternalShaders();
        GameplayInterfaceSceneTest::SetUp();
        // The race draws its 3D picture at the window's size: a small 16:9 window keeps the software renderer
        // quick (at 480 x 270 the blurred picture has no step left for the detail count), and the buttons
        // are worked by keys.
        mvImplementation::SetScreenSize(640, 360);
    }
    void TearDown() override
    {
        // The race's frames leave its colour table bound; later tests on the shared context draw without it.
        for (Moravel::Core::uint8 unit = 0; unit < 16; ++unit)
        {
            Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(), unit);
        }
        GameplayInterfaceSceneTest::TearDown();
        Vantorra::DestroyWorldShaders();
        gvnImplementation::DestroyEngineGraphicsContexts();
    }
};

// The buttons that act on the race, on the overlays of a race opened on track 1.
TEST_F(RaceOverlaysTest, ContinueRestartAndNextLevelActOnTheRace)
{
    Vantorra::GameplayScene& race = *Vantorra::SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
    race.SetTrackNumber(1);
    Vantorra::SceneManager::ChangeToScene(Vantorra::kGameplayScene);
    ASSERT_EQ(&race, ChangeInShortFrame());
    GameplayInterfaceScene& overlays = race.GetInterfaceScene();
    mShown = &overlays;
    auto& car = race.GetPhysicalWorld().GetRacecar(0);
    const Moravel::Math::Vector3 start = car.GetPosition();
    const Moravel::Math::Vector3 away = start + Moravel::Math::Vector3(6.0f, 3.0f, -4.0f);
    auto expectAtStart = [&](const char* what)
    {
        const Moravel::Math::Vector3 now = car.GetPosition();
        EXPECT_NEAR(start.x, now.x, 0.01f) << what;
        EXPECT_NEAR(start.y, now.y, 0.01f) << what;
        EXPECT_NEAR(start.z, now.z, 0.01f) << what;
    };

    // Continue leaves the pause.
    race.PauseGame();
    ASSERT_TRUE(race.IsPaused());
    ASSERT_TRUE(overlays.IsVisible());
    Frame();
    ASSERT_EQ(&overlays.GetContinueButton(), Focused());
    Tap(Key::Enter);
    EXPECT_FALSE(race.IsPaused());
    EXPECT_FALSE(overlays.IsVisible());

    // Restart from the pause puts the car back on the start tile and leaves the pause.
    car.SetPosition(away);
    race.PauseGame();
    Tap(Key::DownArrow);
    ASSERT_EQ(&overlays.GetPauseRestartButton(), Focused());
    Tap(Key::Enter);
    expectAtStart("pause");
    EXPECT_FALSE(race.IsPaused());
    EXPECT_FALSE(overlays.IsVisible());

    // So does Restart from the finish overlay.
    car.SetPosition(away);
    overlays.ShowFinish(43233, 1, false);
    Tap(Key::DownArrow);
    ASSERT_EQ(&overlays.GetFinishRestartButton(), Focused());
    Tap(Key::Enter);
    expectAtStart("finish");
    EXPECT_FALSE(overlays.IsVisible());
    EXPECT_FALSE(overlays.IsFinishShown());

    // Next Level shows the loading notice with the next track over the overlay; only once a frame with it has
    // been drawn does the race reopen on the next track (the load blocks the loop, the window keeps that frame).
    // Whole frames of 50 ms, so fixed steps run in each before it is drawn.
    overlays.ShowFinish(43233, 1, false);
    Frame();
    Input::SetKeyDown(Key::Enter);
    Moravel::Game::GameScene::RunFrame(0.05f);
    Input::SetKeyUp(Key::Enter);
    const Vantorra::Interface::LoadingNotice& notice = overlays.GetLoadingNotice();
    EXPECT_TRUE(notice.IsVisible());
    EXPECT_EQ("Loading", notice.GetLabel().GetText());
    EXPECT_EQ(Vantorra::TrackManager::GetTrackTitle(2), notice.GetDetail().GetText());
    bool drawnBeforeTheChange = false;
    for (int frame = 0; frame < 10 && 1 == race.GetTrackNumber(); ++frame)
    {
        drawnBeforeTheChange = notice.IsDrawn();
        Moravel::Game::GameScene::RunFrame(0.05f);
    }
    EXPECT_TRUE(drawnBeforeTheChange);
    EXPECT_EQ(2, race.GetTrackNumber());
    EXPECT_EQ(&race, ChangeInShortFrame());
    EXPECT_FALSE(overlays.IsVisible());
    EXPECT_FALSE(notice.IsVisible());
    EXPECT_TRUE(race.HasRacecar());

    // After the last track it leads to the victory scene instead.
    race.SetTrackNumber(Vantorra::TrackManager::GetNumberOfTracks());
    overlays.ShowFinish(43233, race.GetTrackNumber(), true);
    Frame();
    Tap(Key::Space);
    EXPECT_EQ(Scene(Vantorra::kGameVictoryScene), ChangeInShortFrame());
    EXPECT_FALSE(overlays.IsVisible());
}

// In the race itself: while an overlay shows, the race's 3D picture is blurred before it reaches the window.
// The picture is read from the final target, kept current for the test; without that, a frame in which
// nothing blurs it leaves the final target alone (the picture goes straight onto the window).
TEST_F(RaceOverlaysTest, TheRacePictureIsBlurredWhileAnOverlayShows)
{
    Galvanor::Graphics::theShaderManager.CreateGraphicsContext();
    Galvanor::Graphics::CreateMeshGraphicsContext();
    Vantorra::GameplayScene& race = *Vantorra::SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
    race.SetTrackNumber(1);
    Vantorra::SceneManager::ChangeToScene(Vantorra::kGameplayScene);
    ASSERT_EQ(&race, ChangeInShortFrame());
    GameplayInterfaceScene& overlays = race.GetInterfaceScene();
    Moravel::Graphics::RenderTarget* picture = race.GetPerspectiveSceneTarget();
    ASSERT_NE(nullptr, picture);
    race.SetFinalTargetKept(true);

    // How many horizontal neighbours differ by more than 12 in green over the whole picture after one frame:
    // hard edges, which a blur smooths (the water's smooth shading leaves smaller steps in a blurred picture).
    // The race is paused, so only the overlay changes between frames.
    auto detailOfFrame = [&]()
    {
        Moravel::Game::GameScene::RunFrame(0.016f);
        const int width = picture->GetWidth();
        const int height = picture->GetHeight();
        std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * height * 4);
        picture->BindRenderTarget(0);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        picture->UnbindRenderTarget();
        long detail = 0;
        for (size_t i = 4; i < pixels.size(); i += 4)
        {
            detail += std::abs(static_cast<int>(pixels[i + 1]) - static_cast<int>(pixels[i + 1 - 4])) > 12 ? 1 : 0;
        }
        return detail;
    };

    Vantorra::GetUserSettings().blur_effect = true;
    race.PauseGame();
    overlays.HideOverlays();
    // The first frame puts the water under the camera; measure the settled picture.
    detailOfFrame();
    const long sharp = detailOfFrame();
    ASSERT_GT(sharp, 0) << "the race draws a picture";
    overlays.ShowPause();
    const long paused = detailOfFrame();
    EXPECT_LT(paused * 2, sharp) << "blurred behind the pause overlay";
    overlays.ShowFinish(43233, 1, false);
    EXPECT_LT(detailOfFrame() * 2, sharp) << "and behind the finish overlay";

    // The player can turn the blur off.
    Vantorra::GetUserSettings().blur_effect = false;
    overlays.ShowPause();
    EXPECT_GT(detailOfFrame() * 2, sharp);

    // Not kept, the final target is resolved into only while the blur reads it: with the blur off it keeps
    // what it held, with the blur on the frame's picture arrives, blurred.
    race.SetFinalTargetKept(false);
    picture->BindRenderTarget(0);
    picture->ClearRenderTarget(Moravel::Graphics::Color(0xFFFF00FFu));
    picture->UnbindRenderTarget();
    EXPECT_EQ(0, detailOfFrame()) << "left as it was cleared";
    Vantorra::GetUserSettings().blur_effect = true;
    EXPECT_LT(detailOfFrame() * 2, sharp);
    EXPECT_GT(detailOfFrame(), 0);

    Galvanor::Graphics::DestroyMeshGraphicsContext();
    Galvanor::Graphics::theShaderManager.DestroyGraphicsContext();
}

// The race picture is drawn, blurred, then the overlay over it: inside the panel the panel hides the picture,
// outside it the picture's hard stripes are smoothed.
TEST_F(GameplayInterfaceSceneTest, TheOverlayDrawsOverTheBlurredRacePicture)
{
    Galvanor::Graphics::theShaderManager.CreateGraphicsContext();
    Galvanor::Graphics::CreateMeshGraphicsContext();
    VantorraTest::TestGLContext& context = mGraphics.Context();
    const int width = context.Width();
    const int height = context.Height();
    mvImplementation::SetScreenSize(static_cast<Moravel::Graphics::PixelSpace>(width),
                                    static_cast<Moravel::Graphics::PixelSpace>(height));

    // Black and white columns, four pixels each.
    const Moravel::Graphics::TextureHandle stripes =
        VantorraTest::MakeTexture(width, height, [](int x, int) { return (x / 4) % 2 ? 0xFFFFFFFFu : 0xFF000000u; });
    Moravel::Graphics::RenderTarget picture(static_cast<Moravel::Graphics::PixelSpace>(width),
                                            static_cast<Moravel::Graphics::PixelSpace>(height),
                                            Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
    auto drawFrame = [&](bool blur)
    {
        picture.BindRenderTarget(0);
        mvImplementation::Renderer::Begin2D();
        Moravel::Graphics::Sprite source(stripes, 0, 0, static_cast<Moravel::Graphics::PixelSpace>(width),
                                         static_cast<Moravel::Graphics::PixelSpace>(height));
        source.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2{0.0f, 0.0f});
        source.Render();
        picture.UnbindRenderTarget();
        if (blur)
        {
            Vantorra::BlurRenderTarget(picture);
        }
        mScene->OnUpdate(0.016f);
        mGraphics.ClearScreen();
        mvImplementation::Renderer::Begin2D();
        Moravel::Graphics::Sprite race(picture.GetColorTexture(0), 0, 0,
                                       static_cast<Moravel::Graphics::PixelSpace>(width),
                                       static_cast<Moravel::Graphics::PixelSpace>(height));
        race.SetOrigin(Moravel::Graphics::TopLeft, Moravel::Math::Vector2{0.0f, 0.0f});
        race.Render();
        if (mScene->IsVisible())
        {
            mScene->OnRender();
        }
        mvImplementation::Renderer::End2D();
    };
    // Largest difference between neighbouring pixels along a row.
    auto contrast = [&](int y, int from, int to)
    {
        int largest = 0;
        for (int x = from; x < to; ++x)
        {
            largest = std::max(largest, std::abs(context.ReadPixel(x + 1, y).red - context.ReadPixel(x, y).red));
        }
        return largest;
    };

    // The 1080 interface rows fill the square window; the panel spans interface x 710 to 1210, which is
    // 420 to the right of the window's left edge.
    const float scale = static_cast<float>(height) / 1080.0f;
    auto windowX = [&](float interfaceX) { return static_cast<int>((interfaceX - 420.0f) * scale); };
    auto windowY = [&](float interfaceY) { return static_cast<int>(interfaceY * scale); };
    const int outsideRow = windowY(100.0f);
    const int panelLeft = windowX(740.0f);
    const int panelRight = windowX(800.0f);
    const int panelRow = windowY(600.0f);

    drawFrame(false);
    ASSERT_GT(contrast(outsideRow, 0, width - 1), 200) << "the plain picture has hard stripes";
    EXPECT_GT(contrast(panelRow, panelLeft, panelRight), 200) << "nothing covers it while hidden";

    mScene->ShowPause();
    drawFrame(true);
    EXPECT_LT(contrast(outsideRow, 0, width - 1), 60) << "the picture behind the overlay is blurred";
    const VantorraTest::Pixel grey = context.ReadPixel(width / 2, outsideRow);
    EXPECT_GT(grey.red, 60);
    EXPECT_LT(grey.red, 200);
    EXPECT_EQ(0, contrast(panelRow, panelLeft, panelRight)) << "the panel is opaque and even";
    const VantorraTest::Pixel panel = context.ReadPixel(panelLeft, panelRow);
    EXPECT_NE(grey.red, panel.red);

    mScene->HideOverlays();
    Moravel::Graphics::theTextureManager.DestroyTexture(stripes);
    Galvanor::Graphics::DestroyMeshGraphicsContext();
    Galvanor::Graphics::theShaderManager.DestroyGraphicsContext();
}

} // namespace
