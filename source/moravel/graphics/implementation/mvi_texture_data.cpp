/*
 * Decodes image files, file data in memory or raw pixels into a PixelBuffer, and uploads such
 * buffers as OpenGL textures whose name, size and smallest alpha are kept in a TextureData record.
 * The loaders decode to four bytes a texel and premultiply the colour by alpha before the buffer
 * is handed out. Creation goes through CreateTextureObject, which reads format, mipmaps and size
 * from the record, so these must be set first. It overwrites the record's texture name, so a
 * record that already has a texture goes through UnloadTexture before. Creating and deleting
 * textures both draw the pending quad batch first, because they disturb the binding that batch
 * relies on.
 */
#include "moravel/graphics/implementation/mvi_texture_data.h"

#include "moravel/math/mv_casts.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_mipmaps.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_renderer_kind.h"

#include <GL/glew.h>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <vector>

namespace mvImplementation
{
namespace
{

using Moravel::Core::Error::ReportError;

// The greatest decoded side accepted, tested while the sides are still int, before they are
// narrowed to PixelSpace: 65535 passes and 65536 does not.
const unsigned kMaximumSide = 65535;

// A PixelBuffer carries the deleter that fits its memory: pixels from stb_image go back through
// stbi_image_free, those from new[] through delete[]. The two must not be mixed.
void FreeDecoded(uint8* pixels) { stbi_image_free(pixels); }
void FreeAllocated(uint8* pixels) { delete[] pixels; }

// The three arguments of glTexImage2D that depend on the format: how the texture is stored, and
// how the uploaded bytes are to be read.
struct UploadLayout
{
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

// Every layout reads exactly the format's bytes per pixel per texel, so an upload never
// reads past the buffers made for it. The two packed colour formats take one 32-bit word
// per texel rather than four floats.
UploadLayout GetUploadLayout(const TextureFormat& format)
{
    switch (format)
    {
    // Read as R, G, B, A bytes despite the enumerator's name: the decoder delivers that order, and
    // CopyPixelData swaps its input into it.
    case Moravel::Graphics::ColorARGB8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    // The REV types count from the low bits: red takes the lowest ten bits of the word and alpha
    // the top two.
    case Moravel::Graphics::ColorRGB10A2: return {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV};
    case Moravel::Graphics::ColorR11G11B10F: return {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV};
    case Moravel::Graphics::ColorRGBA16F: return {GL_RGBA16F, GL_RGBA, GL_FLOAT};
    case Moravel::Graphics::Depth16: return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE};
    case Moravel::Graphics::Depth24: return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE};
    case Moravel::Graphics::Unknown: break;
    }
    return {0, 0, 0};
}

// Widening the first factor makes the whole product std::size_t arithmetic. With a 64-bit
// std::size_t, 40000 x 40000 x 4 gives 6,400,000,000, which 32 bits could not hold.
std::size_t PixelBytes(const PixelSpace& width, const PixelSpace& height, unsigned bytesPerPixel)
{
    return static_cast<std::size_t>(width) * height * bytesPerPixel;
}

// The shared last step of the loaders that report errors. It takes over the pixels: they are
// premultiplied in place and then owned by the returned buffer, so the caller must not free them.
// Each message needs one %s, which receives the name.
PixelBuffer FinishDecoded(uint8* pixels, int width, int height, const char* widthMessage, const char* heightMessage,
                          const Moravel::String& name)
{
    if (static_cast<unsigned>(width) > kMaximumSide)
    {
        ReportError(__FILE__, __LINE__, widthMessage, name.c_str());
    }
    if (static_cast<unsigned>(height) > kMaximumSide)
    {
        ReportError(__FILE__, __LINE__, heightMessage, name.c_str());
    }
    const PixelSpace narrowWidth = Moravel::Core::RangedCast<PixelSpace>(width);
    const PixelSpace narrowHeight = Moravel::Core::RangedCast<PixelSpace>(height);
    // The narrowed size never exceeds the decoded one, so premultiplying stays inside the pixels.
    PremultiplyAlpha(pixels, narrowWidth, narrowHeight);
    return PixelBuffer::TakeDecoded(pixels, narrowWidth, narrowHeight);
}

// Reads one whitespace-separated header number of a portable anymap, skipping "#" comments; false when the
// header ends first.
bool ReadAnymapNumber(const uint8* bytes, std::size_t size, std::size_t& at, unsigned long& value)
{
    while (at < size && (std::isspace(bytes[at]) || '#' == bytes[at]))
    {
        if ('#' == bytes[at])
        {
            // Stops on the line break itself, which the outer loop then skips as white space, so
            // several comment lines in a row are handled too.
            while (at < size && '\n' != bytes[at] && '\r' != bytes[at])
            {
                ++at;
            }
            continue;
        }
        ++at;
    }
    if (at >= size || !std::isdigit(bytes[at]))
    {
        return false;
    }
    // Held at a bound far above any size or sample value the reader takes, so long numbers cannot wrap.
    const unsigned long bound = 0xFFFFFFFFul;
    value = 0;
    // Leaves "at" on the first byte after the digits, where the next call goes on. From "640 480"
    // the first call gives 640 and stops at the space, and the second skips it and gives 480.
    while (at < size && std::isdigit(bytes[at]))
    {
        value = std::min(bound, value * 10 + static_cast<unsigned long>(bytes[at++] - '0'));
    }
    return true;
}

// The image library's reader of 16-bit anymaps (binary PGM and PPM with a maximum sample value above 255)
// reads past its buffer when the file is short, so such files, and anymaps whose header cannot be read from
// the bytes given, are refused before decoding. The game's own pictures are PNG files.
bool IsUndecodableAnymap(const uint8* bytes, std::size_t size)
{
    // Other formats, and data too short for the two-byte signature, are left for the decoder to
    // judge.
    if (size < 2 || 'P' != bytes[0] || ('5' != bytes[1] && '6' != bytes[1]))
    {
        return false;
    }
    std::size_t at = 2;
    unsigned long width = 0;
    unsigned long height = 0;
    unsigned long maximum = 0;
    // The header holds width, height and maximum in this order, and the calls share "at", so they
    // must run from left to right; || guarantees that and stops at the first failure.
    if (!ReadAnymapNumber(bytes, size, at, width) || !ReadAnymapNumber(bytes, size, at, height) ||
        !ReadAnymapNumber(bytes, size, at, maximum))
    {
        return true;
    }
    // The size was read just to get past it. A maximum of 255 means one byte per sample and goes
    // on to the decoder; 65535 means two and is refused.
    return maximum > 255;
}

// The same test for a file: its first kilobyte holds the header of any anymap it can vet.
bool IsUndecodableAnymapFile(const Moravel::String& filename)
{
    std::ifstream file(filename, std::ios::binary);
    uint8 head[1024];
    file.read(reinterpret_cast<char*>(head), sizeof(head));
    // gcount gives the bytes really read, so a file shorter than the buffer is judged by its own
    // length. A file that cannot be opened gives 0, passes this test and then fails in stbi_load.
    return IsUndecodableAnymap(head, static_cast<std::size_t>(file.gcount()));
}

// The final 4 makes stb_image deliver four channels whatever the file has; "channels" receives the
// file's own count, which is not needed. A refused anymap gives null just as a failed decode does,
// so callers have one failure to test for.
uint8* DecodeImageFile(const Moravel::String& filename, int& width, int& height)
{
    int channels = 0;
    return IsUndecodableAnymapFile(filename) ? nullptr : stbi_load(filename.c_str(), &width, &height, &channels, 4);
}

} // namespace

// The bytes start as zero. A size of 0 still allocates one byte, while the recorded size stays 0.
// Width and height are left for the caller to set.
PixelBuffer PixelBuffer::Allocate(std::size_t size)
{
    PixelBuffer buffer;
    buffer.mBytes = std::unique_ptr<uint8, Deleter>(new uint8[size > 0 ? size : 1](), &FreeAllocated);
    buffer.mSize = size;
    return buffer;
}

// Takes ownership of pixels that came from stb_image. The sides must describe that memory at four
// bytes a texel, as the buffer's size is worked out from them.
PixelBuffer PixelBuffer::TakeDecoded(uint8* pixels, PixelSpace width, PixelSpace height)
{
    PixelBuffer buffer;
    buffer.mBytes = std::unique_ptr<uint8, Deleter>(pixels, &FreeDecoded);
    buffer.mSize = PixelBytes(width, height, 4);
    buffer.width = width;
    buffer.height = height;
    return buffer;
}

PixelBuffer LoadImageFile(const Moravel::String& filename)
{
    int width = 0;
    int height = 0;
    uint8* pixels = DecodeImageFile(filename, width, height);
    if (nullptr == pixels)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Texture \"%s\" could not be loaded from file.",
                    filename.c_str());
        return PixelBuffer();
    }
    return FinishDecoded(pixels, width, height,
                         "mvError: Expected imageWidth of texture \"%s\" to be in range: (0 < imageWidth <= 65536), "
                         "in-precise cast to PixelSpace.",
                         "mvError: Expected imageHeight of texture \"%s\" to be in range: (0 < imageHeight <= "
                         "65536), in-precise cast to PixelSpace.",
                         filename);
}

// Works as LoadImageFile does, but answers an unreadable or oversized picture with an empty buffer
// and no report, so the caller has to check the result.
PixelBuffer LoadImageFileQuietly(const Moravel::String& filename)
{
    int width = 0;
    int height = 0;
    uint8* pixels = DecodeImageFile(filename, width, height);
    if (nullptr == pixels)
    {
        return PixelBuffer();
    }
    if (static_cast<unsigned>(width) > kMaximumSide || static_cast<unsigned>(height) > kMaximumSide)
    {
        // No PixelBuffer owns the pixels yet, so this early return has to free them itself.
        stbi_image_free(pixels);
        return PixelBuffer();
    }
    const PixelSpace narrowWidth = static_cast<PixelSpace>(width);
    const PixelSpace narrowHeight = static_cast<PixelSpace>(height);
    PremultiplyAlpha(pixels, narrowWidth, narrowHeight);
    return PixelBuffer::TakeDecoded(pixels, narrowWidth, narrowHeight);
}

PixelBuffer LoadImageFileData(const void* fileDataInMemory, int fileSizeInBytes)
{
    if (nullptr == fileDataInMemory)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: The fileDataInMemory parameter is expected to be a valid pointer.");
        return PixelBuffer();
    }
    // Must come before the cast to std::size_t below, which would turn -1 into an enormous length
    // for the header reader.
    if (fileSizeInBytes < 0)
    {
        ReportError(__FILE__, __LINE__,
                    "mvError: TextureData fileSizeInBytes too large for following cast into int, corrupt size?");
        return PixelBuffer();
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    // The decoder reads only the fileSizeInBytes bytes it is given.
    const stbi_uc* bytes = static_cast<const stbi_uc*>(fileDataInMemory);
    uint8* pixels = IsUndecodableAnymap(bytes, static_cast<std::size_t>(fileSizeInBytes))
                        ? nullptr
                        : stbi_load_from_memory(bytes, fileSizeInBytes, &width, &height, &channels, 4);
    if (nullptr == pixels)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Texture \"%s\" could not be loaded from file data provided, corrupt?",
                    "(file data in memory)");
        return PixelBuffer();
    }
    return FinishDecoded(pixels, width, height,
                         "mvError: Expected imageWidth to be in range: (0 < imageWidth <= 65536), in-precise cast to "
                         "PixelSpace.%s",
                         "mvError: Expected imageHeight to be in range: (0 < imageHeight <= 65536), in-precise cast "
                         "to PixelSpace.%s",
                         "");
}

// Works in place on four-byte texels with alpha last. It must run once per picture, since a second
// pass would darken translucent texels again.
void PremultiplyAlpha(uint8* pixels, const PixelSpace& width, const PixelSpace& height)
{
    const std::size_t texels = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < texels; ++i)
    {
        uint8* texel = pixels + i * 4;
        const float factor = static_cast<float>(texel[3]) / 255.0f;
        for (int channel = 0; channel < 3; ++channel)
        {
            // The cast drops the fraction: a channel of 200 with alpha 128 becomes 200 x 0.50196 =
            // 100.39, stored as 100. Alpha 255 gives a factor of 1 and changes nothing; alpha 0
            // clears the colour.
            texel[channel] = static_cast<uint8>(static_cast<float>(texel[channel]) * factor);
        }
    }
}

// Exchanges bytes 0 and 2 of each texel and leaves green and alpha alone, so a second call undoes
// the first.
void SwapRedAndBlue(uint8* pixels, const PixelSpace& width, const PixelSpace& height)
{
    const std::size_t texels = static_cast<std::size_t>(width) * height;
    for (std::size_t i = 0; i < texels; ++i)
    {
        uint8* texel = pixels + i * 4;
        const uint8 red = texel[2];
        texel[2] = texel[0];
        texel[0] = red;
    }
}

// Makes opaque white in the byte layout of the given format. The two float formats need their own
// patterns, because a float with all its bits set is not a number.
PixelBuffer MakeBlankPixelData(const PixelSpace& width, const PixelSpace& height, const TextureFormat& format)
{
    const unsigned bytesPerPixel = GetBytesPerPixel(format);
    if (0 == bytesPerPixel)
    {
        ReportError(__FILE__, __LINE__, "mvError: Expected more than 0 bytes per pixel.");
    }
    if (0 == width)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: The textureWidth must be greater than 0.");
    }
    if (0 == height)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: The textureHeight must be greater than 0.");
    }
    PixelBuffer buffer = PixelBuffer::Allocate(PixelBytes(width, height, bytesPerPixel));
    buffer.width = width;
    buffer.height = height;
    const std::size_t texels = static_cast<std::size_t>(width) * height;
    if (Moravel::Graphics::ColorRGBA16F == format)
    {
        float* components = reinterpret_cast<float*>(buffer.Data());
        for (std::size_t i = 0; i < texels * 4; ++i)
        {
            components[i] = 1.0f;
        }
    }
    else if (Moravel::Graphics::ColorR11G11B10F == format)
    {
        // 1.0 in each packed float: 11-bit red and green 0x3C0, 10-bit blue 0x1E0.
        const Moravel::Core::uint32 one = 0x3C0u | (0x3C0u << 11) | (0x1E0u << 22);
        // An exponent field equal to the bias of 15 with a zero mantissa means 1.0. Red and green
        // have six mantissa bits, so 15 << 6 is 0x3C0; blue has five, so 15 << 5 is 0x1E0.
        for (std::size_t i = 0; i < texels; ++i)
        {
            std::memcpy(buffer.Data() + i * 4, &one, 4);
        }
    }
    else
    {
        // In the remaining formats all bits set is the greatest normalised value, which reads as
        // 1.0.
        std::memset(buffer.Data(), 0xFF, buffer.Size());
    }
    return buffer;
}

// The source must hold width x height texels of the given format, and it is left unchanged.
// ColorARGB8 is the one format converted on the way; the others are copied byte for byte.
PixelBuffer CopyPixelData(const void* pixelData, const PixelSpace& width, const PixelSpace& height,
                          const TextureFormat& format)
{
    if (nullptr == pixelData)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: The pixelData parameter is expected to be a valid pointer.");
    }
    if (0 == width)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: The textureWidth must be greater than 0.");
    }
    if (0 == height)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: The textureHeight must be greater than 0.");
    }
    // Null is tested again here, after the reports on all three arguments, because the copy below
    // needs a real source.
    if (nullptr == pixelData)
    {
        return PixelBuffer();
    }
    PixelBuffer buffer = PixelBuffer::Allocate(PixelBytes(width, height, GetBytesPerPixel(format)));
    buffer.width = width;
    buffer.height = height;
    std::memcpy(buffer.Data(), pixelData, buffer.Size());
    // The word 0xFF102030 lies in memory as 30 20 10 FF and becomes 10 20 30 FF, the order the
    // upload layout expects.
    if (Moravel::Graphics::ColorARGB8 == format)
    {
        // Little-endian 0xAARRGGBB words lie B, G, R, A in memory.
        SwapRedAndBlue(buffer.Data(), width, height);
        PremultiplyAlpha(buffer.Data(), width, height);
    }
    return buffer;
}

namespace
{

// Stops at the first fully transparent texel: nothing lies below it.
uint8 SmallestAlpha(const uint8* pixels, const TextureData& record)
{
    // Without pixels the content is undefined, so the lowest alpha is assumed.
    if (nullptr == pixels)
    {
        return 0;
    }
    // This format stores no alpha and therefore samples as opaque.
    if (Moravel::Graphics::ColorR11G11B10F == record.format)
    {
        return 255;
    }
    // The alpha of the remaining formats is not examined; 0 makes no promise of opacity.
    if (Moravel::Graphics::ColorARGB8 != record.format)
    {
        return 0;
    }
    const std::size_t texels = static_cast<std::size_t>(record.width) * record.height;
    uint8 smallest = 255;
    for (std::size_t texel = 0; texel < texels && smallest > 0; ++texel)
    {
        smallest = std::min(smallest, pixels[texel * 4 + 3]);
    }
    return smallest;
}

// The smaller levels of the bound texture. A software rasteriser would draw them and compile its drawing
// programs for it the first time it meets each kind of size; the same levels made here, byte for byte, cost
// it a fraction of that. A graphics processor makes them itself for next to nothing.
void MakeMipmaps(const uint8* pixels, const TextureData& record)
{
    // The levels are made here just for ColorARGB8 pixels at hand on a software renderer;
    // otherwise OpenGL derives them from level 0, which must already be uploaded.
    if (nullptr == pixels || Moravel::Graphics::ColorARGB8 != record.format ||
        Moravel::Graphics::RendererKind::Software != Moravel::Graphics::GetRendererKind())
    {
        glGenerateMipmap(GL_TEXTURE_2D);
        return;
    }
    PixelSpace width = record.width;
    PixelSpace height = record.height;
    const uint8* above = pixels;
    // Each level is made from the one above it: two buffers take turns.
    std::vector<uint8> levels[2];
    // Runs until both sides are 1, since mipmap filtering needs the complete chain: below 8 x 2
    // come 4 x 1, 2 x 1 and 1 x 1.
    for (GLint level = 1; width > 1 || height > 1; ++level)
    {
        const PixelSpace nextWidth = NextMipmapSide(width);
        const PixelSpace nextHeight = NextMipmapSide(height);
        // Level 1 goes into levels[1] and reads the caller's pixels, level 2 goes into levels[0]
        // and reads levels[1], and so on. The resize therefore never touches the buffer "above"
        // points into.
        std::vector<uint8>& below = levels[level % 2];
        below.resize(static_cast<std::size_t>(nextWidth) * nextHeight * 4);
        MakeNextMipmapLevel(above, width, height, below.data());
        // OpenGL copies the data before the call returns, so the buffer is free to be reused two
        // levels later.
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nextWidth, nextHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     below.data());
        above = below.data();
        width = nextWidth;
        height = nextHeight;
    }
}

// Null pixels give storage of undefined content.
void CreateTextureObject(const uint8* pixels, TextureData& record)
{
    record.minimumAlpha = SmallestAlpha(pixels, record);
    // It changes the texture binding.
    Renderer::FlushQuadBatch();
    GLuint name = 0;
    glGenTextures(1, &name);
    record.openGLTexture = name;
    if (0 == name)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Failed assumption that no gl texture names can be 0.");
    }
    // The new texture stays bound on return, and the calls below, those of MakeMipmaps included,
    // act on that binding.
    glBindTexture(GL_TEXTURE_2D, name);
    // The mipmap filter is chosen just when the levels will be made: a texture that has this
    // filter but lacks levels is incomplete and does not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, record.mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    const GLfloat magenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, magenta);
    // Relies on the order of the enumeration: a new format placed after Depth24 is refused here
    // until this test and GetUploadLayout know it.
    if (record.format > Moravel::Graphics::Depth24)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Unspecified or unimplemented texture format.");
        return;
    }
    const UploadLayout layout = GetUploadLayout(record.format);
    // Rows are tightly packed; the default 4-byte row alignment would read past narrow depth data.
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, layout.internalFormat, record.width, record.height, 0, layout.format, layout.type,
                 pixels);
    if (record.mipmaps)
    {
        MakeMipmaps(pixels, record);
    }
    // The alignment is global state of the context, so the value found is put back for other
    // uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
}

} // namespace

// Does not delete a texture the record already names; callers that replace one unload it first.
// The pixels must match the record's size and format.
void GenerateTextureFromOpenGL(const uint8* pixels, TextureData& record)
{
    if (nullptr == pixels)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Invalid imageData passed to GenerateTextureFromOpenGL()");
    }
    CreateTextureObject(pixels, record);
}

void GenerateEmptyTexture(TextureData& record) { CreateTextureObject(nullptr, record); }

void UnloadTexture(TextureData& record)
{
    // A name of 0 means no texture, which makes repeated unloading harmless.
    if (0 == record.openGLTexture)
    {
        return;
    }
    if (Renderer::HasGraphicsContext())
    {
        // Gathered quads may still use this texture, so they have to be drawn before it is
        // deleted.
        Renderer::FlushQuadBatch();
        const GLuint name = record.openGLTexture;
        glDeleteTextures(1, &name);
    }
    else
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Cannot unload texture after losing graphics context.");
    }
    // Cleared in both cases, so the record never keeps a name that is no longer valid.
    record.openGLTexture = 0;
}

// Reads the picture again from the record's filename. ReplaceWithDecodedImage unloads as well,
// which does nothing the second time.
void OnReloadTexture(TextureData& record)
{
    UnloadTexture(record);
    if (record.filename.empty())
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: texture data filename is empty OnReloadTexture().");
    }
    PixelBuffer pixels = LoadImageFile(record.filename);
    ReplaceWithDecodedImage(pixels, record);
}

void ReplaceWithDecodedImage(const PixelBuffer& pixels, TextureData& record)
{
    UnloadTexture(record);
    // The size is taken from the new picture, which may differ from the old one, and must be set
    // before the upload reads it. The buffer remains the caller's.
    record.width = pixels.width;
    record.height = pixels.height;
    GenerateTextureFromOpenGL(pixels.Data(), record);
}

void ReuploadFromPixelData(const void* pixels, TextureData& record)
{
    // The converted copy is made before the old texture goes, with the size and format the record
    // already has. It can be freed on return because the upload has taken its own copy by then.
    PixelBuffer copy = CopyPixelData(pixels, record.width, record.height, record.format);
    UnloadTexture(record);
    GenerateTextureFromOpenGL(copy.Data(), record);
}

} // namespace mvImplementation
