#pragma once

// An off-screen frame buffer whose colour (and optionally depth) attachment is a cube texture, drawn face by
// face; the 3D scene keeps its environment maps in them. Every live target is on a process-wide list so that
// its GL objects can be dropped and rebuilt with the graphics context. Needs the shader path.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_texture_types.h"

namespace gvnImplementation
{
struct CubeRenderTargetData;
} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{

struct EnvironmentMapSettings
{
    // Side of each face in texels; 0 means no map.
    Moravel::Core::uint16 size = 0;
    // Render the map every frame; otherwise once after it is built (and after each new graphics context).
    bool updateEveryFrame = false;
};

class CubeRenderTarget
{
public:
    // The colour format is ColorARGB8 or Unknown (none), the depth format Depth16 or Unknown.
    CubeRenderTarget(const EnvironmentMapSettings& settings, const Moravel::Graphics::TextureFormat& colorFormat,
                     const Moravel::Graphics::TextureFormat& depthFormat);
    ~CubeRenderTarget();
    CubeRenderTarget(const CubeRenderTarget&) = delete;
    CubeRenderTarget& operator=(const CubeRenderTarget&) = delete;

    static void CreateGraphicsContext();
    static void DestroyGraphicsContext();

    // Bind, then bind each face (0 to 5: +x, -x, +y, -y, +z, -z) in turn and draw it, then unbind.
    void BindRenderTarget();
    void BindRenderTargetFace(unsigned face);
    // Regenerates the colour mipmaps and marks the target rendered.
    void UnbindRenderTarget();
    // Clears colour and depth of what is attached now.
    void ClearRenderTarget(const Moravel::Graphics::Color& color);

    void BindColorTexture(bool bind, Moravel::Core::uint8 textureUnit);
    void BindDepthTexture(bool bind, Moravel::Core::uint8 textureUnit);

    bool HasBeenRendered() const;
    void SetManagedPixelData(bool managed);

    Moravel::Core::uint16 GetWidth() const;
    Moravel::Core::uint16 GetHeight() const;
    float GetAspectRatio() const { return 1.0f; }
    // GL names, 0 while absent.
    unsigned GetOpenGLColorTexture() const;
    unsigned GetOpenGLDepthTexture() const;

private:
    gvnImplementation::CubeRenderTargetData* mData;
};

} // namespace Graphics
} // namespace Galvanor
