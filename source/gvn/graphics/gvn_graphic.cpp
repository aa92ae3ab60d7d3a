/*
 * Keeps three things in step for a tree of drawable nodes: world and local matrices, parent and
 * child links, and membership in the render queue. A transform setter fixes the node's own pair of
 * matrices first and then walks down, since each child's world is built from its parent's.
 * Linking, unlinking and visibility changes add or remove nodes in the queue, because a child of a
 * hidden parent stays out of it while keeping its own visible flag. Mesh, material and uniform
 * setters just store what the queue reads later.
 */
#include "gvn/graphics/gvn_graphic.h"

#include "gvn/graphics/gvn_render_queue.h"
#include "moravel/core/mv_error_report.h"

#include <algorithm>
#include <cstring>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

void EraseEvery(std::vector<Graphic*>& list, const Graphic* node)
{
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
}

} // namespace

Graphic::Graphic() : Graphic(GetRenderQueue()) {}

Graphic::Graphic(RenderQueue& queue)
    : mParent(nullptr), mQueue(&queue), mMaterial(InvalidMaterialHandle()),
      mAnimation(InvalidAnimationHandle()), mFlags(CastsShadows | InEnvironmentMaps), mVisible(true),
      mStatic(false), mBackground(false), mShadowLookupSplit(false), mQueuedIn(nullptr), mQueueSlot(0)
{
    // Comes last, when every member has its value: the queue is a friend that reads the node and
    // records its slot in it.
    mQueue->AddGraphic(this);
}

Graphic::~Graphic()
{
    if (nullptr != mQueuedIn)
    {
        mQueuedIn->RemoveGraphic(this);
    }
    if (nullptr != mParent)
    {
        // The parent must not keep a dangling entry, nor destroy this node a second time.
        EraseEvery(mParent->mChildren, this);
        EraseEvery(mParent->mOwned, this);
        mParent = nullptr;
    }
    // Borrowed children go on alone; owned ones go with their owner.
    while (!mChildren.empty())
    {
        // Detach shortens mChildren, so the last entry is fetched anew on each pass. A borrowed
        // child that was hidden only through this node returns to its queue.
        Graphic* child = mChildren.back();
        if (!Detach(child) && child->mVisible)
        {
            child->mQueue->AddGraphic(child);
        }
    }
}

bool Graphic::IsSelfOrAncestor(const Graphic* node) const
{
    // The walk begins at this node, so a node counts as its own ancestor.
    for (const Graphic* ancestor = this; nullptr != ancestor; ancestor = ancestor->mParent)
    {
        if (ancestor == node)
        {
            return true;
        }
    }
    return false;
}

void Graphic::Attach(Graphic* child, bool managed)
{
    if (nullptr != child->mParent)
    {
        ReportError(__FILE__, __LINE__, "gvnError: Cannot add a graphic that already has a parent.");
        return;
    }
    // A cycle would make this upward walk and the downward transform refresh run without end.
    if (IsSelfOrAncestor(child))
    {
        ReportError(__FILE__, __LINE__, "gvnError: Cannot add a graphic to itself or to its own descendant.");
        return;
    }
    child->mParent = this;
    mChildren.push_back(child);
    if (managed)
    {
        mOwned.push_back(child);
    }
    // The child leaves the queue but its mVisible is untouched, so showing this node later can
    // bring it back.
    if (!mVisible)
    {
        child->mQueue->RemoveGraphic(child);
    }
}

void Graphic::AddGraphic(Graphic* child)
{
    Attach(child, false);
}

void Graphic::AddManagedGraphic(Graphic* child)
{
    Attach(child, true);
}

bool Graphic::Detach(Graphic* child)
{
    // Cleared before the delete below, so the child's destructor does not reach back into this
    // node's lists.
    child->mParent = nullptr;
    child->mLocal = child->mWorld;
    EraseEvery(mChildren, child);
    const auto owned = std::find(mOwned.begin(), mOwned.end(), child);
    if (mOwned.end() == owned)
    {
        return false;
    }
    mOwned.erase(owned);
    // After a true result the child pointer is dangling; callers must test the result before they
    // read the child.
    delete child;
    return true;
}

void Graphic::RemoveGraphic(Graphic* child)
{
    if (child->mParent != this)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnError: Cannot remove a graphic that does not belong to this parent.");
        // Going on would orphan a child that another parent still lists.
        return;
    }
    // Detach has to stand first: when it returns true the child is gone, and the short circuit
    // keeps child->mVisible from being read.
    if (!Detach(child) && !mVisible && child->mVisible)
    {
        child->mQueue->AddGraphic(child);
    }
}

void Graphic::ClearGraphics()
{
    for (auto entry = mChildren.rbegin(); entry != mChildren.rend(); ++entry)
    {
        Graphic* child = *entry;
        child->mParent = nullptr;
        child->mLocal = child->mWorld;
        // As with RemoveGraphic: a child hidden only by this node shows again on its own.
        if (!mVisible && child->mVisible)
        {
            child->mQueue->AddGraphic(child);
        }
    }
    // Every child is unlinked and the list emptied before the first delete, so no destructor finds
    // a parent to edit while the owned list is being taken apart.
    mChildren.clear();
    while (!mOwned.empty())
    {
        Graphic* child = mOwned.back();
        mOwned.pop_back();
        delete child;
    }
}

void Graphic::ComputeWorldTransform()
{
    if (nullptr == mParent)
    {
        mWorld = mLocal;
        return;
    }
    // Local first, then parent: under a parent moved by (10, 0, 0), a local offset of (2, 0, 0)
    // ends at (12, 0, 0).
    Moravel::Math::MultiplyMatrices(&mWorld, &mLocal, &mParent->mWorld);
}

void Graphic::RefreshTransforms()
{
    ComputeWorldTransform();
    RefreshChildTransforms();
}

void Graphic::RefreshChildTransforms()
{
    // This node's mWorld must already be up to date, as every child multiplies by it.
    for (Graphic* child : mChildren)
    {
        child->RefreshTransforms();
    }
}

void Graphic::SetTransform(const Matrix4& world)
{
    mWorld = world;
    if (nullptr != mParent)
    {
        // The full inverse, so a node placed under a scaled or sheared parent lands where it was asked
        // to. A flattened parent (a zero scale) has no inverse and no local transform can reach every
        // world; the rotation-and-translation inverse then gives a finite, nearby placement.
        Matrix4 parentInverse;
        if (!Moravel::Math::ComputeInverse(&parentInverse, &mParent->mWorld))
        {
            Moravel::Math::ComputeRigidInverse(&parentInverse, &mParent->mWorld);
        }
        // Undoes the product in ComputeWorldTransform: world (12, 0, 0) under a parent at (10, 0,
        // 0) gives local (2, 0, 0).
        Moravel::Math::MultiplyMatrices(&mLocal, &world, &parentInverse);
    }
    else
    {
        mLocal = world;
    }
    // Computed again from the local matrix, so mWorld holds what the tree really yields; under a
    // flattened parent that can differ from the matrix asked for.
    ComputeWorldTransform();
    RefreshChildTransforms();
}

void Graphic::SetLocalTransform(const Matrix4& local)
{
    mLocal = local;
    ComputeWorldTransform();
    RefreshChildTransforms();
}

void Graphic::SetMesh(const std::string& meshFile)
{
    if (meshFile.empty())
    {
        mMesh.Assign(MeshHandle());
        return;
    }
    // The loader's reference and registration pass to the holder, which then owns exactly one of each.
    const MeshHandle loaded = LoadVisualMesh(meshFile);
    // The holder takes its own reference before the loader's is given back, so the mesh is never
    // without one in between.
    mMesh.Assign(loaded);
    if (loaded.IsValid())
    {
        UnregisterVisualMesh(loaded);
        Core::theMeshManager.DestroyMeshReference(loaded);
    }
}

void Graphic::SetMesh(const MeshHandle& mesh)
{
    mMesh.Assign(mesh);
}

ShaderHandle Graphic::GetRenderShader() const
{
    if (mShader.IsValid())
    {
        return mShader;
    }
    if (mMaterial != InvalidMaterialHandle())
    {
        const ShaderHandle& materialShader = Graphics::GetMaterial(mMaterial).GetShader();
        if (materialShader.IsValid())
        {
            return materialShader;
        }
    }
    return InvalidShaderHandle();
}

void Graphic::SetMaterial(const std::string& materialFile)
{
    mMaterial = materialFile.empty() ? InvalidMaterialHandle() : LoadMaterial(materialFile);
    CopyMaterialSwitches();
}

void Graphic::SetMaterial(const MaterialHandle& material)
{
    mMaterial = material;
    CopyMaterialSwitches();
}

// The switches are copied, not looked up at draw time: a later change to the material reaches the
// node at the next SetMaterial, which also overwrites Transparent and DoubleSided flags set by
// hand. The other flags stay.
void Graphic::CopyMaterialSwitches()
{
    const Material& material = Graphics::GetMaterial(mMaterial);
    SetFlags(Transparent, material.IsTransparent());
    SetFlags(DoubleSided, material.IsDoubleSided());
}

void Graphic::SetAnimation(const std::string& animationFile, bool shared)
{
    if (!shared)
    {
        ReportError(__FILE__, __LINE__, "Not Yet Supported, sorry to waste your memory!");
    }
    mAnimation = theAnimationManager.CreateAnimation(animationFile);
}

void Graphic::SetAnimation(const AnimationHandle&)
{
    ReportError(__FILE__, __LINE__, "Not Yet Supported, sorry to waste your memory!");
}

void Graphic::StoreUniform(const std::string& name, const float* values, uint8 count)
{
    UniformValue& stored = mUniforms[name];
    // An integer has count 0 but still fills one float's bytes. The count may not exceed 16, the
    // size of the array; floats past it keep older values, which the count tells readers to
    // ignore.
    std::memcpy(stored.values, values, sizeof(float) * (0 == count ? 1 : count));
    stored.count = count;
}

void Graphic::SetUniform(const std::string& name, int value)
{
    float bits;
    // The bits are copied rather than converted, since a float cannot hold every int exactly:
    // 16777217 would become 16777216. ApplyUniforms reverses the copy.
    std::memcpy(&bits, &value, sizeof(bits));
    StoreUniform(name, &bits, 0);
}

void Graphic::SetUniform(const std::string& name, float value)
{
    StoreUniform(name, &value, 1);
}

void Graphic::SetUniform(const std::string& name, const Vector3& value)
{
    const float values[3] = {value.x, value.y, value.z};
    StoreUniform(name, values, 3);
}

void Graphic::SetUniform(const std::string& name, float x, float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    StoreUniform(name, values, 4);
}

void Graphic::SetUniform(const std::string& name, const Matrix4& value)
{
    StoreUniform(name, value.m, 16);
}

void Graphic::ApplyUniforms() const
{
    for (const auto& entry : mUniforms)
    {
        const UniformValue& value = entry.second;
        if (0 == value.count)
        {
            int integer;
            std::memcpy(&integer, value.values, sizeof(integer));
            theShaderManager.SetShaderUniform(mShader, entry.first, integer);
        }
        else
        {
            theShaderManager.SetShaderUniformFloats(mShader, entry.first, value.values, value.count);
        }
    }
}

void Graphic::SetVisible(bool visible)
{
    if (visible == mVisible)
    {
        return;
    }
    mVisible = visible;
    // A node shown under a hidden parent fails this test and goes on to the removal below: its
    // flag is now true, yet it stays out of the queue until the parent is shown.
    if (visible && (nullptr == mParent || mParent->mVisible))
    {
        mQueue->AddGraphic(this);
        for (Graphic* child : mChildren)
        {
            // Children hidden on their own account stay hidden when the parent appears.
            if (child->mVisible)
            {
                child->mQueue->AddGraphic(child);
            }
        }
        return;
    }
    mQueue->RemoveGraphic(this);
    for (Graphic* child : mChildren)
    {
        child->mQueue->RemoveGraphic(child);
    }
}

void Graphic::SetFlags(const uint32& mask, bool on)
{
    // With flags 24 (CastsShadows and InEnvironmentMaps), turning on Transparent gives 25; turning
    // off CastsShadows then gives 17.
    mFlags = on ? (mFlags | mask) : (mFlags & ~mask);
}

float Graphic::ComputeBoundingSphere(Vector3& centre) const
{
    if (!GetMesh().IsValid())
    {
        return 0.0f;
    }
    const Core::MeshData* mesh = Core::theMeshManager.GetMesh(GetMesh());
    // A valid handle may still find no mesh data, which counts as having no mesh.
    return nullptr == mesh ? 0.0f : mesh->ComputeBoundingSphere(centre);
}

} // namespace Graphics
} // namespace Galvanor
