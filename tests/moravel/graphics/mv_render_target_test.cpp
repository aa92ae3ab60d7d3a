/*
 * Checks off-screen render targets against a live OpenGL context: what they create, how binds and
 * clears change GL state, how mipmap levels are attached, copied and regenerated, and what is kept
 * when the context is destroyed and made again. The tests mostly draw by clearing to a known
 * colour and then read texels back from GL, so the result is judged apart from the class itself.
 * Where the number of GL calls matters, FramebufferCallCount swaps GLEW's function pointers for
 * counting ones. Error texts are compared whole, so a change of wording shows up here.
 */
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"

#include <GL/glew.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

namespace Core = Moravel::Core;
namespace Math = Moravel::Math;
using Moravel::Graphics::Blue;
using Moravel::Graphics::BoxShape;
using Moravel::Graphics::ClampToEdge;
using Moravel::Graphics::Color;
using Moravel::Graphics::ColorARGB8;
using Moravel::Graphics::ColorRGBA16F;
using Moravel::Graphics::Depth16;
using Moravel::Graphics::Depth24;
using Moravel::Graphics::DepthCompare;
using Moravel::Graphics::Green;
using Moravel::Graphics::Nearest;
using Moravel::Graphics::PixelSpace;
using Moravel::Graphics::Red;
using Moravel::Graphics::RenderTarget;
using Moravel::Graphics::TextureFormat;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using Moravel::Graphics::Unknown;
using VantorraTest::GraphicsContextScope;
using VantorraTest::ReportRecorder;
using VantorraTest::TestGLContext;
namespace Renderer = mvImplementation::Renderer;

// Gives the framebuffer that draws go to; 0 is the default one, not a render target.
GLint FramebufferBinding()
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer;
}

class RenderTargetTest : public ::testing::Test
{
protected:
    // The screen size is global state: each test runs with 256 x 256, and the destructor sets 1280
    // x 720 for whatever runs next. mScope is built before this body and destroyed after the
    // destructor's, so the context exists at both calls.
    RenderTargetTest() { mvImplementation::SetScreenSize(256, 256); }
    ~RenderTargetTest() override { mvImplementation::SetScreenSize(1280, 720); }

    GraphicsContextScope mScope;
};

TEST_F(RenderTargetTest, ColourTargetWithDepthRenderbuffer)
{
    VantorraTest::StandardOutputCapture output;
    // Unknown as the depth format means no depth texture. The target still gets a depth buffer, as
    // a renderbuffer, which can be tested against while drawing but not sampled; hence the invalid
    // depth handle below.
    RenderTarget target(192, 108, ColorARGB8, Unknown);
    const std::string log = output.Finish();
    EXPECT_NE(std::string::npos, log.find("Created RenderTarget texture: ")) << log;
    EXPECT_NE(std::string::npos, log.find("of format: 0   and size: 192x108 pixels")) << log;
    EXPECT_TRUE(target.GetColorTexture(0).IsValid());
    EXPECT_FALSE(target.GetColorTexture(1).IsValid());
    // An index far past the colour textures gives an invalid handle, just as the first unused one
    // does.
    EXPECT_FALSE(target.GetColorTexture(9).IsValid());
    EXPECT_FALSE(target.GetDepthTexture().IsValid());
    EXPECT_EQ(1u, target.GetMipLevelCount());
    EXPECT_EQ(192, target.GetWidth());
    EXPECT_FLOAT_EQ(192.0f / 108.0f, target.GetAspectRatio());
    EXPECT_NE(0u, target.GetOpenGLFramebuffer());
    // Construction has to bind the new framebuffer to fill it, and must leave the default one
    // bound afterwards.
    EXPECT_EQ(0, FramebufferBinding());
    GLint attachment = GL_NONE;
    // The query below reads the framebuffer that is bound, so the target's own is bound directly
    // for it and 0 is put back.
    glBindFramebuffer(GL_FRAMEBUFFER, target.GetOpenGLFramebuffer());
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &attachment);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(GL_RENDERBUFFER, attachment);
}

TEST_F(RenderTargetTest, DrawnIntoThenSampled)
{
    RenderTarget target(64, 64, ColorARGB8, Depth24);
    target.BindRenderTarget(0);
    EXPECT_EQ(static_cast<GLint>(target.GetOpenGLFramebuffer()), FramebufferBinding());
    target.ClearRenderTarget(Color(Blue));
    Renderer::Begin2D();
    BoxShape box(Color(Red), Math::Vector2{0, 0}, 32, 16);
    box.Render();
    Renderer::End2D();
    target.UnbindRenderTarget();
    EXPECT_EQ(0, FramebufferBinding());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The unbind also brings the viewport back from the target's 64 pixels to the screen's 256.
    EXPECT_EQ(256, viewport[2]);

    // GL keeps the target's top row last, so it is sampled with v running upwards.
    mScope.ClearScreen();
    Renderer::Begin2D();
    theTextureManager.BindTexture(target.GetColorTexture(0));
    Renderer::RenderQuad(Math::Vector2{100, 100}, Math::Vector2{164, 164}, 0xFFFFFFFF, 0, 1, 1, 0);
    Renderer::End2D();
    // Pixel (x, y) of the target lands at (100 + x, 100 + y). So this reads (10, 5), inside the 32
    // x 16 box, and the next two read (40, 5) to its right and (10, 40) below it. Were the picture
    // upside down, this pixel would come from the blue rows near the target's other edge.
    const VantorraTest::Pixel inBox = mScope.Context().ReadPixel(110, 105);
    const VantorraTest::Pixel besideBox = mScope.Context().ReadPixel(140, 105);
    const VantorraTest::Pixel belowBox = mScope.Context().ReadPixel(110, 140);
    EXPECT_EQ(255, inBox.red);
    EXPECT_EQ(0, inBox.blue);
    EXPECT_EQ(255, besideBox.blue);
    EXPECT_EQ(255, belowBox.blue);
    // Outside the quad the cleared screen must show, without the target's blue: the box and the
    // clear went to the target and not to the screen.
    EXPECT_EQ(0, mScope.Context().ReadPixel(90, 90).blue);
}

TEST_F(RenderTargetTest, DepthOnlyTarget)
{
    // With no colour format the depth buffer is the whole purpose of the target, and it is a
    // texture that can be sampled.
    RenderTarget target(32, 32, Unknown, Depth24);
    EXPECT_FALSE(target.GetColorTexture(0).IsValid());
    ASSERT_TRUE(target.GetDepthTexture().IsValid());
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(target.GetDepthTexture()));
    GLint mode = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_DEPTH_STENCIL_TEXTURE_MODE, &mode);
    EXPECT_EQ(GL_DEPTH_COMPONENT, mode);
    target.BindRenderTarget(0);
    // Preset to something other than GL_NONE, so a query that wrote nothing could not pass the
    // check.
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER0, &drawBuffer);
    // Nothing is attached for colour, so the draw buffer is switched off and the framebuffer still
    // counts as complete.
    EXPECT_EQ(GL_NONE, drawBuffer);
    EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER));
    target.UnbindRenderTarget();
}

// The first texel of a colour texture as RGBA bytes.
std::vector<std::uint8_t> FirstTexel(const TextureHandle& texture)
{
    const unsigned name = theTextureManager.GetOpenGLTexture(texture);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint width = 0;
    GLint height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // glGetTexImage writes the whole level, so the buffer has to hold every texel even though only
    // four bytes are kept. Rows of four-byte texels meet GL's default pack alignment at any width.
    std::vector<std::uint8_t> texels(static_cast<size_t>(width) * height * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    texels.resize(4);
    return texels;
}

// Both ways of clearing (a texture clear on a software rasteriser, the bound framebuffer elsewhere) leave
// every texel of both attachments cleared and the viewport over the target.
TEST(RenderTargetClearTest, ClearingTheAttachmentsFillsThemWhole)
{
    for (const char* kind : {"software", "hardware"})
    {
        SCOPED_TRACE(kind);
        // Set before the context is made and taken off only after the inner block has destroyed
        // it, so one kind holds for the context's whole life.
        Moravel::Graphics::SetRendererKindOverride(kind);
        {
            GraphicsContextScope graphics;
            ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
            RenderTarget target(24, 12, ColorRGBA16F, Depth24);
            target.BindRenderTarget(0);
            // Puts wrong values everywhere first: a viewport smaller than the target, half grey in
            // the colour texture and 0.25 in the depth texture. A texel or a viewport that
            // ClearAttachments left alone would then show.
            glViewport(0, 0, 4, 4);
            glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
            glClearDepth(0.25);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            // Puts back GL's default clear depth of 1, which is also the depth expected in every
            // texel after the clear.
            glClearDepth(1.0);

            target.ClearAttachments(Color(1.0f, 0.25f, 0.0f, 0.75f));
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            target.UnbindRenderTarget();

            EXPECT_EQ((std::vector<GLint>{0, 0, 24, 12}), std::vector<GLint>(viewport, viewport + 4));
            // Starts at -1, a value neither clear writes, so texels that were never read back
            // cannot pass.
            std::vector<float> colors(24 * 12 * 4, -1.0f);
            glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(target.GetColorTexture(0)));
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, colors.data());
            for (size_t texel = 0; texel < 24 * 12; ++texel)
            {
                // The colour was given alpha first, (1, 0.25, 0, 0.75), and GL returns red, green,
                // blue, alpha. These fractions are exact in 16-bit floats, so they can be compared
                // without a tolerance.
                ASSERT_EQ((std::vector<float>{0.25f, 0.0f, 0.75f, 1.0f}),
                          std::vector<float>(colors.begin() + 4 * texel, colors.begin() + 4 * texel + 4))
                    << "texel " << texel;
            }
            std::vector<float> depths(24 * 12, -1.0f);
            glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(target.GetDepthTexture()));
            glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            EXPECT_EQ(std::vector<float>(24 * 12, 1.0f), depths);
        }
        // The override is global, so it is removed before the next kind or the next test.
        Moravel::Graphics::SetRendererKindOverride(nullptr);
    }
}

TEST_F(RenderTargetTest, BindingOneColourTextureDrawsIntoThatTextureAlone)
{
    RenderTarget target(16, 8, std::vector<TextureFormat>{ColorARGB8, ColorARGB8, ColorARGB8}, Unknown);
    // Taken before any single-texture bind, so that the handles can be compared with those the
    // target gives afterwards.
    const TextureHandle textures[3] = {target.GetColorTexture(0), target.GetColorTexture(1),
                                       target.GetColorTexture(2)};
    target.BindRenderTarget(0);
    // Fills all three textures with red, so that any texture touched by the later blue clear
    // stands out.
    target.ClearRenderTarget(Color(Red));
    target.UnbindRenderTarget();

    // An effect pass draws into texture 1 only: it sits in attachment 0, nothing else is drawn.
    target.BindRenderTargetTexture(1, 0);
    EXPECT_EQ(static_cast<GLint>(target.GetOpenGLFramebuffer()), FramebufferBinding());
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(static_cast<GLint>(theTextureManager.GetOpenGLTexture(textures[1])), attached);
    // With the other draw buffers off, a clear or draw reaches attachment 0 alone, even if other
    // textures are still attached.
    for (GLenum drawBuffer : {GL_DRAW_BUFFER1, GL_DRAW_BUFFER2, GL_DRAW_BUFFER3})
    {
        GLint buffer = GL_BACK;
        glGetIntegerv(drawBuffer, &buffer);
        EXPECT_EQ(GL_NONE, buffer);
    }
    target.ClearRenderTarget(Color(Blue));
    // Takes the same texture index as the bind, so that the target can be put back in order.
    target.UnbindRenderTargetTexture(1);
    EXPECT_EQ(0, FramebufferBinding());

    // Only texture 1 turned blue; 0 and 2 keep the red of the first clear.
    EXPECT_EQ((std::vector<std::uint8_t>{255, 0, 0, 255}), FirstTexel(textures[0]));
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 255, 255}), FirstTexel(textures[1]));
    EXPECT_EQ((std::vector<std::uint8_t>{255, 0, 0, 255}), FirstTexel(textures[2]));

    // The target is whole again: same textures, and a full bind draws into all of them.
    for (Core::uint8 index = 0; index < 3; ++index)
    {
        EXPECT_TRUE(textures[index] == target.GetColorTexture(index)) << "texture " << int(index);
    }
    EXPECT_FALSE(target.GetColorTexture(3).IsValid());
    target.BindRenderTarget(0);
    target.ClearRenderTarget(Color(Green));
    target.UnbindRenderTarget();
    for (const TextureHandle& texture : textures)
    {
        EXPECT_EQ((std::vector<std::uint8_t>{0, 255, 0, 255}), FirstTexel(texture));
    }
}

TEST_F(RenderTargetTest, SizesFromTheRenderbufferLimitOnAreReported)
{
    GLint limit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &limit);
    // A size has to fit in 16 bits here, so a limit above 0xFFFF could never be reached and no
    // report could be provoked.
    if (limit > 0xFFFF)
    {
        GTEST_SKIP() << "no target size reaches the limit " << limit;
    }
    const PixelSpace largest = static_cast<PixelSpace>(limit);
    const std::string wide = "mvExternalError: Expected width to be less than max render buffer size.";
    const std::string tall = "mvExternalError: Expected height to be less than max render buffer size.";
    struct Row
    {
        PixelSpace width;
        PixelSpace height;
        std::vector<std::string> reports;
    };
    // The limit itself is already too large, since sizes must be strictly less: limit - 1 passes
    // and limit is reported. The other side is a single pixel, which keeps these very long targets
    // small in memory.
    const Row rows[] = {
        {static_cast<PixelSpace>(largest - 1), 1, {}},
        {1, static_cast<PixelSpace>(largest - 1), {}},
        {largest, 1, {wide}},
        {1, largest, {tall}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.height);
        ReportRecorder reports;
        RenderTarget target(row.width, row.height, ColorARGB8, Unknown);
        EXPECT_EQ(row.reports, reports.Messages());
        // A reported size is not corrected: the target still answers with the width it was given.
        EXPECT_EQ(row.width, target.GetWidth());
    }
}

TEST_F(RenderTargetTest, MoreThanFourColourFormatsAreReported)
{
    ReportRecorder reports;
    RenderTarget target(16, 16, std::vector<TextureFormat>(5, ColorARGB8), Unknown);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Expected less than Maximum Attachement for colorFormats.", reports.Messages()[0]);
    // The fifth format is dropped, and the first four still get their textures.
    for (Core::uint8 index = 0; index < 4; ++index)
    {
        EXPECT_TRUE(target.GetColorTexture(index).IsValid());
    }
}

TEST_F(RenderTargetTest, MipLevelChecks)
{
    RenderTarget target(16, 16, ColorARGB8, Unknown);
    ReportRecorder reports;
    // Level 1 of a target without mipmaps fails three separate checks, and the bind goes ahead
    // even so, which brings GL's own complaint as the fourth report.
    target.BindRenderTarget(1);
    target.UnbindRenderTarget();
    EXPECT_EQ((std::vector<std::string>{
                  "mvExternalError: Expected mipLevel to be 0 when mipmaps are disabled on the render target.",
                  "mvExternalError: RenderTarget expected to use manual mipmaps when rendering to specific levels.",
                  "mvExternalError: Attempting to BindRenderTarget() with out of range mipLevel.",
                  // The texture has no level 1 to attach, so GL calls the frame buffer incomplete too.
                  "mvError: RenderTarget FrameBuffer was not complete, won't work. Status: 36054"}),
              reports.Messages());
    reports.Forget();
    // The first argument is the source level and the second the destination. The first call names
    // a missing destination and the last a missing source; the middle one, with both levels at 0,
    // adds no report.
    target.CopyMipLevel(0, 1, 0);
    target.CopyMipLevel(0, 0, 1);
    target.CopyMipLevel(4, 0, 7);
    EXPECT_EQ((std::vector<std::string>{"mvExternalError: destinationMipLevel is out of range.",
                                        "mvExternalError: sourceMipLevel is out of range."}),
              reports.Messages());
    // No UnbindRenderTarget follows the copies, so the default framebuffer is bound directly.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Counts glCheckFramebufferStatus and glFramebufferTexture2D through the entry points GLEW hands out, and
// forwards them.
int sStatusChecks = 0;
// Counters and saved pointers are globals because a GL entry point is a plain function, with no
// parameter through which an object could be passed.
int sAttachments = 0;
// The saved pointers are set by FramebufferCallCount; the counting functions call through them and
// must not run before that.
PFNGLCHECKFRAMEBUFFERSTATUSPROC sRealCheckStatus = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DPROC sRealAttach = nullptr;

// GLAPIENTRY has to match the calling convention of GLEW's pointer type, or the function could not
// be assigned to it on Windows.
GLenum GLAPIENTRY CountingCheckStatus(GLenum target)
{
    ++sStatusChecks;
    return sRealCheckStatus(target);
}

void GLAPIENTRY CountingAttach(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level)
{
    ++sAttachments;
    sRealAttach(target, attachment, textureTarget, texture, level);
}

// Counts while it lives.
class FramebufferCallCount
{
public:
    // GLEW's function names are macros for these pointers, so after the swap the calls made inside
    // RenderTarget are counted too. Only one counter may live at a time: a second would save the
    // counting functions as the real ones, and they would then call themselves without end. Both
    // counts start again from 0.
    FramebufferCallCount()
    {
        sRealCheckStatus = __glewCheckFramebufferStatus;
        __glewCheckFramebufferStatus = CountingCheckStatus;
        sRealAttach = __glewFramebufferTexture2D;
        __glewFramebufferTexture2D = CountingAttach;
        sStatusChecks = 0;
        sAttachments = 0;
    }
    // Puts the real functions back, so that later tests call GL directly.
    ~FramebufferCallCount()
    {
        __glewCheckFramebufferStatus = sRealCheckStatus;
        __glewFramebufferTexture2D = sRealAttach;
    }
};

// A bind attaches only what the framebuffer does not hold yet, and asks GL whether it is complete only with
// attachments not judged before; an incomplete one is reported at every bind all the same.
TEST_F(RenderTargetTest, BindsAttachAndAskOnlyWhatChanged)
{
    RenderTarget target(16, 16, std::vector<TextureFormat>{ColorARGB8, ColorARGB8}, Unknown);
    target.SetMipmapMode(true, true);
    // Made after the target, so the attachments of its construction are not counted.
    FramebufferCallCount count;
    const struct
    {
        const char* name;
        // A plain function pointer is enough, as the lambdas capture nothing and get the target as
        // their argument.
        void (*bind)(RenderTarget&);
        int attachments; // so far
        int checks;      // so far
    } cases[] = {
        // Made with both textures at level 0.
        {"the first bind of level 0", [](RenderTarget& bound) { bound.BindRenderTarget(0); }, 0, 1},
        {"level 0 again", [](RenderTarget& bound) { bound.BindRenderTarget(0); }, 0, 1},
        {"level 2", [](RenderTarget& bound) { bound.BindRenderTarget(2); }, 2, 2},
        {"level 0 and 2 again",
         [](RenderTarget& bound)
         {
             // Each of these two binds changes the level of both textures, so attachments go from
             // 2 to 6. Both sets were judged complete before, so the number of checks stays at 2.
             bound.BindRenderTarget(0);
             bound.BindRenderTarget(2);
         },
         6, 2},
        // Texture 1 at level 0 on attachment 0, attachment 1 still holding it at level 2: asked, and not
        // known the next time, as the attachments' levels differ.
        {"texture 1 alone", [](RenderTarget& bound) { bound.BindRenderTargetTexture(1, 0); }, 7, 3},
        {"texture 1 alone again", [](RenderTarget& bound) { bound.BindRenderTargetTexture(1, 0); }, 7, 4},
        // Both at level 2 again, as judged before.
        {"the whole target again", [](RenderTarget& bound) { bound.BindRenderTarget(2); }, 8, 4},
    };
    // The rows share one target and one pair of running counts, so each depends on those before it
    // and their order matters. The last row adds just one attachment, from 7 to 8: texture 0
    // returns to attachment 0, while attachment 1 already holds its texture at level 2.
    for (const auto& entry : cases)
    {
        entry.bind(target);
        EXPECT_EQ(entry.attachments, sAttachments) << entry.name;
        EXPECT_EQ(entry.checks, sStatusChecks) << entry.name;
        // Asks through the saved pointer, so that the test's own question is not counted.
        EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, sRealCheckStatus(GL_FRAMEBUFFER)) << entry.name;
    }
    target.UnbindRenderTarget();

    // Level 1 of a target without mipmaps cannot be attached: reported at each bind, asked once.
    RenderTarget plain(16, 16, ColorARGB8, Unknown);
    ReportRecorder reports;
    // The counter object is still alive; only the checks are started afresh for the second target.
    sStatusChecks = 0;
    for (int bind = 0; bind < 2; ++bind)
    {
        plain.BindRenderTarget(1);
    }
    plain.UnbindRenderTarget();
    EXPECT_EQ(1, sStatusChecks);
    const std::vector<std::string>& messages = reports.Messages();
    // Each bind also reports its level checks, so the one message is counted instead of comparing
    // the whole list. 36054 is GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: the answer is remembered
    // after the first bind and reported again at the second.
    EXPECT_EQ(2, std::count(messages.begin(), messages.end(),
                            "mvError: RenderTarget FrameBuffer was not complete, won't work. Status: 36054"));
}

// The first texel of a level of a colour texture as RGBA bytes.
std::vector<std::uint8_t> FirstTexelOfLevel(const TextureHandle& texture, int level)
{
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(texture));
    GLint width = 0;
    GLint height = 0;
    // The size is asked for at this level, since each level halves the one before and the buffer
    // must fit exactly this one.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<std::uint8_t> texels(static_cast<size_t>(width) * height * 4);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    texels.resize(4);
    return texels;
}

// A level copy leaves the framebuffer holding the level it drew: the next bind of level 0 draws into level 0.
TEST_F(RenderTargetTest, ABindAfterALevelCopyDrawsIntoTheLevelItNames)
{
    RenderTarget target(16, 16, ColorARGB8, Unknown);
    // The second argument selects manual mipmaps, which allows a chosen level to be bound and
    // keeps an unbind from regenerating the others.
    target.SetMipmapMode(true, true);
    const TextureHandle texture = target.GetColorTexture(0);
    target.BindRenderTarget(0);
    target.ClearRenderTarget(Color(Red));
    target.CopyMipLevel(0, 1, 0);
    // The copy has just drawn into level 1, so this bind has to attach level 0 again.
    target.BindRenderTarget(0);
    target.ClearRenderTarget(Color(Green));
    target.UnbindRenderTarget();
    // Had level 1 stayed attached, the green would have gone there and level 0 would still be red.
    EXPECT_EQ((std::vector<std::uint8_t>{0, 255, 0, 255}), FirstTexelOfLevel(texture, 0));
    EXPECT_EQ((std::vector<std::uint8_t>{255, 0, 0, 255}), FirstTexelOfLevel(texture, 1));
}

// The filters are set when the textures are made: an unbind regenerates the mipmaps of what was drawn, and
// leaves a filter the game chose alone.
TEST_F(RenderTargetTest, AnUnbindRegeneratesMipmapsAndKeepsTheFilters)
{
    RenderTarget mipmapped(16, 16, ColorARGB8, Unknown);
    mipmapped.SetMipmapMode(true, false);
    const struct
    {
        Color drawn;
        // Two colours in turn: the second proves that the levels are rebuilt at each unbind, not
        // just filled once.
        std::vector<std::uint8_t> levelTwo;
    } draws[] = {{Color(Red), {255, 0, 0, 255}}, {Color(Blue), {0, 0, 255, 255}}};
    for (const auto& draw : draws)
    {
        mipmapped.BindRenderTarget(0);
        mipmapped.ClearRenderTarget(draw.drawn);
        mipmapped.UnbindRenderTarget();
        EXPECT_EQ(draw.levelTwo, FirstTexelOfLevel(mipmapped.GetColorTexture(0), 2));
    }

    RenderTarget plain(16, 16, ColorARGB8, Depth24);
    // Chosen after the target was made; the bind and unbind that follow must not set it back.
    theTextureManager.SetTextureFilter(plain.GetColorTexture(0), Nearest);
    plain.BindRenderTarget(0);
    plain.UnbindRenderTarget();
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(plain.GetColorTexture(0)));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(GL_NEAREST, value);
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(plain.GetDepthTexture()));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    // A target without mipmaps samples its depth linearly, with no mipmap filter, which would need
    // levels that do not exist.
    EXPECT_EQ(GL_LINEAR, value);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The raw glBindTexture calls went past the texture manager, so the test also binds no texture
    // through it.
    theTextureManager.BindTexture(TextureHandle::InvalidHandle());
}

TEST_F(RenderTargetTest, MipCountComesFromTheSize)
{
    RenderTarget target(64, 20, ColorARGB8, Unknown);
    target.SetMipmapMode(true, false);
    target.BindRenderTarget(0);
    target.ClearRenderTarget(Color(Green));
    target.UnbindRenderTarget();
    // 64, 32, 16, 8, 4, 2, 1: seven levels, not GL's default maximum level plus one.
    EXPECT_EQ(7u, target.GetMipLevelCount());

    // Changing to manual mipmaps keeps the seven levels that are there.
    target.SetMipmapMode(true, true);
    EXPECT_EQ(7u, target.GetMipLevelCount());
    target.BindRenderTarget(0);
    target.ClearRenderTarget(Color(Red));
    // Level 6 is the last one, a single texel.
    target.BindRenderTarget(6);
    target.ClearRenderTarget(Color(Blue));
    target.CopyMipLevel(0, 3, 0);
    target.UnbindRenderTarget();
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(target.GetColorTexture(0)));
    // Level 3 measures 64 / 8 = 8 by 20 / 8 = 2 texels, of four bytes each. The copy from level 0
    // must have made it red.
    std::vector<std::uint8_t> level(8 * 2 * 4);
    glGetTexImage(GL_TEXTURE_2D, 3, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    EXPECT_EQ(255, level[0]);
    EXPECT_EQ(0, level[2]);
    // Four bytes hold the one texel of level 6. It must still be blue: had the unbind regenerated
    // the levels, the red of level 0 would have replaced it.
    std::uint8_t smallest[4] = {};
    glGetTexImage(GL_TEXTURE_2D, 6, GL_RGBA, GL_UNSIGNED_BYTE, smallest);
    EXPECT_EQ(255, smallest[2]);
}

TEST_F(RenderTargetTest, ContextCycleGivesNewObjectsOfTheSameShape)
{
    RenderTarget target(40, 30, std::vector<TextureFormat>{ColorARGB8, ColorRGBA16F}, Depth16);
    const unsigned oldTexture = theTextureManager.GetOpenGLTexture(target.GetColorTexture(1));
    // A static call that nevertheless empties this target: the class reaches the targets that are
    // alive, and each keeps its sizes and formats while its GL objects are gone.
    RenderTarget::DestroyGraphicsContext();
    EXPECT_EQ(0u, target.GetOpenGLFramebuffer());
    EXPECT_FALSE(target.GetColorTexture(0).IsValid());
    // Makes the objects anew for the same target, so code holding the RenderTarget goes on using
    // it, but must ask again for its texture handles.
    RenderTarget::CreateGraphicsContext();
    EXPECT_NE(0u, target.GetOpenGLFramebuffer());
    ASSERT_TRUE(target.GetColorTexture(1).IsValid());
    EXPECT_EQ(40, theTextureManager.GetTextureWidth(target.GetColorTexture(1)));
    EXPECT_EQ(30, theTextureManager.GetTextureHeight(target.GetDepthTexture()));
    // GL may hand out a deleted name again, so finding the old name in use is not wrong in itself;
    // the check fails only if it now belongs to texture 0.
    EXPECT_FALSE(glIsTexture(oldTexture) && oldTexture == theTextureManager.GetOpenGLTexture(target.GetColorTexture(0)));
    target.BindRenderTarget(0);
    EXPECT_EQ(GL_FRAMEBUFFER_COMPLETE, glCheckFramebufferStatus(GL_FRAMEBUFFER));
    target.UnbindRenderTarget();
}

// A shadow map's depth comparison and a target's filter and wrap modes hold in the new context too.
TEST_F(RenderTargetTest, ContextCycleKeepsTheSamplingOfItsTextures)
{
    RenderTarget target(40, 30, ColorARGB8, Depth24);
    // Set through the texture manager and not in GL directly, because a setting has to be known
    // outside the old context to be applied in the new one.
    theTextureManager.SetTextureFilter(target.GetDepthTexture(), DepthCompare);
    theTextureManager.SetTextureFilter(target.GetColorTexture(0), Nearest);
    theTextureManager.SetTextureWrapMode(target.GetColorTexture(0), ClampToEdge);
    RenderTarget::DestroyGraphicsContext();
    RenderTarget::CreateGraphicsContext();
    GLint value = 0;
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(target.GetDepthTexture()));
    // DepthCompare shows in GL as a compare mode, not as a min or mag filter, so that is what is
    // read back.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, &value);
    EXPECT_EQ(GL_COMPARE_REF_TO_TEXTURE, value);
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(target.GetColorTexture(0)));
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(GL_NEAREST, value);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(GL_CLAMP_TO_EDGE, value);
    glBindTexture(GL_TEXTURE_2D, 0);
    theTextureManager.BindTexture(TextureHandle::InvalidHandle());
}

TEST_F(RenderTargetTest, ManagedPixelDataSurvivesTheContextCycle)
{
    RenderTarget target(8, 8, ColorARGB8, Unknown);
    // Must be asked for before the context goes, as the pixels have to be saved from the old
    // texture.
    target.SetManagedPixelData(true);
    target.BindRenderTarget(0);
    target.ClearRenderTarget(Color(0xFF00FF00));
    target.UnbindRenderTarget();
    RenderTarget::DestroyGraphicsContext();
    RenderTarget::CreateGraphicsContext();
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(target.GetColorTexture(0)));
    std::vector<std::uint8_t> texels(8 * 8 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // 0xFF00FF00 is opaque green in ARGB order, which GL returns as 0, 255, 0, 255. The last byte
    // is the alpha of the last texel, so the far end of the image is checked as well.
    EXPECT_EQ(0, texels[0]);
    EXPECT_EQ(255, texels[1]);
    EXPECT_EQ(255, texels[texels.size() - 1]);
}

TEST_F(RenderTargetTest, DestroyedWithoutAContextTouchesNoGL)
{
    // On the heap, so that it can be deleted between the renderer's cleanup and its restart.
    RenderTarget* target = new RenderTarget(8, 8, ColorARGB8, Unknown);
    const unsigned framebuffer = target->GetOpenGLFramebuffer();
    // Ends the renderer while the test's GL context stays current, so GL can still be asked what
    // the destructor did.
    Renderer::CleanupBasicRenderer();
    delete target;
    // The name still exists, which shows that the destructor did not delete it.
    EXPECT_TRUE(glIsFramebuffer(framebuffer));
    // Started again so that the fixture finds a running renderer when it is torn down.
    Renderer::InitializeBasicRenderer();
    GLuint name = framebuffer;
    // Nobody owns the framebuffer any more, so the test deletes it by the name it noted.
    glDeleteFramebuffers(1, &name);
}

TEST(RenderTargetLegacyTest, NotOnTheLegacyPath)
{
    // The legacy context is made here, without the fixture, whose scope takes the default profile.
    GraphicsContextScope scope(TestGLContext::Profile::Legacy);
    ReportRecorder reports;
    RenderTarget target(8, 8, ColorARGB8, Unknown);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvInternalError: RenderTarget not supported or implemented in Legacy OpenGL.", reports.Messages()[0]);
    // The constructor reports once and stops short of making a framebuffer, so the target exists
    // but holds nothing to draw into.
    EXPECT_EQ(0u, target.GetOpenGLFramebuffer());
}

} // namespace
