/*
 * Checks that RacecarGraphic places its chassis and four wheel nodes where the racecar says they
 * are, and that mesh choices and visibility reach those nodes. The first test simulates a real
 * vehicle in a Bullet world and compares matrices after UpdateTransforms, which reads the car's
 * state at the time of the call. The second needs no physics, only a small mesh file that it
 * writes at the start and removes at the end.
 */
#include "corsaline/graphics/racecar_graphic.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "physics/physical_racecar.h"
#include "physics/static_objects.h"
#include "support/bullet_test_world.h"
#include "support/mesh_fixtures.h"
#include "support/motion_helpers.h"

#include <btBulletDynamicsCommon.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Corsaline::Graphics::RacecarGraphic;
using Galvanor::Graphics::Graphic;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::Row;

void ExpectMatrixNear(const Matrix4& expected, const Matrix4& actual, const std::string& what)
{
    for (int index = 0; index < 16; ++index)
    {
        EXPECT_NEAR(expected.m[index], actual.m[index], 1e-5f) << what << ", element " << index;
    }
}

// A real racecar settled on a flat box in a Bullet world, then turned, steered and with its wheels spun.
TEST(RacecarGraphic, NodesFollowTheRacecarAndItsWheels)
{
    VantorraTest::BulletTestWorld world;
    Physics::StaticBox ground(100.0f, 1.0f, 100.0f);
    ground.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, -0.5f, 0.0f));
    ground.AddToWorld(world.World());
    Physics::BulletPhysicalRacecar car;
    car.BuildVehicle(&world.World());
    car.SetAddedToWorld(true);
    Matrix4 placement = Moravel::Math::CreateRotationMatrix(Vector3(0, 1, 0), 0.6f);
    // The position goes straight into the last row, leaving the rotation as it is. A turned car
    // away from the origin makes a wrongly combined wheel transform show up.
    placement.m[12] = 3.0f;
    placement.m[13] = 0.35f;
    placement.m[14] = -7.0f;
    car.SetTransform(placement);
    for (int step = 0; step < 50; ++step)
    {
        world.Step();
        // The car takes over the result of each world step before the next one runs.
        car.UpdateAfterStep(&world.World());
    }
    // Steering and spin change after the last step, so the graphic has to pick them up from the
    // car without another step.
    car.SetFrontSteering(0.3f);
    car.AddWheelSpin(0.5f, 1.25f);

    // Empty mesh names are enough here, since only the transforms are compared.
    RacecarGraphic graphic("", "");
    graphic.UpdateTransforms(car);
    ExpectMatrixNear(car.GetTransform(), graphic.GetChassis().GetTransform(), "chassis");
    for (size_t wheel = 0; wheel < RacecarGraphic::kWheelCount; ++wheel)
    {
        const Matrix4& shown = graphic.GetWheel(wheel).GetTransform();
        ExpectMatrixNear(car.ComputeWheelTransform(wheel), shown, "wheel " + std::to_string(wheel));
        // The wheel's world position is a second source for the same centre, so the test does not
        // rest on ComputeWheelTransform alone.
        const Vector3 centre = car.GetWheelWorldPosition(wheel);
        EXPECT_NEAR(centre.x, shown.m[12], 1e-4f) << wheel;
        EXPECT_NEAR(centre.y, shown.m[13], 1e-4f) << wheel;
        EXPECT_NEAR(centre.z, shown.m[14], 1e-4f) << wheel;
    }
    // Steered front wheels point elsewhere than the rear ones; the two sides of an axle agree.
    const Vector3 frontAxis = Row(graphic.GetWheel(0).GetTransform(), 0);
    const Vector3 rearAxis = Row(graphic.GetWheel(2).GetTransform(), 0);
    // Row 0 is the axle's direction, which spinning does not change. Steering by 0.3 radians
    // brings the dot product down to about cos(0.3) = 0.955.
    EXPECT_LT(Moravel::Math::DotProduct(frontAxis, rearAxis), 0.99f);
    const Vector3 otherFront = Row(graphic.GetWheel(1).GetTransform(), 0);
    EXPECT_GT(Moravel::Math::DotProduct(frontAxis, otherFront), 0.999f);
    // Undoes the SetAddedToWorld(true) above while the world still exists.
    car.SetAddedToWorld(false);
}

TEST(RacecarGraphic, MeshesFallBackAndVisibilityCoversEveryNode)
{
    const std::string mesh = "racecar_graphic_test.msh";
    VantorraTest::WriteBytes(mesh, VantorraTest::TriangleMeshBytes().Bytes());

    RacecarGraphic bare("", "");
    EXPECT_FALSE(bare.GetChassis().GetMesh().IsValid());
    for (size_t wheel = 0; wheel < RacecarGraphic::kWheelCount; ++wheel)
    {
        EXPECT_FALSE(bare.GetWheel(wheel).GetMesh().IsValid()) << wheel;
    }

    RacecarGraphic graphic(mesh, "");
    EXPECT_TRUE(graphic.GetChassis().GetMesh().IsValid());
    EXPECT_FALSE(graphic.GetWheel(0).GetMesh().IsValid());
    // An empty rear name falls back to the front mesh, so all four wheels share the handle that
    // the chassis got from the same file.
    graphic.SetWheelMeshes(mesh, "");
    for (size_t wheel = 0; wheel < RacecarGraphic::kWheelCount; ++wheel)
    {
        EXPECT_EQ(graphic.GetChassis().GetMesh(), graphic.GetWheel(wheel).GetMesh()) << wheel;
    }
    // The fallback does not work the other way: an empty front name takes the mesh off the front
    // wheels, and only the rear ones have one.
    graphic.SetWheelMeshes("", mesh);
    EXPECT_FALSE(graphic.GetWheel(1).GetMesh().IsValid());
    EXPECT_TRUE(graphic.GetWheel(2).GetMesh().IsValid());
    EXPECT_TRUE(graphic.GetWheel(3).GetMesh().IsValid());

    EXPECT_TRUE(graphic.IsVisible());
    graphic.SetVisible(false);
    EXPECT_FALSE(graphic.IsVisible());
    for (size_t wheel = 0; wheel < RacecarGraphic::kWheelCount; ++wheel)
    {
        EXPECT_FALSE(graphic.GetWheel(wheel).IsVisible()) << wheel;
    }
    graphic.SetVisible(true);
    EXPECT_TRUE(graphic.GetWheel(3).IsVisible());
    // Failed EXPECT checks do not end the test, so the file is still removed.
    std::remove(mesh.c_str());
}

} // namespace
