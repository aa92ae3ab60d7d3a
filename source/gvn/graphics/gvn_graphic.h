#pragma once

// The drawable node of the 3D world: a mesh placed by a world transform, drawn with a material and
// optionally its own shader, with flags that choose the passes that draw it. Nodes form an optional tree:
// a parent places its children and shows or hides them. A node keeps itself in the render queue while it
// is visible, and the queue reads its transform, mesh, material, shader, animation, flags and uniforms
// every frame. Callers own their nodes; the queue and a parent borrow them, except children added with
// AddManagedGraphic, which the parent destroys. Main thread only.

#include "gvn/graphics/gvn_animation_manager.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

class RenderQueue;
RenderQueue& GetRenderQueue();

enum GraphicFlags : uint32
{
    Transparent = 1,
    DoubleSided = 2,
    CastsShadows = 8,
    InEnvironmentMaps = 16,
};

// 16 floats (the identity until set) and how many of them the value uses: 0 for an integer held in the
// bits of the first float, 1, 3, 4 or 16 floats.
struct UniformValue
{
    float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint8 count = 0;
};

class Graphic
{
public:
    // Registers with the process-wide render queue, or with the given one.
    Graphic();
    explicit Graphic(RenderQueue& queue);
    // Leaves the render queue and its parent, detaches its borrowed children and destroys its owned ones.
    ~Graphic();
    Graphic(const Graphic&) = delete;
    Graphic& operator=(const Graphic&) = delete;

    // A child that already has a parent, this node itself or one of its ancestors is refused after a
    // report. The child's world matrix stays as it was until a transform setter runs.
    void AddGraphic(Graphic* child);
    // The same, and this node destroys the child when it removes it.
    void AddManagedGraphic(Graphic* child);
    // The child keeps its world matrix as its local one; a managed child is destroyed.
    void RemoveGraphic(Graphic* child);
    void ClearGraphics();
    Graphic* GetParent() const { return mParent; }
    const std::vector<Graphic*>& GetChildren() const { return mChildren; }

    const Moravel::Math::Matrix4& GetTransform() const { return mWorld; }
    const Moravel::Math::Matrix4& GetLocalTransform() const { return mLocal; }
    // The local transform is found through the inverse of the parent's world matrix, so the node's world
    // becomes the given one under any invertible parent, scaled or not.
    void SetTransform(const Moravel::Math::Matrix4& world);
    void SetLocalTransform(const Moravel::Math::Matrix4& local);

    const MeshHandle& GetMesh() const { return mMesh.GetMeshHandle(); }
    // An empty name leaves the node without a mesh, as does a file that cannot be loaded.
    void SetMesh(const std::string& meshFile);
    void SetMesh(const MeshHandle& mesh);

    const ShaderHandle& GetShader() const { return mShader; }
    void SetShader(const ShaderHandle& shader) { mShader = shader; }
    // The override when valid, else the material's shader; the invalid handle draws with the pass's shader.
    ShaderHandle GetRenderShader() const;

    const MaterialHandle& GetMaterial() const { return mMaterial; }
    // Both copy the material's transparent and double-sided switches into the flags; an empty name gives
    // the default material and clears both.
    void SetMaterial(const std::string& materialFile);
    void SetMaterial(const MaterialHandle& material);

    const AnimationHandle& GetAnimation() const { return mAnimation; }
    // Creates the animation from the file and keeps its handle; only the shared form (the flag true) is
    // supported, the other one is reported first.
    void SetAnimation(const std::string& animationFile, bool shared);
    // Not supported: reported, and nothing changes.
    void SetAnimation(const AnimationHandle& animation);

    void SetUniform(const std::string& name, int value);
    void SetUniform(const std::string& name, float value);
    void SetUniform(const std::string& name, const Moravel::Math::Vector3& value);
    void SetUniform(const std::string& name, float x, float y, float z, float w);
    void SetUniform(const std::string& name, const Moravel::Math::Matrix4& value);
    // Hands every stored value to the node's own shader override.
    void ApplyUniforms() const;
    size_t GetUniformCount() const { return mUniforms.size(); }

    void SetVisible(bool visible);
    bool IsVisible() const { return mVisible; }

    uint32 GetFlags() const { return mFlags; }
    // (flags & mask) == mask, so the empty mask always holds.
    bool HasFlags(const uint32& mask) const { return (mFlags & mask) == mask; }
    void SetFlags(const uint32& mask, bool on);
    void AddFlags(const uint32& mask) { SetFlags(mask, true); }
    void RemoveFlags(const uint32& mask) { SetFlags(mask, false); }
    void SetCastsShadows(bool casts) { SetFlags(CastsShadows, casts); }
    void SetInEnvironmentMaps(bool included) { SetFlags(InEnvironmentMaps, included); }

    // A background node lies behind everything else (the sky, drawn at the far plane): a pass that tests
    // depth may draw it after the other opaque nodes, where the test leaves out every pixel they cover.
    void SetBackground(bool background) { mBackground = background; }
    bool IsBackground() const { return mBackground; }

    // A node whose shadows are looked up only where they can fall (a large receiver such as the sea): while
    // the queue knows where the casters lie, it draws the parts of the node's mesh that a shadow can reach
    // with the node's program, and the others with the build of that program whose switch
    // "uShadowLookupSkipped" is true (see the shader API). Drawn alone, not instanced.
    void SetShadowLookupSplit(bool split) { mShadowLookupSplit = split; }
    bool IsShadowLookupSplit() const { return mShadowLookupSplit; }

    // There is no way back: a static node is drawn only through a static batch of the render queue.
    void MakeStatic() { mStatic = true; }
    bool IsStatic() const { return mStatic; }

    // Radius of the mesh's bounding sphere in mesh coordinates, its centre written; 0 without a mesh,
    // leaving the centre untouched.
    float ComputeBoundingSphere(Moravel::Math::Vector3& centre) const;

private:
    friend class RenderQueue;

    void Attach(Graphic* child, bool managed);
    // Unlinks the child and gives it its world matrix as local one; true when this node owned it.
    bool Detach(Graphic* child);
    bool IsSelfOrAncestor(const Graphic* node) const;
    void ComputeWorldTransform();
    void RefreshTransforms();
    void RefreshChildTransforms();
    void CopyMaterialSwitches();
    void StoreUniform(const std::string& name, const float* values, uint8 count);

    std::unordered_map<std::string, UniformValue> mUniforms;
    Moravel::Math::Matrix4 mWorld;
    Moravel::Math::Matrix4 mLocal;
    std::vector<Graphic*> mChildren;
    std::vector<Graphic*> mOwned;
    Graphic* mParent;
    RenderQueue* mQueue;
    VisualMeshHandle mMesh;
    ShaderHandle mShader;
    MaterialHandle mMaterial;
    AnimationHandle mAnimation;
    uint32 mFlags;
    bool mVisible;
    bool mStatic;
    bool mBackground;
    bool mShadowLookupSplit;
    // Where the queue holds this node: the queue and the slot, so membership is checked at once.
    RenderQueue* mQueuedIn;
    size_t mQueueSlot;
};

} // namespace Graphics
} // namespace Galvanor
