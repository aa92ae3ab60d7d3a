/*
 * Runs buttons and checkboxes through scripted pointer and key input and checks activations,
 * states and focus. InterfaceDriver feeds each change into the input state and runs interface
 * updates on a Screen that holds the elements, so every step passes through the normal input path.
 * Callbacks only count or record, and the tests compare those records with the element's state.
 * Since input and focus are shared by the whole process, a script has to release what it pressed
 * before the next one starts.
 */
#include "interface_driver.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/express/interface/mvx_interface_simple_skins.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Application::Key;
using MoravelExpress::Interface::Unstable::Active;
using MoravelExpress::Interface::Unstable::Disabled;
using MoravelExpress::Interface::Unstable::Down;
using MoravelExpress::Interface::Unstable::ElementHandle;
using MoravelExpress::Interface::Unstable::ElementState;
using MoravelExpress::Interface::Unstable::FindFocusedElement;
using MoravelExpress::Interface::Unstable::Focused;
using MoravelExpress::Interface::Unstable::Normal;
using MoravelExpress::Interface::Unstable::PixelPoint;
using MoravelExpress::Interface::Unstable::Screen;
using MoravelExpress::Interface::Unstable::SimpleButton;
using MoravelExpress::Interface::Unstable::SimpleCheckbox;
using VantorraTest::InterfaceDriver;

// Two 200 x 50 buttons, a at (100, 100) and b at (100, 200), a linked above b and focused.
class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot.AddElement(mA, PixelPoint(100, 100));
        mRoot.AddElement(mB, PixelPoint(100, 200));
        // Arrow keys move the focus along these links, so Down on a has somewhere to go.
        mA.LinkNeighbor(Down, &mB);
        mA.SetFunctionCallback([this] { ++mActivationsA; });
        mB.SetFunctionCallback([this] { ++mActivationsB; });
        mA.SetState(Focused);
    }

    // The order of the members matters: the driver is built first and resets the shared input
    // state before any element exists, and the screen is destroyed before the buttons it was
    // given.
    InterfaceDriver mDriver;
    SimpleButton mA{"A", 200, 50};
    SimpleButton mB{"B", 200, 50};
    Screen mRoot;
    int mActivationsA = 0;
    int mActivationsB = 0;
};

TEST_F(ButtonTest, PointerScriptsDecideActivationAndFocus)
{
    struct Case
    {
        const char* name;
        std::function<void()> script;
        int activationsA;
        int activationsB;
        ElementState stateA;
        ElementState stateB;
    };
    InterfaceDriver& d = mDriver;
    Screen& r = mRoot;
    // Points at y 125 lie inside a, which covers 100 to 150, points at 225 inside b, and 400 or
    // 410 below both. The commas run the steps of a script from left to right, with a frame for
    // each.
    const std::vector<Case> cases = {
        // Moving with the button held is a drag, which leaves the button Active until the next plain move.
        {"press inside, move out, release: no activation",
         [&] { d.MoveTo(150, 125, r), d.PressPointer(r), d.MoveTo(150, 400, r), d.ReleasePointer(r); }, 0, 0,
         Active, Normal},
        {"press inside, move out, release, move: no activation and back to Focused",
         [&]
         {
             d.MoveTo(150, 125, r), d.PressPointer(r), d.MoveTo(150, 400, r), d.ReleasePointer(r);
             d.MoveTo(150, 410, r);
         },
         0, 0, Focused, Normal},
        {"press outside, move in, release inside: activation",
         [&] { d.MoveTo(150, 400, r), d.PressPointer(r), d.MoveTo(150, 125, r), d.ReleasePointer(r); }, 1, 0,
         Active, Normal},
        {"hovering moves the focus, a click activates", [&] { d.Click(150, 225, r); }, 0, 1, Normal, Active},
        {"hovering alone only focuses", [&] { d.MoveTo(150, 225, r); }, 0, 0, Normal, Focused},
        {"only the focused element receives presses and releases",
         [&] { d.MoveTo(150, 400, r), d.PressPointer(r), d.MoveTo(150, 225, r), d.ReleasePointer(r); }, 0, 0,
         Focused, Normal},
        {"a press alone makes the button Active without telling anyone",
         [&] { d.MoveTo(150, 125, r), d.PressPointer(r); }, 0, 0, Active, Normal},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The pointer leaves both buttons before the states are set, because the frame run by the
        // move can itself change focus and state.
        mDriver.MoveTo(5, 5, mRoot);
        mA.SetState(Focused);
        mB.SetState(Normal);
        mActivationsA = 0;
        mActivationsB = 0;
        test.script();
        EXPECT_EQ(test.activationsA, mActivationsA);
        EXPECT_EQ(test.activationsB, mActivationsB);
        EXPECT_EQ(test.stateA, mA.GetState());
        EXPECT_EQ(test.stateB, mB.GetState());
        // Some scripts end with the mouse button still held. Releasing it and running a frame
        // keeps that press out of the next case; an activation this causes comes after the checks,
        // and the counters are zeroed before the next script.
        mDriver.Up(Key::LeftMouse);
        mDriver.Frame(mRoot);
    }
}

TEST_F(ButtonTest, AKeyboardActivationStaysActiveAndHoldsTheFocusUntilCancelled)
{
    // The pointer rests at (0, 0), outside both buttons, so only the keys act in this test.
    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_EQ(1, mActivationsA);
    EXPECT_EQ(Active, mA.GetState());

    mDriver.Tap(Key::DownArrow, mRoot);
    // An Active button keeps the focus, so the arrow key finds no effect until Escape has put it
    // back to Focused.
    EXPECT_EQ(&mA, FindFocusedElement());
    EXPECT_EQ(Active, mA.GetState());

    // Enter again activates again: a button is activated from any state it receives it in.
    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_EQ(2, mActivationsA);

    mDriver.Tap(Key::Escape, mRoot);
    EXPECT_EQ(Focused, mA.GetState());
    mDriver.Tap(Key::DownArrow, mRoot);
    EXPECT_EQ(&mB, FindFocusedElement());
    EXPECT_EQ(Normal, mA.GetState());
    EXPECT_EQ(0, mActivationsB);
}

TEST_F(ButtonTest, ADisabledButtonIsPassedOverAndNeverActivated)
{
    SimpleButton c("C", 200, 50);
    mRoot.AddElement(c, PixelPoint(100, 300));
    // The way to c leads through the link of the disabled b: navigation skips b but still follows
    // its neighbour.
    mB.LinkNeighbor(Down, &c);
    mB.SetState(Disabled);
    mDriver.Tap(Key::DownArrow, mRoot);
    EXPECT_EQ(&c, FindFocusedElement());

    // A disabled button must ignore the pointer too, both the hover and the click.
    mDriver.Click(150, 225, mRoot);
    EXPECT_EQ(0, mActivationsB);
    EXPECT_EQ(Disabled, mB.GetState());
    // c is a local and is destroyed before mRoot, so it has to be taken out of the screen first.
    mRoot.RemoveElement(&c);
}

// A 300 x 40 checkbox at (100, 100), focused, that records the flag its handlers see.
class CheckboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot.AddElement(mBox, PixelPoint(100, 100));
        mBox.SetFunctionHandler(
            [this](ElementHandle handle) { mSeen.push_back(mBox.IsChecked() ? handle : 0); }, 9);
        mBox.SetState(Focused);
    }

    InterfaceDriver mDriver;
    SimpleCheckbox mBox{"Sound", 300, 40};
    Screen mRoot;
    std::vector<ElementHandle> mSeen;
};

TEST_F(CheckboxTest, TwoActivationsFlipTwiceAndEndFocused)
{
    EXPECT_TRUE(mBox.IsChecked());
    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_FALSE(mBox.IsChecked());
    // Unlike a button, which stays Active after Enter, the checkbox returns to Focused by itself,
    // so a second Enter needs no Escape.
    EXPECT_EQ(Focused, mBox.GetState());
    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_TRUE(mBox.IsChecked());
    // The box starts checked, so the first toggle records 0 and the second 9: the flag has already
    // flipped when the handler runs.
    EXPECT_EQ((std::vector<ElementHandle>{0, 9}), mSeen);
}

TEST_F(CheckboxTest, APressMakesItActiveAndTheReleaseInsideTogglesIt)
{
    mDriver.MoveTo(120, 120, mRoot);
    mDriver.PressPointer(mRoot);
    EXPECT_EQ(Active, mBox.GetState());
    // The press only changes the state; the flag and the handler wait for the release.
    EXPECT_TRUE(mSeen.empty());
    mDriver.ReleasePointer(mRoot);
    EXPECT_FALSE(mBox.IsChecked());
    EXPECT_EQ(Focused, mBox.GetState());
    EXPECT_EQ(std::vector<ElementHandle>{0}, mSeen);

    // Pressed inside, let go outside: nothing changes.
    mDriver.PressPointer(mRoot);
    mDriver.MoveTo(120, 300, mRoot);
    mDriver.ReleasePointer(mRoot);
    EXPECT_FALSE(mBox.IsChecked());
    // Still the single entry from the first click, so the handler did not run for the abandoned
    // press.
    EXPECT_EQ(1u, mSeen.size());
}

TEST_F(CheckboxTest, SetCheckedTellsNobody)
{
    mBox.SetChecked(false);
    EXPECT_FALSE(mBox.IsChecked());
    mBox.SetChecked(true);
    EXPECT_TRUE(mBox.IsChecked());
    // Setting the flag from code does not run the handler; only an activation does.
    EXPECT_TRUE(mSeen.empty());
}

} // namespace
