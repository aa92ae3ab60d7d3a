/*
 * Lets a Bullet world draw a box through the visualizer and reads the lines back from the engine's
 * visualisation, then checks that clearing empties both the per-frame and the persistent lines.
 */
#include "physics/bullet_visualizer.h"
#include "physics/dynamic_objects.h"
#include "physics/visualization_line_queue.h"
#include "support/bullet_test_world.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Graphics::Vertex3D;

// Without a queue of its own the visualizer draws into the engine's debug visualisation.
TEST(VisualizationLineQueueTest, BulletsLinesReachTheEngineVisualisation)
{
    Physics::BulletVisualizer visualizer;
    auto* queue = dynamic_cast<Physics::VisualizationLineQueue*>(&visualizer.GetLines());
    ASSERT_NE(nullptr, queue);
    Galvanor::Graphics::Visualization& visualization = queue->GetVisualization();

    VantorraTest::BulletTestWorld world;
    world.World().setDebugDrawer(&visualizer);
    // Bullet draws no shapes in debugDrawWorld unless the wireframe mode is set.
    visualizer.setDebugMode(btIDebugDraw::DBG_DrawWireframe);
    Physics::DynamicBox box(1.0f, 2, 4, 6);
    box.AddToWorld(world.World());
    world.World().debugDrawWorld();

    // Twelve edges of the box, opaque white, as per-frame lines.
    ASSERT_EQ(24u, visualization.GetLines().size());
    for (const Vertex3D& vertex : visualization.GetLines())
    {
        // The box of 2 x 4 x 6 sits at the origin, so its corners lie at half of each size: 1 in x
        // and 3 in z.
        EXPECT_NEAR(1.0f, std::abs(vertex.x), 1e-4f);
        EXPECT_NEAR(3.0f, std::abs(vertex.z), 1e-4f);
        EXPECT_EQ(0xFFFFFFFFu, vertex.color);
    }

    visualization.AddPersistentLine(Moravel::Math::Vector3(), Moravel::Math::Vector3(1, 1, 1), 0xFF00FF00);
    visualizer.ClearVisuals();
    EXPECT_TRUE(visualization.GetLines().empty());
    EXPECT_TRUE(visualization.GetPersistentLines().empty()) << "the visualizer clears persistent lines too";

    world.World().setDebugDrawer(nullptr);
    // Locals are destroyed in reverse order, the box before the world, so the box has to leave the
    // world while both still exist.
    box.RemoveFromWorld();
}

} // namespace
