/*
 * Exercises the base interface element: its states and their graphics, hit testing, neighbour
 * links, navigation, activation handlers and focus. Probe records what the base class tells it,
 * and sits on a screen that InterfaceDriver feeds with key and pointer input, so tests either call
 * the element directly or send input through the update and then read state and focus. Focus is
 * not held by the fixture but reached through free functions, and setting an element to Focused
 * moves it there. Misuse is checked through the exact messages reported, with the state left
 * behind checked after them.
 */
#include "interface_driver.h"
#include "moravel/express/interface/mvx_interface_element.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Moravel::Application::Key;
using MoravelExpress::Interface::Unstable::Active;
using MoravelExpress::Interface::Unstable::Direction;
using MoravelExpress::Interface::Unstable::DirectionToIndex;
using MoravelExpress::Interface::Unstable::Disabled;
using MoravelExpress::Interface::Unstable::Down;
using MoravelExpress::Interface::Unstable::Element;
using MoravelExpress::Interface::Unstable::ElementHandle;
using MoravelExpress::Interface::Unstable::ElementState;
using MoravelExpress::Interface::Unstable::FindFocusedElement;
using MoravelExpress::Interface::Unstable::Focused;
using MoravelExpress::Interface::Unstable::GetFocusedElement;
using MoravelExpress::Interface::Unstable::GetOppositeDirection;
using MoravelExpress::Interface::Unstable::Hidden;
using MoravelExpress::Interface::Unstable::IndexToDirection;
using MoravelExpress::Interface::Unstable::InterfaceEvent;
using MoravelExpress::Interface::Unstable::InterfaceEventType;
using MoravelExpress::Interface::Unstable::InterfaceHandlerInterface;
using MoravelExpress::Interface::Unstable::Left;
using MoravelExpress::Interface::Unstable::NavigateLeft;
using MoravelExpress::Interface::Unstable::Normal;
using MoravelExpress::Interface::Unstable::PixelPoint;
using MoravelExpress::Interface::Unstable::PixelSpace;
using MoravelExpress::Interface::Unstable::PointerDragged;
using MoravelExpress::Interface::Unstable::PointerReleased;
using MoravelExpress::Interface::Unstable::Right;
using MoravelExpress::Interface::Unstable::Screen;
using MoravelExpress::Interface::Unstable::SetFocusedElement;
using MoravelExpress::Interface::Unstable::Up;
using MoravelExpress::Interface::Unstable::WalkNeighbors;
using VantorraTest::FirstReportOf;
using VantorraTest::InterfaceDriver;

// An element that records what the base class tells it.
class Probe : public Element
{
public:
    Probe() = default;
    Probe(PixelSpace x, PixelSpace y, PixelSpace width, PixelSpace height)
    {
        SetPixelPosition(x, y);
        SetSize(width, height);
    }

    // The new state is noted before the base class gets it, so recording is added without taking
    // away the base handling.
    void OnStateChange(const ElementState& newState) override
    {
        changes.push_back(newState);
        Element::OnStateChange(newState);
    }
    // Only the type is kept and the base class is not called. An empty list after some input shows
    // that the element never passed that input on to its widget code.
    void OnUnhandledEvent(const InterfaceEvent& event) override { unhandled.push_back(event.type); }

    // The main list and the lists per state are separate switches: a Hidden element has its main
    // list off while the list of the Hidden state itself still reads as visible.
    bool IsStateListVisible(const ElementState& state) { return GetStateGraphicList(state).IsVisible(); }
    bool IsMainListVisible() { return GetGraphicList().IsVisible(); }
    // As a tween or a skin may move the graphics, past the left or top edge included.
    void MoveGraphics(float x, float y) { GetGraphicList().SetPosition(x, y); }

    // Holds one entry per notification, in order. Tests clear it after their setup so that it
    // shows only the step under test.
    std::vector<ElementState> changes;
    std::vector<InterfaceEventType> unhandled;
};

// Elements are placed on a screen that is the root of the interface update.
class ElementTest : public ::testing::Test
{
protected:
    // The position goes through AddElement, the size through the probe itself. The returned
    // reference stays good when more probes are added: a growing vector moves the unique_ptrs, not
    // the Probe objects they own.
    Probe& Add(PixelSpace x, PixelSpace y, PixelSpace width, PixelSpace height)
    {
        mProbes.push_back(std::make_unique<Probe>());
        Probe& probe = *mProbes.back();
        probe.SetSize(width, height);
        mRoot.AddElement(probe, PixelPoint(x, y));
        return probe;
    }
    // A probe without area, for tests where only links, state or focus matter. The strict hit test
    // keeps the pointer from ever landing on it.
    Probe& Add() { return Add(0, 0, 0, 0); }

    // Declared first and so destroyed last, after both the probes and the screen.
    InterfaceDriver mDriver;
    // Destroyed before the screen: children must outlive the screen's use of them.
    Screen mRoot;
    std::vector<std::unique_ptr<Probe>> mProbes;
};

// With no width or height there is no point strictly between the edges, so neither the element's
// own origin (0,0) nor the far corner of the coordinate range is a hit.
TEST_F(ElementTest, NewElementIsNormalShowsOnlyItsNormalListAndCannotBeHit)
{
    Probe& probe = Add();
    EXPECT_EQ(Normal, probe.GetState());
    EXPECT_TRUE(probe.IsMainListVisible());
    // Casting a counter works because the states from Hidden to Active have consecutive values; a
    // gap between them would make this loop test values that are not states.
    for (int state = Hidden; state <= Active; ++state)
    {
        EXPECT_EQ(Normal == state, probe.IsStateListVisible(static_cast<ElementState>(state))) << state;
    }
    EXPECT_EQ(0, probe.GetWidth());
    EXPECT_EQ(0, probe.GetHeight());
    for (const PixelPoint point : {PixelPoint(0, 0), PixelPoint(1, 1), PixelPoint(65535, 65535)})
    {
        EXPECT_FALSE(probe.ContainsPoint(point));
    }
    // Until a handler is set with a handle of its own, the handle reads as 0.
    EXPECT_EQ(0u, probe.GetElementHandle());
    EXPECT_EQ(nullptr, probe.GetNeighbor(Down));
}

// Setting the state an element is already in is dropped before OnStateChange, so the pair of calls
// below leaves one entry, and SetState(Normal) on a new probe leaves none.
TEST_F(ElementTest, EachStateShowsExactlyItsListAndTheSameStateNotifiesNothing)
{
    Probe& probe = Add();
    probe.SetState(Normal);
    EXPECT_TRUE(probe.changes.empty());
    // The walk starts at Active, while the probe is still Normal, and each later step differs from
    // the one before, so the first SetState of each pair is a real change.
    for (int state = Active; state >= Hidden; --state)
    {
        const ElementState newState = static_cast<ElementState>(state);
        probe.changes.clear();
        probe.SetState(newState);
        probe.SetState(newState);
        EXPECT_EQ(std::vector<ElementState>{newState}, probe.changes) << state;
        for (int other = Hidden; other <= Active; ++other)
        {
            EXPECT_EQ(other == state, probe.IsStateListVisible(static_cast<ElementState>(other)));
        }
        EXPECT_EQ(Hidden != newState, probe.IsMainListVisible());
    }
}

// An element at x 10 with width 30 has its edges at 10 and 40 and is hit from 11 to 39; at y 20
// with height 40 it is hit from 21 to 59. Each row holds one coordinate well inside and tests the
// other at an edge.
TEST_F(ElementTest, HitAreaIsStrictOnEveryEdgeAndDoesNotWrapAround)
{
    Probe& probe = Add(10, 20, 30, 40);
    struct Case
    {
        PixelPoint point;
        bool inside;
    };
    const Case cases[] = {
        {{10, 30}, false}, {{11, 30}, true}, {{39, 30}, true}, {{40, 30}, false},
        {{20, 20}, false}, {{20, 21}, true}, {{20, 59}, true}, {{20, 60}, false},
    };
    for (const Case& test : cases)
    {
        EXPECT_EQ(test.inside, probe.ContainsPoint(test.point)) << test.point.x << "," << test.point.y;
    }

    // The far edge is 65530 + 10 = 65540, which does not fit in 16 bits and would wrap to 4. With
    // a wrapped edge the point at 65535 would be missed, so the sum has to be made in a wider
    // type.
    Probe& corner = Add(65530, 65530, 10, 10);
    EXPECT_TRUE(corner.ContainsPoint(PixelPoint(65535, 65535)));
    EXPECT_FALSE(corner.ContainsPoint(PixelPoint(3, 3)));
}

// An x of -4 reads as 0 while y keeps its 7. The position is read twice, once for the text of the
// report and once for the value, and the second read shows that one negative coordinate gives one
// report.
TEST_F(ElementTest, ANegativePositionIsReportedAndReadAsZero)
{
    Probe& probe = Add();
    probe.MoveGraphics(-4.0f, 7.0f);
    EXPECT_EQ("mvCastingError: Signed value is less than 0 going to unsigned-value.",
              FirstReportOf([&probe] { probe.GetPixelPosition(); }));
    VantorraTest::ReportRecorder reports;
    EXPECT_EQ(PixelPoint(0, 7), probe.GetPixelPosition());
    EXPECT_EQ(1u, reports.Messages().size());
}

// Linking a down to b also fills b's Up, because it was free. When c links down to b, that Up is
// already taken by a and stays so, which means links need not be mutual and code must not assume
// that going Down and then Up leads back.
TEST_F(ElementTest, LinkingFillsOnlyAFreeOppositeLinkAndNullClearsOneSide)
{
    Probe& a = Add();
    Probe& b = Add();
    Probe& c = Add();
    a.LinkNeighbor(Down, &b);
    EXPECT_EQ(&b, a.GetNeighbor(Down));
    EXPECT_EQ(&a, b.GetNeighbor(Up));

    c.LinkNeighbor(Down, &b);
    EXPECT_EQ(&b, c.GetNeighbor(Down));
    EXPECT_EQ(&a, b.GetNeighbor(Up));

    // Passing null clears a's own link and leaves b still pointing up at a; to part two elements
    // fully, both sides have to be cleared.
    a.LinkNeighbor(Down, nullptr);
    EXPECT_EQ(nullptr, a.GetNeighbor(Down));
    EXPECT_EQ(&a, b.GetNeighbor(Up));
}

TEST_F(ElementTest, NavigationPassesOverDisabledAndHiddenElementsInALine)
{
    Probe& a = Add();
    Probe& disabled = Add();
    Probe& hidden = Add();
    Probe& target = Add();
    a.LinkNeighbor(Down, &disabled);
    disabled.LinkNeighbor(Down, &hidden);
    hidden.LinkNeighbor(Down, &target);
    disabled.SetState(Disabled);
    hidden.SetState(Hidden);
    a.SetState(Focused);
    // Drops the entry made by setting Disabled above. The list must still be empty after the tap,
    // which shows that the walk does not focus an element even briefly while passing over it.
    disabled.changes.clear();

    mDriver.Tap(Key::DownArrow, mRoot);
    EXPECT_EQ(&target, FindFocusedElement());
    EXPECT_EQ(Focused, target.GetState());
    EXPECT_EQ(Normal, a.GetState());
    EXPECT_EQ(Disabled, disabled.GetState());
    EXPECT_TRUE(disabled.changes.empty());
    EXPECT_EQ(Hidden, hidden.GetState());

    // Up from the target: its own Up link is the hidden element, the walk goes on to a.
    mDriver.Tap(Key::UpArrow, mRoot);
    EXPECT_EQ(&a, FindFocusedElement());
}

// From a the walk enters a ring of hidden and disabled that never leads back to a, so a check
// against the starting element alone would not end it. The probe linked to itself is the smallest
// such ring.
TEST_F(ElementTest, AWalkRoundALoopOfUnavailableElementsEnds)
{
    Probe& a = Add();
    Probe& hidden = Add();
    Probe& disabled = Add();
    a.LinkNeighbor(Down, &hidden);
    hidden.LinkNeighbor(Down, &disabled);
    disabled.LinkNeighbor(Down, &hidden);
    Probe& lonely = Add();
    lonely.LinkNeighbor(Right, &lonely);
    hidden.SetState(Hidden);
    disabled.SetState(Disabled);
    lonely.SetState(Hidden);

    // With true the walk looks for an element that can take the focus and gives null when there is
    // none; with false it returns the direct neighbour whatever its state.
    EXPECT_EQ(nullptr, WalkNeighbors(a, Down, true));
    EXPECT_EQ(&hidden, WalkNeighbors(a, Down, false));
    EXPECT_EQ(nullptr, WalkNeighbors(lonely, Right, true));

    a.SetState(Focused);
    mDriver.Tap(Key::DownArrow, mRoot);
    EXPECT_EQ(&a, FindFocusedElement());
    EXPECT_EQ(Focused, a.GetState());
    // A link that leads nowhere is still a link: the event is not the widget's.
    EXPECT_TRUE(a.unhandled.empty());
}

// A link on one side claims the whole axis: linked has a neighbour only to its Right, yet a Left
// press is not handed to the widget and the focus stays put. With neither side linked, as for
// free, the widget gets the event.
TEST_F(ElementTest, NavigationReachesTheWidgetOnlyAlongAnAxisWithoutNeighbours)
{
    Probe& free = Add();
    Probe& linked = Add();
    Probe& other = Add();
    linked.LinkNeighbor(Right, &other);

    free.SetState(Focused);
    mDriver.Tap(Key::LeftArrow, mRoot);
    EXPECT_EQ(std::vector<InterfaceEventType>{NavigateLeft}, free.unhandled);

    linked.SetState(Focused);
    mDriver.Tap(Key::LeftArrow, mRoot);
    EXPECT_TRUE(linked.unhandled.empty());
    EXPECT_EQ(&linked, FindFocusedElement());
}

TEST_F(ElementTest, AReleaseReturnsTheElementThatReceivesItToFocused)
{
    // The focus pointer stays with an element the application set back to Normal.
    Probe& probe = Add(10, 10, 50, 50);
    probe.SetState(Focused);
    probe.SetState(Normal);
    // The probe covers 11 to 59 on both axes, so this press lands outside and leaves it Normal.
    // The release still reaches it through the focus, without regard to where the pointer is.
    mDriver.MoveTo(200, 200, mRoot);
    mDriver.PressPointer(mRoot);
    EXPECT_EQ(Normal, probe.GetState());
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(Focused, probe.GetState());

    // A press inside makes it Active; while Active a release changes nothing (the base element
    // never activates on the pointer), and the next plain move outside returns it to Focused.
    mDriver.MoveTo(20, 20, mRoot);
    mDriver.PressPointer(mRoot);
    EXPECT_EQ(Active, probe.GetState());
    mDriver.MoveTo(30, 30, mRoot);
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(Active, probe.GetState());
    mDriver.MoveTo(200, 200, mRoot);
    EXPECT_EQ(Focused, probe.GetState());
    // Both entries come from the time the probe was Active: the drag to (30,30) and the release
    // after it. The first release was used up by the change from Normal to Focused and so is not
    // listed.
    EXPECT_EQ((std::vector<InterfaceEventType>{PointerDragged, PointerReleased}), probe.unhandled);
}

// Writes into a list shared with the test's other callbacks, so that the order across all of them
// can be compared. It keeps references only: the list and the element must outlive it.
class RecordingHandler : public InterfaceHandlerInterface
{
public:
    explicit RecordingHandler(std::vector<std::string>& calls, const Element& element)
        : mCalls(calls), mElement(element)
    {
    }
    void OnInterfaceAction(const int& action, const ElementHandle& elementHandle) override
    {
        // The element's state is read at the moment of the call, so the text also shows whether
        // the state had changed before the handler was told.
        mCalls.push_back("handler " + std::to_string(action) + " " + std::to_string(elementHandle) + " " +
                         std::to_string(mElement.GetState()));
    }

private:
    std::vector<std::string>& mCalls;
    const Element& mElement;
};

// All three lines end in 4, the value of Active, so the element changes state first and then tells
// the handler, the function and the callback, in that order. A handler may rely on seeing the
// element Active.
TEST_F(ElementTest, ActivationTellsHandlerFunctionAndCallbackOnceEachInOrder)
{
    Probe& probe = Add();
    std::vector<std::string> calls;
    RecordingHandler handler(calls, probe);
    // The interface handler and the function handler share one handle per element, so both are
    // given 77; a differing handle would be reported as a mismatch.
    probe.SetInterfaceHandler(&handler, 77);
    probe.SetFunctionHandler(
        [&calls, &probe](ElementHandle handle)
        { calls.push_back("function " + std::to_string(handle) + " " + std::to_string(probe.GetState())); },
        77);
    probe.SetFunctionCallback([&calls, &probe]
                              { calls.push_back("callback " + std::to_string(probe.GetState())); });
    probe.SetState(Focused);

    mDriver.Tap(Key::Enter, mRoot);
    const std::vector<std::string> expected = {"handler 0 77 4", "function 77 4", "callback 4"};
    EXPECT_EQ(expected, calls);
    EXPECT_EQ(Active, probe.GetState());

    // Numpad Enter is the same action: on the Active element it only returns it to Focused.
    mDriver.Tap(Key::NumpadEnter, mRoot);
    EXPECT_EQ(Focused, probe.GetState());
    EXPECT_EQ(3u, calls.size());
}

// A second handler replaces the first after a report; the call is not refused. Only the function
// handler also changes the handle, from 5 to 6, so it alone gives two messages, and the later
// handle is the one kept.
TEST_F(ElementTest, SettingAHandlerTwiceIsReportedAndTheNewOneKept)
{
    Probe& probe = Add();
    std::vector<std::string> calls;
    RecordingHandler first(calls, probe);
    RecordingHandler second(calls, probe);
    int functions = 0;
    int callbacks = 0;
    probe.SetInterfaceHandler(&first, 5);
    probe.SetFunctionHandler([&functions](ElementHandle) { functions += 1; }, 5);
    probe.SetFunctionCallback([&callbacks] { callbacks += 1; });

    VantorraTest::ReportRecorder reports;
    probe.SetInterfaceHandler(&second, 5);
    probe.SetFunctionHandler([&functions](ElementHandle) { functions += 10; }, 6);
    probe.SetFunctionCallback([&callbacks] { callbacks += 10; });
    const std::vector<std::string> expected = {
        "mvxError: ?? The InterfaceHandler has already been set on this Element.",
        "mvxError: ?? The FunctionHandler has already been set on this Element.",
        "mvxError: Expected elementHandle 6 to match previous elementHandle: 5.",
        "mvxError: ?? The FunctionCallback has already been set on this Element.",
    };
    EXPECT_EQ(expected, reports.Messages());
    EXPECT_EQ(6u, probe.GetElementHandle());

    probe.Activate();
    EXPECT_EQ(1u, calls.size());
    // The old functions add 1 and the new ones 10, so 10 means that only the new one ran; 11 would
    // mean both and 1 the old one.
    EXPECT_EQ(10, functions);
    EXPECT_EQ(10, callbacks);
}

// Indices 0 to 3 are valid, so 4 is the first value past the end and -1 the first before the
// start.
TEST_F(ElementTest, InvalidDirectionsAreReported)
{
    EXPECT_EQ("mvxError: Invalid/unhandled direction!",
              FirstReportOf([] { DirectionToIndex(static_cast<Direction>(4)); }));
    EXPECT_EQ("mvxError: Unhandled case for direction.",
              FirstReportOf([] { GetOppositeDirection(static_cast<Direction>(-1)); }));
    EXPECT_EQ("mvxError: Invalid/unhandled direction index, must be <= 4.",
              FirstReportOf([] { IndexToDirection(4); }));
    EXPECT_EQ(Right, IndexToDirection(3));
    EXPECT_EQ(Left, GetOppositeDirection(Right));

    // Both reports return: nothing is linked and nothing is written out of bounds.
    Probe& a = Add();
    Probe& b = Add();
    VantorraTest::ReportRecorder reports;
    // Up is what an invalid direction falls back to, so a caller gets a usable value after the
    // report.
    EXPECT_EQ(Up, GetOppositeDirection(static_cast<Direction>(9)));
    a.LinkNeighbor(static_cast<Direction>(7), &b);
    // The total covers both calls above: the one for the opposite direction and the link call.
    EXPECT_EQ(3u, reports.Messages().size());
    for (const Direction direction : {Up, Down, Left, Right})
    {
        EXPECT_EQ(nullptr, a.GetNeighbor(direction));
        EXPECT_EQ(nullptr, b.GetNeighbor(direction));
    }
}

// Becoming Active does not give up the focus. Focusing b sends a back to Normal even from Active,
// and clearing the focus does the same to b. The first two checks need the focus to be unset when
// the test starts.
TEST_F(ElementTest, FocusMovesBetweenElementsAndAnUnsetFocusIsReportedOnlyByTheGetForm)
{
    EXPECT_EQ("mvxError: theFocusedElement is currently unset.", FirstReportOf([] { GetFocusedElement(); }));
    EXPECT_EQ(nullptr, FindFocusedElement());

    Probe& a = Add();
    Probe& b = Add();
    a.SetState(Focused);
    a.SetState(Active);
    EXPECT_EQ(&a, GetFocusedElement());
    b.SetState(Focused);
    EXPECT_EQ(Normal, a.GetState());
    EXPECT_EQ(&b, GetFocusedElement());
    SetFocusedElement(nullptr);
    EXPECT_EQ(Normal, b.GetState());
    EXPECT_EQ(nullptr, FindFocusedElement());
}

TEST_F(ElementTest, DestroyingAnElementLeavesNoFocusAndNoLinkPointingAtIt)
{
    Probe& a = Add();
    Probe& c = Add();
    {
        // Lives only in this block, so its destructor runs before the checks. By then a points to
        // it by Down, and c by both Down and Left, the Left having been filled by b's own link to
        // the Right. Following b's Up leads to a, not c, so c's Down link cannot be found that
        // way.
        Probe b;
        a.LinkNeighbor(Down, &b);
        // b keeps its Up link to a, so c's link to b is one way only.
        c.LinkNeighbor(Down, &b);
        b.LinkNeighbor(Right, &c);
        b.SetState(Focused);
    }
    EXPECT_EQ(nullptr, FindFocusedElement());
    for (const Direction direction : {Up, Down, Left, Right})
    {
        EXPECT_EQ(nullptr, a.GetNeighbor(direction)) << direction;
        EXPECT_EQ(nullptr, c.GetNeighbor(direction)) << direction;
    }
}

} // namespace
