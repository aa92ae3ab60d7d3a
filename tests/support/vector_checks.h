#pragma once

// A check of a vector, coordinate by coordinate within a tolerance; what names it in a failure.

#include "moravel/math/mv_vector.h"

#include <gtest/gtest.h>

namespace VantorraTest
{

inline void ExpectVector(const Moravel::Math::Vector3& expected, const Moravel::Math::Vector3& actual,
                         float tolerance = 1e-5f, const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

} // namespace VantorraTest
