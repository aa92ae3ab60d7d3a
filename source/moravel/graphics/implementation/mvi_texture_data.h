#pragma once

// How the texture manager turns image files, image data in memory, caller pixel data and
// blank requests into OpenGL textures, and rebuilds the GL texture of a record it holds.
// Texels are uploaded R, G, B, A with colour premultiplied by alpha; rows are never
// flipped (the image's top row is texture row 0, v = 0). Main thread only.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/graphics/mv_texture_types.h"

#include <cstddef>
#include <memory>

namespace mvImplementation
{

using Moravel::Core::uint8;
using Moravel::Graphics::PixelSpace;
using Moravel::Graphics::TextureFormat;

// The record of one texture the manager holds.
struct TextureData
{
    Moravel::String filename;
    Moravel::Core::uint32 openGLTexture = 0;
    PixelSpace width = 0;
    PixelSpace height = 0;
    TextureFormat format = Moravel::Graphics::ColorARGB8;
    bool mipmaps = false;
    // The smallest alpha byte of the uploaded texels (255 for a format without alpha); 0 for storage without
    // content, whose alpha is unknown. Filtering never reads below it, so a draw can tell that no texel of
    // the texture is (partly) transparent.
    uint8 minimumAlpha = 0;
    // The sampling set through the manager, given again to every GL texture rebuilt for the record.
    Moravel::Graphics::TextureSampling sampling;
};

// Pixels with their size; owns its bytes whether the image library or we allocated them.
class PixelBuffer
{
public:
    PixelBuffer() = default;
    static PixelBuffer Allocate(std::size_t size);
    static PixelBuffer TakeDecoded(uint8* pixels, PixelSpace width, PixelSpace height);

    uint8* Data() { return mBytes.get(); }
    const uint8* Data() const { return mBytes.get(); }
    std::size_t Size() const { return mSize; }
    bool Empty() const { return nullptr == mBytes; }

    PixelSpace width = 0;
    PixelSpace height = 0;

private:
    using Deleter = void (*)(uint8*);
    std::unique_ptr<uint8, Deleter> mBytes{nullptr, nullptr};
    std::size_t mSize = 0;
};

// Decodes to premultiplied R, G, B, A bytes; reports and gives no pixels when it cannot.
PixelBuffer LoadImageFile(const Moravel::String& filename);
// The hot-reload form: no reports, no pixels for a file that fails or is too large.
PixelBuffer LoadImageFileQuietly(const Moravel::String& filename);
PixelBuffer LoadImageFileData(const void* fileDataInMemory, int fileSizeInBytes);

void PremultiplyAlpha(uint8* pixels, const PixelSpace& width, const PixelSpace& height);
void SwapRedAndBlue(uint8* pixels, const PixelSpace& width, const PixelSpace& height);

// Exactly width x height x bytes-per-pixel bytes, the amount every upload of the format reads.
PixelBuffer MakeBlankPixelData(const PixelSpace& width, const PixelSpace& height, const TextureFormat& format);
// A copy of caller data: 0xAARRGGBB words become premultiplied R, G, B, A for ColorARGB8.
PixelBuffer CopyPixelData(const void* pixelData, const PixelSpace& width, const PixelSpace& height,
                          const TextureFormat& format);

void GenerateTextureFromOpenGL(const uint8* pixels, TextureData& record);
// The same storage with nothing uploaded (its content is undefined until drawn into or cleared): render
// targets fill theirs on the GPU, so no CPU copy of a full-size image is made.
void GenerateEmptyTexture(TextureData& record);
void UnloadTexture(TextureData& record);
void OnReloadTexture(TextureData& record);
// The tail of OnReloadTexture for pixels already decoded (hot reload decodes quietly first).
void ReplaceWithDecodedImage(const PixelBuffer& pixels, TextureData& record);
void ReuploadFromPixelData(const void* pixels, TextureData& record);

} // namespace mvImplementation
