#include "moravel/application/mv_input.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(Input::IsKeyReleased(Key::A));
    EXPECT_FALSE(Input::IsKeyDown(Key::A));

    Input::UpdateInputState();
    EXPECT_FALSE(Input::IsKeyReleased(Key::A));
}

TEST_F(InputStateTest, PressAndReleaseWithinOnePassLeavesNoTrace)
{
    Input::SetKeyDown(Key::Space);
    Input::SetKeyUp(Key::Space);
    EXPECT_FALSE(Input::IsKeyDown(Key::Space));
    EXPECT_FALSE(Input::IsKeyPressed(Key::Space));
    EXPECT_FALSE(Input::IsKeyReleased(Key::Space));
}

TEST_F(InputStateTest, KeyCodesOutsideTheTableAreIgnored)
{
    const Key outside[] = {static_cast<Key>(-1), Key::InvalidKey, static_cast<Key>(111),
                           static_cast<Key>(100000)};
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

TEST_F(InputStateTest, ClearInputStateReleasesEveryKeyInBothTables)
{
    Input::SetKeyDown(Key::LeftMouse);
    Input::UpdateInputState();
    Input::ClearInputState();
    EXPECT_FALSE(Input::IsKeyDown(Key::LeftMouse));
    EXPECT_FALSE(Input::IsKeyReleased(Key::LeftMouse));
}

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
    EXPECT_FALSE(Input::GetMouseMovement(dx, dy));
    EXPECT_EQ(0, dx);
    EXPECT_EQ(0, dy);
}

} // namespace
