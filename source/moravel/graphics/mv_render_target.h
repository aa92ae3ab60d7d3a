#pragma once

// An off-screen frame buffer with up to four colour textures and a depth texture or depth
// render buffer, all of one size. Drawing goes into it between BindRenderTarget and
// UnbindRenderTarget; its textures are ordinary texture-manager handles, so sprites and
// shaders can sample them. Every live target is on a process-wide list so that all of them
// can drop and rebuild their GL objects with the graphics context. Needs the shader path.

#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <vector>

namespace mvImplementation
{
struct RenderTargetData;
} // namespace mvImplementation

namespace Moravel
{
namespace Graphics
{

class RenderTarget
{
public:
    // Colour attachment 0 of colorFormat; attachments 1 to 3 none. Needs a graphics context.
    RenderTarget(const PixelSpace& width, const PixelSpace& height, TextureFormat colorFormat,
                 TextureFormat depthFormat);
    // Colour attachment i of colorFormats[i] for the first four entries.
    RenderTarget(const PixelSpace& width, const PixelSpace& height, const std::vector<TextureFormat>& colorFormats,
                 TextureFormat depthFormat);
    ~RenderTarget();

    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void BindRenderTarget(Core::uint16 mipLevel);
    void UnbindRenderTarget();
    void BindRenderTargetTexture(Core::uint8 colorIndex, Core::uint16 mipLevel);
    void UnbindRenderTargetTexture(Core::uint8 colorIndex);
    // Clears the bound target: bind first.
    void ClearRenderTarget(const Color& color);
    // Fills level 0 of every attachment whole, colours with color and depth with 1, and sets the viewport to
    // the target as ClearRenderTarget does. Bind first, with the scissor test off and every write mask on:
    // where textures are best cleared by themselves (mv_texture_clear.h) neither would play a part.
    void ClearAttachments(const Color& color);
    // The same for the rectangle (x, y, width, height) of level 0 only; the viewport is left as it was. Bind
    // first, with the scissor test off and every write mask on.
    void ClearAttachmentsRegion(const Color& color, const int region[4]);
    void CopyMipLevel(Core::uint8 colorIndex, Core::uint16 destinationMipLevel, Core::uint16 sourceMipLevel);

    void SetMipmapMode(bool createMipmaps, bool manualMipmaps);
    unsigned GetMipLevelCount() const;
    void SetManagedPixelData(bool managed);

    TextureHandle GetColorTexture(Core::uint8 index) const;
    TextureHandle GetDepthTexture() const;
    PixelSpace GetWidth() const;
    PixelSpace GetHeight() const;
    float GetAspectRatio() const;
    // The frame buffer's GL name, 0 while it has none.
    unsigned GetOpenGLFramebuffer() const;

    static void CreateGraphicsContext();
    static void DestroyGraphicsContext();

private:
    mvImplementation::RenderTargetData* mData;
};

} // namespace Graphics
} // namespace Moravel
