/*
 * Checks how key and axis signals become values from 0 to 1, how race times are written, and a few
 * vector and range helpers. A converter keeps its ramp between calls, so in the key tests an
 * expected value builds on the calls before it. One test drives a converter through an input
 * action and the shared input state, which it clears before and after itself.
 */
#include "corsaline/corsaline_core.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_input_action.h"
#include "support/motion_helpers.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Corsaline::Core::SignalConverter;
using Corsaline::Core::SteeringSignalConverter;
using Moravel::Application::Key;
using Moravel::Math::Vector3;
using VantorraTest::ExpectVector;
namespace Input = Moravel::Application::Input;

TEST(SignalConverter, KeysRampUpAndDownByTwoPerSecond)
{
    SignalConverter converter;
    EXPECT_FLOAT_EQ(0.2f, converter.DigitalToAnalog(true, 0.1f));
    // Four more steps of 2 * 0.1 bring the ramp from 0.2 to 1, where the call after them shows
    // that it is held.
    for (int call = 0; call < 4; ++call)
    {
        converter.DigitalToAnalog(true, 0.1f);
    }
    EXPECT_FLOAT_EQ(1.0f, converter.GetRampValue());
    EXPECT_FLOAT_EQ(1.0f, converter.DigitalToAnalog(true, 0.1f));
    EXPECT_FLOAT_EQ(0.8f, converter.DigitalToAnalog(false, 0.1f));
    converter.Clear();
    // Without Clear, the ramp would stand at 0.8 and this call would return 0.78.
    EXPECT_FLOAT_EQ(0.0f, converter.DigitalToAnalog(false, 0.01f));
}

// The input layer polls before every fixed step with the step and once per frame with the frame time; both
// go through the one converter, so the ramp advances in each.
TEST(SignalConverter, RampsInTheFixedStepAndInTheFrameUpdate)
{
    Input::UpdateInputState();
    Input::ClearInputState();
    SignalConverter converter;
    Moravel::Game::InputAction action(Key::W);
    action.SetSignalConverter(&converter);

    Input::SetKeyDown(Key::W);
    // A step of 0.01 adds 0.02 and a frame of 0.1 adds 0.2, so the value goes from 0.04 to 0.24.
    // The frame of 0.5 would add 1 to 0.26 and is held at 1.
    const struct
    {
        bool frame;
        float deltaTime;
        float expected;
    } polls[] = {
        {false, 0.01f, 0.02f}, {false, 0.01f, 0.04f}, {true, 0.1f, 0.24f},
        {false, 0.01f, 0.26f}, {true, 0.5f, 1.0f},    {false, 0.01f, 1.0f},
    };
    for (const auto& poll : polls)
    {
        if (poll.frame)
        {
            mvImplementation::UpdateInputActions(poll.deltaTime);
        }
        else
        {
            mvImplementation::SimulateInputActions(poll.deltaTime);
        }
        EXPECT_NEAR(poll.expected, action.GetAnalogValue(), 1e-5f) << poll.deltaTime;
    }

    // The release comes in a later pass of the loop, as the window delivers it.
    Input::UpdateInputState();
    Input::SetKeyUp(Key::W);
    mvImplementation::SimulateInputActions(0.01f);
    EXPECT_NEAR(0.98f, action.GetAnalogValue(), 1e-5f);
    mvImplementation::UpdateInputActions(0.25f);
    EXPECT_NEAR(0.48f, action.GetAnalogValue(), 1e-5f);
    Input::ClearInputState();
}

TEST(SignalConverter, AxisRangesAndCurves)
{
    SignalConverter curved;
    curved.SetRange(0.125f, 0.98f);
    curved.SetPower(0.5f);
    SignalConverter linear;
    // The range maps 0.125 to 0 and 0.98 to 1, and the power is applied after that: 0.5525 becomes
    // (0.5525 - 0.125) / 0.855 = 0.5, whose square root is 0.7071. With no range or power set, the
    // value is just held between 0 and 1.
    const struct
    {
        SignalConverter* converter;
        float value;
        float expected;
    } cases[] = {
        {&curved, 0.1f, 0.0f},           {&curved, 0.125f, 0.0f}, {&curved, 0.99f, 1.0f},
        {&curved, 0.5525f, 0.70710678f}, {&curved, 0.98f, 1.0f},  {&linear, 0.3f, 0.3f},
        {&linear, -0.1f, 0.0f},          {&linear, 1.2f, 1.0f},
    };
    for (const auto& row : cases)
    {
        EXPECT_NEAR(row.expected, row.converter->ConvertAnalog(row.value, 0.01f), 1e-5f) << row.value;
    }
    // SetLinear takes away the curve and leaves the range, so 0.5525 now gives the plain 0.5.
    curved.SetLinear();
    EXPECT_NEAR(0.5f, curved.ConvertAnalog(0.5525f, 0.01f), 1e-5f);

    EXPECT_FALSE(linear.AnalogToDigital(0.5f, 0.01f));
    EXPECT_TRUE(linear.AnalogToDigital(0.5001f, 0.01f));
    EXPECT_FLOAT_EQ(0.75f, linear.InvertAnalog(0.25f));
}

TEST(SteeringSignalConverter, EachHalfOfTheAxisBecomesZeroToOne)
{
    // The first argument is the centre and the second the end of the half, so for left 0.25
    // becomes (0.5 - 0.25) / 0.5 = 0.5. Values on the other side of the centre give 0.
    SteeringSignalConverter left(0.5f, 0.0f);
    SteeringSignalConverter right(0.5f, 1.0f);
    const struct
    {
        SteeringSignalConverter* converter;
        float value;
        float expected;
    } cases[] = {
        {&left, 0.0f, 1.0f},  {&left, 0.25f, 0.5f},  {&left, 0.5f, 0.0f},  {&left, 0.8f, 0.0f},
        {&right, 1.0f, 1.0f}, {&right, 0.75f, 0.5f}, {&right, 0.2f, 0.0f}, {&right, 0.5f, 0.0f},
    };
    for (const auto& row : cases)
    {
        EXPECT_NEAR(row.expected, row.converter->ConvertAnalog(row.value, 0.01f), 1e-5f) << row.value;
    }
    // The half goes through the range and curve afterwards.
    right.SetRange(0.25f, 0.96f);
    right.SetPower(0.5f);
    // 0.6 is 0.2 of the way along the right half, below the range's start of 0.25. 0.9 is 0.8 of
    // the way, which gives the square root of 0.55 / 0.71, about 0.88.
    EXPECT_FLOAT_EQ(0.0f, right.ConvertAnalog(0.6f, 0.01f));
    EXPECT_NEAR(std::sqrt((0.8f - 0.25f) / 0.71f), right.ConvertAnalog(0.9f, 0.01f), 1e-5f);
}

TEST(RaceTimeText, ClockFormWithSingleZeroMinutesBelowOneMinute)
{
    // Minutes have two digits from one minute on, and hours are not padded and do not turn into
    // days. The last row is the largest uint32: 1193 hours leave 167295 ms, which is 2:47.295.
    const struct
    {
        Moravel::Core::uint32 milliseconds;
        const char* text;
    } cases[] = {
        {0, "0:00.000"},
        {5, "0:00.005"},
        {1234, "0:01.234"},
        {59999, "0:59.999"},
        {60000, "01:00.000"},
        {599999, "09:59.999"},
        {754321, "12:34.321"},
        {3599999, "59:59.999"},
        {3600000, "1:00:00.000"},
        {3723004, "1:02:03.004"},
        {36000000, "10:00:00.000"},
        {4294967295u, "1193:02:47.295"},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.text, Corsaline::Core::TimeToString(row.milliseconds)) << row.milliseconds;
    }
}

TEST(CoreVectors, MidpointAndClosestPointOnTheInfiniteLine)
{
    ExpectVector(Vector3(1, 2, 3), Corsaline::Core::Midpoint(Vector3(0, 0, 0), Vector3(2, 4, 6)));
    ExpectVector(Vector3(5, 0, 0),
                 Corsaline::Core::ClosestPointOnLine(Vector3(5, 1, 0), Vector3(0, 0, 0), Vector3(1, 0, 0)));
    // The point at -3 lies before the first point and is not held to the stretch between the two.
    ExpectVector(Vector3(-3, 0, 0),
                 Corsaline::Core::ClosestPointOnLine(Vector3(-3, 2, 7), Vector3(0, 0, 0), Vector3(1, 0, 0)));
}

// A line pointing against the plane's normal meets it as well as one pointing with it; only a line
// parallel to the plane is the edge case.
TEST(CoreVectors, LineMeetsPlaneFromEitherSide)
{
    VantorraTest::ReportRecorder reports;
    ExpectVector(Vector3(0, 0, 0),
                 Corsaline::Core::IntersectLineWithPlane(Vector3(0, 10, 0), Vector3(0, -1, 0),
                                                         Vector3(0, 0, 0), Vector3(0, 1, 0)));
    ExpectVector(Vector3(0, 0, 0),
                 Corsaline::Core::IntersectLineWithPlane(Vector3(0, 10, 0), Vector3(0, -1, 0),
                                                         Vector3(0, 0, 0), Vector3(0, -1, 0)));
    // The direction need not have length 1: (2, 0, 0) is followed twice to reach the plane x = 4.
    ExpectVector(Vector3(4, 2, 0),
                 Corsaline::Core::IntersectLineWithPlane(Vector3(0, 2, 0), Vector3(2, 0, 0), Vector3(4, 0, 0),
                                                         Vector3(-1, 0, 0)));
    EXPECT_TRUE(reports.Messages().empty());

    // For a parallel line the line's own start point comes back and one report is made.
    ExpectVector(Vector3(0, 10, 0),
                 Corsaline::Core::IntersectLineWithPlane(Vector3(0, 10, 0), Vector3(1, 0, 0),
                                                         Vector3(0, 0, 0), Vector3(0, 1, 0)));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_NE(std::string::npos, reports.Messages()[0].find("This edge case was not planned for"));
}

TEST(CoreVectors, RemapRangeClampsToTheOutputRange)
{
    // The output runs downwards, from 1.134464 to 0.959931, so the clamp has to work with the
    // larger bound first. 4.4704 is halfway and gives their mean.
    const struct
    {
        float value;
        float expected;
    } cases[] = {{-1.0f, 1.134464f},
                 {0.0f, 1.134464f},
                 {4.4704f, 1.0471975f},
                 {8.9408f, 0.959931f},
                 {20.0f, 0.959931f}};
    for (const auto& row : cases)
    {
        EXPECT_NEAR(row.expected, Corsaline::Core::RemapRange(row.value, 0.0f, 8.9408f, 1.134464f, 0.959931f),
                    1e-5f)
            << row.value;
    }
}

} // namespace
