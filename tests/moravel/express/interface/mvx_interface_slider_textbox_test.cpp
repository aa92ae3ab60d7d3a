/*
 * Drives a slider and a textbox through simulated pointer moves, presses and key taps, then checks
 * their value or text, their state and which element holds the focus. Both fixtures place their
 * widget and a button on one Screen at fixed pixel positions, and the driver sends its input to
 * that screen. Focus and text input are read through free functions rather than from a widget, so
 * the tests can follow them from one element to another and past a widget's destruction. Two small
 * subclasses expose what the widgets show: the handle's position and the texts passed on for
 * display.
 */
#include "interface_driver.h"
#include "moravel/express/interface/mvx_interface_screen.h"
#include "moravel/express/interface/mvx_interface_simple_skins.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Application::Key;
using MoravelExpress::Interface::Unstable::Active;
using MoravelExpress::Interface::Unstable::Down;
using MoravelExpress::Interface::Unstable::FindFocusedElement;
using MoravelExpress::Interface::Unstable::Focused;
using MoravelExpress::Interface::Unstable::InterfaceEvent;
using MoravelExpress::Interface::Unstable::IsTextInputEnabled;
using MoravelExpress::Interface::Unstable::Normal;
using MoravelExpress::Interface::Unstable::PixelPoint;
using MoravelExpress::Interface::Unstable::Screen;
using MoravelExpress::Interface::Unstable::SimpleButton;
using MoravelExpress::Interface::Unstable::SimpleSlider;
using MoravelExpress::Interface::Unstable::SimpleTextbox;
using MoravelExpress::Interface::Unstable::TextEntered;
using VantorraTest::InterfaceDriver;

// Exposes the handle's x so a test can check that it follows the value: 0.25 on a slider 200 wide
// puts it at 50.
class ProbeSlider : public SimpleSlider
{
public:
    ProbeSlider() : SimpleSlider(200, 40) {}
    float HandleX() { return GetHandleGraphicList().GetPosition().x; }
};

// A slider 200 wide at (100, 100) and, below it, a button to hover.
class SliderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The left edge at 100 and the width of 200 fix the expected values below: pointer x gives
        // (x - 100) / 200.
        mRoot.AddElement(mSlider, PixelPoint(100, 100));
        mRoot.AddElement(mButton, PixelPoint(100, 200));
        mSlider.SetFunctionCallback([this] { ++mActivations; });
    }

    InterfaceDriver mDriver;
    ProbeSlider mSlider;
    SimpleButton mButton{"Other", 200, 40};
    // Declared after the slider and the button, so it is destroyed before the elements it was
    // given.
    Screen mRoot;
    int mActivations = 0;
};

TEST_F(SliderTest, PressAndDragInsideSetTheValueFromThePointer)
{
    EXPECT_FLOAT_EQ(0.0f, mSlider.GetValue());
    // The focus starts on the button, so the hover that follows has to take it away.
    mButton.SetState(Focused);
    mDriver.MoveTo(150, 120, mRoot);
    EXPECT_EQ(&mSlider, FindFocusedElement());
    mDriver.PressPointer(mRoot);
    // (150 - 100) / 200 = 0.25, and 0.25 of the width is the handle's 50.
    EXPECT_FLOAT_EQ(0.25f, mSlider.GetValue());
    EXPECT_FLOAT_EQ(50.0f, mSlider.HandleX());
    EXPECT_EQ(Active, mSlider.GetState());
    EXPECT_EQ(1, mActivations);

    // The last column inside: (299 - 100) / 200 = 0.995, so this drag stops just short of 1.
    mDriver.MoveTo(299, 120, mRoot);
    EXPECT_FLOAT_EQ(199.0f / 200.0f, mSlider.GetValue());
    EXPECT_EQ(2, mActivations);
    // x = 300 is the right edge, outside: the drag is dropped.
    mDriver.MoveTo(300, 120, mRoot);
    mDriver.MoveTo(340, 120, mRoot);
    EXPECT_FLOAT_EQ(199.0f / 200.0f, mSlider.GetValue());
    EXPECT_EQ(2, mActivations);
    mDriver.ReleasePointer(mRoot);
}

TEST_F(SliderTest, LeftAndRightStepByATwentiethAndStopAtTheEnds)
{
    mSlider.SetValue(0.7f);
    mSlider.SetState(Focused);
    // Six steps of 0.05 lead from 0.7 to 1.0; the seventh has to be absorbed by the end.
    for (int step = 0; step < 7; ++step)
    {
        mDriver.Tap(Key::RightArrow, mRoot);
    }
    EXPECT_FLOAT_EQ(1.0f, mSlider.GetValue());
    EXPECT_FLOAT_EQ(200.0f, mSlider.HandleX());
    // One step back gives 0.95 at once, so the absorbed step was not stored up.
    mDriver.Tap(Key::LeftArrow, mRoot);
    EXPECT_FLOAT_EQ(0.95f, mSlider.GetValue());
    // Nineteen steps bring 0.95 to 0; the other six push against the lower end.
    for (int step = 0; step < 25; ++step)
    {
        mDriver.Tap(Key::LeftArrow, mRoot);
    }
    EXPECT_FLOAT_EQ(0.0f, mSlider.GetValue());
    // Neither SetValue nor the arrow steps run the callback, unlike a press, a drag or Enter.
    EXPECT_EQ(0, mActivations);

    // Out-of-range values are clamped to 0 and 1, not refused, and the handle moves with them.
    mSlider.SetValue(-3.0f);
    EXPECT_FLOAT_EQ(0.0f, mSlider.GetValue());
    mSlider.SetValue(2.0f);
    EXPECT_FLOAT_EQ(1.0f, mSlider.GetValue());
    EXPECT_FLOAT_EQ(200.0f, mSlider.HandleX());
}

TEST_F(SliderTest, AnActiveSliderKeepsTheFocusOnUpAndDown)
{
    // Gives Down a target, so a focus that stays put is due to the Active state and not to a
    // missing neighbour.
    mSlider.LinkNeighbor(Down, &mButton);
    mSlider.SetState(Focused);
    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_EQ(Active, mSlider.GetState());
    EXPECT_EQ(1, mActivations);
    mDriver.Tap(Key::DownArrow, mRoot);
    EXPECT_EQ(&mSlider, FindFocusedElement());
    // The value is already 0, so Left leaves it there, and Right then shows that an Active slider
    // still steps.
    mDriver.Tap(Key::LeftArrow, mRoot);
    EXPECT_FLOAT_EQ(0.0f, mSlider.GetValue());
    mDriver.Tap(Key::RightArrow, mRoot);
    EXPECT_FLOAT_EQ(0.05f, mSlider.GetValue());
    // Escape ends the Active state, after which the same Down key follows the link.
    mDriver.Tap(Key::Escape, mRoot);
    mDriver.Tap(Key::DownArrow, mRoot);
    EXPECT_EQ(&mButton, FindFocusedElement());
}

// Records the text of each OnTextChange call before forwarding it, so calls that repeat an
// unchanged text count too.
class CountingTextbox : public SimpleTextbox
{
public:
    CountingTextbox() : SimpleTextbox(400, 60) {}
    void OnTextChange(const std::string& text) override
    {
        shown.push_back(text);
        SimpleTextbox::OnTextChange(text);
    }
    std::vector<std::string> shown;
};

// A textbox 400 x 60 at (100, 100), focused, and a button below it.
class TextboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot.AddElement(mTextbox, PixelPoint(100, 100));
        mRoot.AddElement(mButton, PixelPoint(100, 200));
        mTextbox.SetFunctionCallback([this] { ++mActivations; });
        mTextbox.SetState(Focused);
    }

    void Type(const std::vector<Key>& keys)
    {
        // Keys go through the screen one at a time, so each meets the state the one before it
        // left.
        for (const Key key : keys)
        {
            mDriver.Tap(key, mRoot);
        }
    }

    InterfaceDriver mDriver;
    CountingTextbox mTextbox;
    SimpleButton mButton{"Other", 200, 40};
    Screen mRoot;
    int mActivations = 0;
};

TEST_F(TextboxTest, EditingRunsFromActivateToCancelAndTypingStopsAtTheMaximum)
{
    // Focus alone does not make the box take text; Enter has to make it Active first.
    Type({Key::A});
    EXPECT_EQ("", mTextbox.GetText());
    EXPECT_FALSE(IsTextInputEnabled());

    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_EQ(Active, mTextbox.GetState());
    EXPECT_TRUE(IsTextInputEnabled());
    EXPECT_EQ(1, mActivations);

    mTextbox.SetMaximumLength(3);
    // Three one-byte characters fill the limit. The D is refused, but OnTextChange still runs,
    // hence the second "a7c" in the record.
    Type({Key::A, Key::Key7, Key::C, Key::D});
    EXPECT_EQ("a7c", mTextbox.GetText());
    EXPECT_EQ((std::vector<std::string>{"a", "a7", "a7c", "a7c"}), mTextbox.shown);
    EXPECT_EQ("a7c", mTextbox.GetTextGraphic().GetText());

    // Navigation does nothing while editing; the focus stays.
    Type({Key::Backspace, Key::DownArrow});
    EXPECT_EQ("a7", mTextbox.GetText());

    // The limit counts bytes: a two-byte character does not fit in the last byte.
    mTextbox.HandleEvent(InterfaceEvent(TextEntered, PixelPoint(0, 0), "\xC3\xA9"));
    EXPECT_EQ("a7", mTextbox.GetText());
    // Two bytes plus two would be 4, over the limit of 3; this single byte brings the text to
    // exactly 3, which is allowed.
    mTextbox.HandleEvent(InterfaceEvent(TextEntered, PixelPoint(0, 0), "z"));
    EXPECT_EQ("a7z", mTextbox.GetText());
    EXPECT_EQ(&mTextbox, FindFocusedElement());

    mDriver.Tap(Key::Escape, mRoot);
    EXPECT_EQ(Focused, mTextbox.GetState());
    EXPECT_FALSE(IsTextInputEnabled());
}

// Unlike typing, which refuses what does not fit, SetText reports a text over the limit but still
// stores and shows all of it.
TEST_F(TextboxTest, SetTextAcceptsTheMaximumAndReportsMore)
{
    mTextbox.SetMaximumLength(3);
    mTextbox.SetText("abc");
    EXPECT_EQ("abc", mTextbox.GetText());

    VantorraTest::ReportRecorder reports;
    mTextbox.SetText("abcd");
    EXPECT_EQ(
        std::vector<std::string>{"mvError: The provided string is larger than the maximum length allowed."},
        reports.Messages());
    EXPECT_EQ("abcd", mTextbox.GetText());
    EXPECT_EQ("abcd", mTextbox.shown.back());

    // A maximum of 0 means no limit: 300 characters add nothing to the one report from "abcd".
    mTextbox.SetMaximumLength(0);
    mTextbox.SetText(std::string(300, 'x'));
    EXPECT_EQ(1u, reports.Messages().size());
}

TEST_F(TextboxTest, TheFilterRefusesButStillRedrawsAndBackspaceAlwaysWorks)
{
    mTextbox.SetAlphanumericOnly(true);
    mDriver.Tap(Key::Enter, mRoot);
    // Backspace on the empty text and the two refused characters each record an empty string; only
    // Q and 0 get in.
    Type({Key::Backspace, Key::Period, Key::Space, Key::Q, Key::Key0});
    EXPECT_EQ("q0", mTextbox.GetText());
    EXPECT_EQ((std::vector<std::string>{"", "", "", "q", "q0"}), mTextbox.shown);

    mTextbox.SetMaximumLength(1);
    Type({Key::Backspace, Key::Backspace, Key::Backspace});
    EXPECT_EQ("", mTextbox.GetText());
    // Five earlier calls plus one for each Backspace make 8, so the Backspace on an already empty
    // text counts and lowering the maximum does not.
    EXPECT_EQ(8u, mTextbox.shown.size());
}

TEST_F(TextboxTest, ThePointerNeitherEndsEditingNorTakesTheFocusUntilAPressOutside)
{
    mDriver.MoveTo(150, 130, mRoot);
    mDriver.PressPointer(mRoot);
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(Active, mTextbox.GetState());
    // A press makes the box Active without running the callback, which Enter does run.
    EXPECT_EQ(0, mActivations);
    EXPECT_TRUE(IsTextInputEnabled());

    // Hovering the button while the textbox is Active leaves the focus where it is.
    mDriver.MoveTo(150, 220, mRoot);
    EXPECT_EQ(Active, mTextbox.GetState());
    EXPECT_EQ(Normal, mButton.GetState());
    EXPECT_EQ(&mTextbox, FindFocusedElement());
    Type({Key::H, Key::I});
    EXPECT_EQ("hi", mTextbox.GetText());

    // The pointer is over the button here, so this press falls outside the box and ends the
    // editing.
    mDriver.PressPointer(mRoot);
    EXPECT_EQ(Focused, mTextbox.GetState());
    EXPECT_FALSE(IsTextInputEnabled());
    mDriver.ReleasePointer(mRoot);
}

// A box that types when focused: typing and Backspace at once, navigation still leaves it (and typing stops),
// Enter tells the handlers and leaves it focused and typing, and so does Enter after a press inside.
TEST_F(TextboxTest, ABoxThatTypesWhenFocusedTakesKeysAtOnceAndEnterActivatesIt)
{
    mTextbox.LinkNeighbor(Down, &mButton);
    mTextbox.SetText("ab");
    mTextbox.SetTypingWhenFocused(true);
    // Switching the mode on while the box already has the focus starts text input at once, with no
    // change of state.
    EXPECT_TRUE(IsTextInputEnabled());
    Type({Key::Backspace, Key::C, Key::Key1});
    EXPECT_EQ("ac1", mTextbox.GetText());
    EXPECT_EQ(Focused, mTextbox.GetState());

    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_EQ(1, mActivations);
    EXPECT_EQ(Focused, mTextbox.GetState());
    EXPECT_TRUE(IsTextInputEnabled());

    mDriver.Tap(Key::DownArrow, mRoot);
    EXPECT_EQ(&mButton, FindFocusedElement());
    EXPECT_FALSE(mTextbox.IsTyping());
    EXPECT_FALSE(IsTextInputEnabled());
    // Getting the focus back is enough to start typing again; no Enter is needed.
    mTextbox.SetState(Focused);
    EXPECT_TRUE(IsTextInputEnabled());

    mDriver.MoveTo(150, 130, mRoot);
    mDriver.PressPointer(mRoot);
    mDriver.ReleasePointer(mRoot);
    EXPECT_EQ(Active, mTextbox.GetState());
    // The press did not count, so this Enter is the second activation, and it takes the box from
    // Active back to Focused.
    mDriver.Tap(Key::Enter, mRoot);
    EXPECT_EQ(2, mActivations);
    EXPECT_EQ(Focused, mTextbox.GetState());

    // Switching the mode off under a focused box stops text input at once, so the D is not taken.
    mTextbox.SetTypingWhenFocused(false);
    EXPECT_FALSE(IsTextInputEnabled());
    Type({Key::D});
    EXPECT_EQ("ac1", mTextbox.GetText());
}

// The inner block destroys the textbox while it is Active, so the checks after it see what the
// destructor left: a focus pointer that was not cleared would point at a dead object.
TEST(TextboxLifetimeTest, DestroyingAnEditedTextboxEndsTextInputAndFocus)
{
    InterfaceDriver driver;
    {
        SimpleTextbox textbox(100, 40);
        textbox.SetState(Focused);
        textbox.SetState(Active);
        EXPECT_TRUE(IsTextInputEnabled());
    }
    EXPECT_FALSE(IsTextInputEnabled());
    EXPECT_EQ(nullptr, FindFocusedElement());
}

} // namespace
