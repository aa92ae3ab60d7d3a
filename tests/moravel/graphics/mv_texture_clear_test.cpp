/*
 * Checks how textures are cleared, within contexts opened by GraphicsContextScope. One test forces
 * the renderer kind and looks at the resulting choice; the others upload known texels, clear one
 * level and read the result back as floats. The reading helper works on whatever is bound to
 * GL_TEXTURE_2D, so the texture must still be bound after the clear.
 */
#include "moravel/graphics/mv_texture_clear.h"

#include "moravel/graphics/mv_color.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "support/graphics_context_scope.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Moravel::Graphics::ClearsTexturesByThemselves;
using Moravel::Graphics::ClearTextureLevel;
using Moravel::Graphics::Color;

// The test contexts are Mesa's llvmpipe under Xvfb, which offers texture clears: only the judgement of the
// renderer's kind decides.
TEST(TextureClearTest, OnlyASoftwareRasteriserClearsTexturesByThemselves)
{
    const struct
    {
        const char* override;
        bool byThemselves;
    } cases[] = {{"software", true}, {"hardware", false}};
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.override);
        // Set before the context is opened, so it is in force for everything done in this turn.
        Moravel::Graphics::SetRendererKindOverride(entry.override);
        VantorraTest::GraphicsContextScope graphics;
        ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
        EXPECT_EQ(entry.byThemselves, ClearsTexturesByThemselves());
    }
    // The override outlives the contexts above, so it is withdrawn for later tests.
    Moravel::Graphics::SetRendererKindOverride(nullptr);
}

std::vector<float> LevelTexels(GLenum format, int level, int channels, int texels)
{
    // No test expects -1, so a read that fails and writes nothing cannot pass for a result. The
    // caller must give channels and texels that match the format and level.
    std::vector<float> values(static_cast<size_t>(channels * texels), -1.0f);
    glGetTexImage(GL_TEXTURE_2D, level, format, GL_FLOAT, values.data());
    return values;
}

// The bloom clears level 0 of a mipmapped target: the level named is filled whole, scissor or not, and the
// others keep their texels.
TEST(TextureClearTest, FillsTheLevelNamedWholeAndNoOther)
{
    VantorraTest::GraphicsContextScope graphics;
    ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Sized for level 0, 128 floats; level 1 needs only the first 32 of them.
    const std::vector<float> grey(8 * 4 * 4, 0.5f);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, 8, 4, 0, GL_RGBA, GL_FLOAT, grey.data());
    glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA16F, 4, 2, 0, GL_RGBA, GL_FLOAT, grey.data());
    // A clear that obeyed this scissor box would change a single texel and leave the other 31
    // grey.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);

    ClearTextureLevel(texture, 0, false, Color(1.0f, 0.25f, 0.0f, 0.75f));
    glDisable(GL_SCISSOR_TEST);

    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    const std::vector<float> level0 = LevelTexels(GL_RGBA, 0, 4, 8 * 4);
    for (size_t texel = 0; texel < 8 * 4; ++texel)
    {
        // Color takes alpha first, while the texels come back as red, green, blue, alpha. Exact
        // comparison works because these values have exact half-float forms.
        ASSERT_EQ((std::vector<float>{0.25f, 0.0f, 0.75f, 1.0f}),
                  std::vector<float>(level0.begin() + 4 * texel, level0.begin() + 4 * texel + 4))
            << "texel " << texel;
    }
    EXPECT_EQ(std::vector<float>(4 * 2 * 4, 0.5f), LevelTexels(GL_RGBA, 1, 4, 4 * 2));
    glDeleteTextures(1, &texture);
}

TEST(TextureClearTest, FillsADepthTextureWithTheFarDepth)
{
    VantorraTest::GraphicsContextScope graphics;
    ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Differs from the expected 1.0, so a texel left untouched is noticed.
    const std::vector<float> near(16 * 16, 0.25f);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 16, 16, 0, GL_DEPTH_COMPONENT, GL_FLOAT, near.data());

    ClearTextureLevel(texture, 0, true, Color());

    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    // The far depth, 1.0, is the largest value of a normalised depth format and so comes back
    // exactly.
    EXPECT_EQ(std::vector<float>(16 * 16, 1.0f), LevelTexels(GL_DEPTH_COMPONENT, 0, 1, 16 * 16));
    glDeleteTextures(1, &texture);
}

} // namespace
