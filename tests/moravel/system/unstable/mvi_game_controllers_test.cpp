// The game controller backend with SDL's virtual pads: the standard layout for pads with a mapping, the
// kernel's raw numbering for every pad, pads plugged in and pulled out, and pads that misbehave.
#if VANTORRA_SDL_GAMEPADS

#include "moravel/system/unstable/implementation/sdl/mvi_game_controllers.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"
#include "support/virtual_gamepads.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using Moravel::System::Unstable::InputDeviceManager;
using Moravel::System::Unstable::PadFamily;
namespace Pads = Moravel::System::Unstable;
using VantorraTest::VirtualGamepads;

const Moravel::Core::int16 kTriggerRest = -32768;

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

TEST(GameControllers, AStandardPadGetsTheLayoutAndItsRawNumbers)
{
    VirtualGamepads pads;
    const int pad = pads.AttachStandard("Standard test pad");
    pads.Update();
    ASSERT_TRUE(InputDeviceManager::IsConnected(0));
    EXPECT_TRUE(InputDeviceManager::IsMapped(0));
    EXPECT_EQ(PadFamily::Xbox, InputDeviceManager::GetFamily(0));
    EXPECT_STREQ("Standard test pad", InputDeviceManager::GetDeviceName(0));
    EXPECT_EQ(1u, InputDeviceManager::GetConnectedCount());

    pads.Button(pad, Pads::PadA, true);
    pads.Axis(pad, Pads::PadRightTrigger, 32767);
    pads.Axis(pad, Pads::PadLeftX, -32768);
    pads.Update();
    EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
    EXPECT_TRUE(InputDeviceManager::IsPadButtonPressedThisUpdate(0, Pads::PadA));
    EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(0, Pads::PadB));
    EXPECT_FLOAT_EQ(1.0f, InputDeviceManager::GetPadAxis(0, Pads::PadRightTrigger));
    EXPECT_FLOAT_EQ(0.0f, InputDeviceManager::GetPadAxis(0, Pads::PadLeftTrigger));
    EXPECT_FLOAT_EQ(-1.0f, InputDeviceManager::GetPadAxis(0, Pads::PadLeftX));
    // Its raw numbers are the layout's order.
    EXPECT_TRUE(InputDeviceManager::IsButtonDown(0, 0));
    EXPECT_EQ(0, InputDeviceManager::GetAxisValue(0, 0));

    pads.Update();
    EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
    EXPECT_FALSE(InputDeviceManager::IsPadButtonPressedThisUpdate(0, Pads::PadA));
}

// Which family's pictures and names a pad gets, from what SDL knows of its maker.
TEST(GameControllers, FamiliesFollowThePadsMaker)
{
    const struct
    {
        Moravel::Core::uint16 vendor;
        Moravel::Core::uint16 product;
        PadFamily family;
    } rows[] = {
        {0x045e, 0x028e, PadFamily::Xbox},        // Xbox 360 pad
        {0x054c, 0x09cc, PadFamily::PlayStation}, // DualShock 4
        {0x054c, 0x0ce6, PadFamily::PlayStation}, // DualSense
        {0x057e, 0x2009, PadFamily::Nintendo},    // Switch Pro pad
        {0x1209, 0x0001, PadFamily::Xbox},        // any other pad with the standard layout
    };
    VirtualGamepads pads;
    for (const auto& row : rows)
    {
        const int pad = pads.AttachStandard("Family test pad", row.vendor, row.product);
        pads.Update();
        EXPECT_EQ(row.family, InputDeviceManager::GetFamily(0))
            << std::hex << row.vendor << ":" << row.product;
        pads.Detach(pad);
        pads.Update();
    }
}

// Raw numbering as the kernel's joystick nodes number the three common pads; without a mapping only the
// numbers, with one the standard layout too (and the numbers still).
TEST(GameControllers, RawPadsKeepTheKernelsNumbersAndAMappingAddsTheLayout)
{
    const struct
    {
        const VantorraTest::RawPadLayout& layout;
        std::string (*mapping)(const std::string&);
        Moravel::Core::uint16 vendor;
        int southButton;      // the raw number of the button the layout calls A
        int rightTriggerAxis; // -1: a digital trigger
        int dpadAxis;         // the hat's x axis in the kernel's numbering
        PadFamily family;
    } rows[] = {
        {VantorraTest::kXpadLayout, VantorraTest::XpadMapping, 0x1209, 0, 5, 6, PadFamily::Xbox},
        {VantorraTest::kPlayStationLayout, VantorraTest::PlayStationMapping, 0x054c, 0, 5, 6,
         PadFamily::PlayStation},
        {VantorraTest::kSwitchProLayout, VantorraTest::SwitchProMapping, 0x057e, 1, -1, 4,
         PadFamily::Nintendo},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.layout.name);
        VirtualGamepads pads;
        // An unknown product of the maker: the database has no entry for it.
        const int unknown = pads.AttachRaw(row.layout, row.vendor, 0x7fff);
        pads.Update();
        ASSERT_TRUE(InputDeviceManager::IsConnected(0));
        EXPECT_FALSE(InputDeviceManager::IsMapped(0));
        EXPECT_EQ(PadFamily::Unknown, InputDeviceManager::GetFamily(0));
        EXPECT_EQ(static_cast<unsigned>(row.layout.buttons), InputDeviceManager::GetButtonCount(0));
        EXPECT_EQ(static_cast<unsigned>(row.layout.axes + 2), InputDeviceManager::GetAxisCount(0));
        pads.Button(unknown, row.southButton, true);
        pads.Hat(unknown, 0, 8); // left: the hat's x axis at its low end, its y axis at rest
        pads.Update();
        const auto dpadX = static_cast<Moravel::Core::uint8>(row.dpadAxis);
        const auto dpadY = static_cast<Moravel::Core::uint8>(row.dpadAxis + 1);
        EXPECT_TRUE(InputDeviceManager::IsButtonDown(0, static_cast<Moravel::Core::uint8>(row.southButton)));
        EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
        EXPECT_EQ(0, InputDeviceManager::GetAxisValue(0, dpadX));
        EXPECT_EQ(32767, InputDeviceManager::GetAxisValue(0, dpadY));
        pads.Hat(unknown, 0, 4); // down
        pads.Update();
        EXPECT_EQ(32767, InputDeviceManager::GetAxisValue(0, dpadX));
        EXPECT_EQ(65534, InputDeviceManager::GetAxisValue(0, dpadY));

        ASSERT_EQ(1, pads.AddMappings(row.mapping(pads.Guid(unknown))));
        // The mapping applies to the pad from its next connection.
        pads.Detach(unknown);
        const int mapped = pads.AttachRaw(row.layout, row.vendor, 0x7fff);
        pads.Update();
        ASSERT_TRUE(InputDeviceManager::IsMapped(0));
        EXPECT_EQ(row.family, InputDeviceManager::GetFamily(0));
        pads.Button(mapped, row.southButton, true);
        if (row.rightTriggerAxis >= 0)
        {
            pads.Axis(mapped, row.rightTriggerAxis, 32767);
        }
        pads.Hat(mapped, 0, 4); // down
        pads.Update();
        EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
        EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadDPadDown));
        EXPECT_TRUE(InputDeviceManager::IsButtonDown(0, static_cast<Moravel::Core::uint8>(row.southButton)));
        if (row.rightTriggerAxis >= 0)
        {
            EXPECT_FLOAT_EQ(1.0f, InputDeviceManager::GetPadAxis(0, Pads::PadRightTrigger));
        }
    }
}

TEST(GameControllers, PadsPluggedInTakeTheLowestFreeNumberAndPulledOutLetGo)
{
    VirtualGamepads pads;
    const int first = pads.AttachStandard("First pad");
    const int second = pads.AttachStandard("Second pad");
    pads.Update();
    ASSERT_STREQ("First pad", InputDeviceManager::GetDeviceName(0));
    ASSERT_STREQ("Second pad", InputDeviceManager::GetDeviceName(1));
    pads.Axis(first, Pads::PadRightTrigger, 32767);
    pads.Axis(first, Pads::PadLeftX, 20000);
    pads.Button(first, Pads::PadStart, true);
    pads.Update();
    ASSERT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadStart));

    const Moravel::Core::uint32 before = InputDeviceManager::GetDisconnectionCount();
    VantorraTest::StandardOutputCapture capture;
    pads.Detach(first);
    pads.Update();
    pads.Update();
    const std::string log = capture.Finish();
    EXPECT_EQ(before + 1, InputDeviceManager::GetDisconnectionCount());
    EXPECT_EQ(1u, CountOf(log, "was pulled out"));
    EXPECT_NE(std::string::npos, log.find("Gamepad 0 (\"First pad\") was pulled out"));
    // Everything it held is let go: no phantom throttle, steering or button.
    EXPECT_FALSE(InputDeviceManager::IsConnected(0));
    EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(0, Pads::PadStart));
    EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(InputDeviceManager::AnyDevice(), Pads::PadStart));
    EXPECT_FLOAT_EQ(0.0f,
                    InputDeviceManager::GetPadAxis(InputDeviceManager::AnyDevice(), Pads::PadRightTrigger));
    EXPECT_FLOAT_EQ(0.0f, InputDeviceManager::GetPadAxis(InputDeviceManager::AnyDevice(), Pads::PadLeftX));
    EXPECT_TRUE(InputDeviceManager::IsConnected(1));

    // Plugged in again, a pad takes the free number 0; the second pad keeps its own.
    pads.AttachStandard("Third pad");
    pads.Update();
    EXPECT_STREQ("Third pad", InputDeviceManager::GetDeviceName(0));
    EXPECT_STREQ("Second pad", InputDeviceManager::GetDeviceName(1));
    pads.Detach(second);
    pads.Update();
    EXPECT_EQ(1u, InputDeviceManager::GetConnectedCount());
}

TEST(GameControllers, ANinthPadIsLeftOutWithOneLogLineAndTheOthersWork)
{
    VirtualGamepads pads;
    int handles[9] = {};
    VantorraTest::StandardOutputCapture capture;
    for (int& handle : handles)
    {
        handle = pads.AttachStandard("One of nine");
    }
    pads.Update();
    pads.Update();
    const std::string log = capture.Finish();
    EXPECT_EQ(8u, InputDeviceManager::GetConnectedCount());
    EXPECT_EQ(1u, CountOf(log, "is not used: 8 pads are connected already"));
    pads.Button(handles[7], Pads::PadB, true);
    pads.Update();
    EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(7, Pads::PadB));
}

TEST(GameControllers, APadWithoutButtonsOrAxesIsHarmless)
{
    VirtualGamepads pads;
    pads.AttachRaw({"Nothing at all", 0, 0, 0});
    pads.Update();
    ASSERT_TRUE(InputDeviceManager::IsConnected(0));
    EXPECT_EQ(0u, InputDeviceManager::GetButtonCount(0));
    EXPECT_EQ(0u, InputDeviceManager::GetAxisCount(0));
    EXPECT_FALSE(InputDeviceManager::IsButtonDown(0, 0));
    EXPECT_FALSE(InputDeviceManager::IsButtonDown(InputDeviceManager::AnyUnmappedDevice(), 0));
}

// Taps shorter than a frame: a button that went down and up between two updates counts as pressed and
// released in the update that takes it in (once, however many taps), then no more; on a pad of the
// standard layout by its name and its raw number, on a raw pad by its number.
TEST(GameControllers, TapsBetweenTwoUpdatesArePressesOfTheNextUpdate)
{
    const struct
    {
        const char* what;
        bool standard;
        int taps;
    } rows[] = {
        {"one tap, standard pad", true, 1},
        {"five taps, standard pad", true, 5},
        {"one tap, raw pad", false, 1},
        {"five taps, raw pad", false, 5},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        VirtualGamepads pads;
        const int pad =
            row.standard ? pads.AttachStandard("Tapped pad") : pads.AttachRaw(VantorraTest::kXpadLayout);
        const int button = row.standard ? Pads::PadB : 3;
        pads.Update();
        pads.Update();
        for (int tap = 0; tap < row.taps; ++tap)
        {
            pads.Button(pad, button, true);
            pads.Button(pad, button, false);
        }
        pads.Update();
        const auto raw = static_cast<Moravel::Core::uint8>(button);
        EXPECT_FALSE(InputDeviceManager::IsButtonDown(0, raw));
        EXPECT_TRUE(InputDeviceManager::IsButtonPressedThisUpdate(0, raw));
        EXPECT_TRUE(InputDeviceManager::IsButtonReleasedThisUpdate(0, raw));
        EXPECT_TRUE(InputDeviceManager::IsButtonPressed(0, raw));
        EXPECT_TRUE(InputDeviceManager::IsButtonReleased(0, raw));
        EXPECT_TRUE(InputDeviceManager::IsButtonPressedThisUpdate(InputDeviceManager::AnyDevice(), raw));
        EXPECT_EQ(row.standard, InputDeviceManager::IsPadButtonPressedThisUpdate(0, Pads::PadB));
        EXPECT_EQ(row.standard, InputDeviceManager::IsPadButtonReleasedThisUpdate(0, Pads::PadB));
        EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(0, Pads::PadB));

        pads.Update();
        EXPECT_FALSE(InputDeviceManager::IsButtonPressedThisUpdate(0, raw));
        EXPECT_FALSE(InputDeviceManager::IsButtonReleasedThisUpdate(0, raw));
        EXPECT_FALSE(InputDeviceManager::IsButtonPressed(0, raw));
        EXPECT_FALSE(InputDeviceManager::IsPadButtonPressedThisUpdate(0, Pads::PadB));
        EXPECT_FALSE(InputDeviceManager::IsPadButtonReleasedThisUpdate(0, Pads::PadB));
    }
}

// A button held as its pad is plugged in is down but no press, whichever query asks; let go and pressed
// again it is one.
TEST(GameControllers, AButtonHeldWhenAPadIsPluggedInIsNoPress)
{
    for (const bool standard : {true, false})
    {
        SCOPED_TRACE(standard ? "standard pad" : "raw pad");
        VirtualGamepads pads;
        const int pad =
            standard ? pads.AttachStandard("Held at plug-in") : pads.AttachRaw(VantorraTest::kXpadLayout);
        pads.Button(pad, Pads::PadA, true);
        pads.Update();
        ASSERT_TRUE(InputDeviceManager::IsConnected(0));
        EXPECT_TRUE(InputDeviceManager::IsButtonDown(0, 0));
        EXPECT_EQ(standard, InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
        for (int update = 0; update < 2; ++update)
        {
            EXPECT_FALSE(InputDeviceManager::IsButtonPressedThisUpdate(0, 0)) << update;
            EXPECT_FALSE(InputDeviceManager::IsButtonPressed(0, 0)) << update;
            EXPECT_FALSE(InputDeviceManager::IsButtonPressed(InputDeviceManager::AnyDevice(), 0)) << update;
            EXPECT_FALSE(InputDeviceManager::IsPadButtonPressedThisUpdate(0, Pads::PadA)) << update;
            pads.Update();
        }
        pads.Button(pad, Pads::PadA, false);
        pads.Update();
        pads.Button(pad, Pads::PadA, true);
        pads.Update();
        EXPECT_TRUE(InputDeviceManager::IsButtonPressedThisUpdate(0, 0));
        EXPECT_TRUE(InputDeviceManager::IsButtonPressed(0, 0));
        EXPECT_EQ(standard, InputDeviceManager::IsPadButtonPressedThisUpdate(0, Pads::PadA));
    }
}

// A raw pad pulled out while it holds a stick, a throttle and a button: its slot reads every axis back
// where it rested when it was plugged in, and the button let go.
TEST(GameControllers, ARawPadPulledOutLetsGoOfItsAxes)
{
    VirtualGamepads pads;
    const int pad = pads.AttachRaw(VantorraTest::kXpadLayout);
    pads.Axis(pad, 2, kTriggerRest);
    pads.Update();
    ASSERT_TRUE(InputDeviceManager::IsConnected(0));
    ASSERT_EQ(0, InputDeviceManager::GetAxisValue(0, 2));
    pads.Axis(pad, 0, -32768);
    pads.Axis(pad, 2, 32767);
    pads.Hat(pad, 0, 2); // right: the hat's x axis, raw 6
    pads.Button(pad, 7, true);
    pads.Update();
    ASSERT_EQ(0, InputDeviceManager::GetAxisValue(0, 0));
    ASSERT_EQ(65534, InputDeviceManager::GetAxisValue(0, 2));
    ASSERT_EQ(65534, InputDeviceManager::GetAxisValue(0, 6));

    pads.Detach(pad);
    pads.Update();
    EXPECT_FALSE(InputDeviceManager::IsConnected(0));
    EXPECT_EQ(32767, InputDeviceManager::GetAxisValue(0, 0));
    EXPECT_EQ(0, InputDeviceManager::GetAxisValue(0, 2));
    EXPECT_EQ(32767, InputDeviceManager::GetAxisValue(0, 6));
    EXPECT_NEAR(0.0f, InputDeviceManager::GetAxisPercentage(0, 0, 1), 1e-4f);
    EXPECT_FALSE(InputDeviceManager::IsButtonDown(InputDeviceManager::AnyDevice(), 7));
}

// SDL's database has two lines for a Nintendo pad, one by the buttons' labels and one by their places,
// chosen by SDL_GAMECONTROLLER_USE_BUTTON_LABELS. Whatever the environment says, the standard A is the
// button labelled A (the right face button, raw 1 in hid-nintendo's numbering), as the pictures show it.
TEST(GameControllers, NintendoPadsReadTheLabelledButtonsWhateverTheLabelHint)
{
    for (const char* hint : {"0", "1"})
    {
        SCOPED_TRACE(std::string("SDL_GAMECONTROLLER_USE_BUTTON_LABELS=") + hint);
        VantorraTest::EnvironmentVariableScope environment("SDL_GAMECONTROLLER_USE_BUTTON_LABELS", hint);
        VirtualGamepads pads;
        const int probe = pads.AttachRaw(VantorraTest::kSwitchProLayout, 0x057e, 0x2009);
        const std::string guid = pads.Guid(probe);
        pads.Detach(probe);
        const std::string common = ",Switch Pro pad,leftshoulder:b5,rightshoulder:b6,back:b9,start:b10,"
                                   "leftx:a0,lefty:a1,rightx:a2,righty:a3,platform:Linux,";
        pads.AddMappings(guid + common +
                         "a:b1,b:b0,x:b2,y:b3,hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,\n" + guid +
                         common + "a:b0,b:b1,x:b3,y:b2,hint:!SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,\n");
        const int pad = pads.AttachRaw(VantorraTest::kSwitchProLayout, 0x057e, 0x2009);
        pads.Update();
        ASSERT_TRUE(InputDeviceManager::IsMapped(0));
        EXPECT_EQ(PadFamily::Nintendo, InputDeviceManager::GetFamily(0));
        pads.Button(pad, 1, true); // labelled A
        pads.Button(pad, 3, true); // labelled Y
        pads.Update();
        EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
        EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(0, Pads::PadB));
        EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadY));
        EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(0, Pads::PadX));
    }
}

// Thousands of events in one frame: the state afterwards is the pad's, one line says so once, and the
// pad and the others keep working.
TEST(GameControllers, AFloodOfEventsEndsInThePadsStateWithOneLogLine)
{
    VirtualGamepads pads;
    const int flooding = pads.AttachRaw(VantorraTest::kXpadLayout);
    const int other = pads.AttachStandard("Quiet pad");
    pads.Update();
    VantorraTest::StandardOutputCapture capture;
    for (int frame = 0; frame < 3; ++frame)
    {
        pads.Flood(flooding, 5001);
        pads.Button(other, Pads::PadA, frame % 2 == 0);
        pads.Update();
        // The flood ended on a press, but the pad itself holds nothing.
        EXPECT_FALSE(InputDeviceManager::IsButtonDown(0, 0)) << frame;
        EXPECT_EQ(frame % 2 == 0, InputDeviceManager::IsPadButtonDown(1, Pads::PadA)) << frame;
    }
    pads.Button(flooding, 4, true);
    pads.Update();
    pads.Update();
    const std::string log = capture.Finish();
    EXPECT_EQ(1u, CountOf(log, "events in one frame"));
    EXPECT_NE(std::string::npos, log.find("Gamepad 0 (\"Raw xpad-numbered pad\") sent more than")) << log;
    EXPECT_TRUE(InputDeviceManager::IsButtonDown(0, 4));
}

// The cap is the flooding pad's alone: another pad's tap queued behind the flood still counts.
TEST(GameControllers, AFloodingPadDropsOnlyItsOwnEvents)
{
    VirtualGamepads pads;
    const int flooding = pads.AttachRaw(VantorraTest::kXpadLayout);
    const int other = pads.AttachStandard("Quiet pad");
    pads.Update();
    VantorraTest::StandardOutputCapture capture;
    pads.Flood(flooding, 5000);
    pads.Button(other, Pads::PadX, true);
    pads.Button(other, Pads::PadX, false);
    pads.Update();
    capture.Finish();
    EXPECT_TRUE(InputDeviceManager::IsPadButtonPressedThisUpdate(1, Pads::PadX));
    EXPECT_TRUE(InputDeviceManager::IsButtonPressedThisUpdate(1, Pads::PadX));
    EXPECT_FALSE(InputDeviceManager::IsButtonDown(0, 0));
}

// An axis reads nothing until it has been seen near its rest: a stick stuck at an end from the start (a
// broken stick, a pedal read as a stick) does not hold a direction in every menu.
TEST(GameControllers, AnAxisStuckAtItsEndFromTheStartMovesNothingUntilItRests)
{
    VirtualGamepads pads;
    const int pad = pads.AttachStandard("Stuck stick");
    pads.Axis(pad, Pads::PadLeftX, -32768);
    pads.Update();
    pads.Update();
    EXPECT_FLOAT_EQ(0.0f, InputDeviceManager::GetPadAxis(0, Pads::PadLeftX));
    EXPECT_FLOAT_EQ(0.0f, InputDeviceManager::GetPadAxis(InputDeviceManager::AnyDevice(), Pads::PadLeftX));
    pads.Axis(pad, Pads::PadLeftX, 0);
    pads.Update();
    pads.Axis(pad, Pads::PadLeftX, -32768);
    pads.Update();
    EXPECT_FLOAT_EQ(-1.0f, InputDeviceManager::GetPadAxis(0, Pads::PadLeftX));
}

// The rest each kind of axis must be seen near: a stick's middle, a trigger's released end.
TEST(GameControllers, RestIsTheMiddleForSticksAndReleasedForTriggers)
{
    const struct
    {
        int axis;
        Moravel::Core::int16 value;
        bool atRest;
    } rows[] = {
        {Pads::PadLeftX, 0, true},           {Pads::PadLeftX, 8000, true},
        {Pads::PadLeftX, -8191, true},       {Pads::PadLeftX, 8192, false},
        {Pads::PadRightY, -32768, false},    {Pads::PadRightY, 32767, false},
        {Pads::PadLeftTrigger, 0, true},     {Pads::PadLeftTrigger, 8191, true},
        {Pads::PadLeftTrigger, 8192, false}, {Pads::PadRightTrigger, 32767, false},
    };
    for (const auto& row : rows)
    {
        mvImplementation::InputDevice device;
        mvImplementation::SetPadAxis(device, row.axis, row.value);
        EXPECT_EQ(row.atRest, device.padAxisSeenAtRest[row.axis]) << row.axis << " " << row.value;
        EXPECT_EQ(row.value, device.padAxes[row.axis]);
        // Once seen, it stays seen.
        mvImplementation::SetPadAxis(device, row.axis, 32767);
        EXPECT_EQ(row.atRest, device.padAxisSeenAtRest[row.axis]);
    }
}

// Lines are taken as SDL takes them, however odd (an inverted axis, an element that is no input), and the
// lines SDL refuses are counted with the first one's line and why, in one log line.
TEST(GameControllers, MappingLinesAreTakenAsSdlTakesThem)
{
    VirtualGamepads pads;
    const int pad = pads.AttachRaw(VantorraTest::kXpadLayout);
    const std::string text = "# mappings for this machine\n\n" + VantorraTest::XpadMapping(pads.Guid(pad)) +
                             "\nthis is no mapping\n0300000000000000,name only\nany words,more words\n" +
                             std::string(32, 'a') + ",A name,a button,lefty:a1~\n";
    VantorraTest::StandardOutputCapture capture;
    const mvImplementation::GamepadMappingCounts counts =
        mvImplementation::AddGamepadMappings(text, "the test");
    const std::string log = capture.Finish();
    EXPECT_EQ(2, counts.taken);
    EXPECT_EQ(0, counts.replacing);
    EXPECT_EQ(3, counts.refused);
    EXPECT_EQ(4, counts.firstRefusedLine);
    EXPECT_EQ("it has no comma", counts.firstRefusal);
    EXPECT_EQ(1u, CountOf(log, "Gamepad mappings from the test: 2 taken; 3 lines are no mappings (the first, "
                               "line 4: it has no comma).\n"))
        << log;
    EXPECT_EQ(1u, CountOf(log, "Gamepad mapping")) << log;
    pads.Update();
    EXPECT_TRUE(InputDeviceManager::IsMapped(0));
}

// The player's own mappings file and SDL's environment variable are read when the pads are opened.
TEST(GameControllers, TheMappingsFileAndTheEnvironmentAddMappings)
{
    std::string guid;
    {
        VirtualGamepads probe;
        guid = probe.Guid(probe.AttachRaw(VantorraTest::kXpadLayout));
    }
    char folder[] = "/tmp/vantorra-mappings-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string file = std::string(folder) + "/gamecontrollerdb.txt";
    std::ofstream(file) << "broken line\n" << VantorraTest::XpadMapping(guid) << "\n";
    InputDeviceManager::SetMappingsFile(file);
    {
        VantorraTest::StandardOutputCapture capture;
        VirtualGamepads pads;
        pads.AttachRaw(VantorraTest::kXpadLayout);
        pads.Update();
        const std::string log = capture.Finish();
        EXPECT_TRUE(InputDeviceManager::IsMapped(0));
        EXPECT_NE(std::string::npos, log.find("Gamepad mappings from \"" + file +
                                              "\": 1 taken; 0 lines for other platforms and 1 lines "
                                              "without a platform skipped"))
            << log;
    }
    InputDeviceManager::SetMappingsFile("");
    std::remove(file.c_str());
    rmdir(folder);

    VantorraTest::EnvironmentVariableScope environment("SDL_GAMECONTROLLERCONFIG",
                                                       VantorraTest::PlayStationMapping(guid));
    VirtualGamepads pads;
    const int pad = pads.AttachRaw(VantorraTest::kXpadLayout);
    pads.Button(pad, 2, true); // Triangle in the PlayStation numbering: the standard Y
    pads.Update();
    pads.Update();
    ASSERT_TRUE(InputDeviceManager::IsMapped(0));
    EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadY));
}

// Reading the pads is a small part of a frame: under a tenth of a millisecond of this thread's processor
// time an update, with a pad whose sticks, trigger and buttons change in every update (the thread's own
// time: other processes on the machine do not count).
TEST(GameControllers, ReadingPadsCostsUnderATenthOfAMillisecondAnUpdate)
{
    VirtualGamepads pads;
    const int pad = pads.AttachStandard("Timed pad");
    pads.Update();
    const int updates = 2000;
    timespec start = {};
    timespec end = {};
    double seconds = 0.0;
    for (int update = 0; update < updates; ++update)
    {
        pads.Axis(pad, Pads::PadLeftX, static_cast<Moravel::Core::int16>((update % 128) * 256 - 16384));
        pads.Axis(pad, Pads::PadRightTrigger,
                  static_cast<Moravel::Core::int16>(update % 2 == 0 ? 32767 : -32768));
        pads.Button(pad, update % Pads::PadButtonCount, update % 2 == 0);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        InputDeviceManager::UpdateDevices();
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        seconds += static_cast<double>(end.tv_sec - start.tv_sec) +
                   1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
    }
    const double perUpdate = seconds / updates;
    std::printf("reading one moving pad: %.1f microseconds of processor time an update\n", perUpdate * 1e6);
    EXPECT_LT(perUpdate, 100e-6);
    EXPECT_TRUE(InputDeviceManager::IsConnected(0));
}

// The end-to-end checks' pad: with VANTORRA_TEST_GAMEPAD naming a pipe the game plays the commands written to
// it on a virtual pad; without the variable nothing is opened.
TEST(GameControllers, TheTestFeedPlaysItsCommandsOnlyWhenSet)
{
    {
        VantorraTest::EnvironmentVariableScope unset("VANTORRA_TEST_GAMEPAD", nullptr);
        VantorraTest::StandardOutputCapture capture;
        VirtualGamepads pads;
        pads.Update();
        EXPECT_EQ(std::string::npos, capture.Finish().find("Test gamepad feed"));
        EXPECT_EQ(0u, InputDeviceManager::GetConnectedCount());
    }
    char folder[] = "/tmp/vantorra-feed-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string feed = std::string(folder) + "/pad";
    ASSERT_EQ(0, mkfifo(feed.c_str(), 0600));
    VantorraTest::EnvironmentVariableScope set("VANTORRA_TEST_GAMEPAD", feed);
    {
        VantorraTest::StandardOutputCapture capture;
        VirtualGamepads pads;
        std::ofstream writer(feed);
        const auto send = [&writer, &pads](const std::string& lines)
        {
            writer << lines << std::flush;
            pads.Update();
            pads.Update();
        };
        send("# a comment\nattach standard-of 054c 09cc Feed pad\nbutton a 1\naxis righttrigger 32767\n");
        ASSERT_TRUE(InputDeviceManager::IsConnected(0));
        EXPECT_STREQ("Feed pad", InputDeviceManager::GetDeviceName(0));
        EXPECT_EQ(PadFamily::PlayStation, InputDeviceManager::GetFamily(0));
        EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
        EXPECT_FLOAT_EQ(1.0f, InputDeviceManager::GetPadAxis(0, Pads::PadRightTrigger));
        // A named trigger is fed as the game reads it (0 let go, 32767 pressed fully), never left half
        // pressed by a 0, where the virtual pad's own axis rests at -32768; a stick keeps its own range.
        const struct
        {
            const char* line;
            Pads::PadAxis axis;
            float reading;
        } axes[] = {
            {"axis righttrigger 0\n", Pads::PadRightTrigger, 0.0f},
            {"axis righttrigger 16384\n", Pads::PadRightTrigger, 0.5f},
            {"axis lefttrigger 32767\n", Pads::PadLeftTrigger, 1.0f},
            {"axis lefttrigger -32768\n", Pads::PadLeftTrigger, 0.0f},
            {"axis leftx -32768\n", Pads::PadLeftX, -1.0f},
            {"axis leftx 0\n", Pads::PadLeftX, 0.0f},
        };
        for (const auto& axis : axes)
        {
            send(axis.line);
            EXPECT_NEAR(axis.reading, InputDeviceManager::GetPadAxis(0, axis.axis), 0.001f) << axis.line;
        }
        // A line split over two writes is one command.
        writer << "butt" << std::flush;
        pads.Update();
        send("on a 0\nnot a command\n");
        EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
        send("detach\nattach raw 6 13 1 1209 7001 Raw feed pad\nbutton 11 1\nhat 0 8\n");
        ASSERT_TRUE(InputDeviceManager::IsConnected(0));
        EXPECT_FALSE(InputDeviceManager::IsMapped(0));
        EXPECT_TRUE(InputDeviceManager::IsButtonDown(0, 11));
        EXPECT_EQ(0, InputDeviceManager::GetAxisValue(0, 6));
        const std::string log = capture.Finish();
        EXPECT_NE(std::string::npos, log.find("Test gamepad feed \"" + feed + "\"."));
        EXPECT_NE(std::string::npos, log.find("\"not a command\" is no command"));
        EXPECT_EQ(1u, CountOf(log, "is no command"));
    }
    std::remove(feed.c_str());
    rmdir(folder);
}

} // namespace

#endif
