#pragma once

// Owns the 2D OpenGL textures the framework and the engine draw with: hands out handles,
// shares a texture among everyone who loads the same image file, counts references, keeps
// a table of what is bound on each of 48 texture units so repeat binds cost nothing,
// provides the built-in blank and flat-normal textures, rebuilds file textures after the
// graphics context is lost, and reloads image files that change on disk. Main thread only.

#include "moravel/core/mv_resource_cache.h"
#include "moravel/graphics/implementation/mvi_texture_data.h"
#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/graphics/mv_texture_types.h"
#include "moravel/system/mv_file_watcher.h"

namespace mvImplementation
{

struct TextureHandleSaver
{
};

// Bytes of textures other modules create themselves (text, cube render targets).
void AddTextureMemory(const Moravel::Core::uint32& numberOfBytes);
void ReleaseTextureMemory(const Moravel::Core::uint32& numberOfBytes);

} // namespace mvImplementation

namespace Moravel
{
namespace Graphics
{

using TextureHandle = Core::ResourceHandle<mvImplementation::TextureHandleSaver>;

class TextureManager
{
public:
    static const unsigned kTextureUnitCount = 48;

    TextureManager();

    TextureHandle CreateTextureFromFile(const String& filename, bool createMipmaps);
    TextureHandle CreateTextureFromFileData(const void* fileDataInMemory, int fileSizeInBytes, bool createMipmaps);
    TextureHandle CreateTextureFromPixelData(const PixelSpace& textureWidth, const PixelSpace& textureHeight,
                                             const TextureFormat& format, const void* pixelData, bool createMipmaps);
    // White, without mipmaps, and left bound on the active unit for the caller to set filters.
    TextureHandle CreateBlankTexture(const PixelSpace& textureWidth, const PixelSpace& textureHeight,
                                     const TextureFormat& format);
    // Storage without content, for a render target that clears it on the GPU; left bound on the active unit.
    TextureHandle CreateRenderTexture(const PixelSpace& textureWidth, const PixelSpace& textureHeight,
                                      const TextureFormat& format);
    TextureHandle CreateTextureReference(const TextureHandle& handle);

    void DestroyTexture(const TextureHandle& handle);

    void BindTexture(const TextureHandle& handle);
    void BindTexture(const TextureHandle& handle, const Core::uint8& textureUnit);
    void SetTextureWrapMode(const TextureHandle& handle, const TextureWrap& horizontal, const TextureWrap& vertical);
    void SetTextureWrapMode(const TextureHandle& handle, const TextureWrap& both);
    void SetTextureFilter(const TextureHandle& handle, const TextureFilter& filter);
    // What was set on the texture, and the same set on another one (a render target's texture rebuilt with
    // a new graphics context keeps its sampling this way).
    TextureSampling GetTextureSampling(const TextureHandle& handle) const;
    void ApplyTextureSampling(const TextureHandle& handle, const TextureSampling& sampling);

    PixelSpace GetTextureWidth(const TextureHandle& handle) const;
    PixelSpace GetTextureHeight(const TextureHandle& handle) const;
    unsigned GetOpenGLTexture(const TextureHandle& handle) const;
    // The smallest alpha any read of the texture can return, 0 to 1: 0 for the invalid handle and for
    // textures whose content was drawn rather than uploaded.
    float GetMinimumAlpha(const TextureHandle& handle) const;
    // The handle last bound on the unit through this manager.
    const TextureHandle& GetBoundTexture(const Core::uint8& textureUnit) const;
    Core::uint64 ComputeMemoryUsage() const;

    void CreateGraphicsContext();
    void DestroyGraphicsContext();
    void ReloadModifiedTextures();

private:
    friend void mvImplementation::AddTextureMemory(const Moravel::Core::uint32&);
    friend void mvImplementation::ReleaseTextureMemory(const Moravel::Core::uint32&);

    TextureHandle EnterTexture(const mvImplementation::TextureData& record,
                               const mvImplementation::PixelBuffer& pixels);
    void RebindUnitsHolding(const TextureHandle& handle);
    // Parameters go to the texture bound on unit 0; these bind the target and put back what was there.
    TextureHandle BindForParameters(const TextureHandle& handle);
    void RestoreAfterParameters(const TextureHandle& previous, const TextureHandle& handle);

    Core::ResourceCache<mvImplementation::TextureData, mvImplementation::TextureHandleSaver> mCache;
    TextureHandle mBoundTextures[kTextureUnitCount];
    System::FileWatcher mFileWatcher;
    Core::uint64 mOutsideBytes;
};

extern TextureManager theTextureManager;

// 16 x 16 opaque white, bound by untextured drawing; valid while a graphics context exists.
extern const TextureHandle& kBlankTexture;
// 1 x 1 texel (127, 127, 255, 255), bound for materials without a normal map.
extern const TextureHandle& kFlatNormalTexture;

} // namespace Graphics
} // namespace Moravel
