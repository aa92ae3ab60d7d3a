#pragma once

// Shapes and checks the physics tests share.

#include "moravel/math/mv_vector.h"
#include "physics/collision_mesh.h"

#include <LinearMath/btVector3.h>
#include <gtest/gtest.h>
#include <string>

namespace VantorraTest
{

// A flat square at height 0, facing up, reaching half a side from the origin each way.
inline Physics::CollisionMesh Floor(float half)
{
    Physics::CollisionMesh mesh;
    mesh.vertices = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    mesh.indices = {0, 2, 1, 0, 3, 2};
    return mesh;
}

inline void ExpectVector(const btVector3& expected, const btVector3& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x(), actual.x(), 1e-5f) << what;
    EXPECT_NEAR(expected.y(), actual.y(), 1e-5f) << what;
    EXPECT_NEAR(expected.z(), actual.z(), 1e-5f) << what;
}

inline void ExpectVector(const Moravel::Math::Vector3& expected, const Moravel::Math::Vector3& actual,
                         const std::string& what)
{
    ExpectVector(btVector3(expected.x, expected.y, expected.z), btVector3(actual.x, actual.y, actual.z),
                 what);
}

} // namespace VantorraTest
