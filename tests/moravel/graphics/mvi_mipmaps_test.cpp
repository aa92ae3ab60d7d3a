#include "moravel/graphics/implementation/mvi_mipmaps.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"

#include <GL/glew.h>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<std::uint8_t>;
using Moravel::Graphics::theTextureManager;

// One channel's value in every texel of a small level, worked out by hand from the rule: each new texel
// samples at its centre, the rows' two blends first, each rounded half up.
TEST(MipmapsTest, SmallLevelsFollowTheBlendRule)
{
    struct Case
    {
        const char* what;
        int width;
        int height;
        Bytes channel;
        Bytes expected;
    };
    const Case cases[] = {
        // Halfway between 0 and 255 is 127.5, rounded up; then halfway between 128 and 128.
        {"two by two", 2, 2, {0, 255, 0, 255}, {128}},
        // The four average 1.25, but the first row blends to 0.5, rounded up to 1, and 1 and 2 to 1.5, up
        // again.
        {"each blend rounds", 2, 2, {0, 1, 2, 2}, {2}},
        {"the step down rounds half up too", 2, 2, {255, 0, 255, 0}, {128}},
        // A side of 3 halves to 1, whose centre lies on the middle texel exactly.
        {"odd side", 3, 1, {10, 50, 90}, {50}},
        // 5 to 2: the centres fall at 0.75 and 3.25, weights 192 and 64 in 256.
        {"five to two", 5, 1, {0, 100, 200, 0, 40}, {75, 10}},
        {"a side of one stays one", 1, 2, {7, 9}, {8}},
    };
    for (const Case& test : cases)
    {
        Bytes texels;
        for (const std::uint8_t value : test.channel)
        {
            texels.insert(texels.end(), {value, value, value, 255});
        }
        const int width =
            mvImplementation::NextMipmapSide(static_cast<Moravel::Graphics::PixelSpace>(test.width));
        const int height =
            mvImplementation::NextMipmapSide(static_cast<Moravel::Graphics::PixelSpace>(test.height));
        ASSERT_EQ(test.expected.size(), static_cast<size_t>(width * height)) << test.what;
        Bytes level(static_cast<size_t>(width * height * 4), 0);
        mvImplementation::MakeNextMipmapLevel(
            texels.data(), static_cast<Moravel::Graphics::PixelSpace>(test.width),
            static_cast<Moravel::Graphics::PixelSpace>(test.height), level.data());
        for (size_t texel = 0; texel < test.expected.size(); ++texel)
        {
            EXPECT_EQ(test.expected[texel], level[texel * 4]) << test.what << ", texel " << texel;
            EXPECT_EQ(255, level[texel * 4 + 3]) << test.what << ", texel " << texel;
        }
    }
}

Bytes ReadLevel(GLuint texture, int level, int width, int height)
{
    Bytes texels(static_cast<size_t>(width * height * 4), 0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// On the test contexts (Mesa's llvmpipe, a software rasteriser) the texture manager makes the levels of a
// mipmapped texture itself: every level equals, byte for byte, the one the driver makes from the same first
// level, for sides even and odd, powers of two and not.
TEST(MipmapsTest, TheLevelsMadeForASoftwareRasteriserAreTheDriversOwn)
{
    VantorraTest::GraphicsContextScope graphics;
    ASSERT_TRUE(graphics.Context().IsValid()) << graphics.Context().Error();
    ASSERT_EQ(Moravel::Graphics::RendererKind::Software, Moravel::Graphics::GetRendererKind());
    const int sizes[][2] = {{64, 64}, {512, 64}, {300, 189}, {100, 50}, {25, 13}, {7, 3}, {1, 5}};
    std::mt19937 random(7);
    for (const auto& size : sizes)
    {
        const int width = size[0];
        const int height = size[1];
        const std::string what = std::to_string(width) + "x" + std::to_string(height);
        std::vector<std::uint32_t> words(static_cast<size_t>(width * height));
        for (std::uint32_t& word : words)
        {
            word = random();
        }
        const Moravel::Graphics::TextureHandle made =
            theTextureManager.CreateTextureFromPixelData(static_cast<Moravel::Graphics::PixelSpace>(width),
                                                         static_cast<Moravel::Graphics::PixelSpace>(height),
                                                         Moravel::Graphics::ColorARGB8, words.data(), true);
        const GLuint ours = theTextureManager.GetOpenGLTexture(made);
        const Bytes first = ReadLevel(ours, 0, width, height);

        GLuint driver = 0;
        glGenTextures(1, &driver);
        glBindTexture(GL_TEXTURE_2D, driver);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, first.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

        int levelWidth = width;
        int levelHeight = height;
        for (int level = 1; levelWidth > 1 || levelHeight > 1; ++level)
        {
            levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
            levelHeight = levelHeight > 1 ? levelHeight / 2 : 1;
            EXPECT_EQ(ReadLevel(driver, level, levelWidth, levelHeight),
                      ReadLevel(ours, level, levelWidth, levelHeight))
                << what << ", level " << level;
        }
        glDeleteTextures(1, &driver);
        theTextureManager.DestroyTexture(made);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << what;
    }
}

} // namespace
