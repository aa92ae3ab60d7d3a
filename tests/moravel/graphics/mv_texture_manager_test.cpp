/*
 * Runs the texture manager against a real GL context and compares what it reports with what GL
 * itself holds. The helpers write PNG files into a scratch folder, read texels back and query
 * bindings and parameters. They bind textures directly in GL, past the manager, so they afterwards
 * put back what the manager's unit table says is on unit 0. The context and the folder belong to
 * the fixture, while the manager is one global object shared by the tests. For that reason the
 * tests destroy the textures they create, or slots and memory counts would carry over.
 */
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace Core = Moravel::Core;
namespace Math = Moravel::Math;
using Moravel::Graphics::ClampToEdge;
using Moravel::Graphics::ColorARGB8;
using Moravel::Graphics::ColorRGBA16F;
using Moravel::Graphics::DepthCompare;
using Moravel::Graphics::kBlankTexture;
using Moravel::Graphics::kFlatNormalTexture;
using Moravel::Graphics::MirroredRepeat;
using Moravel::Graphics::Nearest;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using VantorraTest::GraphicsContextScope;
using VantorraTest::ReportRecorder;
using VantorraTest::ScratchFolder;
namespace Renderer = mvImplementation::Renderer;

using Rgba = std::vector<std::uint8_t>;

// Writes an RGBA PNG, rows from the top, and moves its time forward so a watcher notices it.
void WritePng(const std::string& path, int width, int height, const Rgba& pixels)
{
    // An assertion that fails here leaves only this helper, not the test that called it. The last
    // argument is the row stride: a 4 texel wide image has 16 bytes a row.
    ASSERT_NE(0, stbi_write_png(path.c_str(), width, height, 4, pixels.data(), width * 4));
    // The offset grows over the whole run of the program: the first file is stamped 2 seconds
    // ahead, the second 4. Two quick writes to one path thus differ in time even where the file
    // system stores times coarsely.
    static int sSecondsAhead = 0;
    sSecondsAhead += 2;
    // This has to follow the write, which would set the time back to the present.
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() + std::chrono::seconds(sSecondsAhead));
}

// The texture's level 0 as GL holds it, row 0 first.
Rgba ReadTexture(const TextureHandle& handle)
{
    // Four bytes a texel, so a 4 x 2 texture needs 32. The cast on the first factor makes the
    // whole product a size_t.
    const size_t size = static_cast<size_t>(theTextureManager.GetTextureWidth(handle)) *
                        theTextureManager.GetTextureHeight(handle) * 4;
    Rgba texels(size);
    // Binds on whichever unit is active. The restoring below uses entry 0 of the unit table, so
    // callers must have unit 0 active.
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(handle));
    // Without row padding GL writes exactly the width x height x 4 bytes that the vector holds.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Put back what the manager believes is bound.
    const TextureHandle& bound = theTextureManager.GetBoundTexture(0);
    glBindTexture(GL_TEXTURE_2D, bound.IsValid() ? theTextureManager.GetOpenGLTexture(bound) : 0);
    return texels;
}

// Asks GL, not the manager, for the name bound on a unit; 0 means nothing is bound. The binding
// query answers for the active unit only, so the unit is switched for the query and switched back,
// which leaves the state under test as it was.
GLint BoundOnUnit(unsigned unit)
{
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint name = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
    glActiveTexture(static_cast<GLenum>(active));
    return name;
}

// GL reads parameters from the bound texture, not from a name, so the texture is bound for the
// query. Entry 0 of the unit table is then bound again; otherwise a later bind that the manager
// skips as a repeat would leave the wrong texture in place.
GLint TextureParameter(const TextureHandle& handle, GLenum parameter)
{
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(handle));
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    const TextureHandle& bound = theTextureManager.GetBoundTexture(0);
    glBindTexture(GL_TEXTURE_2D, bound.IsValid() ? theTextureManager.GetOpenGLTexture(bound) : 0);
    return value;
}

// Opaque red, half-transparent green, transparent blue, opaque white on the top row;
// a bottom row of opaque black.
const Rgba kFixture = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 255, 255, 255, 255,
                       0,   0, 0, 255, 0, 0,   0, 255, 0, 0, 0,   255, 0, 0, 0, 255};

// GoogleTest builds a new fixture object for each test. The scope is declared first, so it is
// constructed before the folder and destroyed after it.
class TextureManagerTest : public ::testing::Test
{
protected:
    GraphicsContextScope mScope;
    ScratchFolder mFolder;
};

// Follows one image from the file to the uploaded texels and on to drawn pixels, so a flip or a
// wrong alpha step shows up at the stage where it happens.
TEST_F(TextureManagerTest, FileTexturesArePremultipliedAndNotFlipped)
{
    const std::string path = mFolder.File("fixture.png");
    WritePng(path, 4, 2, kFixture);
    const TextureHandle texture = theTextureManager.CreateTextureFromFile(path, false);
    ASSERT_TRUE(texture.IsValid());
    EXPECT_EQ(4, theTextureManager.GetTextureWidth(texture));
    EXPECT_EQ(2, theTextureManager.GetTextureHeight(texture));
    const Rgba texels = ReadTexture(texture);
    // Colour times alpha: the green texel becomes 255 x 128 / 255 = 128, and the transparent blue
    // one loses its colour entirely. Opaque texels stay as they were, and the first row of the
    // file is still row 0.
    const Rgba expected = {255, 0, 0, 255, 0, 128, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255,
                           0,   0, 0, 255, 0, 0,   0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(expected, texels);

    // Sampled on the shader path: nearest texels, drawn 10 px each, image top row at the top.
    theTextureManager.SetTextureFilter(texture, Nearest);
    Renderer::Begin2D();
    theTextureManager.BindTexture(texture);
    // The quad covers 40 x 20 pixels with the whole 4 x 2 image, and the white colour leaves the
    // texels untinted.
    Renderer::RenderQuad(Math::Vector2{0, 0}, Math::Vector2{40, 20}, 0xFFFFFFFF, 0, 0, 1, 1);
    Renderer::End2D();
    // The samples lie in the middle of the 10 pixel blocks, away from their edges: x = 5, 15 and
    // 35 hit texels 0, 1 and 3, and y = 15 hits the bottom row.
    const VantorraTest::Pixel red = mScope.Context().ReadPixel(5, 5);
    const VantorraTest::Pixel green = mScope.Context().ReadPixel(15, 5);
    const VantorraTest::Pixel white = mScope.Context().ReadPixel(35, 5);
    const VantorraTest::Pixel black = mScope.Context().ReadPixel(5, 15);
    EXPECT_EQ(255, red.red);
    EXPECT_EQ(0, red.green);
    // The half-transparent texel (0, 128, 0, 128) has its colour multiplied by its alpha once
    // more in the 2D program: 128 x 128 / 255 over black.
    EXPECT_NEAR(64, green.green, 2);
    EXPECT_EQ(255, white.blue);
    EXPECT_EQ(0, black.red);
    theTextureManager.DestroyTexture(texture);
}

// A texture is shared when the path text is the same, and each creation has to be matched by one
// destruction before the GL texture goes away.
TEST_F(TextureManagerTest, SameFileIsSharedAndCountedBySpelling)
{
    const std::string path = mFolder.File("shared.png");
    WritePng(path, 4, 2, kFixture);
    const TextureHandle first = theTextureManager.CreateTextureFromFile(path, false);
    // The mipmap request differs from the first one, yet the existing texture is returned
    // unchanged, with a minifying filter that uses no mipmaps.
    const TextureHandle second = theTextureManager.CreateTextureFromFile(path, true);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GL_LINEAR, TextureParameter(first, GL_TEXTURE_MIN_FILTER)); // the first creation decided
    // The path leads to the same file but is spelled differently, so it gets a texture of its own.
    const std::string otherSpelling = mFolder.Path() + "/./shared.png";
    const TextureHandle third = theTextureManager.CreateTextureFromFile(otherSpelling, false);
    EXPECT_NE(first, third);

    const unsigned name = theTextureManager.GetOpenGLTexture(first);
    // Bound on a unit so that the final release can be seen to clear both GL's binding and the
    // manager's entry. Two creations mean that the first destruction below only lowers the count.
    theTextureManager.BindTexture(first, 5);
    theTextureManager.DestroyTexture(first);
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(static_cast<GLint>(name), BoundOnUnit(5));
    theTextureManager.DestroyTexture(second);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(0, BoundOnUnit(5));
    EXPECT_FALSE(theTextureManager.GetBoundTexture(5).IsValid());

    // The freed slot is the next one handed out.
    const Core::uint32 pixel = 0xFFFFFFFF;
    // The third texture is still alive here, which leaves the slot just freed as the expected one.
    // Only the index is compared, not the whole handle.
    const TextureHandle reused = theTextureManager.CreateTextureFromPixelData(1, 1, ColorARGB8, &pixel, false);
    EXPECT_EQ(first.GetIndex(), reused.GetIndex());
    theTextureManager.DestroyTexture(reused);
    theTextureManager.DestroyTexture(third);
}

// The manager keeps its own record of what is bound on each unit and skips a bind that the record
// says is already in place.
TEST_F(TextureManagerTest, UnitTableSkipsRepeatBindsAndChecksTheUnit)
{
    const Core::uint32 pixels[2] = {0xFFFF0000, 0xFF00FF00};
    const TextureHandle a = theTextureManager.CreateTextureFromPixelData(1, 1, ColorARGB8, &pixels[0], false);
    const TextureHandle b = theTextureManager.CreateTextureFromPixelData(1, 1, ColorARGB8, &pixels[1], false);
    theTextureManager.BindTexture(a, 3);
    EXPECT_EQ(static_cast<GLint>(theTextureManager.GetOpenGLTexture(a)), BoundOnUnit(3));
    // Binding on unit 3 must leave unit 0 active, since plain glBindTexture calls, such as those
    // in the helpers above, act on the active unit.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(GL_TEXTURE0, active);

    // Behind the manager's back: a repeat bind of the same handle must not touch GL.
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    theTextureManager.BindTexture(a, 3);
    // Still 0 because the record already named this texture for unit 3 and the call was skipped. A
    // bind that reached GL would have brought the name back.
    EXPECT_EQ(0, BoundOnUnit(3));

    theTextureManager.BindTexture(b);
    EXPECT_EQ(static_cast<GLint>(theTextureManager.GetOpenGLTexture(b)), BoundOnUnit(0));
    // The invalid handle is the way to unbind: GL ends up with name 0 on the unit.
    theTextureManager.BindTexture(TextureHandle::InvalidHandle());
    EXPECT_EQ(0, BoundOnUnit(0));

    ReportRecorder reports;
    // A unit outside the table gives exactly one report.
    theTextureManager.BindTexture(a, 48);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: textureUnit out of range.", reports.Messages()[0]);
    EXPECT_EQ(0, theTextureManager.GetTextureWidth(TextureHandle::InvalidHandle()));
    theTextureManager.DestroyTexture(a);
    theTextureManager.DestroyTexture(b);
}

// Creating a texture binds it for the upload, which changes GL's state on a unit the table also
// describes.
TEST_F(TextureManagerTest, NewTexturesKeepTheUnitTableTruthful)
{
    const Core::uint32 pixel = 0xFF00FF00;
    // Puts the blank texture into entry 0 before the creation. If the creation left that entry
    // alone, the second bind of the blank texture would count as a repeat and be skipped, with the
    // green texture still bound in GL.
    theTextureManager.BindTexture(kBlankTexture);
    const TextureHandle green = theTextureManager.CreateTextureFromPixelData(1, 1, ColorARGB8, &pixel, false);
    // The upload left the new texture bound; binding the blank texture again must take effect.
    theTextureManager.BindTexture(kBlankTexture);
    EXPECT_EQ(static_cast<GLint>(theTextureManager.GetOpenGLTexture(kBlankTexture)), BoundOnUnit(0));
    theTextureManager.DestroyTexture(green);
}

// The filter that reaches GL depends on the mode asked for and on whether the texture has mipmaps.
TEST_F(TextureManagerTest, FiltersAndWrapModes)
{
    const std::string path = mFolder.File("filters.png");
    WritePng(path, 4, 2, kFixture);
    const TextureHandle mipmapped = theTextureManager.CreateTextureFromFile(path, true);
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, TextureParameter(mipmapped, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_REPEAT, TextureParameter(mipmapped, GL_TEXTURE_WRAP_S));
    // With another texture on unit 0, the setters below have to reach the mipmapped one without
    // disturbing the binding, which is checked at the end.
    theTextureManager.BindTexture(kBlankTexture);
    // Depth comparison keeps the linear mipmapped filter and additionally switches on the compare
    // mode.
    theTextureManager.SetTextureFilter(mipmapped, DepthCompare);
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, TextureParameter(mipmapped, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_COMPARE_REF_TO_TEXTURE, TextureParameter(mipmapped, GL_TEXTURE_COMPARE_MODE));
    theTextureManager.SetTextureFilter(mipmapped, Nearest);
    EXPECT_EQ(GL_NEAREST_MIPMAP_NEAREST, TextureParameter(mipmapped, GL_TEXTURE_MIN_FILTER));
    // Magnifying never reads smaller levels, so GL has no mipmapped variant of this filter and the
    // plain one is expected.
    EXPECT_EQ(GL_NEAREST, TextureParameter(mipmapped, GL_TEXTURE_MAG_FILTER));
    // The first mode applies to S, the second to T; two different modes would reveal a swap.
    theTextureManager.SetTextureWrapMode(mipmapped, ClampToEdge, MirroredRepeat);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, TextureParameter(mipmapped, GL_TEXTURE_WRAP_S));
    EXPECT_EQ(GL_MIRRORED_REPEAT, TextureParameter(mipmapped, GL_TEXTURE_WRAP_T));
    // The unit table's entry 0 stayed on the blank texture, and so did GL.
    EXPECT_EQ(kBlankTexture, theTextureManager.GetBoundTexture(0));
    EXPECT_EQ(static_cast<GLint>(theTextureManager.GetOpenGLTexture(kBlankTexture)), BoundOnUnit(0));
    theTextureManager.DestroyTexture(mipmapped);
}

TEST_F(TextureManagerTest, MemoryStatistics)
{
    // Other textures are counted already, so the checks work with differences from this value.
    const Core::uint64 before = theTextureManager.ComputeMemoryUsage();
    const TextureHandle hdr = theTextureManager.CreateBlankTexture(4, 4, ColorRGBA16F);
    EXPECT_EQ(before + 256, theTextureManager.ComputeMemoryUsage());
    // Memory can also be added to the total by a plain byte count, without a texture handle.
    mvImplementation::AddTextureMemory(1000);
    EXPECT_EQ(before + 1256, theTextureManager.ComputeMemoryUsage());
    {
        ReportRecorder reports;
        // Asks to release more than is counted. The request is reported and changes nothing: the
        // total could not return to its starting value at the end if part of the 5000 had been
        // subtracted.
        mvImplementation::ReleaseTextureMemory(5000);
        ASSERT_EQ(1u, reports.Messages().size());
        EXPECT_EQ("mvInteralError: Expected numberOfBytes to be <= currently used memory.", reports.Messages()[0]);
    }
    mvImplementation::ReleaseTextureMemory(1000);
    theTextureManager.DestroyTexture(hdr);
    EXPECT_EQ(before, theTextureManager.ComputeMemoryUsage());
    // The two built-ins: 16 x 16 x 4 and 1 x 1 x 4 bytes.
    EXPECT_GE(before, 1028u);
}

// Handles outlive the GL context, while GL names do not. Textures made from files are read again
// for the new context; those made from pixel data come back without a GL texture.
TEST_F(TextureManagerTest, ContextLossKeepsHandlesAndRestoresFileContents)
{
    const std::string path = mFolder.File("context.png");
    WritePng(path, 4, 2, kFixture);
    const TextureHandle file = theTextureManager.CreateTextureFromFile(path, false);
    const Core::uint32 pixel = 0xFF123456;
    const TextureHandle fromPixels = theTextureManager.CreateTextureFromPixelData(1, 1, ColorARGB8, &pixel, false);
    // Copies of the built-in handles, compared after the new context to show that the globals
    // still hold the same values.
    const TextureHandle blank = kBlankTexture;
    const TextureHandle flatNormal = kFlatNormalTexture;
    // Bound before the loss, so that the new context can be checked for having the texture on the
    // same unit again.
    theTextureManager.BindTexture(file, 7);

    theTextureManager.DestroyGraphicsContext();
    EXPECT_EQ(0u, theTextureManager.GetOpenGLTexture(file));
    // The file grew while the context was gone.
    Rgba bigger(8 * 2 * 4, 255);
    WritePng(path, 8, 2, bigger);
    theTextureManager.CreateGraphicsContext();

    EXPECT_EQ(blank, kBlankTexture);
    EXPECT_EQ(flatNormal, kFlatNormalTexture);
    EXPECT_NE(0u, theTextureManager.GetOpenGLTexture(file));
    // The width comes from the file as it is now, 8 instead of 4, so the size is updated along
    // with the texels.
    EXPECT_EQ(8, theTextureManager.GetTextureWidth(file));
    EXPECT_EQ(bigger, ReadTexture(file));
    // The handle has no file behind it and so has GL name 0 now, but it still has to be destroyed
    // below.
    EXPECT_EQ(0u, theTextureManager.GetOpenGLTexture(fromPixels));
    EXPECT_EQ(static_cast<GLint>(theTextureManager.GetOpenGLTexture(file)), BoundOnUnit(7));
    EXPECT_EQ((Rgba{127, 127, 255, 255}), ReadTexture(kFlatNormalTexture));
    EXPECT_EQ(Rgba(16 * 16 * 4, 255), ReadTexture(kBlankTexture));
    theTextureManager.DestroyTexture(file);
    theTextureManager.DestroyTexture(fromPixels);
}

// The smallest alpha a read of the texture can give: that of the uploaded texels, followed through a hot
// reload and a new context; unknown (0) for storage that is drawn into and for the invalid handle.
TEST_F(TextureManagerTest, TheSmallestAlphaOfTheUploadedTexelsIsKept)
{
    const std::string path = mFolder.File("alpha.png");
    Rgba translucent(4 * 2 * 4, 255);
    // The alpha byte of texel 5, second in the bottom row: 5 x 4 + 3 = 23. One texel below 255 is
    // enough to set the minimum, 200 / 255 or about 0.78.
    translucent[5 * 4 + 3] = 200;
    WritePng(path, 4, 2, translucent);
    const TextureHandle file = theTextureManager.CreateTextureFromFile(path, true);
    EXPECT_FLOAT_EQ(200.0f / 255.0f, theTextureManager.GetMinimumAlpha(file));

    struct PixelCase
    {
        Core::uint32 pixel;
        float expected;
    };
    // Alpha is the top byte of the pixel: 0x40 is 64, hence 64 / 255.
    const PixelCase cases[] = {{0xFF123456u, 1.0f}, {0x40FFFFFFu, 64.0f / 255.0f}, {0x00FFFFFFu, 0.0f}};
    for (const PixelCase& entry : cases)
    {
        // The first pixel is opaque, so the smaller values can only come from the second.
        const Core::uint32 pixels[2] = {0xFFFFFFFFu, entry.pixel};
        const TextureHandle data =
            theTextureManager.CreateTextureFromPixelData(2, 1, ColorARGB8, pixels, false);
        EXPECT_FLOAT_EQ(entry.expected, theTextureManager.GetMinimumAlpha(data)) << std::hex << entry.pixel;
        theTextureManager.DestroyTexture(data);
    }
    EXPECT_FLOAT_EQ(1.0f, theTextureManager.GetMinimumAlpha(kBlankTexture));
    EXPECT_FLOAT_EQ(1.0f, theTextureManager.GetMinimumAlpha(kFlatNormalTexture));
    const TextureHandle drawn = theTextureManager.CreateRenderTexture(4, 4, ColorARGB8);
    EXPECT_FLOAT_EQ(0.0f, theTextureManager.GetMinimumAlpha(drawn));
    EXPECT_FLOAT_EQ(0.0f, theTextureManager.GetMinimumAlpha(TextureHandle::InvalidHandle()));

    // A reload with a fully transparent texel, then an opaque file while the context is gone.
    translucent[3] = 0;
    // Byte 3 is the alpha of the first texel, which now lies below the 200 of texel 5.
    WritePng(path, 4, 2, translucent);
    theTextureManager.ReloadModifiedTextures();
    EXPECT_FLOAT_EQ(0.0f, theTextureManager.GetMinimumAlpha(file));
    theTextureManager.DestroyGraphicsContext();
    // No reload is asked for after this write; creating the context reads the file again and must
    // recompute the minimum too.
    WritePng(path, 4, 2, Rgba(4 * 2 * 4, 255));
    theTextureManager.CreateGraphicsContext();
    EXPECT_FLOAT_EQ(1.0f, theTextureManager.GetMinimumAlpha(file));
    theTextureManager.DestroyTexture(drawn);
    theTextureManager.DestroyTexture(file);
}

// A changed file is picked up only when the reload is called, and the handle stays valid whether
// or not the file can be read.
TEST_F(TextureManagerTest, HotReloadReplacesPixelsAndKeepsOldOnBrokenFile)
{
    const std::string path = mFolder.File("hot.png");
    WritePng(path, 4, 2, kFixture);
    const TextureHandle texture = theTextureManager.CreateTextureFromFile(path, false);
    theTextureManager.BindTexture(texture, 2);
    // The file is unchanged since it was loaded, so this call must leave the texture alone.
    theTextureManager.ReloadModifiedTextures();
    EXPECT_EQ(4, theTextureManager.GetTextureWidth(texture));

    const Rgba blue = {0, 0, 255, 255, 0, 0, 255, 255};
    WritePng(path, 2, 1, blue);
    theTextureManager.ReloadModifiedTextures();
    EXPECT_EQ(2, theTextureManager.GetTextureWidth(texture));
    EXPECT_EQ(blue, ReadTexture(texture));
    // The name is asked for again because the reload may have replaced the GL texture; unit 2 must
    // hold whichever one is current.
    EXPECT_EQ(static_cast<GLint>(theTextureManager.GetOpenGLTexture(texture)), BoundOnUnit(2));

    const unsigned nameBefore = theTextureManager.GetOpenGLTexture(texture);
    {
        // The inner block closes the stream before the time is set; text flushed later would
        // overwrite the time.
        std::ofstream broken(path, std::ios::trunc);
        broken << "not an image";
    }
    // An hour exceeds the few seconds that WritePng adds, so the broken file is newer than the
    // version loaded last.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    VantorraTest::StandardOutputCapture output;
    theTextureManager.ReloadModifiedTextures();
    const std::string log = output.Finish();
    EXPECT_NE(std::string::npos, log.find("Failed to reload modified texture: \"" + path + "\"")) << log;
    // The same name and the same texels: a failed read is logged and the old texture stays in use.
    EXPECT_EQ(nameBefore, theTextureManager.GetOpenGLTexture(texture));
    EXPECT_EQ(blue, ReadTexture(texture));
    theTextureManager.DestroyTexture(texture);
}

// The broken file would produce a log line if its path were still watched, as the test before this
// one shows, so silence means that the last release ended the watching.
TEST_F(TextureManagerTest, ReleasedTexturesAreNotReloaded)
{
    const std::string path = mFolder.File("released.png");
    WritePng(path, 4, 2, kFixture);
    const TextureHandle texture = theTextureManager.CreateTextureFromFile(path, false);
    theTextureManager.DestroyTexture(texture);
    {
        std::ofstream broken(path, std::ios::trunc);
        broken << "broken";
    }
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::hours(2));
    VantorraTest::StandardOutputCapture output;
    theTextureManager.ReloadModifiedTextures();
    EXPECT_EQ(std::string::npos, output.Finish().find("Failed to reload"));
}

// Write callback for stb_image_write, which may deliver a file in several pieces; each is appended
// to the vector passed as context.
void AppendToRgba(void* context, void* data, int size)
{
    Rgba* out = static_cast<Rgba*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Data in memory has no path to be recognised by, so the same bytes give a new texture each time.
TEST_F(TextureManagerTest, FileDataInMemoryIsNeverShared)
{
    Rgba png;
    // The stride is 16 bytes, 4 texels of 4 bytes.
    ASSERT_NE(0, stbi_write_png_to_func(AppendToRgba, &png, 4, 2, 4, kFixture.data(), 16));
    const TextureHandle first =
        theTextureManager.CreateTextureFromFileData(png.data(), static_cast<int>(png.size()), false);
    const TextureHandle second =
        theTextureManager.CreateTextureFromFileData(png.data(), static_cast<int>(png.size()), true);
    ASSERT_TRUE(first.IsValid());
    EXPECT_NE(first, second);
    // The mipmap request changes the filter but not level 0, which is what ReadTexture returns.
    EXPECT_EQ(ReadTexture(first), ReadTexture(second));
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, TextureParameter(second, GL_TEXTURE_MIN_FILTER));
    theTextureManager.DestroyTexture(first);
    theTextureManager.DestroyTexture(second);
}

// A file that cannot be loaded gives one report and an invalid handle, so there is nothing to
// destroy.
TEST_F(TextureManagerTest, MissingFilesGiveTheInvalidHandle)
{
    ReportRecorder reports;
    const std::string path = mFolder.File("missing.png");
    EXPECT_FALSE(theTextureManager.CreateTextureFromFile(path, false).IsValid());
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Texture \"" + path + "\" could not be loaded from file.", reports.Messages()[0]);
}

} // namespace
