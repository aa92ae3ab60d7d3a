#pragma once

// What tests of moving things share: the speed unit of the driving tables, a transform's axes and the
// vector check.

#include "moravel/math/mv_angles.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"
#include "support/vector_checks.h"

#include <gtest/gtest.h>

namespace VantorraTest
{

constexpr float kPi = Moravel::Math::Pi;

// Miles per hour in one metre per second: the driving and sound tables are written in miles per hour.
constexpr float kMph = 2.2369363f;

// Row r of a transform's rotation: where the body's local axis r points.
using Moravel::Math::Row;

} // namespace VantorraTest
