#include "entities_2d/control_icon.h"
#include "entities_2d/settings_screen_entity.h"
#include "game/menu_navigation.h"
#include "game/player_profile.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "scenes/player_name_scene.h"
#include "scenes/scene_fixture.h"
#include "scenes/settings_scene.h"
#include "support/log_capture.h"
#include "support/frame_brightness.h"
#include "support/virtual_gamepads.h"

#include <functional>
#include <string>
#include <vector>

using Moravel::Application::Key;
using Vantorra::SceneManager;
namespace Input = Moravel::Application::Input;
namespace Ui = MoravelExpress::Interface::Unstable;

namespace
{

// The two menu scenes of the title driven with real keys through the game's interface input.
class NameAndSettingsTest : public VantorraTest::GameScenesTest
{
protected:
    void SetUp() override
    {
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        GameScenesTest::SetUp();
    }

    Vantorra::PlayerNameScene& Name()
    {
        return *SceneManager::GetScene<Vantorra::PlayerNameScene>(Vantorra::kPlayerNameScene);
    }
    Vantorra::SettingsScene& Settings()
    {
        return *SceneManager::GetScene<Vantorra::SettingsScene>(Vantorra::kSettingsScene);
    }

    // One frame as the loop runs it: the frame's update, then one fixed step.
    static void Frame(Moravel::Game::GameScene& scene)
    {
        mvImplementation::UpdateInputActions(0.01f);
        scene.OnUpdate(0.01f);
        Step(scene);
    }

    static void Tap(Moravel::Game::GameScene& scene, Key key)
    {
        Input::SetKeyDown(key);
        Frame(scene);
        Input::SetKeyUp(key);
        Frame(scene);
    }

    static void Frames(Moravel::Game::GameScene& scene, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Frame(scene);
        }
    }

    // The focused box takes the keys as they come (Backspace removes); no Enter is needed first.
    void Type(const std::string& keys, int backspaces)
    {
        for (int i = 0; i < backspaces; ++i)
        {
            Tap(Name(), Key::Backspace);
        }
        for (const char key : keys)
        {
            Tap(Name(), KeyFor(key));
        }
    }

    static Key KeyFor(char key)
    {
        if (key >= '0' && key <= '9')
        {
            return static_cast<Key>(Key::Key0 + (key - '0'));
        }
        if (key == '.')
        {
            return Key::Period;
        }
        if (key == ' ')
        {
            return Key::Space;
        }
        return static_cast<Key>(Key::A + (key - 'a'));
    }
};

TEST_F(NameAndSettingsTest, AFirstStartOffersTheDefaultNameWithDoneEnabled)
{
    Open(Vantorra::kPlayerNameScene);
    EXPECT_EQ("Marrowfin", Name().GetNameBox().GetText());
    EXPECT_EQ(Ui::Focused, Name().GetNameBox().GetState()) << "the box has the focus at once";
    Frame(Name());
    EXPECT_EQ(Ui::Normal, Name().GetDoneButton().GetState());
    EXPECT_FLOAT_EQ(0.0f, Name().GetColor().GetAlpha());
    Frame(Name());
    EXPECT_NEAR(0.02f, Name().GetColor().GetAlpha(), 1e-5f) << "fading in";
}

TEST_F(NameAndSettingsTest, DoneNeedsThreeLettersOrDigits)
{
    Open(Vantorra::kPlayerNameScene);
    Type("", 7);
    EXPECT_EQ("Ma", Name().GetNameBox().GetText());
    EXPECT_EQ(Ui::Disabled, Name().GetDoneButton().GetState());
    Type("r", 0);
    EXPECT_EQ("Mar", Name().GetNameBox().GetText());
    EXPECT_EQ(Ui::Normal, Name().GetDoneButton().GetState());

    // Other characters are refused, and typing fills the 32-byte name field exactly.
    Type("o.k9", 0);
    EXPECT_EQ("Marok9", Name().GetNameBox().GetText());
    Type(std::string(40, 'x'), 0);
    EXPECT_EQ("Marok9" + std::string(26, 'x'), Name().GetNameBox().GetText());
}

TEST_F(NameAndSettingsTest, DoneStoresTheNameAndGoesOnByProgress)
{
    for (const bool finished : {false, true})
    {
        Vantorra::TrackManager::GetTrackRecords()[0].state =
            finished ? Vantorra::TrackState::Finished : Vantorra::TrackState::Unlocked;
        Open(Vantorra::kPlayerNameScene);
        Frames(Name(), 50);
        Type("", 9);
        Type(finished ? "tessaly" : "quill", 0);
        // Past the letter picker to Done.
        Tap(Name(), Key::DownArrow);
        EXPECT_EQ(Ui::Focused, Name().GetLetterPicker().GetState());
        Tap(Name(), Key::DownArrow);
        EXPECT_EQ(Ui::Focused, Name().GetDoneButton().GetState());
        Tap(Name(), Key::Enter);
        EXPECT_EQ(finished ? "tessaly" : "quill", Vantorra::TrackManager::GetPlayerName());
        EXPECT_EQ(finished ? Vantorra::kWorldIslandScene : Vantorra::kGameplayScene, Name().GetNextScene());
        // No fade to black before the wait: the notice says the next screen is loading.
        EXPECT_TRUE(Name().GetLoadingNotice().IsVisible());
        EXPECT_EQ(finished ? "" : "1. Steady State Driving", Name().GetLoadingNotice().GetDetail().GetText());
        EXPECT_EQ(0u, Name().GetFadeOutTimer().GetMilliseconds());
        EXPECT_FLOAT_EQ(1.0f, Name().GetColor().GetAlpha());
    }
    // The profile written next carries the name.
    ASSERT_TRUE(Vantorra::TrackManager::SaveProfile());
    const std::string profile = VantorraTest::ReadTextFile(Vantorra::GetSavesFolder() + "user.dat");
    ASSERT_LT(36u, profile.size());
    EXPECT_EQ(std::string("tessaly\0", 8), profile.substr(4, 8));
}

// A keyboard player types at once: the box has the focus and takes letters, digits and Backspace from the
// first frame, W, A, S, D and Space type (or are refused) instead of moving the focus, and Enter in the box
// is Done once the name has three characters.
TEST_F(NameAndSettingsTest, TheBoxTakesTypingAtOnceAndEnterInItIsDone)
{
    Open(Vantorra::kPlayerNameScene);
    EXPECT_TRUE(Name().GetNameBox().IsTyping());
    EXPECT_TRUE(Name().GetNameBox().IsCaretShown());
    Tap(Name(), Key::Backspace);
    EXPECT_EQ("Marrowfi", Name().GetNameBox().GetText()) << "Backspace in the first frames";
    Type("", 8);
    Type("wasd 7", 0);
    EXPECT_EQ("wasd7", Name().GetNameBox().GetText());
    EXPECT_EQ(Ui::Focused, Name().GetNameBox().GetState()) << "the letters moved no focus";
    EXPECT_FALSE(Name().GetLoadingNotice().IsVisible()) << "Space did not choose";

    // Enter with two characters does nothing; with three it is Done.
    Type("", 3);
    ASSERT_EQ("wa", Name().GetNameBox().GetText());
    Tap(Name(), Key::Enter);
    EXPECT_FALSE(Name().GetLoadingNotice().IsVisible());
    EXPECT_EQ(Ui::Focused, Name().GetNameBox().GetState());
    Type("x", 0);
    Tap(Name(), Key::Enter);
    EXPECT_TRUE(Name().GetLoadingNotice().IsVisible());
    EXPECT_EQ("wax", Vantorra::TrackManager::GetPlayerName());
    EXPECT_EQ(Vantorra::kGameplayScene, Name().GetNextScene());
    // The box takes nothing more once Done is chosen.
    Type("q", 1);
    EXPECT_EQ("wax", Name().GetNameBox().GetText());
}

// What the window showed when the race began to build: the preparation start-up installs runs first.
VantorraTest::TestGLContext* sWindow = nullptr;
int sRaceBuilds = 0;
double sShownWhileBuilding = -1.0;

void NoteWhatIsShown(Vantorra::SceneIdentifier identifier)
{
    if (Vantorra::kGameplayScene == identifier)
    {
        ++sRaceBuilds;
        sShownWhileBuilding = VantorraTest::FrameBrightness(*sWindow);
    }
}

// Enter in the box is Done, and the frame drawn with it already says that the race is loading (the prompt
// darkened under "Loading" and the track, no fade to black): the race is built, and then opened, only after
// such a frame was drawn, so that frame is what the window shows however long the load takes.
TEST_F(NameAndSettingsTest, DoneShowsThatTheRaceIsLoadingBeforeItIsBuilt)
{
    mvImplementation::SetScreenSize(256, 144);
    sWindow = &mGraphics.Context();
    sRaceBuilds = 0;
    Open(Vantorra::kPlayerNameScene);
    for (int frame = 0; frame < 40; ++frame)
    {
        Moravel::Game::GameScene::RunFrame(0.016f);
        Input::UpdateInputState();
    }
    const double prompt = VantorraTest::FrameBrightness(mGraphics.Context());
    ASSERT_GT(prompt, 40.0) << "the prompt, faded in";
    Vantorra::SceneManager::SetPreparation(NoteWhatIsShown);
    Input::SetKeyDown(Key::Enter);
    Moravel::Game::GameScene::RunFrame(0.016f);
    Input::UpdateInputState();
    Input::SetKeyUp(Key::Enter);
    const double afterChoice = VantorraTest::FrameBrightness(mGraphics.Context());
    EXPECT_EQ(0, sRaceBuilds) << "nothing blocks before the notice is shown";
    EXPECT_LT(afterChoice, prompt * 0.5) << "the first frame after Enter shows the notice";
    EXPECT_GT(afterChoice, 1.0) << "not a black screen";
    EXPECT_EQ("1. Steady State Driving", Name().GetLoadingNotice().GetDetail().GetText());
    // The next frame builds the race; the window shows the notice meanwhile.
    Moravel::Game::GameScene::RunFrame(0.016f);
    Input::UpdateInputState();
    Vantorra::SceneManager::SetPreparation(nullptr);
    EXPECT_EQ(1, sRaceBuilds);
    EXPECT_NEAR(afterChoice, sShownWhileBuilding, 1.0);
    EXPECT_EQ("Marrowfin", Vantorra::TrackManager::GetPlayerName());
}

// The arrows still leave the box, which then takes no typing and shows no cursor; coming back types again.
TEST_F(NameAndSettingsTest, TheCursorShowsWhereTypingGoesAndBlinks)
{
    Open(Vantorra::kPlayerNameScene);
    Vantorra::Interface::Textbox& box = Name().GetNameBox();
    // Blinking: half a second on, half off, and back on with each change.
    for (int i = 0; i < 51; ++i)
    {
        Frame(Name());
    }
    EXPECT_FALSE(box.IsCaretShown());
    for (int i = 0; i < 50; ++i)
    {
        Frame(Name());
    }
    EXPECT_TRUE(box.IsCaretShown());
    for (int i = 0; i < 30; ++i)
    {
        Frame(Name());
    }
    Tap(Name(), Key::Z);
    EXPECT_TRUE(box.IsCaretShown()) << "on again after typing";
    const float afterZ = box.GetCaret().GetPosition().x;
    Tap(Name(), Key::Backspace);
    EXPECT_LT(box.GetCaret().GetPosition().x, afterZ) << "the cursor follows the end of the text";

    Tap(Name(), Key::DownArrow);
    EXPECT_EQ(Ui::Focused, Name().GetLetterPicker().GetState());
    EXPECT_FALSE(box.IsTyping());
    EXPECT_FALSE(box.IsCaretShown());
    Tap(Name(), Key::Q);
    EXPECT_EQ("Marrowfin", box.GetText());
    Tap(Name(), Key::UpArrow);
    Tap(Name(), Key::Q);
    EXPECT_EQ("Marrowfinq", box.GetText());

    // Leaving the screen ends typing for the screens after it.
    Open(Vantorra::kTitleScene);
    EXPECT_FALSE(Ui::IsTextInputEnabled());
}

TEST_F(NameAndSettingsTest, EscapeReturnsToTheTitleWithoutStoring)
{
    Open(Vantorra::kPlayerNameScene);
    Frames(Name(), 5);
    Type("zed", 9);
    Input::SetKeyDown(Key::Escape);
    Frame(Name());
    EXPECT_EQ(Vantorra::kTitleScene, Name().GetNextScene());
    Input::SetKeyUp(Key::Escape);
    Frames(Name(), 49);
    EXPECT_EQ(Scene(Vantorra::kPlayerNameScene), PerformSceneChange());
    Frame(Name());
    EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange());
    EXPECT_EQ("Marrowfin", Vantorra::TrackManager::GetPlayerName());
    EXPECT_EQ("zed", Name().GetNameBox().GetText()) << "the box keeps what was typed";
}

TEST_F(NameAndSettingsTest, ClosingTheSettingsScreenFadesBackToTheTitleOnce)
{
    for (int opening = 0; opening < 2; ++opening)
    {
        Open(Vantorra::kSettingsScene);
        Vantorra::SettingsScene& settings = Settings();
        EXPECT_EQ(1u, settings.GetEntitiesByType("SettingsScreenEntity").size()) << opening;
        EXPECT_FALSE(settings.GetSettingsScreen().IsPaused());
        EXPECT_EQ(Ui::Normal, settings.GetSettingsScreen().GetCreditsButton().GetState());
        Frames(settings, 50);
        EXPECT_FLOAT_EQ(1.0f, settings.GetColor().GetAlpha());
        EXPECT_FALSE(settings.IsLeaving());

        // The screen closes on the release of Escape and takes itself out in the next step.
        Tap(settings, Key::Escape);
        Frame(settings);
        EXPECT_TRUE(settings.GetEntitiesByType("SettingsScreenEntity").empty());
        EXPECT_TRUE(settings.IsLeaving());
        const Moravel::Core::uint32 left = settings.GetFadeOutTimer().GetMilliseconds();
        EXPECT_LT(470u, left);
        Frames(settings, static_cast<int>(left / 10) - 1);
        EXPECT_EQ(Scene(Vantorra::kSettingsScene), PerformSceneChange());
        Frame(settings);
        EXPECT_EQ(Scene(Vantorra::kTitleScene), PerformSceneChange()) << opening;
    }
}

TEST_F(NameAndSettingsTest, LeavingTheSettingsSceneTakesTheScreenOutWithoutDeletingIt)
{
    Open(Vantorra::kSettingsScene);
    Frames(Settings(), 3);
    Open(Vantorra::kTitleScene);
    EXPECT_TRUE(Settings().GetEntitiesByType("").empty());
    EXPECT_EQ(nullptr, Settings().GetSettingsScreen().GetEntityManager());
}

#if VANTORRA_SDL_GAMEPADS
// A pad alone enters a name: Y clears the box, the picker chooses letters (left and right, repeating while
// held) and A adds them, X deletes one, Down and A reach and choose Done; B goes back to the title.
TEST_F(NameAndSettingsTest, APadAloneEntersAName)
{
    VantorraTest::VirtualGamepads pads;
    const int pad = pads.AttachStandard("Name pad");
    pads.Update();
    const auto frame = [&pads, this]
    {
        pads.Update();
        Frame(Name());
    };
    const auto tap = [&pads, pad, &frame](int button)
    {
        pads.Button(pad, button, true);
        frame();
        pads.Button(pad, button, false);
        frame();
    };
    namespace Pads = Moravel::System::Unstable;
    Open(Vantorra::kPlayerNameScene);
    Frames(Name(), 50);
    tap(Pads::PadY);
    EXPECT_EQ("", Name().GetNameBox().GetText());
    tap(Pads::PadDPadDown);
    ASSERT_EQ(Ui::Focused, Name().GetLetterPicker().GetState());
    // The entries go round: left of "A" are "Clear", "Delete" and "9"; "E" is four right of "A".
    tap(Pads::PadDPadLeft);
    EXPECT_EQ(Vantorra::Interface::LetterPicker::Entry::Clear, Name().GetLetterPicker().GetEntry());
    tap(Pads::PadDPadLeft);
    EXPECT_EQ(Vantorra::Interface::LetterPicker::Entry::Delete, Name().GetLetterPicker().GetEntry());
    tap(Pads::PadDPadLeft);
    EXPECT_EQ('9', Name().GetLetterPicker().GetLetter());
    for (int step = 0; step < 3; ++step)
    {
        tap(Pads::PadDPadRight);
    }
    tap(Pads::PadA);
    for (int step = 0; step < 4; ++step)
    {
        tap(Pads::PadDPadRight);
    }
    tap(Pads::PadA);
    tap(Pads::PadA);
    tap(Pads::PadA);
    EXPECT_EQ("AEEE", Name().GetNameBox().GetText());
    tap(Pads::PadX);
    EXPECT_EQ("AEE", Name().GetNameBox().GetText());
    // Held right, the stick repeats like a held arrow key: after half a second, ten steps a second.
    pads.Axis(pad, Pads::PadLeftX, 32767);
    for (int held = 0; held < 65; ++held)
    {
        frame();
    }
    pads.Axis(pad, Pads::PadLeftX, 0);
    frame();
    // 0.65 s of 10 ms frames: the first press, the repeat at 0.5 s and one more at 0.6 s.
    EXPECT_EQ('H', Name().GetLetterPicker().GetLetter());
    tap(Pads::PadA);
    tap(Pads::PadDPadDown);
    ASSERT_EQ(Ui::Focused, Name().GetDoneButton().GetState());
    tap(Pads::PadA);
    EXPECT_EQ("AEEH", Vantorra::TrackManager::GetPlayerName());
    EXPECT_EQ(Vantorra::kGameplayScene, Name().GetNextScene());

    Open(Vantorra::kPlayerNameScene);
    tap(Pads::PadB);
    EXPECT_EQ(Vantorra::kTitleScene, Name().GetNextScene());
}

// A pad the mapping database does not know, with eight buttons, one stick and a hat, edits a name alone:
// the hat and the stick move to the picker and along it, button 7 chooses "Clear", letters and "Delete",
// and button 6 goes back to the title.
TEST_F(NameAndSettingsTest, AnUnknownPadWithoutButtonsTenAndElevenEditsAName)
{
    VantorraTest::VirtualGamepads pads;
    const int pad = pads.AttachRaw({"Small unknown pad", 2, 8, 1});
    pads.Update();
    const auto frame = [&pads, this]
    {
        pads.Update();
        Frame(Name());
    };
    const auto tap = [&frame](const std::function<void(bool)>& input)
    {
        input(true);
        frame();
        input(false);
        frame();
    };
    const auto choose = [&](bool down) { pads.Button(pad, 7, down); };
    const auto hatDown = [&](bool down) { pads.Hat(pad, 0, down ? 4 : 0); };
    const auto hatLeft = [&](bool down) { pads.Hat(pad, 0, down ? 8 : 0); };
    const auto stickRight = [&](bool down) { pads.Axis(pad, 0, down ? 32767 : 0); };
    Open(Vantorra::kPlayerNameScene);
    Frames(Name(), 50);
    ASSERT_EQ("Marrowfin", Name().GetNameBox().GetText());
    tap(hatDown);
    ASSERT_EQ(Ui::Focused, Name().GetLetterPicker().GetState());
    tap(hatLeft);
    tap(choose);
    EXPECT_EQ("", Name().GetNameBox().GetText()) << "Clear";
    tap(stickRight);
    tap(stickRight);
    tap(choose);
    tap(choose);
    EXPECT_EQ("BB", Name().GetNameBox().GetText());
    tap(hatLeft);
    tap(hatLeft);
    tap(hatLeft);
    tap(choose);
    EXPECT_EQ("B", Name().GetNameBox().GetText()) << "Delete";
    tap([&](bool down) { pads.Button(pad, 6, down); });
    EXPECT_EQ(Vantorra::kTitleScene, Name().GetNextScene());
}

// The pad hint under the letter picker names the buttons of the pad used last.
TEST_F(NameAndSettingsTest, ThePadHintNamesTheButtonsOfThePadUsedLast)
{
    namespace Pads = Moravel::System::Unstable;
    const struct
    {
        const char* name;
        Moravel::Core::uint16 vendor; // 0: a pad the mapping database does not know
        const char* hint;
    } rows[] = {
        {"Xbox-type pad", 0x045e, "A adds it, X deletes one, Y clears"},
        {"PlayStation pad", 0x054c, "Cross adds it, Square deletes one, Triangle clears"},
        {"Switch pad", 0x057e, "A adds it, X deletes one, Y clears"},
        {"unknown pad", 0, "choose adds it, Delete and Clear edit"},
    };
    for (const auto& row : rows)
    {
        Vantorra::ControlIcon::ResetInputDevice();
        VantorraTest::VirtualGamepads pads;
        const int pad = 0 != row.vendor ? pads.AttachStandard(row.name, row.vendor, 0x0001)
                                        : pads.AttachRaw({row.name, 2, 12, 0});
        pads.Update();
        Open(Vantorra::kPlayerNameScene);
        Frames(Name(), 5);
        // A button that does nothing here tells which pad is in use.
        const int idle = 0 != row.vendor ? Pads::PadLeftShoulder : 5;
        for (const bool down : {true, false})
        {
            pads.Button(pad, idle, down);
            pads.Update();
            Frame(Name());
        }
        const MoravelExpress::Graphics::ShadowedText& line = Name().GetPadHintSecondLine();
        EXPECT_EQ(row.hint, line.GetText()) << row.name;
        // Centred on the panel whatever its length.
        EXPECT_FLOAT_EQ(0.5f * static_cast<float>(line.GetPixelWidth()), line.GetOrigin().x) << row.name;
    }
    Vantorra::ControlIcon::ResetInputDevice();
}
#endif

} // namespace
