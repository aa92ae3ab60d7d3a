/*
 * Checks how InterfaceInput turns key, mouse and pad input into a queue of interface events, and
 * how an update hands those events to elements. Most tests change keys or the pointer on
 * InterfaceDriver, then call Poll, which runs one input frame and empties the queue; everything
 * done between two polls belongs to the same frame. Typed text is switched on by a free function,
 * and tests that expect characters call it first. The last tests run whole frames on a Screen
 * instead, to see who receives the events with and without a focus.
 */
#include "interface_driver.h"
#include "moravel/express/interface/mvx_interface_input.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/report_recorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Application::Key;
using Moravel::Game::InputAction;
using MoravelExpress::Interface::Unstable::ActivatePressed;
using MoravelExpress::Interface::Unstable::CancelReleased;
using MoravelExpress::Interface::Unstable::Element;
using MoravelExpress::Interface::Unstable::InterfaceEvent;
using MoravelExpress::Interface::Unstable::InterfaceEventType;
using MoravelExpress::Interface::Unstable::InterfaceInput;
using MoravelExpress::Interface::Unstable::NavigateDown;
using MoravelExpress::Interface::Unstable::NavigateLeft;
using MoravelExpress::Interface::Unstable::NavigateRight;
using MoravelExpress::Interface::Unstable::NavigateUp;
using MoravelExpress::Interface::Unstable::PixelPoint;
using MoravelExpress::Interface::Unstable::PointerDragged;
using MoravelExpress::Interface::Unstable::PointerMoved;
using MoravelExpress::Interface::Unstable::PointerPressed;
using MoravelExpress::Interface::Unstable::PointerReleased;
using MoravelExpress::Interface::Unstable::Screen;
using MoravelExpress::Interface::Unstable::SetFocusedElement;
using MoravelExpress::Interface::Unstable::SetTextInputEnabled;
using MoravelExpress::Interface::Unstable::TextEntered;
using VantorraTest::InterfaceDriver;

// Empties the queue in order. PopEvent returns false on an empty queue and leaves its argument
// alone, so the loop must test the result; the event itself cannot tell that nothing came.
std::vector<InterfaceEvent> TakeEvents(InterfaceInput& input)
{
    std::vector<InterfaceEvent> events;
    InterfaceEvent event;
    while (input.PopEvent(event))
    {
        events.push_back(event);
    }
    return events;
}

std::vector<InterfaceEventType> Types(const std::vector<InterfaceEvent>& events)
{
    std::vector<InterfaceEventType> types;
    for (const InterfaceEvent& event : events)
    {
        types.push_back(event.type);
    }
    return types;
}

// Joins the typed characters of events that must all be TextEntered with one character each. A
// wrong event fails the test but does not stop the loop, so a caller that expects other events has
// to cut them off first.
std::string Text(const std::vector<InterfaceEvent>& events)
{
    std::string text;
    for (const InterfaceEvent& event : events)
    {
        EXPECT_EQ(TextEntered, event.type);
        EXPECT_EQ(1u, event.text.size());
        text += event.text;
    }
    return text;
}

class InterfaceInputTest : public ::testing::Test
{
protected:
    // Draining the queue on each call keeps events of one frame from showing up in the next
    // result.
    std::vector<InterfaceEvent> Poll()
    {
        mDriver.PollFrame();
        return TakeEvents(mDriver.input);
    }

    InterfaceDriver mDriver;
};

// The position is the mouse position times the scale plus the offset, cut to a whole number and
// held within 0 to 65535. For 201 at scale 0.5 with offset 10 that is 100.5 + 10, giving 110.
TEST_F(InterfaceInputTest, PointerIsScaledOffsetTruncatedAndClampedToTheInterface)
{
    struct Case
    {
        int mouseX;
        int mouseY;
        float scale;
        PixelPoint offset;
        PixelPoint expected;
    };
    // The row with -30 and offset 20 fixes the order of the steps: -30 + 20 = -10 is held at 0,
    // whereas holding -30 at 0 before adding the offset would give 20.
    const Case cases[] = {
        {100, 50, 1.0f, {0, 0}, {100, 50}},
        {201, 101, 0.5f, {0, 0}, {100, 50}},
        {201, 101, 0.5f, {10, 20}, {110, 70}},
        {1280, 720, 1.5f, {0, 0}, {1920, 1080}},
        // A pointer left of or above the window stops at the edge instead of wrapping round.
        {-30, -1, 1.0f, {0, 0}, {0, 0}},
        {-30, 5, 1.0f, {20, 0}, {0, 5}},
        {70000, 9, 1.0f, {0, 0}, {65535, 9}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.mouseX) + "," + std::to_string(test.mouseY));
        // From another point first, so that every case is a move.
        mDriver.input.pointerScale = 1.0f;
        mDriver.input.pointerOffset = PixelPoint();
        mDriver.MovePointer(3, 3);
        // Throws away the move to (3,3), so that the single event expected below is the one from
        // the case itself.
        Poll();
        mDriver.input.pointerScale = test.scale;
        mDriver.input.pointerOffset = test.offset;
        mDriver.MovePointer(test.mouseX, test.mouseY);
        const std::vector<InterfaceEvent> events = Poll();
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(PointerMoved, events[0].type);
        EXPECT_EQ(test.expected, events[0].point);
        EXPECT_EQ(test.expected, mDriver.input.GetPointerPosition());
        EXPECT_TRUE(events[0].text.empty());
    }
}

// A move in the frame the button goes down already counts as a drag and is queued before the
// press, so the press finds the pointer at its new place. A held button without movement queues
// nothing.
TEST_F(InterfaceInputTest, HeldButtonDragsAndItsPressFollowsTheMoveOfTheSameFrame)
{
    EXPECT_TRUE(Poll().empty());
    mDriver.MovePointer(40, 40);
    mDriver.Down(Key::LeftMouse);
    EXPECT_EQ((std::vector<InterfaceEventType>{PointerDragged, PointerPressed}), Types(Poll()));
    mDriver.MovePointer(41, 40);
    EXPECT_EQ(std::vector<InterfaceEventType>{PointerDragged}, Types(Poll()));
    EXPECT_TRUE(Poll().empty());
    mDriver.Up(Key::LeftMouse);
    const std::vector<InterfaceEvent> released = Poll();
    ASSERT_EQ(std::vector<InterfaceEventType>{PointerReleased}, Types(released));
    // The release carries the last known position although the pointer did not move in that frame.
    EXPECT_EQ(PixelPoint(41, 40), released[0].point);
    mDriver.MovePointer(45, 40);
    EXPECT_EQ(std::vector<InterfaceEventType>{PointerMoved}, Types(Poll()));
}

// The keys go down in a different order from the events expected, with Escape first. Events of one
// frame come out in the fixed order up, down, left, right, activate, and Escape gives nothing
// until it is let go.
TEST_F(InterfaceInputTest, NavigationActsOnPressInOrderAndCancelOnRelease)
{
    for (const Key key :
         {Key::Escape, Key::RightArrow, Key::Enter, Key::LeftArrow, Key::DownArrow, Key::UpArrow})
    {
        mDriver.Down(key);
    }
    EXPECT_EQ((std::vector<InterfaceEventType>{NavigateUp, NavigateDown, NavigateLeft, NavigateRight,
                                               ActivatePressed}),
              Types(Poll()));
    // Held keys do not repeat: the second frame is empty although all six are still down.
    EXPECT_TRUE(Poll().empty());
    for (const Key key : {Key::RightArrow, Key::Enter, Key::LeftArrow, Key::DownArrow, Key::UpArrow})
    {
        mDriver.Up(key);
    }
    EXPECT_TRUE(Poll().empty());
    mDriver.Up(Key::Escape);
    EXPECT_EQ(std::vector<InterfaceEventType>{CancelReleased}, Types(Poll()));
    EXPECT_TRUE(Poll().empty());
}

// Two taps of Down within one slow frame move the menu two rows: the second press comes after the release,
// from the keyboard as from a pad's button in its second slot.
TEST_F(InterfaceInputTest, TwoTapsWithinOneFrameAreTwoMoves)
{
    VantorraTest::FakeJoysticks nodes({0, 1}, 12, 2);
    // The keyboard key and the pad button belong to one action, so both kinds of tap are counted
    // as the same NavigateDown.
    InputAction down(Key::DownArrow);
    down.AddButtonBinding(Moravel::System::Unstable::InputDeviceManager::AnyDevice(), 1);
    mDriver.input.SetNavigationActions(InputAction(Key::UpArrow), down, InputAction(Key::LeftArrow),
                                       InputAction(Key::RightArrow), InputAction(Key::Enter),
                                       InputAction(Key::Escape));
    const std::function<void(bool)> taps[] = {
        [this](bool held) { held ? mDriver.Down(Key::DownArrow) : mDriver.Up(Key::DownArrow); },
        [&nodes](bool held) { nodes.Button(1, 1, held); },
    };
    // Both kinds of tap go through the same steps: two full presses and releases before any poll.
    // Comparing only the key state at each frame would find the key up both times and lose the
    // taps.
    for (const std::function<void(bool)>& tap : taps)
    {
        for (int count = 0; count < 2; ++count)
        {
            tap(true);
            tap(false);
        }
        Moravel::System::Unstable::InputDeviceManager::UpdateDevices();
        int moves = 0;
        // Several frames are polled and summed, so the test does not fix in which frame the second
        // move comes out, while a move too many would still be counted.
        for (int frame = 0; frame < 6; ++frame)
        {
            for (const InterfaceEventType type : Types(Poll()))
            {
                moves += (type == NavigateDown) ? 1 : 0;
            }
        }
        EXPECT_EQ(2, moves);
    }
}

// The array form takes the actions in the order up, down, left, right, activate, cancel, the same
// as the separate arguments.
TEST_F(InterfaceInputTest, InstalledActionsReplaceTheDefaultBindings)
{
    const InputAction actions[] = {InputAction(Key::W), InputAction(Key::S),     InputAction(Key::A),
                                   InputAction(Key::D), InputAction(Key::Space), InputAction(Key::Q)};
    mDriver.input.SetNavigationActions(actions);
    // The arrow and Enter keys belong to the bindings that were replaced, so pressing them must
    // now queue nothing.
    mDriver.Down(Key::UpArrow);
    mDriver.Down(Key::Enter);
    EXPECT_TRUE(Poll().empty());
    for (const Key key : {Key::W, Key::S, Key::A, Key::D, Key::Space, Key::Q})
    {
        mDriver.Down(key);
    }
    EXPECT_EQ((std::vector<InterfaceEventType>{NavigateUp, NavigateDown, NavigateLeft, NavigateRight,
                                               ActivatePressed}),
              Types(Poll()));
    mDriver.Up(Key::Q);
    EXPECT_EQ(std::vector<InterfaceEventType>{CancelReleased}, Types(Poll()));

    InputAction up(Key::I);
    mDriver.input.SetNavigationActions(up, actions[1], actions[2], actions[3], actions[4], actions[5]);
    mDriver.Down(Key::I);
    EXPECT_EQ(std::vector<InterfaceEventType>{NavigateUp}, Types(Poll()));
}

TEST_F(InterfaceInputTest, TypedTextOnlyWhileTextInputIsOn)
{
    mDriver.Down(Key::H);
    mDriver.Down(Key::Key1);
    EXPECT_TRUE(Poll().empty());
    mDriver.Up(Key::H);
    mDriver.Up(Key::Key1);
    // Takes in the releases while text input is still off, leaving no earlier key change for the
    // part below.
    Poll();

    SetTextInputEnabled(true);
    for (const Key key : {Key::Backspace, Key::Space, Key::NumpadPeriod, Key::Numpad7, Key::Key2, Key::Z,
                          Key::B, Key::Minus, Key::Comma, Key::Enter})
    {
        mDriver.Down(key);
    }
    // Letters, digits, the period, the space and the backspace, in the order typed; nothing else types.
    const std::vector<InterfaceEvent> events = Poll();
    // Ten keys go down: seven type a character, Minus and Comma give nothing, and Enter gives the
    // activation, which makes 8. The activation is queued after the typed text.
    ASSERT_EQ(8u, events.size());
    EXPECT_EQ(ActivatePressed, events.back().type);
    EXPECT_EQ(std::string("\b .72zb"), Text(std::vector<InterfaceEvent>(events.begin(), events.end() - 1)));
    // Held keys type once, in the frame they went down.
    EXPECT_TRUE(Poll().empty());
}

// A letter is upper case when exactly one of Shift and caps lock is on: caps with Shift gives "a"
// again. Either of the two Shift keys is enough by itself.
TEST_F(InterfaceInputTest, LetterCaseFollowsShiftAgainstCapsLockAndEachKeyTypes)
{
    SetTextInputEnabled(true);
    struct Case
    {
        bool capsLock;
        Key shift;
        const char* expected;
    };
    const Case cases[] = {
        {false, Key::InvalidKey, "a"}, {false, Key::Shift, "A"}, {false, Key::LeftShift, "A"},
        {true, Key::InvalidKey, "A"},  {true, Key::Shift, "a"},  {true, Key::LeftShift, "a"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.expected + std::string(test.capsLock ? " caps" : "") + " " +
                     std::to_string(test.shift));
        if (test.capsLock)
        {
            mDriver.Down(Key::CapsLockModifier);
        }
        // InvalidKey stands for no Shift in the table and is passed to Down and Up like the
        // others, so the case without Shift needs no branch.
        mDriver.Down(test.shift);
        mDriver.Down(Key::A);
        EXPECT_EQ(test.expected, Text(Poll()));
        for (const Key key : {Key::A, test.shift, Key::CapsLockModifier})
        {
            mDriver.Up(key);
        }
        // Uses up the releases, so that the next case starts with no key held.
        Poll();
    }

    mDriver.Down(Key::Key5);
    mDriver.Down(Key::Numpad5);
    mDriver.Down(Key::Period);
    mDriver.Down(Key::NumpadPeriod);
    // The number row and the numpad share characters but count as separate keys, so each press
    // types its own 5 or period.
    EXPECT_EQ("55..", Text(Poll()));
}

// At a few frames a second one frame holds several whole key presses: each types, in the order typed, with
// the Shift of its own moment, and the same key typed twice types twice.
TEST_F(InterfaceInputTest, KeysPressedAndLetGoWithinOneFrameAllTypeInTheOrderTyped)
{
    SetTextInputEnabled(true);
    for (const Key key : {Key::K, Key::E, Key::Y, Key::S, Key::Key0, Key::Key1})
    {
        mDriver.Down(key);
        mDriver.Up(key);
    }
    // Both Shift keys go down for the first T and are let go before the second, all in one frame,
    // so the result "Tt" needs the Shift state at each press, not the one at the end of the frame.
    mDriver.Down(Key::LeftShift);
    mDriver.Down(Key::Shift);
    mDriver.Down(Key::T);
    mDriver.Up(Key::T);
    mDriver.Up(Key::LeftShift);
    mDriver.Up(Key::Shift);
    mDriver.Down(Key::T);
    mDriver.Up(Key::T);
    for (int count = 0; count < 3; ++count)
    {
        mDriver.Down(Key::Backspace);
        mDriver.Up(Key::Backspace);
    }
    EXPECT_EQ("keys01Tt\b\b\b", Text(Poll()));
    EXPECT_TRUE(Poll().empty());
}

// The return value alone says whether an event came; the old contents stay in place when it is
// false. Pushed events come out in the order they went in.
TEST_F(InterfaceInputTest, PoppingAnEmptyQueueLeavesTheEventAlone)
{
    InterfaceEvent event(TextEntered, PixelPoint(4, 5), "x");
    EXPECT_FALSE(mDriver.input.PopEvent(event));
    EXPECT_EQ(TextEntered, event.type);
    EXPECT_EQ("x", event.text);

    mDriver.input.PushEvent(NavigateLeft, PixelPoint(1, 2), "");
    mDriver.input.PushEvent(CancelReleased, PixelPoint(3, 4), "");
    EXPECT_EQ((std::vector<InterfaceEventType>{NavigateLeft, CancelReleased}),
              Types(TakeEvents(mDriver.input)));
}

// Records every event it is handed, and nothing else.
class EventLog : public Element
{
public:
    EventLog(std::vector<std::string>& log, const std::string& name) : mLog(log), mName(name) {}
    void OnHandleEvent(const InterfaceEvent& event) override
    {
        mLog.push_back(mName + " " + std::to_string(event.type));
    }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

// The focused element gets each event directly. A plain move is then also sent down from the root,
// so the focused element logs it twice, once directly and once as a child, and the other element
// once. Drags, presses and releases do not reach the other element.
TEST_F(InterfaceInputTest, UpdateInterfaceGivesEverythingToTheFocusedAndPointerMovesAlsoToTheRoot)
{
    std::vector<std::string> log;
    EventLog focused(log, "focused");
    EventLog other(log, "other");
    Screen root;
    root.AddElement(focused, PixelPoint());
    root.AddElement(other, PixelPoint());
    SetFocusedElement(&focused);

    mDriver.MovePointer(10, 10);
    mDriver.Down(Key::LeftMouse);
    mDriver.Down(Key::DownArrow);
    mDriver.Frame(root);
    mDriver.MovePointer(20, 10);
    mDriver.Frame(root);
    mDriver.Up(Key::LeftMouse);
    mDriver.Frame(root);
    mDriver.MovePointer(30, 10);
    mDriver.Frame(root);
    // Within a frame navigation comes before the pointer: the Down key is logged first although
    // the mouse button was pressed before it.
    const std::vector<std::string> expected = {
        "focused 1", "focused 7", "focused 8", // Down, drag, press
        "focused 7",                           // drag
        "focused 9",                           // release
        "focused 6", "focused 6", "other 6",   // a plain move reaches the whole tree
    };
    EXPECT_EQ(expected, log);
}

// The pointer may be used before anything has focus, so a press, drag or release without one is
// dropped without a report. A navigation key needs a target and is reported once, and the child
// gets neither.
TEST_F(InterfaceInputTest, WithoutAFocusPointerEventsAreDroppedAndKeysReported)
{
    std::vector<std::string> log;
    EventLog child(log, "child");
    Screen root;
    root.AddElement(child, PixelPoint());

    VantorraTest::ReportRecorder reports;
    mDriver.MovePointer(10, 10);
    mDriver.Down(Key::LeftMouse);
    mDriver.Frame(root);
    mDriver.Up(Key::LeftMouse);
    mDriver.MovePointer(12, 10);
    mDriver.Frame(root);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_TRUE(log.empty());

    mDriver.Down(Key::UpArrow);
    mDriver.Frame(root);
    EXPECT_EQ(std::vector<std::string>{"mvxError: theFocusedElement is currently unset."},
              reports.Messages());
    EXPECT_TRUE(log.empty());
}

} // namespace
