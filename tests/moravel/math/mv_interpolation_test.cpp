/*
 * Compares the easing curves with one reference table, kCurves, that ties each mode to its number,
 * its script name and five points of its curve. The first three tests walk that table to check
 * Ease, the numbering and the name lookups in both directions. The others use values of their own
 * for points between the fixed fractions, fractions outside 0 to 1, interpolation of floats and
 * vectors, and modes that do not exist. A new mode needs a row at the index equal to its number,
 * and the count of 25 used here must grow with it.
 */
#include "moravel/math/mv_interpolation.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Math::Ease;
using Moravel::Math::FindInterpolationMode;
using Moravel::Math::GetInterpolationModeName;
using Moravel::Math::Interpolate;
using Moravel::Math::InterpolationMode;
using Moravel::Math::Vector2;
using Moravel::Math::Vector3;
using VantorraTest::ReportRecorder;

namespace
{

// One row of the reference table; rows stand in the order of their numbers, which
// TableCoversEveryMode relies on.
struct CurveCase
{
    InterpolationMode mode;
    // Written out as a plain number, so reordering the enumeration fails the test instead of
    // quietly changing what a stored number means.
    int value;
    // The exact spelling expected from GetInterpolationModeName and accepted by
    // FindInterpolationMode.
    const char* name;
    // The curve at t = 0, 0.25, 0.5, 0.75 and 1, worked out from the formulas by hand (double
    // precision); the float code must stay within 1e-6 of them.
    float at[5];
};

// Exponential and Elastic keep their formulas at the ends: 2^-10, 2^-11 and 2^-12 are left over there.
const CurveCase kCurves[] = {
    {InterpolationMode::Linear, 0, "Linear", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
    {InterpolationMode::InSquared, 1, "InSquared", {0.0f, 0.0625f, 0.25f, 0.5625f, 1.0f}},
    {InterpolationMode::OutSquared, 2, "OutSquared", {0.0f, 0.4375f, 0.75f, 0.9375f, 1.0f}},
    {InterpolationMode::InOutSquared, 3, "InOutSquared", {0.0f, 0.125f, 0.5f, 0.875f, 1.0f}},
    {InterpolationMode::InCubic, 4, "InCubic", {0.0f, 0.015625f, 0.125f, 0.421875f, 1.0f}},
    {InterpolationMode::OutCubic, 5, "OutCubic", {0.0f, 0.578125f, 0.875f, 0.984375f, 1.0f}},
    {InterpolationMode::InOutCubic, 6, "InOutCubic", {0.0f, 0.0625f, 0.5f, 0.9375f, 1.0f}},
    {InterpolationMode::InQuartic, 7, "InQuartic", {0.0f, 0.00390625f, 0.0625f, 0.31640625f, 1.0f}},
    {InterpolationMode::OutQuartic, 8, "OutQuartic", {0.0f, 0.68359375f, 0.9375f, 0.99609375f, 1.0f}},
    {InterpolationMode::InOutQuartic, 9, "InOutQuartic", {0.0f, 0.03125f, 0.5f, 0.96875f, 1.0f}},
    {InterpolationMode::InQuintic, 10, "InQuintic", {0.0f, 0.0009765625f, 0.03125f, 0.2373046875f, 1.0f}},
    {InterpolationMode::OutQuintic, 11, "OutQuintic", {0.0f, 0.7626953125f, 0.96875f, 0.9990234375f, 1.0f}},
    {InterpolationMode::InOutQuintic, 12, "InOutQuintic", {0.0f, 0.015625f, 0.5f, 0.984375f, 1.0f}},
    // 2^(10(t - 1)): 2^-10, 2^-7.5, 2^-5, 2^-2.5, 1.
    {InterpolationMode::InExponential,
     13,
     "InExponential",
     {0.0009765625f, 0.0055242717f, 0.03125f, 0.1767767f, 1.0f}},
    {InterpolationMode::OutExponential,
     14,
     "OutExponential",
     {0.0f, 0.8232233f, 0.96875f, 0.99447573f, 0.9990234375f}},
    {InterpolationMode::InOutExponential,
     15,
     "InOutExponential",
     {0.00048828125f, 0.015625f, 0.5f, 0.984375f, 0.99951171875f}},
    // 1 - cos(t pi / 2): 1 - cos(pi / 8) = 0.0761205, 1 - cos(pi / 4) = 0.2928932, 1 - cos(3 pi / 8) =
    // 0.6173166.
    {InterpolationMode::InSine, 16, "InSine", {0.0f, 0.07612047f, 0.29289322f, 0.61731658f, 1.0f}},
    {InterpolationMode::OutSine, 17, "OutSine", {0.0f, 0.38268343f, 0.70710678f, 0.92387953f, 1.0f}},
    {InterpolationMode::InOutSine, 18, "InOutSine", {0.0f, 0.14644661f, 0.5f, 0.85355339f, 1.0f}},
    {InterpolationMode::InElastic,
     19,
     "InElastic",
     {-0.00048828125f, -0.0055242717f, -0.015625f, 0.08838832f, 1.0f}},
    {InterpolationMode::OutElastic,
     20,
     "OutElastic",
     {0.0f, 0.91161168f, 1.015625f, 1.0055243f, 1.00048828125f}},
    {InterpolationMode::InOutElastic,
     21,
     "InOutElastic",
     {-0.000244140625f, -0.0078125f, 0.5f, 1.0078125f, 1.000244140625f}},
    // InBounce is the bounce curve B itself and OutBounce is 1 - B(1 - t): 49/64 and 15/64 at the middle.
    {InterpolationMode::InBounce, 22, "InBounce", {0.0f, 0.47265625f, 0.765625f, 0.97265633f, 1.0f}},
    {InterpolationMode::OutBounce, 23, "OutBounce", {0.0f, 0.02734367f, 0.234375f, 0.52734375f, 1.0f}},
    {InterpolationMode::InOutBounce, 24, "InOutBounce", {0.0f, 0.3828125f, 0.5f, 0.6171875f, 1.0f}},
};

} // namespace

// The Out curves are their In curve turned round, 1 - In(1 - t): OutCubic at 0.25 is 1 - 0.75^3 =
// 0.578125. The InOut curves run In at double speed and half height up to the middle: InOutSquared
// at 0.25 is 0.5^2 / 2 = 0.125.
TEST(Interpolation, EveryCurveAtFiveFractions)
{
    const float fractions[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const CurveCase& c : kCurves)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value, static_cast<int>(c.mode));
        for (int i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(fractions[i]);
            EXPECT_NEAR(c.at[i], Ease(c.mode, fractions[i]), 1e-6f);
        }
        // The tweening code reaches the same curves under its own name.
        EXPECT_EQ(Ease(c.mode, 0.3f), Interpolate(c.mode, 0.3f));
    }
}

TEST(Interpolation, TableCoversEveryMode)
{
    // An assertion that stops the test, since the loop below would read past the end of a shorter
    // table.
    ASSERT_EQ(25u, sizeof(kCurves) / sizeof(kCurves[0]));
    for (int value = 0; value < 25; ++value)
    {
        // With 25 rows and each index equal to its number, every value from 0 to 24 appears
        // exactly once.
        EXPECT_EQ(value, kCurves[value].value);
    }
}

TEST(Interpolation, ScriptNamesMatchExactly)
{
    for (const CurveCase& c : kCurves)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, GetInterpolationModeName(c.mode));
        // Starts at the first mode, so for every row but Linear the comparison below also proves
        // that the lookup wrote its answer.
        InterpolationMode found = InterpolationMode::Linear;
        EXPECT_TRUE(FindInterpolationMode(c.name, found));
        EXPECT_EQ(c.mode, found);
    }
    // One past the last mode and one before the first: both sides of the range must give null, not
    // a neighbouring name.
    EXPECT_EQ(nullptr, GetInterpolationModeName(static_cast<InterpolationMode>(25)));
    EXPECT_EQ(nullptr, GetInterpolationModeName(static_cast<InterpolationMode>(-1)));

    // Case matters, and no prefix or empty name matches; the mode is left as it was.
    for (const char* wrong : {"outbounce", "OutBounc", "OutBounce ", "", "Bounce"})
    {
        SCOPED_TRACE(wrong);
        // A mode other than the first, so a failed lookup that reset its output to Linear would be
        // noticed.
        InterpolationMode mode = InterpolationMode::InCubic;
        EXPECT_FALSE(FindInterpolationMode(wrong, mode));
        EXPECT_EQ(InterpolationMode::InCubic, mode);
    }
}

TEST(Interpolation, CurvesBetweenTheFixedPoints)
{
    struct Case
    {
        InterpolationMode mode;
        float t;
        float expected;
    };
    // Worked values: InSine at 1/3 is 1 - cos(pi / 6) = 0.1339746, and InExponential at 0.9 is
    // 2^-1 = 0.5. The first bounce parabola is 7.5625 t^2, which gives 0.47265625 at 0.25 and
    // reaches 1 at 1 / 2.75, where the next parabola takes over at the same height.
    const Case cases[] = {
        {InterpolationMode::InOutCubic, 0.25f, 0.0625f}, // first half: In(2t) / 2
        {InterpolationMode::InOutCubic, 0.75f, 0.9375f}, // second half mirrors it
        {InterpolationMode::OutQuartic, 0.25f, 0.68359375f},
        {InterpolationMode::InOutBounce, 0.25f, 0.3828125f},
        {InterpolationMode::InBounce, 0.25f, 0.47265625f},  // still on the first parabola
        {InterpolationMode::InBounce, 1.0f / 2.75f, 1.0f},  // the rise reaches 1
        {InterpolationMode::InBounce, 0.8181819f, 0.9375f}, // bottom of the second bounce
        {InterpolationMode::OutBounce, 0.25f, 0.02734375f}, // 1 - B(0.75), near the top of a bounce
        {InterpolationMode::InSine, 1.0f / 3.0f, 0.13397460f},
        {InterpolationMode::InExponential, 0.9f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(c.expected, Ease(c.mode, c.t), 1e-6f);
    }
}

// Fractions outside 0 to 1 carry on along the formula, so a caller that wants to stop at the ends
// must clamp first. OutSquared at -1 is 1 - (1 + 1)^2 = -3.
TEST(Interpolation, FractionIsNotClamped)
{
    EXPECT_EQ(-1.0f, Ease(InterpolationMode::Linear, -1.0f));
    EXPECT_EQ(4.0f, Ease(InterpolationMode::InSquared, 2.0f));
    EXPECT_EQ(-3.0f, Ease(InterpolationMode::OutSquared, -1.0f));
}

TEST(Interpolation, ValuesMoveByTheEasedFraction)
{
    // InSquared turns 0.5 into 0.25, and 10 + (20 - 10) * 0.25 = 12.5. The vector overloads below
    // apply the same eased fraction to each component.
    EXPECT_EQ(12.5f, Interpolate(10.0f, 20.0f, 0.5f, InterpolationMode::InSquared));
    EXPECT_EQ(Vector2(1.0f, 17.5f),
              Interpolate(Vector2(0.0f, 10.0f), Vector2(4.0f, 40.0f), 0.5f, InterpolationMode::InSquared));
    EXPECT_EQ(Vector3(7.5f, -7.5f, 0.0f), Interpolate(Vector3(0.0f, 0.0f, 0.0f), Vector3(10.0f, -10.0f, 0.0f),
                                                      0.5f, InterpolationMode::OutSquared));
    // These curves are exactly 1 and 0 at their ends, so the end values come back without
    // rounding. A curve such as OutExponential, which is 0.9990234375 at t = 1, would stop just
    // short of 20.
    EXPECT_EQ(20.0f, Interpolate(10.0f, 20.0f, 1.0f, InterpolationMode::InOutQuintic));
    EXPECT_EQ(10.0f, Interpolate(10.0f, 20.0f, 0.0f, InterpolationMode::OutCubic));
}

TEST(Interpolation, UnknownModeReportsAndStaysAtTheStart)
{
    ReportRecorder recorder;
    // The first number after InOutBounce, which is 24.
    const auto past = static_cast<InterpolationMode>(25);
    const auto negative = static_cast<InterpolationMode>(-1);

    // An unknown mode eases to 0, which is why the interpolations below return their start value
    // unchanged.
    EXPECT_EQ(0.0f, Ease(past, 0.7f));
    EXPECT_EQ(3.0f, Interpolate(3.0f, 9.0f, 0.7f, past));
    EXPECT_EQ(Vector2(1.0f, 2.0f), Interpolate(Vector2(1.0f, 2.0f), Vector2(5.0f, 5.0f), 0.7f, negative));
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f),
              Interpolate(Vector3(1.0f, 2.0f, 3.0f), Vector3(5.0f, 5.0f, 5.0f), 0.7f, past));

    // One message for each of the four calls, in call order. A vector call reports once, not once
    // for each component, and the number shown is the mode as passed in.
    EXPECT_EQ(std::vector<std::string>({
                  "mvInternalError: Unhandled case for InterpolationMode: 25\n",
                  "mvInternalError: Unhandled case for InterpolationMode: 25\n",
                  "mvInternalError: Unhandled case for InterpolationMode: -1\n",
                  "mvInternalError: Unhandled case for InterpolationMode: 25\n",
              }),
              recorder.Messages());
}
