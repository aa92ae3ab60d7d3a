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
    EXPECT_TRUE(ShowsControlsFrame(icon, "raw_button_11.png"));
    pads.Button(0, 3, false);
    Frame(icon);

    // Keys that do not move through menus leave the gamepad images.
    for (Key key : {Key::Key1, Key::Tab, Key::Backspace, Key::F1, Key::LeftMouse, Key::Numpad5})
    {
        TapKey(key, icon);
    }
    EXPECT_TRUE(ShowsControlsFrame(icon, "raw_button_11.png"));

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

// A stick falling by more than 0.15 of its travel against the value remembered up to ten frames ago
// switches at once; one pushed the other way only when it comes back.
TEST_F(ControlIconTest, OnlyAFallingAxisCounts)
{
    VantorraTest::FakeJoysticks pads({0}, 0, 2);
    ControlIcon icon("q", "360_left_button");
    auto frames = [&icon](int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            Frame(icon);
        }
    };
    Frame(icon);
    ASSERT_EQ(2u, ControlIcon::GetRememberedAxes().size());
    // Both sticks centred, then one pushed up: rises do not count.
    pads.Axis(0, 0, 0);
    pads.Axis(0, 1, 0);
    frames(11);
    pads.Axis(0, 1, 32767);
    frames(12);
    EXPECT_TRUE(ControlIcon::IsKeyboardInUse());
    EXPECT_TRUE(icon.IsShowingKeyboard());
    // Let go, it falls back to the centre.
    pads.Axis(0, 1, 0);
    Frame(icon);
    EXPECT_FALSE(ControlIcon::IsKeyboardInUse());
    EXPECT_FALSE(icon.IsShowingKeyboard());

    frames(11);
    TapKey(Key::E, icon);
    ASSERT_TRUE(ControlIcon::IsKeyboardInUse());
    pads.Axis(0, 0, -32767);
    Frame(icon);
    EXPECT_FALSE(ControlIcon::IsKeyboardInUse());
}

// Another pad with more axes on device 0: the remembered list is refilled to the new count, so
// every axis is watched and none is read beyond the list.
TEST_F(ControlIconTest, TheRememberedAxesFollowAChangeOfTheAxisCount)
{
    ControlIcon icon("e", "360_right_button");
    {
        VantorraTest::FakeJoysticks pads({0}, 0, 2);
        Frame(icon);
        EXPECT_EQ(2u, ControlIcon::GetRememberedAxes().size());
    }
    VantorraTest::FakeJoysticks pads({0}, 0, 6);
    pads.Axis(0, 5, 32767);
    for (int frame = 0; frame < 11; ++frame)
    {
        Frame(icon);
    }
    EXPECT_EQ(6u, ControlIcon::GetRememberedAxes().size());
    EXPECT_TRUE(ControlIcon::IsKeyboardInUse());
    pads.Axis(0, 5, -32767);
    Frame(icon);
    EXPECT_FALSE(ControlIcon::IsKeyboardInUse());
}

TEST_F(ControlIconTest, WithoutAGamepadTheListStaysEmpty)
{
    ControlIcon icon("esc", "360_b");
    for (int frame = 0; frame < 3; ++frame)
    {
        Frame(icon);
    }
    EXPECT_TRUE(ControlIcon::GetRememberedAxes().empty());
    EXPECT_TRUE(ControlIcon::IsKeyboardInUse());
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
        pads.Update();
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
    EXPECT_TRUE(ShowsControlsFrame(back, "raw_button_11.png"));
    EXPECT_TRUE(ShowsControlsFrame(ghost, "raw_button_13.png"));
    EXPECT_EQ(Moravel::System::Unstable::PadFamily::Unknown, ControlIcon::GetPadFamilyInUse());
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
