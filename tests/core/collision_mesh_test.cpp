/*
 * Checks merging collision meshes and moving their vertices by a matrix. The tests build their
 * input from the same four-vertex, two-triangle square in the y = 0 plane, made anew at each call,
 * so a changed mesh cannot alter the expected values. Whole-number results are compared exactly
 * and the rotated ones with a tolerance.
 */
#include "core/collision_mesh.h"
#include "moravel/math/mv_matrix.h"

#include <gtest/gtest.h>
#include <vector>

using Moravel::Core::uint32;
using Moravel::Math::Vector3;
using Vantorra::CollisionMesh;

namespace
{

// Two triangles sharing an edge.
CollisionMesh Quad()
{
    CollisionMesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    mesh.indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

TEST(CollisionMesh, AppendingTwiceOffsetsTheSecondIndices)
{
    CollisionMesh merged;
    merged.Append(Quad(), Moravel::Math::Matrix4::Identity());
    merged.Append(Quad(), Moravel::Math::Matrix4::Identity());
    EXPECT_EQ(8u, merged.vertices.size());
    // The second copy's indices are raised by the 4 vertices already present, so 0, 2, 3 becomes
    // 4, 6, 7. Equal vertices are stored again, not shared.
    EXPECT_EQ((std::vector<uint32>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}), merged.indices);
    EXPECT_EQ(merged.vertices[1], merged.vertices[5]);
}

TEST(CollisionMesh, AppendedVerticesAreTransformedAsPointsAndTheExistingOnesStay)
{
    CollisionMesh merged = Quad();
    merged.Append(Quad(), Moravel::Math::CreateTranslationMatrix(0, 2, 0));
    for (size_t index = 0; index < 4; ++index)
    {
        EXPECT_EQ(Quad().vertices[index], merged.vertices[index]);
        const Vector3 moved = Quad().vertices[index] + Vector3(0, 2, 0);
        EXPECT_EQ(moved, merged.vertices[index + 4]);
    }

    // A quarter turn about y, then a move: (1, 0, 0) goes to (0, 0, -1) and then by (5, 0, 0).
    Moravel::Math::Matrix4 turnAndMove = Moravel::Math::CreateRotationMatrix({0, 1, 0}, 1.5707964f);
    // Element 12 is the x translation, so (0, 0, -1) ends at (5, 0, -1).
    turnAndMove.m[12] = 5;
    CollisionMesh turned;
    turned.Append(Quad(), turnAndMove);
    EXPECT_NEAR(5.0f, turned.vertices[1].x, 1e-6f);
    EXPECT_NEAR(-1.0f, turned.vertices[1].z, 1e-6f);
}

TEST(CollisionMesh, TransformMovesEveryVertexInPlace)
{
    CollisionMesh mesh = Quad();
    mesh.Transform(Moravel::Math::CreateScaleMatrix(2, 1, 3));
    EXPECT_EQ((std::vector<Vector3>{{0, 0, 0}, {2, 0, 0}, {2, 0, 3}, {0, 0, 3}}), mesh.vertices);
    EXPECT_EQ(Quad().indices, mesh.indices);
}

} // namespace
