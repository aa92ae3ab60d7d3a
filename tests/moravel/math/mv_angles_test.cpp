/*
 * Checks the degree and radian conversions in both directions against known values.
 */
#include "moravel/math/mv_angles.h"

#include <gtest/gtest.h>

using Moravel::Math::DegreesToRadians;
using Moravel::Math::Pi;
using Moravel::Math::RadiansToDegrees;

TEST(Angles, ConversionUsesTheFloatNearestToPi)
{
    // No tolerance here: 180 degrees must map onto this very float and back without a rounding
    // step.
    EXPECT_EQ(3.1415927f, Pi);
    EXPECT_EQ(Pi, DegreesToRadians(180.0f));
    EXPECT_EQ(180.0f, RadiansToDegrees(Pi));
    EXPECT_EQ(0.0f, DegreesToRadians(0.0f));
}

TEST(Angles, RoundTrips)
{
    const float degrees[] = {-720.0f, -90.0f, 1.0f, 45.0f, 75.0f, 359.5f};
    for (const float angle : degrees)
    {
        SCOPED_TRACE(angle);
        // Two roundings happen on the way, so the check allows four units in the last place.
        EXPECT_FLOAT_EQ(angle, RadiansToDegrees(DegreesToRadians(angle)));
    }
    EXPECT_FLOAT_EQ(1.5707964f, DegreesToRadians(90.0f));
    EXPECT_FLOAT_EQ(1.308997f, DegreesToRadians(75.0f));
    EXPECT_FLOAT_EQ(57.29578f, RadiansToDegrees(1.0f));
}
