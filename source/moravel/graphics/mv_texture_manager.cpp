/*
 * Creates, shares, binds, reloads and destroys textures through handles into a reference-counted
 * cache. Creation gathers pixels, fills a record and hands both to one private step that uploads
 * and registers them; render textures skip the pixels. A table of the handle on each texture unit
 * mirrors the GL state, so redundant binds are skipped, and code that binds by other means must
 * bring the two back into step. Unit 0 is the active unit between calls. Records and handles
 * outlive the graphics context, which lets a new context refill textures behind the handles
 * callers already hold.
 */
#include "moravel/graphics/mv_texture_manager.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_image_prefetch.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>

namespace Moravel
{
namespace Graphics
{
namespace
{

using Core::Error::ReportError;
using mvImplementation::PixelBuffer;
using mvImplementation::TextureData;

TextureHandle sBlankTexture;
TextureHandle sFlatNormalTexture;

// Opaque white in the packed 0xAARRGGBB form callers hand in, and the flat normal (127, 127, 255).
const Core::uint32 kFlatNormalPixel = 0xFF7F7FFF;
const PixelSpace kBlankSide = 16;

// Any wrap other than the two repeating ones clamps to the edge.
GLenum ToGLWrap(const TextureWrap& wrap)
{
    switch (wrap)
    {
    case Repeat: return GL_REPEAT;
    case MirroredRepeat: return GL_MIRRORED_REPEAT;
    default: return GL_CLAMP_TO_EDGE;
    }
}

} // namespace

TextureManager theTextureManager;
// Read-only names for the file's own handles. They stay invalid until CreateGraphicsContext first
// runs, and because they are references they show the handles filled in then.
const TextureHandle& kBlankTexture = sBlankTexture;
const TextureHandle& kFlatNormalTexture = sFlatNormalTexture;

TextureManager::TextureManager() : mOutsideBytes(0) {}

// Works on a copy of the record because the upload has to complete it, GL name included, before
// the cache stores it. Registering first would leave the cache with a record that names no
// texture.
TextureHandle TextureManager::EnterTexture(const TextureData& record, const PixelBuffer& pixels)
{
    TextureData entered = record;
    mFileWatcher.WatchFile(entered.filename);
    mvImplementation::GenerateTextureFromOpenGL(pixels.Data(), entered);
    const TextureHandle handle = mCache.CreateResource(entered, entered.filename);
    // The upload left the new texture bound on unit 0; keep the table truthful so the next
    // bind of the texture that was there before is not skipped.
    mBoundTextures[0] = handle;
    return handle;
}

// Loads a file once and shares it. A repeated request adds a reference to the cached texture, and
// the mipmap choice of the first load stands. A failed load registers nothing, so the next request
// tries the file again.
TextureHandle TextureManager::CreateTextureFromFile(const String& filename, bool createMipmaps)
{
    const TextureHandle cached = mCache.GetResourceHandle(filename);
    if (cached.IsValid())
    {
        mCache.IncrementReference(cached);
        return cached;
    }
    // Decoded ahead when start-up asked for it (mvi_image_prefetch.h).
    PixelBuffer pixels = mvImplementation::TakePrefetchedImage(filename);
    if (pixels.Empty())
    {
        pixels = mvImplementation::LoadImageFile(filename);
    }
    if (pixels.Empty())
    {
        return TextureHandle::InvalidHandle();
    }
    TextureData record;
    record.filename = filename;
    record.width = pixels.width;
    record.height = pixels.height;
    record.format = ColorARGB8;
    record.mipmaps = createMipmaps;
    return EnterTexture(record, pixels);
}

// The record gets no file name, so two calls with the same bytes give two separate textures, and
// the walk that rebuilds textures from their files passes over them.
TextureHandle TextureManager::CreateTextureFromFileData(const void* fileDataInMemory, int fileSizeInBytes,
                                                        bool createMipmaps)
{
    const PixelBuffer pixels = mvImplementation::LoadImageFileData(fileDataInMemory, fileSizeInBytes);
    if (pixels.Empty())
    {
        return TextureHandle::InvalidHandle();
    }
    TextureData record;
    record.width = pixels.width;
    record.height = pixels.height;
    record.format = ColorARGB8;
    record.mipmaps = createMipmaps;
    return EnterTexture(record, pixels);
}

TextureHandle TextureManager::CreateTextureFromPixelData(const PixelSpace& textureWidth,
                                                         const PixelSpace& textureHeight, const TextureFormat& format,
                                                         const void* pixelData, bool createMipmaps)
{
    const PixelBuffer pixels = mvImplementation::CopyPixelData(pixelData, textureWidth, textureHeight, format);
    TextureData record;
    record.width = textureWidth;
    record.height = textureHeight;
    record.format = format;
    record.mipmaps = createMipmaps;
    return EnterTexture(record, pixels);
}

TextureHandle TextureManager::CreateBlankTexture(const PixelSpace& textureWidth, const PixelSpace& textureHeight,
                                                 const TextureFormat& format)
{
    const PixelBuffer pixels = mvImplementation::MakeBlankPixelData(textureWidth, textureHeight, format);
    TextureData record;
    record.width = textureWidth;
    record.height = textureHeight;
    record.format = format;
    record.mipmaps = false;
    return EnterTexture(record, pixels);
}

TextureHandle TextureManager::CreateRenderTexture(const PixelSpace& textureWidth, const PixelSpace& textureHeight,
                                                  const TextureFormat& format)
{
    if (0 == textureWidth || 0 == textureHeight)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: The texture width and height must be greater than 0.");
    }
    TextureData record;
    record.width = textureWidth;
    record.height = textureHeight;
    record.format = format;
    record.mipmaps = false;
    // There are no pixels to upload and no file to watch, so this bypasses EnterTexture, but it
    // must update the unit 0 entry in the same way.
    mvImplementation::GenerateEmptyTexture(record);
    const TextureHandle handle = mCache.CreateResource(record, record.filename);
    mBoundTextures[0] = handle;
    return handle;
}

// Returns the same handle with one more reference, so each successful call needs its own
// DestroyTexture. An invalid handle is reported and returned unchanged.
TextureHandle TextureManager::CreateTextureReference(const TextureHandle& handle)
{
    if (!handle.IsValid())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: The textureHandle must be a valid texture handle.");
        return handle;
    }
    mCache.IncrementReference(handle);
    return handle;
}

void TextureManager::DestroyTexture(const TextureHandle& handle)
{
    if (!handle.IsValid())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Attempting to destroy a resource with an invalid handle.");
        return;
    }
    // False means the texture still has other holders: it stays loaded and bound, and only this
    // caller's claim is gone.
    if (!mCache.DecrementReference(handle))
    {
        return;
    }
    // Units are emptied while the texture still exists: unbinding draws the batched quads that may
    // use it, and the table keeps no handle to a destroyed resource.
    for (unsigned unit = 0; unit < kTextureUnitCount; ++unit)
    {
        if (mBoundTextures[unit] == handle)
        {
            BindTexture(TextureHandle::InvalidHandle(), static_cast<Core::uint8>(unit));
        }
    }
    mvImplementation::UnloadTexture(mCache.GetResource(handle));
    mCache.DestroyResource(handle);
}

// Relies on unit 0 being active, which the functions here restore after selecting another unit. An
// invalid handle binds GL texture 0, that is, nothing.
void TextureManager::BindTexture(const TextureHandle& handle)
{
    if (mBoundTextures[0] == handle)
    {
        return;
    }
    // Batched quads are drawn with the binding they were queued under, so they must go out before
    // it changes. The early return above keeps a repeated bind from breaking up the batch.
    mvImplementation::Renderer::FlushQuadBatch();
    mBoundTextures[0] = handle;
    glBindTexture(GL_TEXTURE_2D, handle.IsValid() ? GetOpenGLTexture(handle) : 0);
}

void TextureManager::BindTexture(const TextureHandle& handle, const Core::uint8& textureUnit)
{
    if (textureUnit >= kTextureUnitCount)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: textureUnit out of range.");
        return;
    }
    if (mBoundTextures[textureUnit] == handle)
    {
        return;
    }
    // Flushed before the active unit changes, so the batch is drawn with unit 0 still selected.
    mvImplementation::Renderer::FlushQuadBatch();
    glActiveTexture(GL_TEXTURE0 + textureUnit);
    mBoundTextures[textureUnit] = handle;
    glBindTexture(GL_TEXTURE_2D, handle.IsValid() ? GetOpenGLTexture(handle) : 0);
    glActiveTexture(GL_TEXTURE0);
}

// glTexParameteri changes whatever is bound to the active unit, so the texture has to sit on unit
// 0 first. The previous handle is returned by value because the bind overwrites its table entry.
// Pair each call with RestoreAfterParameters.
TextureHandle TextureManager::BindForParameters(const TextureHandle& handle)
{
    const TextureHandle previous = mBoundTextures[0];
    if (previous != handle)
    {
        BindTexture(handle);
    }
    return previous;
}

void TextureManager::RestoreAfterParameters(const TextureHandle& previous, const TextureHandle& handle)
{
    if (previous != handle)
    {
        BindTexture(previous);
    }
}

void TextureManager::SetTextureWrapMode(const TextureHandle& handle, const TextureWrap& horizontal,
                                        const TextureWrap& vertical)
{
    // The modes are kept in the record as well as set in GL, because a texture rebuilt for a new
    // context starts with default parameters and has them applied again from here.
    TextureSampling& sampling = mCache.GetResource(handle).sampling;
    sampling.wrapSet = true;
    sampling.wrapHorizontal = horizontal;
    sampling.wrapVertical = vertical;
    // Drawn before the texture it may use changes.
    mvImplementation::Renderer::FlushQuadBatch();
    const TextureHandle previous = BindForParameters(handle);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(ToGLWrap(horizontal)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(ToGLWrap(vertical)));
    RestoreAfterParameters(previous, handle);
}

void TextureManager::SetTextureWrapMode(const TextureHandle& handle, const TextureWrap& both)
{
    SetTextureWrapMode(handle, both, both);
}

// Depth comparison is a separate switch from the minification and magnification filters, so it has
// its own flag and leaves the recorded filter alone: a texture can be set to Nearest and
// DepthCompare by two calls.
void TextureManager::SetTextureFilter(const TextureHandle& handle, const TextureFilter& filter)
{
    const bool mipmaps = mCache.GetResource(handle).mipmaps;
    TextureSampling& sampling = mCache.GetResource(handle).sampling;
    if (DepthCompare == filter)
    {
        sampling.depthCompare = true;
    }
    else
    {
        sampling.filterSet = true;
        sampling.filter = filter;
    }
    // An explicit flush is needed because BindForParameters does not bind, and so does not flush,
    // when the texture is already on unit 0.
    mvImplementation::Renderer::FlushQuadBatch();
    const TextureHandle previous = BindForParameters(handle);
    if (DepthCompare == filter)
    {
        // A shader lookup then yields a comparison result instead of the stored depth: it passes
        // where the reference depth is less than or equal to the texel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    }
    else if (Nearest == filter)
    {
        // Only minification can use mipmaps. A mipmap filter on a texture without them would make
        // it incomplete, so the record's flag chooses: Nearest gives GL_NEAREST_MIPMAP_NEAREST
        // with mipmaps and GL_NEAREST without.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    else
    {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    RestoreAfterParameters(previous, handle);
}

TextureSampling TextureManager::GetTextureSampling(const TextureHandle& handle) const
{
    return mCache.GetResource(handle).sampling;
}

// Sets only what was once set explicitly, leaving the rest at the texture's present state. Filter
// and depth comparison take two calls, since SetTextureFilter handles one of them at a time.
void TextureManager::ApplyTextureSampling(const TextureHandle& handle, const TextureSampling& sampling)
{
    if (sampling.filterSet)
    {
        SetTextureFilter(handle, sampling.filter);
    }
    if (sampling.depthCompare)
    {
        SetTextureFilter(handle, DepthCompare);
    }
    if (sampling.wrapSet)
    {
        SetTextureWrapMode(handle, sampling.wrapHorizontal, sampling.wrapVertical);
    }
}

PixelSpace TextureManager::GetTextureWidth(const TextureHandle& handle) const
{
    return handle.IsValid() ? mCache.GetResource(handle).width : 0;
}

PixelSpace TextureManager::GetTextureHeight(const TextureHandle& handle) const
{
    return handle.IsValid() ? mCache.GetResource(handle).height : 0;
}

// Does not test the handle, unlike the size getters, which answer 0 for an invalid one. The
// callers here check validity first.
unsigned TextureManager::GetOpenGLTexture(const TextureHandle& handle) const
{
    return mCache.GetResource(handle).openGLTexture;
}

// Scales the stored 0 to 255 value to 0 to 1, so 51 gives 0.2. An invalid handle gives 0.
float TextureManager::GetMinimumAlpha(const TextureHandle& handle) const
{
    return handle.IsValid() ? mCache.GetResource(handle).minimumAlpha / 255.0f : 0.0f;
}

// The reference points into the live table, so a later bind on that unit changes what it reads;
// copy the handle to keep it.
const TextureHandle& TextureManager::GetBoundTexture(const Core::uint8& textureUnit) const
{
    static const TextureHandle kInvalid;
    return (textureUnit < kTextureUnitCount) ? mBoundTextures[textureUnit] : kInvalid;
}

Core::uint64 TextureManager::ComputeMemoryUsage() const
{
    Core::uint64 bytes = mOutsideBytes;
    // The cache only offers a mutable walk; the records are read, never changed.
    const_cast<TextureManager*>(this)->mCache.ForEachResource([&bytes](TextureData& record, const TextureHandle&) {
        // Widened before multiplying: 32768 x 32768 at 4 bytes is 2^32, which 32 bits cannot hold.
        // Only the base level is counted, so 256 x 256 at 4 bytes adds 262144.
        bytes += static_cast<Core::uint64>(record.width) * record.height * GetBytesPerPixel(record.format);
    });
    return bytes;
}

// Frees the GL side only. Records, reference counts and the unit table remain, so
// CreateGraphicsContext can restore textures under the same handles.
void TextureManager::DestroyGraphicsContext()
{
    mCache.ForEachResource([](TextureData& record, const TextureHandle&) { mvImplementation::UnloadTexture(record); });
}

// Serves both the first context and later ones. The first call creates the two built-in textures;
// later calls refill their existing records, so handles copied from them stay good. Textures with
// a file name are then reloaded and given their recorded sampling.
void TextureManager::CreateGraphicsContext()
{
    const PixelBuffer blank = mvImplementation::MakeBlankPixelData(kBlankSide, kBlankSide, ColorARGB8);
    if (!sBlankTexture.IsValid())
    {
        sBlankTexture = CreateBlankTexture(kBlankSide, kBlankSide, ColorARGB8);
    }
    else
    {
        mvImplementation::ReuploadFromPixelData(blank.Data(), mCache.GetResource(sBlankTexture));
    }
    if (!sFlatNormalTexture.IsValid())
    {
        sFlatNormalTexture = CreateTextureFromPixelData(1, 1, ColorARGB8, &kFlatNormalPixel, false);
    }
    else
    {
        mvImplementation::ReuploadFromPixelData(&kFlatNormalPixel, mCache.GetResource(sFlatNormalTexture));
    }
    mCache.ForEachResource([this](TextureData& record, const TextureHandle& handle) {
        if (!record.filename.empty())
        {
            mvImplementation::OnReloadTexture(record);
            ApplyTextureSampling(handle, record.sampling);
        }
    });
    for (unsigned unit = 0; unit < kTextureUnitCount; ++unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        const TextureHandle& bound = mBoundTextures[unit];
        // Bound directly from the table: BindTexture would find the handle already entered and
        // return, leaving the new context's unit empty.
        glBindTexture(GL_TEXTURE_2D, bound.IsValid() ? GetOpenGLTexture(bound) : 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

void TextureManager::RebindUnitsHolding(const TextureHandle& handle)
{
    // A rebuilt texture has a new GL name: units that held the old one now hold nothing.
    for (unsigned unit = 1; unit < kTextureUnitCount; ++unit)
    {
        if (mBoundTextures[unit] == handle)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, GetOpenGLTexture(handle));
        }
    }
    // Unit 0 is bound again from the table even when it holds another texture, because uploads
    // bind there and would otherwise leave GL and the table disagreeing.
    glActiveTexture(GL_TEXTURE0);
    const TextureHandle& unitZero = mBoundTextures[0];
    glBindTexture(GL_TEXTURE_2D, unitZero.IsValid() ? GetOpenGLTexture(unitZero) : 0);
}

void TextureManager::ReloadModifiedTextures()
{
    for (const String& filename : mFileWatcher.GetChangedFiles())
    {
        // A file can change after its texture was destroyed; there is then nothing to update.
        const TextureHandle handle = mCache.GetResourceHandle(filename);
        if (!handle.IsValid())
        {
            continue;
        }
        const PixelBuffer pixels = mvImplementation::LoadImageFileQuietly(filename);
        if (pixels.Empty())
        {
            // The old image stays in use when the changed file cannot be decoded.
            Core::LogInternal(1, "Failed to reload modified texture: \"%s\"", filename.c_str());
            continue;
        }
        // The record is replaced in place, so holders of the handle see the new image without
        // doing anything.
        mvImplementation::ReplaceWithDecodedImage(pixels, mCache.GetResource(handle));
        RebindUnitsHolding(handle);
    }
}

} // namespace Graphics
} // namespace Moravel

namespace mvImplementation
{

// Counts texture memory that has no record in the cache; ComputeMemoryUsage starts from this
// total.
void AddTextureMemory(const Moravel::Core::uint32& numberOfBytes)
{
    Moravel::Graphics::theTextureManager.mOutsideBytes += numberOfBytes;
}

void ReleaseTextureMemory(const Moravel::Core::uint32& numberOfBytes)
{
    Moravel::Graphics::TextureManager& manager = Moravel::Graphics::theTextureManager;
    // A release larger than the total is reported and ignored, since subtracting it would go below
    // zero: with 100 bytes counted, releasing 150 leaves 100.
    if (numberOfBytes > manager.mOutsideBytes)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvInteralError: Expected numberOfBytes to be <= currently used memory.");
        return;
    }
    manager.mOutsideBytes -= numberOfBytes;
}

} // namespace mvImplementation
