/*
 * Exercises the CPU side of texture loading, then the OpenGL upload that consumes it. The first
 * tests feed small hand-made texels and file images to the mvImplementation functions and compare
 * the resulting bytes, with a ReportRecorder catching the error reports that bad input produces.
 * The upload tests go through theTextureManager or a bare TextureData record and query OpenGL for
 * what was stored, so they first set up a GraphicsContextScope. Failure is expected to show as an
 * empty buffer or a counted report, which makes the point where each recorder is created part of
 * the test.
 */
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_texture_data.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

namespace
{

namespace Core = Moravel::Core;
using Moravel::Graphics::ColorARGB8;
using Moravel::Graphics::ColorR11G11B10F;
using Moravel::Graphics::ColorRGB10A2;
using Moravel::Graphics::ColorRGBA16F;
using Moravel::Graphics::Depth16;
using Moravel::Graphics::Depth24;
using Moravel::Graphics::GetBytesPerPixel;
using Moravel::Graphics::TextureFormat;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using Moravel::Graphics::Unknown;
using mvImplementation::PixelBuffer;
using VantorraTest::ReportRecorder;

using Bytes = std::vector<std::uint8_t>;

TEST(TextureDataTest, PremultiplyAlphaTruncatesTowardZero)
{
    struct Row
    {
        Bytes texel;
        Bytes expected;
    };
    // Each colour channel becomes channel * alpha / 255 and alpha itself stays. In the first row
    // 255 * 128 / 255 is 128 and 128 * 128 / 255 is 64.25, stored as 64. Dividing by 256 instead
    // would give 127 for the first channel and would also darken the opaque row, which has to come
    // back unchanged.
    const Row rows[] = {
        {{255, 128, 0, 128}, {128, 64, 0, 128}},
        {{200, 100, 50, 0}, {0, 0, 0, 0}},
        {{200, 100, 50, 255}, {200, 100, 50, 255}},
        {{255, 255, 255, 1}, {1, 1, 1, 1}},
    };
    for (const Row& row : rows)
    {
        Bytes texel = row.texel;
        mvImplementation::PremultiplyAlpha(texel.data(), 1, 1);
        EXPECT_EQ(row.expected, texel);
    }
    // A zero width or height means no texels, so the buffer must not be touched even though the
    // other dimension is 5.
    Bytes untouched = {9, 9, 9, 9};
    mvImplementation::PremultiplyAlpha(untouched.data(), 0, 5);
    mvImplementation::PremultiplyAlpha(untouched.data(), 5, 0);
    EXPECT_EQ((Bytes{9, 9, 9, 9}), untouched);
}

TEST(TextureDataTest, PackedPixelDataBecomesPremultipliedRgba)
{
    const Core::uint32 texel = 0x80FF8000; // alpha 128, red 255, green 128, blue 0
    // The packed integer is reordered into red, green, blue, alpha bytes and premultiplied in the
    // same copy: green 128 at alpha 128 ends as 64.
    const PixelBuffer copy = mvImplementation::CopyPixelData(&texel, 1, 1, ColorARGB8);
    ASSERT_EQ(4u, copy.Size());
    EXPECT_EQ((Bytes{128, 64, 0, 128}), Bytes(copy.Data(), copy.Data() + 4));

    // Other formats are copied as they are, bytes per pixel each.
    const std::uint8_t depth[6] = {1, 2, 3, 4, 5, 6};
    // Two texels of three bytes each account for all six source bytes.
    const PixelBuffer depthCopy = mvImplementation::CopyPixelData(depth, 2, 1, Depth24);
    EXPECT_EQ((Bytes{1, 2, 3, 4, 5, 6}), Bytes(depthCopy.Data(), depthCopy.Data() + depthCopy.Size()));
}

TEST(TextureDataTest, BlankDataIsWhiteInEveryFormat)
{
    const PixelBuffer depth = mvImplementation::MakeBlankPixelData(3, 2, Depth24);
    EXPECT_EQ(3u * 2 * 3, depth.Size());
    EXPECT_EQ(Bytes(18, 0xFF), Bytes(depth.Data(), depth.Data() + depth.Size()));

    const PixelBuffer hdr = mvImplementation::MakeBlankPixelData(2, 2, ColorRGBA16F);
    // Despite the 16F in its name, this format takes four 32-bit floats per texel on the CPU side,
    // so 2 * 2 texels need 64 bytes. The size check is fatal because the memcpy below fills
    // exactly 16 floats from hdr.Size() bytes.
    ASSERT_EQ(2u * 2 * 16, hdr.Size());
    std::vector<float> components(16);
    std::memcpy(components.data(), hdr.Data(), hdr.Size());
    EXPECT_EQ(std::vector<float>(16, 1.0f), components);

    // Each buffer holds exactly bytes-per-pixel per texel, the amount its upload reads.
    for (const TextureFormat format : {ColorARGB8, ColorRGB10A2, ColorR11G11B10F, Depth16})
    {
        EXPECT_EQ(5u * 3 * GetBytesPerPixel(format), mvImplementation::MakeBlankPixelData(5, 3, format).Size());
    }

    // Both calls return after reporting. The zero width yields one message, while the unknown
    // format yields two: one for the failed bytes-per-pixel lookup and one for the zero it leads
    // to.
    ReportRecorder reports;
    mvImplementation::MakeBlankPixelData(0, 4, ColorARGB8);
    mvImplementation::MakeBlankPixelData(4, 4, Unknown);
    ASSERT_EQ(3u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: The textureWidth must be greater than 0.", reports.Messages()[0]);
    EXPECT_EQ("mvError: The texture format has an unknown bytes-per-pixel value.", reports.Messages()[1]);
    EXPECT_EQ("mvError: Expected more than 0 bytes per pixel.", reports.Messages()[2]);
}

// Write callback for stbi_write_png_to_func. It appends, so the result is complete however many
// pieces the encoder delivers; context must point to the Bytes being filled.
void AppendBytes(void* context, void* data, int size)
{
    Bytes* out = static_cast<Bytes*>(context);
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

TEST(TextureDataTest, DecodingInMemoryReadsOnlyTheGivenBytes)
{
    const Bytes pixels = {255, 0, 0, 128, 0, 255, 0, 255};
    Bytes png;
    // The last argument is the row stride: 2 texels * 4 bytes.
    ASSERT_NE(0, stbi_write_png_to_func(AppendBytes, &png, 2, 1, 4, pixels.data(), 8));

    // Exact-size heap copies: an overread shows up under AddressSanitizer.
    std::unique_ptr<std::uint8_t[]> whole(new std::uint8_t[png.size()]);
    std::memcpy(whole.get(), png.data(), png.size());
    const PixelBuffer decoded = mvImplementation::LoadImageFileData(whole.get(), static_cast<int>(png.size()));
    ASSERT_FALSE(decoded.Empty());
    EXPECT_EQ(2, decoded.width);
    EXPECT_EQ((Bytes{128, 0, 0, 128, 0, 255, 0, 255}), Bytes(decoded.Data(), decoded.Data() + decoded.Size()));

    // Created after the successful decode, so the indices below count only the failing calls:
    // three truncated files, then the null pointer at 3 and the negative size at 4.
    ReportRecorder reports;
    // Half a file, the bare 8-byte PNG signature, and a single byte.
    for (const size_t length : {png.size() / 2, size_t{8}, size_t{1}})
    {
        std::unique_ptr<std::uint8_t[]> truncated(new std::uint8_t[length]);
        std::memcpy(truncated.get(), png.data(), length);
        EXPECT_TRUE(mvImplementation::LoadImageFileData(truncated.get(), static_cast<int>(length)).Empty());
    }
    EXPECT_TRUE(mvImplementation::LoadImageFileData(nullptr, 10).Empty());
    EXPECT_TRUE(mvImplementation::LoadImageFileData(whole.get(), -1).Empty());
    ASSERT_EQ(5u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Texture \"(file data in memory)\" could not be loaded from file data provided, "
              "corrupt?",
              reports.Messages()[0]);
    EXPECT_EQ("mvExternalError: The fileDataInMemory parameter is expected to be a valid pointer.",
              reports.Messages()[3]);
    EXPECT_EQ("mvError: TextureData fileSizeInBytes too large for following cast into int, corrupt size?",
              reports.Messages()[4]);
}

// Reads level 0 back as floats, whatever the format stores.
std::vector<float> ReadBack(const TextureHandle& handle, GLenum format, int components)
{
    // Widened before multiplying, so the product is computed as size_t.
    const size_t texels = static_cast<size_t>(theTextureManager.GetTextureWidth(handle)) *
                          theTextureManager.GetTextureHeight(handle);
    std::vector<float> values(texels * components);
    // Binds directly through OpenGL and leaves the texture bound. The tests finish with
    // BindTexture on the invalid handle.
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(handle));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_FLOAT, values.data());
    return values;
}

// The image library's reader of 16-bit anymaps reads past its buffer when the file is short; such files are
// refused, from memory and from disk, while 8-bit anymaps still decode.
TEST(TextureDataTest, SixteenBitAnymapsAreRefused)
{
    struct Row
    {
        std::string bytes;
        bool decodes;
    };
    const std::string pixel8 = std::string("\x10\x20\x30", 3);
    // The explicit length is needed because the data contains zero bytes; without it the string
    // would stop after the first byte. Six bytes are one texel of three two-byte samples.
    const std::string pixel16 = std::string("\x01\x00\x02\x00\x03\x00", 6);
    // The boundary lies between maximum values 255 and 256, where samples grow to two bytes. The
    // last rows cover digits directly after the magic number, a maximum too large for an integer,
    // and a header that ends before its maximum.
    const std::vector<Row> rows = {
        {"P6 1 1 255\n" + pixel8, true},
        {"P6\n# a comment\n1 1 255\n" + pixel8, true},
        {"P6 1 1 256\n" + pixel16, false},
        {"P6 1 1 65535\n" + pixel16, false},
        {"P626 66626 66666", false},
        {"P6 1 1 99999999999999999999999\n" + pixel16, false},
        {"P6 1 1", false},
    };
    VantorraTest::ScratchFolder scratch;
    ReportRecorder reports;
    for (const Row& row : rows)
    {
        const PixelBuffer fromMemory =
            mvImplementation::LoadImageFileData(row.bytes.data(), static_cast<int>(row.bytes.size()));
        EXPECT_EQ(row.decodes, !fromMemory.Empty()) << row.bytes;

        const std::string path = scratch.File("image.ppm");
        // The temporary stream closes at the end of this statement, so the file is fully written
        // before the loaders open it. Reopening the same path truncates the previous row's
        // content, and binary mode keeps the bytes exact.
        std::ofstream(path, std::ios::binary) << row.bytes;
        EXPECT_EQ(row.decodes, !mvImplementation::LoadImageFileQuietly(path).Empty()) << row.bytes;
        EXPECT_EQ(row.decodes, !mvImplementation::LoadImageFile(path).Empty()) << row.bytes;
    }
}

TEST(TextureUploadTest, BlankTexturesOfEveryFormatHoldOne)
{
    VantorraTest::GraphicsContextScope scope;
    struct Row
    {
        TextureFormat format;
        GLenum readFormat;
        // Must match the channel count of readFormat: ReadBack sizes its vector from it, and
        // glGetTexImage writes that many floats per texel.
        int components;
    };
    // Odd sizes, so rows of one-byte depth texels are not multiples of four bytes.
    const Row rows[] = {{ColorARGB8, GL_RGBA, 4},        {ColorRGB10A2, GL_RGBA, 4}, {ColorR11G11B10F, GL_RGB, 3},
                        {ColorRGBA16F, GL_RGBA, 4},      {Depth16, GL_DEPTH_COMPONENT, 1},
                        {Depth24, GL_DEPTH_COMPONENT, 1}};
    for (const Row& row : rows)
    {
        // A Depth24 row here is 3 * 3 = 9 bytes. With OpenGL's default unpack alignment of 4, each
        // row would be taken to start 12 bytes after the last, running past the 45-byte buffer.
        const TextureHandle texture = theTextureManager.CreateBlankTexture(3, 5, row.format);
        const std::vector<float> values = ReadBack(texture, row.readFormat, row.components);
        for (float value : values)
        {
            ASSERT_NEAR(1.0f, value, 1e-3) << "format " << int(row.format);
        }
        // Checked after the read-back, so an error raised by creation, upload or reading is caught
        // for this format.
        EXPECT_EQ(GL_NO_ERROR, VantorraTest::TestGLContext::TakeGLError()) << "format " << int(row.format);
        theTextureManager.DestroyTexture(texture);
    }
    theTextureManager.BindTexture(TextureHandle::InvalidHandle());
}

TEST(TextureUploadTest, NewTexturesHaveTheFixedParameters)
{
    VantorraTest::GraphicsContextScope scope;
    const TextureHandle texture = theTextureManager.CreateBlankTexture(2, 2, ColorARGB8);
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(texture));
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(GL_LINEAR, value);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(GL_LINEAR, value);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(GL_REPEAT, value);
    // The expected border is magenta; its alpha is not checked.
    GLfloat border[4] = {};
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    EXPECT_EQ(1.0f, border[0]);
    EXPECT_EQ(0.0f, border[1]);
    EXPECT_EQ(1.0f, border[2]);
    theTextureManager.DestroyTexture(texture);

    // Format Unknown gets a GL name but no image, and the upload is reported.
    ReportRecorder reports;
    mvImplementation::TextureData record;
    record.width = 2;
    record.height = 2;
    record.format = Unknown;
    const std::uint8_t pixels[16] = {};
    // Takes size and format from the record and stores the new GL name in it. The name is
    // generated even though the format is rejected, so the record still has to be unloaded.
    mvImplementation::GenerateTextureFromOpenGL(pixels, record);
    EXPECT_NE(0u, record.openGLTexture);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Unspecified or unimplemented texture format.", reports.Messages()[0]);
    mvImplementation::UnloadTexture(record);
    EXPECT_EQ(0u, record.openGLTexture);
    // The first unload reset the name to 0, and repeating it must add no report, so the count
    // stays at one.
    mvImplementation::UnloadTexture(record);
    EXPECT_EQ(1u, reports.Messages().size());
    theTextureManager.BindTexture(TextureHandle::InvalidHandle());
}

} // namespace
