/*
 * Checks how joystick-node events become pad state, at two levels. The lower tests write raw
 * events into a pipe and pass its read end to UpdateInputDeviceState, then look at the InputDevice
 * tables directly. The upper ones go through InputDeviceManager, mostly with fake nodes: opening
 * gives each node a slot, UpdateDevices drains the waiting events, and the queries read the
 * result. The manager's state is shared by the whole process, so a test has to leave its devices
 * closed for the next one. The last tests cover the GUID built from a node's device ids and name.
 */
#include "moravel/system/unstable/implementation/linux/mvi_input_device_linux.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace
{

using Moravel::System::Unstable::InputDeviceManager;
using VantorraTest::JoystickEvent;
using VantorraTest::kJoystickAxis;
using VantorraTest::kJoystickButton;
using VantorraTest::kJoystickInitial;

// A pipe standing in for one opened device node.
class EventPipe
{
public:
    // Throws because the ASSERT_ macros return from the function they stand in, which a
    // constructor does not allow.
    EventPipe()
    {
        if (pipe(mEnds) != 0)
        {
            throw std::runtime_error("pipe failed");
        }
        // Only the read end is non-blocking. Some tests update again with nothing waiting, and a
        // blocking read would hang there. The write end stays open for the object's lifetime, so
        // an empty pipe reads as "nothing yet" and not as end of file.
        fcntl(mEnds[0], F_SETFL, O_NONBLOCK);
    }
    ~EventPipe()
    {
        close(mEnds[0]);
        close(mEnds[1]);
    }

    // A failed assertion ends only this helper and the calling test runs on, so checks that follow
    // may fail as well.
    void Send(const std::string& events)
    {
        ASSERT_EQ(static_cast<ssize_t>(events.size()), write(mEnds[1], events.data(), events.size()));
    }
    // The pipe keeps ownership: the descriptor is good only while this object lives, and the
    // caller must not close it.
    int ReadEnd() const { return mEnds[0]; }

private:
    int mEnds[2];
};

// The stored value is the event's value plus 32767, so the centre is 32767 and full deflection
// 65534. The lowest 16-bit value falls one below zero: -32768 + 32767 = -1, which the table has to
// hold without wrapping.
TEST(JoystickEvents, AxisValuesAreShiftedIntoTheUnsignedRange)
{
    const struct
    {
        Moravel::Core::int16 value;
        int raw;
    } rows[] = {{-32767, 0}, {0, 32767}, {32767, 65534}, {-32768, -1}};
    for (const auto& row : rows)
    {
        EventPipe events;
        mvImplementation::InputDevice device;
        events.Send(JoystickEvent(kJoystickAxis, 3, row.value));
        mvImplementation::UpdateInputDeviceState(device, events.ReadEnd());
        EXPECT_EQ(row.raw, device.axes[3]) << row.value;
    }
}

// Entry [0] of a button is its state now and entry [1] its state before the latest event. Events
// move the pair on, updates do not.
TEST(JoystickEvents, ButtonsKeepTheStateBeforeTheirLatestEvent)
{
    EventPipe events;
    mvImplementation::InputDevice device;
    // An initial-state event counts like a live one.
    events.Send(JoystickEvent(kJoystickButton | kJoystickInitial, 2, 0) +
                JoystickEvent(kJoystickButton, 2, 1));
    // One call takes both waiting events in order: the first leaves the button up, the second puts
    // it down, so the pair ends as 1, 0.
    mvImplementation::UpdateInputDeviceState(device, events.ReadEnd());
    EXPECT_EQ(1, device.buttons[2][0]);
    EXPECT_EQ(0, device.buttons[2][1]);

    // Nothing new: the state and its predecessor stay.
    mvImplementation::UpdateInputDeviceState(device, events.ReadEnd());
    EXPECT_EQ(1, device.buttons[2][0]);
    EXPECT_EQ(0, device.buttons[2][1]);

    events.Send(JoystickEvent(kJoystickButton, 2, 0));
    mvImplementation::UpdateInputDeviceState(device, events.ReadEnd());
    EXPECT_EQ(0, device.buttons[2][0]);
    EXPECT_EQ(1, device.buttons[2][1]);
}

// A button already held as the node opens is reported by an initial-state event: it is down, but no press.
TEST(JoystickEvents, AButtonHeldAsTheNodeOpensIsNoPress)
{
    EventPipe events;
    mvImplementation::InputDevice device;
    events.Send(JoystickEvent(kJoystickButton | kJoystickInitial, 4, 1));
    mvImplementation::UpdateInputDeviceState(device, events.ReadEnd());
    EXPECT_EQ(1, device.buttons[4][0]);
    // With both entries 1 the pair shows no change from up to down, unlike the 1, 0 that a live
    // press leaves after an up state.
    EXPECT_EQ(1, device.buttons[4][1]);
    EXPECT_EQ(0, device.wentDownInUpdate[4]);
}

// The tables hold 32 buttons and 16 axes, so 31 and 15 are the last valid numbers, and 32 and 16
// the first that must be dropped.
TEST(JoystickEvents, NumbersBeyondTheTablesChangeNothing)
{
    EventPipe events;
    mvImplementation::InputDevice device;
    // The valid events come last, which shows that a dropped event does not stop the reading of
    // those behind it.
    events.Send(JoystickEvent(kJoystickButton, 40, 1) + JoystickEvent(kJoystickAxis, 20, 1234) +
                JoystickEvent(kJoystickButton, 32, 1) + JoystickEvent(kJoystickAxis, 16, 1234) +
                JoystickEvent(kJoystickAxis, 15, 100) + JoystickEvent(kJoystickButton, 31, 1));
    mvImplementation::UpdateInputDeviceState(device, events.ReadEnd());

    // A fresh device serves as the reference, so the test assumes nothing about the value an axis
    // starts with.
    const mvImplementation::InputDevice untouched;
    for (int axis = 0; axis < 15; ++axis)
    {
        EXPECT_EQ(untouched.axes[axis], device.axes[axis]);
    }
    for (int button = 0; button < 31; ++button)
    {
        EXPECT_EQ(0, device.buttons[button][0]);
    }
    // 100 + 32767 = 32867.
    EXPECT_EQ(32867, device.axes[15]);
    EXPECT_EQ(1, device.buttons[31][0]);
}

TEST(JoystickEvents, ReadErrorIsLoggedAndTheDeviceKept)
{
    mvImplementation::InputDevice device;
    device.axes[0] = 32767;
    VantorraTest::StandardOutputCapture capture;
    // Descriptor -1 makes the read fail at once with an error that is not just an empty queue. The
    // axis set above must come through unchanged.
    mvImplementation::UpdateInputDeviceState(device, -1);
    const std::string output = capture.Finish();
    EXPECT_NE(
        std::string::npos,
        output.find(
            "Error in UpdateInputDeviceState() while reading joypad: UNKNOWN_UNSPECIFIED_OR_UNHANDLED"));
    EXPECT_EQ(32767, device.axes[0]);
}

// Error numbers without a name of their own share one fallback text; ENOENT is among them, which
// is why a missing node is logged with it.
TEST(JoystickEvents, ErrorNumberNames)
{
    EXPECT_EQ("EACCES", mvImplementation::ErrorNumberName(EACCES));
    EXPECT_EQ("UNKNOWN_UNSPECIFIED_OR_UNHANDLED", mvImplementation::ErrorNumberName(ENOENT));
}

TEST(InputDeviceManager, WithoutDevicesEveryNodeIsLoggedAndNothingFails)
{
    // Selects the joystick nodes for this test, so that the log lines below come from them and not
    // from SDL's game controllers.
    VantorraTest::InputDeviceBackendScope nodes(Moravel::System::Unstable::InputDeviceBackend::JoystickNodes);
    VantorraTest::StandardOutputCapture capture;
    EXPECT_EQ(0u, InputDeviceManager::OpenDevices());
    InputDeviceManager::UpdateDevices();
    InputDeviceManager::CloseDevices();
    const std::string output = capture.Finish();
    // All eight nodes are tried: a failure to open one does not end the search.
    for (int i = 0; i < 8; ++i)
    {
        const std::string path = "/dev/input/js" + std::to_string(i);
        EXPECT_NE(std::string::npos, output.find("mvInfo: InputDevice: " + std::to_string(i) +
                                                 " attempting to open file: \"" + path + "\""));
        // No node exists here, so the failure is ENOENT, which has no name of its own.
        EXPECT_NE(std::string::npos,
                  output.find("mvInfo: Could not open \"" + path + "\"; UNKNOWN_UNSPECIFIED_OR_UNHANDLED"));
    }
}

// Slots are handed out without gaps: node 1 becomes slot 0 and node 4 becomes slot 1.
TEST(InputDeviceManager, DevicesAreNumberedInTheOrderTheyOpened)
{
    // Started before the pads are made, because opening them writes the lines checked here.
    VantorraTest::StandardOutputCapture capture;
    VantorraTest::FakeJoysticks pads({1, 4});
    const std::string output = capture.Finish();
    EXPECT_EQ(2u, pads.OpenedCount());
    EXPECT_NE(std::string::npos, output.find("mvInfo: Could not open \"" + pads.Prefix() + "0\""));
    EXPECT_NE(std::string::npos, output.find("mvInfo: Connected with \"" + pads.Prefix() +
                                             "1\"\n\tDevice: Unknown Input Device"));
    // The reported counts are 0, yet the events below still arrive: the counts do not limit which
    // buttons and axes are read.
    EXPECT_NE(std::string::npos, output.find("\tAxes: 0"));
    EXPECT_NE(std::string::npos, output.find("\tButtons: 0"));

    // The fake pads are addressed by node number, the manager by slot. Button 0 of node 4
    // therefore shows up in slot 1, and axis 2 of node 1 in slot 0.
    pads.Button(4, 0, true);
    pads.Axis(1, 2, 32767);
    InputDeviceManager::UpdateDevices();
    EXPECT_TRUE(InputDeviceManager::IsButtonDown(1, 0));
    EXPECT_FALSE(InputDeviceManager::IsButtonDown(0, 0));
    EXPECT_EQ(65534, InputDeviceManager::GetAxisValue(0, 2));
    EXPECT_EQ(0, InputDeviceManager::GetAxisValue(1, 2));
}

// Pressed and released follow the button's last change and not the frame: one event keeps its
// answer through later updates until the button's next event.
TEST(InputDeviceManager, PressedHoldsUntilTheButtonsNextEvent)
{
    VantorraTest::FakeJoysticks pads({0});
    pads.Button(0, 5, true);
    for (int frame = 0; frame < 3; ++frame)
    {
        InputDeviceManager::UpdateDevices();
        EXPECT_TRUE(InputDeviceManager::IsButtonPressed(0, 5)) << frame;
        EXPECT_TRUE(InputDeviceManager::IsButtonDown(0, 5));
        EXPECT_FALSE(InputDeviceManager::IsButtonReleased(0, 5));
    }
    pads.Button(0, 5, false);
    for (int frame = 0; frame < 2; ++frame)
    {
        InputDeviceManager::UpdateDevices();
        EXPECT_TRUE(InputDeviceManager::IsButtonReleased(0, 5)) << frame;
        EXPECT_FALSE(InputDeviceManager::IsButtonPressed(0, 5));
    }
    pads.Button(0, 5, true);
    InputDeviceManager::UpdateDevices();
    EXPECT_FALSE(InputDeviceManager::IsButtonReleased(0, 5));
    EXPECT_TRUE(InputDeviceManager::IsButtonPressed(0, 5));
}

// The ThisUpdate queries are true only in the update that read the event, so code that acts once
// per press needs them and not the lasting ones.
TEST(InputDeviceManager, PressedThisUpdateHoldsForOneUpdateOnly)
{
    VantorraTest::FakeJoysticks pads({0}, 12, 6);
    EXPECT_EQ(12u, InputDeviceManager::GetButtonCount(0));
    EXPECT_EQ(6u, InputDeviceManager::GetAxisCount(0));
    pads.Button(0, 5, true);
    InputDeviceManager::UpdateDevices();
    EXPECT_TRUE(InputDeviceManager::IsButtonPressedThisUpdate(0, 5));
    // Still held, no new event: the sticky flag stays, the edge is gone.
    InputDeviceManager::UpdateDevices();
    EXPECT_TRUE(InputDeviceManager::IsButtonPressed(0, 5));
    EXPECT_FALSE(InputDeviceManager::IsButtonPressedThisUpdate(0, 5));

    pads.Button(0, 5, false);
    InputDeviceManager::UpdateDevices();
    EXPECT_FALSE(InputDeviceManager::IsButtonPressedThisUpdate(0, 5));

    // A tap that goes down and up between two updates still counts once.
    pads.Send(0, JoystickEvent(kJoystickButton, 5, 1) + JoystickEvent(kJoystickButton, 5, 0));
    InputDeviceManager::UpdateDevices();
    EXPECT_TRUE(InputDeviceManager::IsButtonPressedThisUpdate(0, 5));
    EXPECT_TRUE(InputDeviceManager::IsButtonReleasedThisUpdate(0, 5));
    // After the tap the latest change is a release, so the lasting pair alone would hide the
    // press. Pressed is still reported for this one update, and is gone after the next.
    EXPECT_TRUE(InputDeviceManager::IsButtonPressed(0, 5));
    EXPECT_TRUE(InputDeviceManager::IsButtonReleased(0, 5));
    EXPECT_FALSE(InputDeviceManager::IsButtonDown(0, 5));
    InputDeviceManager::UpdateDevices();
    EXPECT_FALSE(InputDeviceManager::IsButtonPressedThisUpdate(0, 5));
    EXPECT_FALSE(InputDeviceManager::IsButtonReleasedThisUpdate(0, 5));
    EXPECT_FALSE(InputDeviceManager::IsButtonPressed(0, 5));

    // A button number past the table and a slot without a device both answer false.
    EXPECT_FALSE(InputDeviceManager::IsButtonPressedThisUpdate(0, 40));
    EXPECT_FALSE(InputDeviceManager::IsButtonPressedThisUpdate(3, 5));
}

// Range 0 gives raw / 65535 and range 1 gives (raw - 32768) / 32767. For an event value of 0 the
// raw value is 32767, so range 1 gives -1/32767: a centred stick is not exactly zero. The ends are
// uneven too, with -32768/32767 slightly beyond -1 and 32766/32767 slightly short of 1.
TEST(InputDeviceManager, AxisPercentagesInBothRanges)
{
    VantorraTest::FakeJoysticks pads({0});
    const struct
    {
        Moravel::Core::int16 value;
        float unit;
        float signedUnit;
    } rows[] = {{-32767, 0.0f, -32768.0f / 32767.0f},
                {32767, 65534.0f / 65535.0f, 32766.0f / 32767.0f},
                {0, 32767.0f / 65535.0f, -1.0f / 32767.0f}};
    for (const auto& row : rows)
    {
        pads.Axis(0, 1, row.value);
        InputDeviceManager::UpdateDevices();
        EXPECT_FLOAT_EQ(row.unit, InputDeviceManager::GetAxisPercentage(0, 1, 0)) << row.value;
        EXPECT_FLOAT_EQ(row.signedUnit, InputDeviceManager::GetAxisPercentage(0, 1, 1)) << row.value;
    }
}

// The test opens no pad, so the report does not depend on a device being there. Each bad call
// reports again and returns 0.
TEST(InputDeviceManager, InvalidRangeIsReportedOncePerCall)
{
    VantorraTest::ReportRecorder reports;
    EXPECT_FLOAT_EQ(0.0f, InputDeviceManager::GetAxisPercentage(0, 0, 2));
    EXPECT_FLOAT_EQ(0.0f, InputDeviceManager::GetAxisPercentage(0, 0, -1));
    const std::vector<std::string> expected(2, "mvExternalError: Invalid value for parameter range.");
    EXPECT_EQ(expected, reports.Messages());
}

TEST(InputDeviceManager, MissingDevicesAndIndicesReadAsNothing)
{
    {
        // The inner scope matters: the pads' destructor closes the devices, and the checks after
        // it need them closed.
        VantorraTest::FakeJoysticks pads({0});
        pads.Button(0, 1, true);
        InputDeviceManager::UpdateDevices();
        EXPECT_FALSE(InputDeviceManager::IsButtonDown(0, 40));
        EXPECT_EQ(0, InputDeviceManager::GetAxisValue(0, 16));
        EXPECT_FALSE(InputDeviceManager::IsButtonDown(1, 1));
        EXPECT_EQ(0u, InputDeviceManager::GetButtonCount(1));
    }
    // The pads are closed again.
    EXPECT_EQ(0u, InputDeviceManager::GetButtonCount(0));
    EXPECT_EQ(0u, InputDeviceManager::GetAxisCount(0));
    EXPECT_FALSE(InputDeviceManager::IsButtonDown(0, 1));
    // The range is valid here, so 0 comes from the missing device. An axis at its lowest gives the
    // same 0, and callers cannot tell the two apart by this value.
    EXPECT_FLOAT_EQ(0.0f, InputDeviceManager::GetAxisPercentage(0, 0, 0));
    EXPECT_EQ(255, InputDeviceManager::InvalidDeviceIndex());
    EXPECT_EQ(255, InputDeviceManager::InvalidButtonIndex());
    EXPECT_EQ(255, InputDeviceManager::InvalidAxisIndex());
}

TEST(InputDeviceManager, OpeningAgainWithoutClosingReleasesTheOldDescriptors)
{
    VantorraTest::FakeJoysticks pads({0});
    // POSIX gives a new descriptor the lowest free number, which is what makes comparing the
    // numbers a test for a leak.
    const int first = mvImplementation::GetInputDeviceDescriptor(0);
    ASSERT_GE(first, 0);
    EXPECT_EQ(1u, InputDeviceManager::OpenDevices());
    // The earlier descriptor was closed first, so the new open reuses its
    // number instead of leaking it.
    EXPECT_EQ(first, mvImplementation::GetInputDeviceDescriptor(0));
}

} // namespace

namespace
{

// A node's pad is known by the ids of the device behind it, in SDL's GUID layout: the same pad gives the
// same GUID whichever node and slot it has; a node without readable ids gives none.
TEST(InputDeviceManager, ANodesPadIsKnownByItsDeviceIdsInAnySlot)
{
    const VantorraTest::FakeDeviceIds pad = {4, 0x0003, 0x045e, 0x028e, 0x0114};
    std::string guid;
    {
        // Only node 4 gets ids. Node 1 opens first and takes slot 0 without a GUID, so the pad
        // with ids is in slot 1.
        VantorraTest::FakeJoysticks pads({1, 4}, 0, 0, {pad});
        EXPECT_STREQ("", InputDeviceManager::GetDeviceGuid(0)) << "no ids";
        guid = InputDeviceManager::GetDeviceGuid(1);
    }
    ASSERT_EQ(32u, guid.size());
    EXPECT_EQ("0300", guid.substr(0, 4));
    // Each id is written low byte first and followed by two zero bytes: 0x045e becomes 5e040000.
    // The four digits skipped between the bus and here are the checksum of the name.
    EXPECT_EQ("5e0400008e02000014010000", guid.substr(8)) << guid;
    VantorraTest::FakeDeviceIds alone = pad;
    // Same ids on another node, now in slot 0. The whole GUID must match, checksum included.
    alone.node = 6;
    VantorraTest::FakeJoysticks pads({6}, 0, 0, {alone});
    EXPECT_EQ(guid, InputDeviceManager::GetDeviceGuid(0));
}

TEST(InputDeviceManager, NodeGuidsSumTheNameAndRefuseIdsThatAreNoNumbers)
{
    char folder[] = "/tmp/vantorra-sysfs-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string root = folder;
    VantorraTest::WriteFakeDeviceIds(root, {0, 0x0005, 0x1209, 0x0001, 0x0000});
    // The root is a setting for the whole process. It is put back before the folder is deleted, or
    // later lookups would go to a path that is gone.
    mvImplementation::SetInputDeviceSysfsRoot(root);
    // CRC-16/ARC of "123456789" is 0xBB3D, stored low byte first.
    EXPECT_EQ("05003dbb091200000100000000000000", mvImplementation::MakeInputDeviceGuid("js0", "123456789"));
    EXPECT_EQ("", mvImplementation::MakeInputDeviceGuid("js1", "123456789")) << "no such device";
    const std::string product = root + "/class/input/js0/device/id/product";
    // In turn: no hexadecimal digits, a value of 0x10000 that needs more than 16 bits, an empty
    // file, a negative number, and two numbers. One unusable id is enough to give no GUID at all.
    for (const char* text : {"zz\n", "10000\n", "", "-1\n", "12 34\n"})
    {
        FILE* file = std::fopen(product.c_str(), "w");
        ASSERT_NE(nullptr, file);
        std::fputs(text, file);
        std::fclose(file);
        EXPECT_EQ("", mvImplementation::MakeInputDeviceGuid("js0", "pad")) << text;
    }
    mvImplementation::SetInputDeviceSysfsRoot("/sys");
    std::filesystem::remove_all(root);
}

} // namespace
