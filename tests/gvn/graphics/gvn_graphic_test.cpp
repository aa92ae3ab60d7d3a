/*
 * Checks how scene nodes behave in a hierarchy: when they enter and leave the shared render queue,
 * how local and world transforms are derived from each other, who owns a child, and how long a
 * mesh is held. Nodes queue themselves when constructed, so the tests compare the size of the
 * global queue with a count taken earlier, not with a fixed number. Hiding, moving and clearing
 * act from the parent downwards, while destroying a child also updates its parent. Calls that must
 * be refused are checked by the text of their report and by the unchanged hierarchy.
 */
#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "support/mesh_fixtures.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{

using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::GetRenderQueue;
using Galvanor::Graphics::Graphic;
using Galvanor::Graphics::MeshHandle;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::FirstReportOf;
using VantorraTest::MakeVertex;
namespace Graphics = Galvanor::Graphics;

bool Queued(const Graphic& graphic)
{
    return GetRenderQueue().HasGraphic(&graphic);
}

// Vectors are rows here, so the translation sits in elements 12 to 14. Writing it after the
// rotation is built keeps the offset itself unrotated.
Matrix4 Placement(const Vector3& axis, float radians, const Vector3& offset)
{
    Matrix4 placement = Moravel::Math::CreateRotationMatrix(axis, radians);
    placement.m[12] = offset.x;
    placement.m[13] = offset.y;
    placement.m[14] = offset.z;
    return placement;
}

// The tolerance is absolute and applies to each element. The check does not stop at the first
// mismatch, so a failure lists all the wrong elements.
void ExpectMatrixNear(const Matrix4& expected, const Matrix4& actual, float tolerance = 1e-5f)
{
    for (int index = 0; index < 16; ++index)
    {
        EXPECT_NEAR(expected.m[index], actual.m[index], tolerance) << "element " << index;
    }
}

// A one-triangle mesh from data; the test's own reference goes with the object.
class TriangleMesh
{
public:
    // The corners lie in the z = 0 plane, all at the same distance from (1, 1, 0); the bounding
    // sphere test relies on that.
    TriangleMesh()
        : mHandle(theMeshManager.CreateMeshFromData(
              {MakeVertex(0, 0, 0), MakeVertex(2, 0, 0), MakeVertex(0, 2, 0)}, {0, 1, 2}, 1))
    {
    }
    ~TriangleMesh() { theMeshManager.DestroyMeshReference(mHandle); }
    const MeshHandle& Handle() const { return mHandle; }

private:
    MeshHandle mHandle;
};

TEST(GraphicTest, ANewNodeIsVisibleQueuedAndDrawnInShadowsAndEnvironmentMaps)
{
    Graphic node;
    EXPECT_TRUE(node.IsVisible());
    EXPECT_TRUE(Queued(node));
    EXPECT_EQ(0x18u, node.GetFlags());
    // HasFlags wants every requested bit: an empty request is met, and Transparent with
    // CastsShadows is not, although CastsShadows alone is set.
    EXPECT_TRUE(node.HasFlags(0));
    EXPECT_TRUE(node.HasFlags(Graphics::CastsShadows | Graphics::InEnvironmentMaps));
    EXPECT_FALSE(node.HasFlags(Graphics::Transparent | Graphics::CastsShadows));
    EXPECT_EQ(Graphics::InvalidMaterialHandle(), node.GetMaterial());
    EXPECT_FALSE(node.GetMesh().IsValid());
    EXPECT_FALSE(node.GetRenderShader().IsValid());
    EXPECT_FALSE(node.IsStatic());
    EXPECT_EQ(Matrix4(), node.GetTransform());

    node.SetCastsShadows(false);
    node.AddFlags(Graphics::DoubleSided);
    // From 0x18, dropping CastsShadows clears 0x08 and DoubleSided adds 0x02, which leaves 0x12.
    // The remaining 0x10 is InEnvironmentMaps.
    EXPECT_EQ(0x12u, node.GetFlags());
    node.SetInEnvironmentMaps(false);
    node.RemoveFlags(Graphics::DoubleSided);
    EXPECT_EQ(0u, node.GetFlags());
    node.MakeStatic();
    EXPECT_TRUE(node.IsStatic());
}

TEST(GraphicTest, HidingTakesTheNodeAndItsDirectChildrenOutOfTheQueue)
{
    Graphic parent;
    Graphic child;
    Graphic grandchild;
    parent.AddGraphic(&child);
    child.AddGraphic(&grandchild);

    child.SetVisible(true);
    EXPECT_TRUE(Queued(child)) << "showing a visible node changes nothing";

    parent.SetVisible(false);
    EXPECT_FALSE(Queued(parent));
    EXPECT_FALSE(Queued(child));
    EXPECT_TRUE(Queued(grandchild)) << "only direct children follow";

    // Hidden by its own call, the grandchild must stay out later even when both of its ancestors
    // are shown.
    grandchild.SetVisible(false);
    // The hide has to come first: showing a node that is already visible does nothing, so the
    // check on the hidden parent would not be exercised.
    child.SetVisible(false);
    child.SetVisible(true);
    EXPECT_FALSE(Queued(child)) << "its parent is hidden";
    EXPECT_FALSE(Queued(grandchild));

    // Showing the parent queues its direct children again if they are visible themselves, which
    // the child is after the hide and show above.
    parent.SetVisible(true);
    EXPECT_TRUE(Queued(parent));
    EXPECT_TRUE(Queued(child));
    EXPECT_FALSE(Queued(grandchild)) << "hidden itself";

    // Attaching to a hidden parent takes a node out; removing it from there brings it back.
    Graphic other;
    parent.SetVisible(false);
    parent.AddGraphic(&other);
    EXPECT_FALSE(Queued(other));
    parent.RemoveGraphic(&other);
    EXPECT_TRUE(Queued(other));
    EXPECT_EQ(nullptr, other.GetParent());
}

TEST(GraphicTest, TransformsFollowTheParentWhenSet)
{
    Graphic parent;
    Graphic child;
    Graphic grandchild;
    // A rotation and an offset without scale, so distances and angles survive; scaled and sheared
    // parents have their own test.
    parent.SetTransform(Placement(Vector3(0, 1, 0), 0.7f, Vector3(3, -2, 5)));
    const Matrix4 childWorld = Placement(Vector3(1, 1, 0), 1.3f, Vector3(-1, 4, 2));
    child.SetTransform(childWorld);

    // The child was placed while it had no parent. Attaching leaves its matrices alone, so its
    // local transform fits the new parent only after the world transform is set again below.
    parent.AddGraphic(&child);
    child.AddGraphic(&grandchild);
    EXPECT_EQ(childWorld, child.GetTransform()) << "attaching recomputes nothing";

    // Under a rigid parent the local transform reproduces the requested world transform.
    child.SetTransform(childWorld);
    ExpectMatrixNear(childWorld, child.GetTransform());
    Matrix4 recomposed;
    // The local matrix comes first and the parent's second. The order matters because a rotation
    // and a translation do not commute.
    Moravel::Math::MultiplyMatrices(&recomposed, &child.GetLocalTransform(), &parent.GetTransform());
    ExpectMatrixNear(childWorld, recomposed);

    // Moving the parent carries the child and grandchild along.
    grandchild.SetLocalTransform(Moravel::Math::CreateTranslationMatrix(0, 0, 1));
    // This replaces the parent's rotation and offset altogether. The child's local transform is
    // untouched, so its new world must be that local times the new parent matrix.
    parent.SetLocalTransform(Moravel::Math::CreateTranslationMatrix(10, 0, 0));
    Matrix4 expectedChild;
    Moravel::Math::MultiplyMatrices(&expectedChild, &child.GetLocalTransform(), &parent.GetTransform());
    ExpectMatrixNear(expectedChild, child.GetTransform());
    Matrix4 expectedGrandchild;
    // Composed with the child's refreshed world, not the parent's, so the update must reach the
    // second level after the first.
    Moravel::Math::MultiplyMatrices(&expectedGrandchild, &grandchild.GetLocalTransform(),
                                    &child.GetTransform());
    ExpectMatrixNear(expectedGrandchild, grandchild.GetTransform());
}

// Applies the first matrix first. A scale of 2 followed by a move of 1 along x takes x = 1 to 3;
// the other order would give 4.
Matrix4 Product(const Matrix4& first, const Matrix4& second)
{
    Matrix4 product;
    Moravel::Math::MultiplyMatrices(&product, &first, &second);
    return product;
}

TEST(GraphicTest, AWorldTransformSetUnderAScaledParentIsKept)
{
    Matrix4 sheared;
    sheared.m[4] = 0.75f; // y leans into x
    const Matrix4 turned = Placement(Vector3(1, 2, 0), 0.9f, Vector3(-3, 7, 1));
    // Each parent rules out a shortcut for inverting its matrix. Transposing works for a pure
    // rotation, but for scale 2 it gives 2 where 0.5 is needed. The tiny prop has a determinant of
    // about 1e-6, which a coarse test for zero would take as singular, and the mirrored one has a
    // negative determinant.
    const struct
    {
        const char* parent;
        Matrix4 world;
    } parents[] = {
        {"uniform scale 2", Moravel::Math::CreateScaleMatrix(2, 2, 2)},
        {"uneven scale, turned and moved", Product(Moravel::Math::CreateScaleMatrix(2, 0.5f, 3), turned)},
        {"a tiny prop", Product(Moravel::Math::CreateScaleMatrix(0.01f, 0.01f, 0.01f), turned)},
        {"sheared", Product(sheared, turned)},
        {"mirrored", Moravel::Math::CreateScaleMatrix(-1, 1, 1)},
    };
    const Matrix4 wanted = Placement(Vector3(0, 1, 1), 1.1f, Vector3(4, -2, 6));
    for (const auto& entry : parents)
    {
        SCOPED_TRACE(entry.parent);
        VantorraTest::ThrowOnErrorScope anyReportFails;
        Graphic parent;
        Graphic child;
        Graphic grandchild;
        parent.SetTransform(entry.world);
        parent.AddGraphic(&child);
        child.AddGraphic(&grandchild);
        grandchild.SetLocalTransform(Moravel::Math::CreateTranslationMatrix(0, 0, 1));

        child.SetTransform(wanted);
        // Looser than the default tolerance: under the 0.01 scale the local matrix holds elements
        // of about 100 and more, and multiplying back magnifies their rounding.
        ExpectMatrixNear(wanted, child.GetTransform(), 1e-4f);
        // Checks that the stored local transform really leads to the world transform, so the
        // requested matrix was not merely copied into the child.
        ExpectMatrixNear(Product(child.GetLocalTransform(), entry.world), child.GetTransform(), 1e-4f);
        ExpectMatrixNear(Product(Moravel::Math::CreateTranslationMatrix(0, 0, 1), wanted),
                         grandchild.GetTransform(), 1e-4f);
    }
}

TEST(GraphicTest, AFlattenedParentStillGivesAFiniteWorld)
{
    VantorraTest::ThrowOnErrorScope anyReportFails;
    Graphic parent;
    Graphic child;
    // The zero y scale makes the determinant 0, so no inverse exists. Dividing by it would spread
    // infinities or NaNs into the child's matrices.
    parent.SetTransform(
        Product(Moravel::Math::CreateScaleMatrix(1, 0, 1), Moravel::Math::CreateTranslationMatrix(2, 3, 4)));
    parent.AddGraphic(&child);
    child.SetTransform(Moravel::Math::CreateTranslationMatrix(5, 6, 7));
    // No local transform reaches y = 6 through a zero y scale; x and z still land.
    for (const float element : child.GetTransform().m)
    {
        EXPECT_TRUE(std::isfinite(element));
    }
    // The offsets trace as x = 3 * 1 + 2 = 5 and z = 3 * 1 + 4 = 7, while any local y gives y * 0
    // + 3 = 3.
    EXPECT_NEAR(5.0f, child.GetTransform().m[12], 1e-5f);
    EXPECT_NEAR(3.0f, child.GetTransform().m[13], 1e-5f);
    EXPECT_NEAR(7.0f, child.GetTransform().m[14], 1e-5f);
}

TEST(GraphicTest, RemovedChildrenKeepTheirPlaceAndManagedOnesAreDestroyed)
{
    Graphic parent;
    parent.SetTransform(Moravel::Math::CreateTranslationMatrix(5, 0, 0));
    Graphic borrowed;
    parent.AddGraphic(&borrowed);
    borrowed.SetLocalTransform(Moravel::Math::CreateTranslationMatrix(0, 1, 0));

    // Removal turns the world transform into the local one: (0, 1, 0) under a parent at (5, 0, 0)
    // becomes (5, 1, 0), so the node does not jump.
    parent.RemoveGraphic(&borrowed);
    EXPECT_EQ(nullptr, borrowed.GetParent());
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_EQ(Moravel::Math::CreateTranslationMatrix(5, 1, 0), borrowed.GetLocalTransform());
    EXPECT_EQ(borrowed.GetLocalTransform(), borrowed.GetTransform());

    const size_t queued = GetRenderQueue().GetGraphics().size();
    Graphic* managed = new Graphic();
    // The parent owns the node from here on. After the removal below the pointer dangles, which is
    // why only the queue's size is checked.
    parent.AddManagedGraphic(managed);
    EXPECT_EQ(queued + 1, GetRenderQueue().GetGraphics().size());
    parent.RemoveGraphic(managed);
    EXPECT_EQ(queued, GetRenderQueue().GetGraphics().size()) << "destroyed, so out of the queue";

    EXPECT_EQ("gvnError: Cannot remove a graphic that does not belong to this parent.",
              FirstReportOf([&] { parent.RemoveGraphic(&borrowed); }));

    parent.AddGraphic(&borrowed);
    parent.AddManagedGraphic(new Graphic());
    // Hiding takes both children out of the queue first, so the clear has to bring the borrowed
    // one back by itself.
    parent.SetVisible(false);
    parent.ClearGraphics();
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_EQ(nullptr, borrowed.GetParent());
    EXPECT_TRUE(Queued(borrowed)) << "no longer hidden by the parent";
    EXPECT_EQ(queued - 1, GetRenderQueue().GetGraphics().size())
        << "the hidden parent is out, the managed child destroyed";
}

TEST(GraphicTest, AGraphicHasOneParentAndNoCycles)
{
    Graphic first;
    Graphic second;
    Graphic child;
    first.AddGraphic(&child);
    // Adding it as managed is the harsher case: the child lives on the stack, and a second owner
    // would delete it.
    EXPECT_EQ("gvnError: Cannot add a graphic that already has a parent.",
              FirstReportOf([&] { second.AddManagedGraphic(&child); }));
    EXPECT_EQ(&first, child.GetParent());
    EXPECT_TRUE(second.GetChildren().empty()) << "refused, so the second parent cannot destroy it";
    EXPECT_EQ("gvnError: Cannot add a graphic that already has a parent.",
              FirstReportOf([&] { first.AddGraphic(&child); }));
    EXPECT_EQ(1u, first.GetChildren().size());

    Graphic loner;
    EXPECT_EQ("gvnError: Cannot add a graphic to itself or to its own descendant.",
              FirstReportOf([&] { loner.AddGraphic(&loner); }));
    EXPECT_EQ(nullptr, loner.GetParent());
    // The first node has no parent, so the rule of one parent does not stop this call; only the
    // check for descendants can.
    EXPECT_EQ("gvnError: Cannot add a graphic to itself or to its own descendant.",
              FirstReportOf([&] { child.AddGraphic(&first); }));
    EXPECT_TRUE(child.GetChildren().empty());
}

TEST(GraphicTest, ADestroyedGraphicLeavesItsParentAndTheQueueAndFreesItsChildren)
{
    // Counted before any node of this test exists, so the final count of two more stands for the
    // parent and the borrowed node.
    const size_t queued = GetRenderQueue().GetGraphics().size();
    Graphic parent;
    Graphic borrowed;
    borrowed.SetTransform(Moravel::Math::CreateTranslationMatrix(1, 2, 3));
    {
        // Destroyed at the end of the block while hidden and attached, with one borrowed and one
        // managed child, so its destructor meets every case at once.
        Graphic middle;
        parent.AddGraphic(&middle);
        middle.AddGraphic(&borrowed);
        middle.AddManagedGraphic(new Graphic());
        middle.SetVisible(false);
        EXPECT_FALSE(Queued(borrowed));
    }
    EXPECT_TRUE(parent.GetChildren().empty()) << "no dangling child entry";
    EXPECT_EQ(nullptr, borrowed.GetParent());
    EXPECT_EQ(borrowed.GetTransform(), borrowed.GetLocalTransform());
    EXPECT_TRUE(Queued(borrowed)) << "a visible detached node draws again";
    EXPECT_EQ(queued + 2, GetRenderQueue().GetGraphics().size())
        << "the middle and its managed child are gone";

    // A managed child destroyed directly does not leave its owner to destroy it again.
    Graphic* managed = new Graphic();
    parent.AddManagedGraphic(managed);
    delete managed;
    EXPECT_TRUE(parent.GetChildren().empty());
}

TEST(GraphicTest, TheQueueHoldsANodeOnce)
{
    Graphic node;
    Graphics::RenderQueue& queue = GetRenderQueue();
    const size_t queued = queue.GetGraphics().size();
    // The constructor has already queued the node, so this add is a duplicate and reports false.
    EXPECT_FALSE(queue.AddGraphic(&node));
    EXPECT_EQ(queued, queue.GetGraphics().size());

    Graphics::RenderQueue other;
    EXPECT_FALSE(other.AddGraphic(&node)) << "a node belongs to one queue";
    queue.RemoveGraphic(&node);
    // The repeated removal must have no effect: the count drops by one, not two.
    queue.RemoveGraphic(&node);
    EXPECT_EQ(queued - 1, queue.GetGraphics().size());
    EXPECT_TRUE(other.AddGraphic(&node));
    EXPECT_TRUE(other.HasGraphic(&node));
    EXPECT_FALSE(queue.HasGraphic(&node));
    // The node has to leave this queue before the shared one accepts it again.
    other.RemoveGraphic(&node);
    EXPECT_TRUE(queue.AddGraphic(&node));
}

TEST(GraphicTest, MeshesAreHeldAndReleased)
{
    // Declared before the node, so the node is destroyed first, while the fixture still holds its
    // mesh reference.
    TriangleMesh triangle;
    Graphic node;
    // An arbitrary value that must survive: without a mesh the radius is 0 and the centre is not
    // written.
    Vector3 centre(7, 7, 7);
    EXPECT_EQ(0.0f, node.ComputeBoundingSphere(centre));
    EXPECT_EQ(Vector3(7, 7, 7), centre);

    node.SetMesh(triangle.Handle());
    EXPECT_EQ(triangle.Handle(), node.GetMesh());
    EXPECT_TRUE(Graphics::IsVisualMeshRegistered(triangle.Handle()));
    // The centre is (1, 1, 0), and each corner is sqrt(1 + 1) = 1.4142135 away from it.
    EXPECT_NEAR(1.4142135f, node.ComputeBoundingSphere(centre), 1e-5f);
    EXPECT_EQ(Vector3(1, 1, 0), centre);

    node.SetMesh(std::string());
    EXPECT_FALSE(node.GetMesh().IsValid());
    // The fixture still holds the mesh, so the registration ended because the node let go, not
    // because the mesh was destroyed.
    EXPECT_FALSE(Graphics::IsVisualMeshRegistered(triangle.Handle()));
}

} // namespace
