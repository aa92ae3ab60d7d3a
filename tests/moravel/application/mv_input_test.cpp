/*
 * Feeds key, wheel and mouse events into the input state and checks what each pass of the program
 * sees of them. Events go in through the Set and On functions, queries read the current pass, and
 * UpdateInputState ends it and begins the next. Key changes that come too fast for one pass are
 * spread over the following ones, while typed keys are listed in the pass in which they came. The
 * state belongs to the process and not to an object, so it carries over between tests unless it is
 * reset.
 */
#include "moravel/application/mv_input.h"
#include "moravel/system/mv_input_events.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

using Moravel::Application::Key;
namespace Input = Moravel::Application::Input;

// Each test starts from all keys up and an empty wheel.
class InputStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clearing is followed by another roll-over, so that the test begins in a fresh pass and
        // not in the one where the keys were cleared.
        Input::UpdateInputState();
        Input::ClearInputState();
        Input::UpdateInputState();
    }
};

TEST_F(InputStateTest, HeldKeyIsPressedInFirstFrameOnlyAndReleasedAfter)
{
    Input::SetKeyDown(Key::A);
    EXPECT_TRUE(Input::IsKeyPressed(Key::A));
    EXPECT_TRUE(Input::IsKeyDown(Key::A));

    Input::UpdateInputState();
    EXPECT_FALSE(Input::IsKeyPressed(Key::A));
    EXPECT_TRUE(Input::IsKeyDown(Key::A));

    Input::UpdateInputState();
    EXPECT_TRUE(Input::IsKeyDown(Key::A));
    EXPECT_FALSE(Input::IsKeyReleased(Key::A));

    Input::UpdateInputState();
    Input::SetKeyUp(Key::A);
    // The release shows in the same pass as the SetKeyUp call, because the key was down in the
    // pass before. One roll-over later the key is simply up.
    EXPECT_TRUE(Input::IsKeyReleased(Key::A));
    EXPECT_FALSE(Input::IsKeyDown(Key::A));

    Input::UpdateInputState();
    EXPECT_FALSE(Input::IsKeyReleased(Key::A));
}

// A slow frame can hold a whole key press: the frame sees it pressed, the next one released. Every change
// within one pass comes, one per pass, in the order it came: a key held from the frame before, let go and
// pressed again is released in the frame and pressed in the next.
TEST_F(InputStateTest, PressesWithinOnePassAreNotLost)
{
    // Each row lists the down state pass by pass; presses and releases follow from comparing
    // neighbours. In the last row a held key goes false, true, false, false: released in pass 0,
    // pressed in pass 1, released in pass 2, and nothing in pass 3.
    const struct
    {
        const char* what;
        bool heldBefore;
        bool releasedAtEnd;
        // Per pass from the one the events came in: down.
        std::vector<bool> passes;
    } cases[] = {
        {"press and release", false, true, {true, false, false}},
        {"release and press of a held key", true, false, {false, true, true}},
        {"release, press and release of a held key", true, true, {false, true, false, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Input::ClearInputState();
        Input::UpdateInputState();
        bool before = false;
        if (c.heldBefore)
        {
            Input::SetKeyDown(Key::Space);
            ASSERT_TRUE(Input::IsKeyDown(Key::Space));
            // The roll-over puts the first press into an earlier pass, so the release below is the
            // first event of the pass under test.
            Input::UpdateInputState();
            before = true;
            Input::SetKeyUp(Key::Space);
        }
        Input::SetKeyDown(Key::Space);
        if (c.releasedAtEnd)
        {
            Input::SetKeyUp(Key::Space);
        }
        // IsKeyHeld follows the last event at once, while IsKeyDown takes one change per pass.
        // After a quick press and release the key is no longer held, yet it is down in pass 0.
        EXPECT_EQ(!c.releasedAtEnd, Input::IsKeyHeld(Key::Space));
        for (size_t pass = 0; pass < c.passes.size(); ++pass)
        {
            const bool down = c.passes[pass];
            EXPECT_EQ(down, Input::IsKeyDown(Key::Space)) << pass;
            EXPECT_EQ(down && !before, Input::IsKeyPressed(Key::Space)) << pass;
            EXPECT_EQ(!down && before, Input::IsKeyReleased(Key::Space)) << pass;
            before = down;
            Input::UpdateInputState();
        }
    }
}

// N taps within one pass are N presses, one each pass after a release; a pass nobody asks about still
// takes its change.
TEST_F(InputStateTest, TapsWithinOnePassArePressesOfTheFollowingPasses)
{
    // Three taps are six changes and take passes 0 to 5: pressed in 0, 2 and 4, released in 1, 3
    // and 5. The loop runs for eight passes to show that nothing more comes after them.
    for (int tap = 0; tap < 3; ++tap)
    {
        Input::SetKeyDown(Key::DownArrow);
        Input::SetKeyUp(Key::DownArrow);
    }
    int presses = 0;
    int releases = 0;
    for (int pass = 0; pass < 8; ++pass)
    {
        presses += Input::IsKeyPressed(Key::DownArrow) ? 1 : 0;
        releases += Input::IsKeyReleased(Key::DownArrow) ? 1 : 0;
        Input::UpdateInputState();
    }
    EXPECT_EQ(3, presses);
    EXPECT_EQ(3, releases);

    Input::SetKeyDown(Key::DownArrow);
    Input::SetKeyUp(Key::DownArrow);
    // Ends the pass without a query. The press is used up all the same, so the next pass shows the
    // release.
    Input::UpdateInputState();
    EXPECT_FALSE(Input::IsKeyDown(Key::DownArrow));
    EXPECT_TRUE(Input::IsKeyReleased(Key::DownArrow));
}

// A key that is already down ignores a further SetKeyDown: no press, no new event sequence number
// and no typed key.
TEST_F(InputStateTest, ARepeatOfAHeldKeyIsNoNewPress)
{
    Input::SetKeyDown(Key::A);
    Input::UpdateInputState();
    const Moravel::Core::uint64 before = Moravel::System::InputEvents::GetLatestSequence();
    Input::SetKeyDown(Key::A);
    EXPECT_FALSE(Input::IsKeyPressed(Key::A));
    EXPECT_EQ(before, Moravel::System::InputEvents::GetLatestSequence());
    EXPECT_EQ(0, Input::GetTypedKeyCount());
}

// Typed keys come in the order they went down, with the Shift and Caps Lock state of that moment, and last
// one pass.
TEST_F(InputStateTest, TypedKeysKeepTheirOrderAndModifiers)
{
    // E comes twice in a row and must be listed twice, since it was released in between.
    const Key order[] = {Key::K, Key::E, Key::E, Key::Y, Key::S, Key::Key0, Key::Key1};
    for (const Key& key : order)
    {
        Input::SetKeyDown(key);
        Input::SetKeyUp(key);
    }
    Input::SetKeyDown(Key::LeftShift);
    Input::SetKeyDown(Key::B);
    // Shift goes up before B does. B keeps the Shift state it had when it went down, so its entry
    // still says shift.
    Input::SetKeyUp(Key::LeftShift);
    Input::SetKeyUp(Key::B);
    Input::SetKeyDown(Key::CapsLockModifier);
    Input::SetKeyDown(Key::C);

    // Seven keys, then LeftShift, B, CapsLockModifier and C make eleven: modifier keys are listed
    // as well, and releases are not. B is therefore at index 8 and C at index 10.
    ASSERT_EQ(11, Input::GetTypedKeyCount());
    for (int index = 0; index < 7; ++index)
    {
        EXPECT_EQ(order[index], Input::GetTypedKey(index).key) << index;
        EXPECT_FALSE(Input::GetTypedKey(index).shift) << index;
    }
    EXPECT_EQ(Key::LeftShift, Input::GetTypedKey(7).key);
    EXPECT_EQ(Key::B, Input::GetTypedKey(8).key);
    EXPECT_TRUE(Input::GetTypedKey(8).shift);
    EXPECT_FALSE(Input::GetTypedKey(8).capsLock);
    EXPECT_EQ(Key::C, Input::GetTypedKey(10).key);
    EXPECT_FALSE(Input::GetTypedKey(10).shift);
    EXPECT_TRUE(Input::GetTypedKey(10).capsLock);
    // An index past the last typed key gives an entry with InvalidKey, so reading one too far is
    // allowed.
    EXPECT_EQ(Key::InvalidKey, Input::GetTypedKey(11).key);

    Input::UpdateInputState();
    EXPECT_EQ(0, Input::GetTypedKeyCount());
}

// Five keys more than the limit are sent within one pass. The count stays at the limit, and the
// press itself is still seen.
TEST_F(InputStateTest, TypedKeysBeyondTheLimitOfAPassAreDroppedNotWritten)
{
    for (int index = 0; index < Input::kMostTypedKeysPerPass + 5; ++index)
    {
        Input::SetKeyDown(Key::A);
        Input::SetKeyUp(Key::A);
    }
    EXPECT_EQ(Input::kMostTypedKeysPerPass, Input::GetTypedKeyCount());
    EXPECT_TRUE(Input::IsKeyPressed(Key::A));
}

TEST_F(InputStateTest, KeyCodesOutsideTheTableAreIgnored)
{
    const Key outside[] = {static_cast<Key>(-1), Key::InvalidKey, static_cast<Key>(111),
                           static_cast<Key>(100000)};
    // Each code passes through both setters and three queries, as any of them could otherwise
    // reach outside the table.
    for (const Key& key : outside)
    {
        Input::SetKeyDown(key);
        EXPECT_FALSE(Input::IsKeyDown(key)) << key;
        EXPECT_FALSE(Input::IsKeyPressed(key)) << key;
        Input::SetKeyUp(key);
        EXPECT_FALSE(Input::IsKeyReleased(key)) << key;
    }
    // The neighbours of the table's ends are untouched.
    EXPECT_FALSE(Input::IsKeyDown(Key::Mouse3));
    EXPECT_FALSE(Input::IsKeyDown(Key::Key0));
}

// One key went down in an earlier pass and the other in the current one, so both the old and the
// new state have to be cleared. No release is shown for LeftMouse, as clearing also forgets that
// it was down before.
TEST_F(InputStateTest, ClearInputStateReleasesEveryKeyInBothTables)
{
    Input::SetKeyDown(Key::LeftMouse);
    Input::UpdateInputState();
    Input::SetKeyDown(Key::RightMouse);
    Input::ClearInputState();
    EXPECT_FALSE(Input::IsKeyDown(Key::LeftMouse));
    EXPECT_FALSE(Input::IsKeyReleased(Key::LeftMouse));
    EXPECT_FALSE(Input::IsKeyHeld(Key::RightMouse));
    EXPECT_EQ(0, Input::GetTypedKeyCount());
    // The keys stay up after the next roll-over.
    Input::UpdateInputState();
    EXPECT_FALSE(Input::IsKeyDown(Key::LeftMouse));
    EXPECT_FALSE(Input::IsKeyDown(Key::RightMouse));
}

// One notch is 120 units. Steps add up within a pass, while the delta is that of the last event
// alone: 120 / 120 = 1, not 2.
TEST_F(InputStateTest, TwoNotchesInOneFrameGiveTwoStepsAndTheLastDelta)
{
    Input::OnMouseWheel(120);
    Input::OnMouseWheel(120);
    EXPECT_EQ(2, Input::GetMouseWheelSteps());
    EXPECT_FLOAT_EQ(1.0f, Input::GetMouseWheelDelta());

    Input::UpdateInputState();
    EXPECT_EQ(0, Input::GetMouseWheelSteps());
    EXPECT_FLOAT_EQ(0.0f, Input::GetMouseWheelDelta());
}

TEST_F(InputStateTest, PartialWheelMovementCarriesIntoTheNextFrame)
{
    // Half a notch gives a delta of 0.5 but no step. The 60 units are kept over the roll-over, and
    // the next 60 complete the step.
    Input::OnMouseWheel(60);
    EXPECT_EQ(0, Input::GetMouseWheelSteps());
    EXPECT_FLOAT_EQ(0.5f, Input::GetMouseWheelDelta());

    Input::UpdateInputState();
    Input::OnMouseWheel(60);
    EXPECT_EQ(1, Input::GetMouseWheelSteps());

    Input::UpdateInputState();
    EXPECT_EQ(0, Input::GetMouseWheelSteps());
}

TEST_F(InputStateTest, DownwardRemainderKeepsItsSign)
{
    // -200 is one whole notch down with -80 left over, rounded towards zero and not to -2.
    // Together with the -40 below it makes -240, two whole notches, so no remainder is left
    // behind.
    Input::OnMouseWheel(-200);
    EXPECT_EQ(-1, Input::GetMouseWheelSteps());
    Input::UpdateInputState();
    // -80 remains: another -40 completes a notch.
    Input::OnMouseWheel(-40);
    EXPECT_EQ(-1, Input::GetMouseWheelSteps());
    Input::UpdateInputState();
    EXPECT_EQ(0, Input::GetMouseWheelSteps());
}

TEST_F(InputStateTest, MouseMovementIsMeasuredFromThePreviousPass)
{
    // This position and the roll-over after it set the starting point, so a position left by an
    // earlier test does not matter. The movement is then 110 - 100 = 10 and 45 - 50 = -5.
    Input::OnMouseMove(100, 50);
    Input::UpdateInputState();
    Input::OnMouseMove(110, 45);

    int dx = 0;
    int dy = 0;
    EXPECT_TRUE(Input::GetMouseMovement(dx, dy));
    EXPECT_EQ(10, dx);
    EXPECT_EQ(-5, dy);

    int x = 0;
    int y = 0;
    Input::GetMousePosition(x, y);
    EXPECT_EQ(110, x);
    EXPECT_EQ(45, y);

    Input::UpdateInputState();
    // Without a move in this pass the call returns false and also sets both outputs to zero,
    // overwriting the 10 and -5 from before.
    EXPECT_FALSE(Input::GetMouseMovement(dx, dy));
    EXPECT_EQ(0, dx);
    EXPECT_EQ(0, dy);
}

} // namespace
