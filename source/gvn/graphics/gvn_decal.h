#pragma once

// Decals project a material onto the opaque geometry inside a box in the world: the engine draws the decal
// box under the decal's transform with the internal decal program, which finds the surface behind each
// pixel in the render target's depth. Every decal keeps itself in one process-wide list from construction
// to destruction; the render queue draws the visible ones after its opaque graphics. Main thread only; no
// decal may be made or destroyed while the list is drawn.

#include "gvn/graphics/gvn_material.h"
#include "moravel/math/mv_matrix.h"

#include <string>
#include <vector>

namespace Moravel
{
namespace Graphics
{
class RenderTarget;
} // namespace Graphics
} // namespace Moravel

namespace Galvanor
{
namespace Graphics
{

using Moravel::Math::Matrix4;

class Decal
{
public:
    explicit Decal(const Matrix4& transform);
    Decal(const MaterialHandle& material, const Matrix4& transform);
    Decal(const std::string& materialFile, const Matrix4& transform);
    Decal(const Decal& other);
    ~Decal();
    Decal& operator=(const Decal& other) = default;

    const Matrix4& GetTransform() const { return mTransform; }
    void SetTransform(const Matrix4& transform) { mTransform = transform; }
    MaterialHandle GetMaterial() const { return mMaterial; }
    void SetMaterial(const MaterialHandle& material) { mMaterial = material; }
    // An empty name sets the default material; any other loads the material file.
    void SetMaterial(const std::string& materialFile);
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }

private:
    Matrix4 mTransform;
    MaterialHandle mMaterial;
    bool mVisible;
};

// Every live decal, in construction order except where a destroyed one's place was filled by the last.
const std::vector<Decal*>& GetDecals();

// Draws every visible decal into the current render, reading the target's depth texture on unit 5. The
// first call also points the decal program's "sDepthTexture" at unit 5, with or without decals.
void RenderDecals(Moravel::Graphics::RenderTarget* target);

} // namespace Graphics
} // namespace Galvanor
