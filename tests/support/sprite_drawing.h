#pragma once

// Drawing set-up for tests of sprites and text: one GL context with the 2D renderer and the
// texture manager's built-in textures, textures made from a colour function, and a frame
// that clears, begins and ends 2D drawing.

#include "moravel/graphics/mv_texture_manager.h"
#include "support/test_gl_context.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <functional>
#include <string>

namespace VantorraTest
{

// Opens the context and the renderer once per test binary; false with the reason when this
// machine has no display.
bool PrepareDrawing(std::string& reason);

// An ARGB8 texture without mipmaps whose texel (x, y) is colour(x, y) as 0xAARRGGBB.
Moravel::Graphics::TextureHandle MakeTexture(int width, int height,
                                             const std::function<std::uint32_t(int, int)>& colour);

// Writes a PNG image file whose pixel (x, y) is colour(x, y) as 0xAARRGGBB; false when it cannot.
bool WritePngFile(const std::string& path, int width, int height,
                  const std::function<std::uint32_t(int, int)>& colour);

// A file of the repository by its path from the repository's root (SourceDirectory), so that it
// does not depend on the working directory.
std::string RepositoryFile(const std::string& relativePath);

// Clears to opaque black and begins 2D drawing; EndDrawing ends it.
void BeginDrawing();
void EndDrawing();

} // namespace VantorraTest

// Skips the test when no GL context can be had (no X server).
#define VANTORRA_REQUIRE_DRAWING()                                                                           \
    do                                                                                                       \
    {                                                                                                        \
        std::string reason;                                                                                  \
        if (!VantorraTest::PrepareDrawing(reason))                                                           \
        {                                                                                                    \
            GTEST_SKIP() << reason;                                                                          \
        }                                                                                                    \
    } while (false)

namespace VantorraTest
{

// A test with a 256 x 128 opaque white texture, released after the test.
class WhiteTextureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        mTexture = MakeTexture(256, 128, [](int, int) { return 0xFFFFFFFFu; });
    }
    void TearDown() override
    {
        if (mTexture.IsValid())
        {
            Moravel::Graphics::theTextureManager.DestroyTexture(mTexture);
        }
    }

    Moravel::Graphics::TextureHandle mTexture;
};

} // namespace VantorraTest
