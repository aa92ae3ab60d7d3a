#include "entities_2d/back_button_entity.h"
#include "entities_2d/control_icon.h"
#include "entities_2d/interface_control_label.h"
#include "entities_2d/interface_scene_links.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/game_interface_fixture.h"
#include "support/recording_scene_links.h"
#include "support/virtual_gamepads.h"

#include <gtest/gtest.h>
#include <vector>

using Moravel::Application::Key;
using Moravel::System::Unstable::InputDeviceManager;
using Vantorra::ControlIcon;

namespace
{

bool ShowsControlsFrame(const ControlIcon& icon, const std::string& name)
{
    const Moravel::Graphics::SpriteFrame expected =
        Moravel::Graphics::SpriteManager::GetSpriteFrame("controls_sheet", name);
    return icon.GetImage().GetSpriteFrame().x == expected.x &&
           icon.GetImage().GetSpriteFrame().y == expected.y;
}

#if VANTORRA_SDL_GAMEPADS
enum class PadInputKind
{
    Button,
    Axis,
    Hat,
};

void SetPadInput(VantorraTest::VirtualGamepads& pads, int pad, PadInputKind kind, int number, int value)
{
    switch (kind)
    {
    case PadInputKind::Button:
        pads.Button(pad, number, value != 0);
        break;
    case PadInputKind::Axis:
        pads.Axis(pad, number, static_cast<Moravel::Core::int16>(value));
        break;
    case PadInputKind::Hat:
        pads.Hat(pad, number, static_cast<Moravel::Core::uint8>(value));
        break;
    }
}
#endif

class ControlIconTest : public VantorraTest::GameInterfaceTest
{
protected:
    void SetUp() override
    {
        GameInterfaceTest::SetUp();
        ControlIcon::ResetInputDevice();
    }
    void TearDown() override
    {
        ControlIcon::ResetInputDevice();
        GameInterfaceTest::TearDown();
    }

    // One frame: the devices are polled, the detection runs at the end, the icon follows.
    static void Frame(ControlIcon& icon)
    {
        InputDeviceManager::UpdateDevices();
        ControlIcon::UpdateInputDevice();
        NextFrame();
        icon.Update(0.016f);
    }

    static void TapKey(Key key, ControlIcon& icon)
    {
        PressKey(key);
        Frame(icon);
        ReleaseKey(key);
        Frame(icon);
    }
};

TEST_F(ControlIconTest, IconsFollowTheDeviceUsedLast)
{
    VantorraTest::FakeJoysticks pads({0}, 12, 0);
    ControlIcon icon("esc", "360_b");
    Frame(icon);
    EXPECT_TRUE(ShowsControlsFrame(icon, "light/keyboard_white_esc.png"));

    // A pad the mapping database does not know backs out with its button 11: its picture says so.
    pads.Button(0, 3, true);
    Frame(icon);
    EXPECT_FALSE(ControlIcon::IsKeyboardInUse());
    EXPECT_TRUE(ShowsControlsFrame(icon, "raw_button_1.png"));
    pads.Button(0, 3, false);
    Frame(icon);

    // Keys that do not move through menus leave the gamepad images.
    for (Key key : {Key::Key1, Key::Tab, Key::Backspace, Key::F1, Key::LeftMouse, Key::Numpad5})
    {
        TapKey(key, icon);
    }
    EXPECT_TRUE(ShowsControlsFrame(icon, "raw_button_1.png"));

    TapKey(Key::Q, icon);
    EXPECT_TRUE(ControlIcon::IsKeyboardInUse());
    EXPECT_TRUE(ShowsControlsFrame(icon, "light/keyboard_white_esc.png"));
}

TEST_F(ControlIconTest, AHeldKeyCountsOnlyInItsFirstFrameAndTheGamepadWinsATie)
{
    VantorraTest::FakeJoysticks pads({0}, 12, 0);
    ControlIcon icon("space", "360_y");
    PressKey(Key::Enter);
    pads.Button(0, 0, true);
    Frame(icon);
    EXPECT_FALSE(ControlIcon::IsKeyboardInUse());
    pads.Button(0, 0, false);
    Frame(icon);
    // Enter is still held: it no longer counts.
    Frame(icon);
    EXPECT_FALSE(ControlIcon::IsKeyboardInUse());
    ReleaseKey(Key::Enter);
    Frame(icon);
    TapKey(Key::DownArrow, icon);
    EXPECT_TRUE(ControlIcon::IsKeyboardInUse());
}

// A stick pushed past half its travel either way switches at once; held still, let go or moved less
// than half way it does not.
TEST_F(ControlIconTest, AStickPastHalfItsTravelEitherWayCounts)
{
    VantorraTest::FakeJoysticks pads({0}, 0, 2);
    pads.Axis(0, 0, 0);
    pads.Axis(0, 1, 0);
    ControlIcon icon("q", "360_left_button");
    Frame(icon);
    ASSERT_TRUE(ControlIcon::IsKeyboardInUse());
    const struct
    {
        int axis;
        Moravel::Core::int16 value;
        bool counts;
    } moves[] = {
        {1, 32767, true}, {1, 32767, false}, {1, 0, false}, {0, 6000, false},
        {0, -6000, false}, {0, -32767, true}, {0, 0, false}, {1, -20000, true},
    };
    for (const auto& move : moves)
    {
        TapKey(Key::E, icon);
        ASSERT_TRUE(ControlIcon::IsKeyboardInUse());
        pads.Axis(0, move.axis, move.value);
        Frame(icon);
        EXPECT_EQ(move.counts, !ControlIcon::IsKeyboardInUse()) << move.axis << " to " << move.value;
        EXPECT_EQ(move.counts, !icon.IsShowingKeyboard()) << move.axis << " to " << move.value;
    }
}

// Another pad with more axes in the slot: its axes rest where they were found, so one resting at an end
// does not count until it goes to its other end.
TEST_F(ControlIconTest, AnotherPadInTheSlotRestsWhereItWasFound)
{
    ControlIcon icon("e", "360_right_button");
    {
        VantorraTest::FakeJoysticks pads({0}, 0, 2);
        Frame(icon);
    }
    VantorraTest::FakeJoysticks pads({0}, 0, 6);
    pads.Axis(0, 5, 32767);
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(icon);
    }
    EXPECT_TRUE(ControlIcon::IsKeyboardInUse());
    pads.Axis(0, 5, -32767);
    Frame(icon);
    EXPECT_FALSE(ControlIcon::IsKeyboardInUse());
}

TEST_F(ControlIconTest, WithoutAGamepadTheKeyboardStays)
{
    ControlIcon icon("esc", "360_b");
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(icon);
    }
    EXPECT_TRUE(ControlIcon::IsKeyboardInUse());
    EXPECT_TRUE(icon.IsShowingKeyboard());
}

#if VANTORRA_SDL_GAMEPADS
TEST_F(ControlIconTest, TheAnchorIsKeptWhenTheImageChanges)
{
    VantorraTest::VirtualGamepads pads;
    const int pad = pads.AttachStandard("Xbox-like pad", 0x045e, 0x028e);
    ControlIcon icon("arrow_left", "360_left_trigger");
    icon.SetAnchor(Moravel::Graphics::CenterLeft);
    EXPECT_FLOAT_EQ(50.0f, icon.GetImage().GetOrigin().y);
    pads.Update();
    pads.Button(pad, Moravel::System::Unstable::PadA, true);
    Frame(icon);
    // The trigger is 100 x 124.
    EXPECT_TRUE(ShowsControlsFrame(icon, "360_left_trigger.png"));
    EXPECT_EQ(124, icon.GetPixelHeight());
    EXPECT_FLOAT_EQ(62.0f, icon.GetImage().GetOrigin().y);
    EXPECT_FLOAT_EQ(0.0f, icon.GetImage().GetOrigin().x);
}

// Each picture is the button that does what it says, in the family of the pad used last.
TEST_F(ControlIconTest, PicturesFollowTheFamilyOfThePadUsedLast)
{
    VantorraTest::VirtualGamepads pads;
    const struct
    {
        const char* what;
        Moravel::Core::uint16 vendor;
        Moravel::Core::uint16 product;
        const char* back;  // the picture of "360_b"
        const char* ghost; // of "360_y"
    } rows[] = {
        {"Xbox 360", 0x045e, 0x028e, "360_b.png", "360_y.png"},
        {"DualShock 4", 0x054c, 0x09cc, "ps_b.png", "ps_y.png"},
        {"Switch Pro", 0x057e, 0x2009, "nx_b.png", "nx_y.png"},
        {"another standard pad", 0x1209, 0x0002, "360_b.png", "360_y.png"},
    };
    ControlIcon back("esc", "360_b");
    ControlIcon ghost("space", "360_y");
    for (const auto& row : rows)
    {
        const int pad = pads.AttachStandard(row.what, row.vendor, row.product);
        // The detection sees the pad at rest first, as it does once a frame.
        Frame(back);
        pads.Axis(pad, Moravel::System::Unstable::PadLeftY, 32767);
        Frame(back);
        ghost.Update(0.016f);
        EXPECT_TRUE(ShowsControlsFrame(back, row.back)) << row.what;
        EXPECT_TRUE(ShowsControlsFrame(ghost, row.ghost)) << row.what;
        pads.Detach(pad);
        pads.Update();
    }
    // A pad the database does not know: the numbers its buttons have in the menus.
    const int raw = pads.AttachRaw(VantorraTest::kXpadLayout);
    pads.Update();
    pads.Button(raw, 5, true);
    Frame(back);
    ghost.Update(0.016f);
    EXPECT_TRUE(ShowsControlsFrame(back, "raw_button_1.png"));
    EXPECT_TRUE(ShowsControlsFrame(ghost, "raw_button_2.png")) << "a button every pad with three has";
    EXPECT_EQ(Moravel::System::Unstable::PadFamily::Unknown, ControlIcon::GetPadFamilyInUse());
}

// Every pad in every slot, every kind of input: a second pad's hat, stick, trigger and buttons switch the
// hints from the keyboard, each in the update it happens, and a pad held still gives them back to it.
TEST_F(ControlIconTest, EveryInputOfEveryPadSwitchesTheHints)
{
    VantorraTest::VirtualGamepads pads;
    const int first = pads.AttachStandard("Xbox-like pad", 0x045e, 0x028e);
    const int second = pads.AttachRaw(VantorraTest::kXpadLayout);
    pads.Axis(second, 2, -32768);
    pads.Axis(second, 5, -32768);
    pads.Update();
    ASSERT_EQ(2u, InputDeviceManager::GetConnectedCount());
    ControlIcon icon("esc", "360_b");
    Frame(icon);
    const struct
    {
        const char* what;
        int pad;
        PadInputKind kind;
        int number;
        int value;
        int rest;
    } inputs[] = {
        {"second pad's hat up", second, PadInputKind::Hat, 0, 1, 0},
        {"second pad's hat left", second, PadInputKind::Hat, 0, 8, 0},
        {"second pad's hat down", second, PadInputKind::Hat, 0, 4, 0},
        {"second pad's hat right", second, PadInputKind::Hat, 0, 2, 0},
        {"second pad's stick right", second, PadInputKind::Axis, 0, 32767, 0},
        {"second pad's stick up", second, PadInputKind::Axis, 1, -32767, 0},
        {"second pad's right trigger", second, PadInputKind::Axis, 5, 32767, -32768},
        {"second pad's button 0", second, PadInputKind::Button, 0, 1, 0},
        {"first pad's stick down", first, PadInputKind::Axis, 1, 32767, 0},
        {"first pad's A", first, PadInputKind::Button, 0, 1, 0},
    };
    for (const auto& input : inputs)
    {
        TapKey(Key::Escape, icon);
        ASSERT_TRUE(icon.IsShowingKeyboard()) << input.what;
        SetPadInput(pads, input.pad, input.kind, input.number, input.value);
        Frame(icon);
        EXPECT_FALSE(ControlIcon::IsKeyboardInUse()) << input.what;
        EXPECT_FALSE(icon.IsShowingKeyboard()) << input.what;
        // Held: a key takes the hints back and keeps them.
        TapKey(Key::Escape, icon);
        Frame(icon);
        EXPECT_TRUE(icon.IsShowingKeyboard()) << input.what << " held";
        SetPadInput(pads, input.pad, input.kind, input.number, input.rest);
        Frame(icon);
    }
}
#endif

class BackButtonTest : public ControlIconTest
{
protected:
    void SetUp() override
    {
        ControlIconTest::SetUp();
        Vantorra::SetInterfaceSceneLinks(&mLinks);
    }
    void TearDown() override
    {
        Vantorra::SetInterfaceSceneLinks(nullptr);
        ControlIconTest::TearDown();
    }

    // The pointer at (x, y) and, when click, the left button going down in this frame.
    static void Point(Vantorra::BackButtonEntity& button, int x, int y, bool click)
    {
        MoveMouse(x, y);
        if (click)
        {
            PressKey(Key::LeftMouse);
        }
        button.Update(0.016f);
        NextFrame();
        ReleaseKey(Key::LeftMouse);
        NextFrame();
    }

    VantorraTest::RecordingSceneLinks mLinks;
};

TEST_F(BackButtonTest, TheTabLightsUnderThePointer)
{
    Vantorra::BackButtonEntity button(1);
    button.SetPosition(486.0f, 942.0f);
    EXPECT_EQ(176, button.GetPixelWidth());
    EXPECT_EQ(88, button.GetPixelHeight());
    EXPECT_EQ(0xFFFF7675u, button.GetTab().GetColor().GetColorARGB());
    Point(button, 10, 10, false);
    EXPECT_EQ(0xFFD63031u, button.GetTab().GetColor().GetColorARGB());
    Point(button, 500, 950, false);
    EXPECT_EQ(0xFFFF7675u, button.GetTab().GetColor().GetColorARGB());
}

TEST_F(BackButtonTest, AClickReturnsThroughTheIslandOrStraightToTheScene)
{
    Vantorra::BackButtonEntity levelSelect(4);
    Vantorra::BackButtonEntity information(5);
    Vantorra::BackButtonEntity title(1);
    for (Vantorra::BackButtonEntity* button : {&levelSelect, &information, &title})
    {
        button->SetPosition(100.0f, 100.0f);
        const size_t before = mLinks.calls.size();
        // Points on the edges are outside.
        Point(*button, 100, 150, true);
        Point(*button, 276, 150, true);
        Point(*button, 150, 188, true);
        EXPECT_EQ(before, mLinks.calls.size());
        Point(*button, 150, 150, true);
    }
    EXPECT_EQ((std::vector<std::string>{"island 4", "island 5", "change 1"}), mLinks.calls);
}

TEST_F(BackButtonTest, ACallbackTakesThePlaceOfTheSceneChange)
{
    Vantorra::BackButtonEntity button(1);
    int calls = 0;
    button.SetCallback([&calls] { ++calls; });
    Point(button, 50, 50, true);
    EXPECT_EQ(1, calls);
    EXPECT_TRUE(mLinks.calls.empty());
    // Without scene links nothing happens beyond the sound.
    Vantorra::SetInterfaceSceneLinks(nullptr);
    Vantorra::BackButtonEntity lonely(4);
    EXPECT_NO_THROW(Point(lonely, 50, 50, true));
}

TEST_F(ControlIconTest, AControlLabelMeasuresIconCaptionAndGap)
{
    Vantorra::InterfaceControlLabel label("Toggle Ghost", "space", "360_y");
    // The space cap is 220 x 100, scaled to 36 pixels high.
    EXPECT_FLOAT_EQ(0.36f, label.GetIcon().GetScale().x);
    EXPECT_EQ(label.GetCaption().GetPixelWidth() + static_cast<int>(220.0f * 0.36f) + 20,
              label.GetPixelWidth());
    EXPECT_EQ(label.GetCaption().GetPixelHeight(), label.GetPixelHeight());
    EXPECT_FLOAT_EQ(220.0f * 0.36f * 0.5f + 20.0f, label.GetCaption().GetPosition().x);
    EXPECT_EQ(0xFF000000u, label.GetCaption().GetColor().GetColorARGB());
}

} // namespace
