#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "support/internal_shader_drawing.h"

#include <GL/glew.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{

using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;

using Texel = std::array<float, 4>;
using VantorraTest::Aces;

// Texture units no texture-manager binding reaches in these tests, so raw GL bindings there leave its
// record of bound textures true.
constexpr int kFirstInputUnit = 20;
constexpr int kSecondInputUnit = 21;
constexpr int kScratchUnit = 22;

// A floating-point image, so values above 1 (the scene in high dynamic range) survive.
class FloatImage
{
public:
    FloatImage(int width, int height, const std::vector<Texel>& texels) : mWidth(width), mHeight(height)
    {
        // Made on the unit it is read from, which the texture manager leaves alone.
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kFirstInputUnit));
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    ~FloatImage() { glDeleteTextures(1, &mTexture); }
    FloatImage(const FloatImage&) = delete;
    FloatImage& operator=(const FloatImage&) = delete;

    void BindTo(int unit) const
    {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glActiveTexture(GL_TEXTURE0);
    }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    GLuint Name() const { return mTexture; }

private:
    GLuint mTexture = 0;
    int mWidth;
    int mHeight;
};

FloatImage Uniform(const Texel& texel)
{
    return FloatImage(4, 4, std::vector<Texel>(16, texel));
}

void Unbind(int unit)
{
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

// Full-screen passes drawn into a floating-point target of the input's size and read back unclamped.
class ScreenProgramTest : public VantorraTest::InternalShaderTest
{
protected:
    void TearDown() override
    {
        Unbind(kFirstInputUnit);
        Unbind(kSecondInputUnit);
        // The samplers back on the units the passes use.
        theShaderManager.SetShaderUniform("sAlbedoTexture", 0);
        theShaderManager.SetShaderUniform("sMetalnessTexture", 1);
        theShaderManager.SetShaderUniform(GetInternalShader(InternalShader::AmbientOcclusion),
                                          "sDepthTexture", 0);
        InternalShaderTest::TearDown();
    }

    struct Input
    {
        const char* sampler;
        const FloatImage* image;
    };

    // Draws the unit quad through the program with "sAlbedoTexture" (and "sMetalnessTexture" when given)
    // reading the images, and returns the target's texels, bottom row first.
    std::vector<Texel> Draw(InternalShader which, const FloatImage& albedo,
                            const FloatImage* metalness = nullptr)
    {
        if (nullptr == metalness)
        {
            return Draw(which, {{"sAlbedoTexture", &albedo}});
        }
        return Draw(which, {{"sAlbedoTexture", &albedo}, {"sMetalnessTexture", metalness}});
    }

    // The same with the images on the named samplers (two at most); the target has the first one's size, or
    // the size given.
    std::vector<Texel> Draw(InternalShader which, const std::vector<Input>& inputs, int targetWidth = 0,
                            int targetHeight = 0)
    {
        const ShaderHandle& shader = GetInternalShader(which);
        const int units[2] = {kFirstInputUnit, kSecondInputUnit};
        for (size_t index = 0; index < inputs.size() && index < 2; ++index)
        {
            inputs[index].image->BindTo(units[index]);
            theShaderManager.SetShaderUniform(shader, inputs[index].sampler, units[index]);
        }
        const FloatImage& albedo = *inputs.front().image;
        const int width = targetWidth > 0 ? targetWidth : albedo.Width();
        const int height = targetHeight > 0 ? targetHeight : albedo.Height();
        GLuint colour = 0;
        GLuint framebuffer = 0;
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kScratchUnit));
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        Moravel::Graphics::GLViewport::Set(0, 0, width, height);
        glDisable(GL_BLEND);

        theShaderManager.PushShader(shader);
        Galvanor::Graphics::SetViewToProjection(mViewToProjection);
        Galvanor::Graphics::SetWorldToView(Moravel::Math::Matrix4::Identity());
        Galvanor::Graphics::ApplyTransformUniforms(Moravel::Math::Matrix4::Identity());
        Galvanor::Graphics::RenderMesh(Galvanor::Graphics::GetUnitQuadMesh());
        theShaderManager.PopShader();

        std::vector<Texel> texels(static_cast<size_t>(width * height));
        glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &colour);
        Moravel::Graphics::GLViewport::Set(0, 0, Context().Width(), Context().Height());
        return texels;
    }

    // The camera's projection while drawing; the depth-reading passes rebuild view positions with it.
    Moravel::Math::Matrix4 mViewToProjection = Moravel::Math::Matrix4::Identity();
};

::testing::AssertionResult RgbNear(const Texel& actual, double red, double green, double blue,
                                   double tolerance)
{
    if (std::fabs(actual[0] - red) <= tolerance && std::fabs(actual[1] - green) <= tolerance &&
        std::fabs(actual[2] - blue) <= tolerance)
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual[0] << ", " << actual[1] << ", " << actual[2]
                                         << ") is not (" << red << ", " << green << ", " << blue << ")";
}

TEST_F(ScreenProgramTest, BloomFilterPassesOnlyTheLightAboveBrightnessOneKeepingItsHue)
{
    struct Case
    {
        Texel input;
        double red, green, blue;
    };
    // Brightness of (3, 1.5, 0.5): 0.6378 + 1.0728 + 0.0361 = 1.7467; scale 0.7467 / 1.7467.
    const double scale = (1.7467 - 1.0) / 1.7467;
    const std::vector<Case> cases = {{{1.0f, 1.0f, 1.0f, 1.0f}, 0.0, 0.0, 0.0},
                                     {{3.0f, 3.0f, 3.0f, 1.0f}, 2.0, 2.0, 2.0},
                                     {{2.0f, 0.0f, 0.0f, 1.0f}, 0.0, 0.0, 0.0},
                                     {{0.0f, 0.0f, 0.0f, 0.0f}, 0.0, 0.0, 0.0},
                                     {{3.0f, 1.5f, 0.5f, 0.3f}, 3.0 * scale, 1.5 * scale, 0.5 * scale}};
    for (const Case& c : cases)
    {
        const FloatImage image = Uniform(c.input);
        const Texel out = Draw(InternalShader::BloomFilter, image)[5];
        EXPECT_TRUE(RgbNear(out, c.red, c.green, c.blue, 1e-3)) << c.input[0] << " " << c.input[1];
        EXPECT_EQ(1.0f, out[3]);
    }
}

// Drawn at half the scene's size, each texel is the mean of the bright parts of the 2 x 2 scene texels under
// it: the bright part of each texel first, not of their mean (two texels of brightness 3 and two of 0 give
// 1, where the bright part of their mean would be 0.5).
TEST_F(ScreenProgramTest, BloomFilterAtHalfSizeTakesTheMeanOfTheBrightPartsOfTwoByTwoTexels)
{
    // A 4 x 2 scene: the left block holds 3, 3, 0, 0 (grey), the right one 1.5 and three times 0.2.
    const Texel three = {3.0f, 3.0f, 3.0f, 1.0f};
    const Texel zero = {0.0f, 0.0f, 0.0f, 1.0f};
    const Texel some = {1.5f, 1.5f, 1.5f, 1.0f};
    const Texel dim = {0.2f, 0.2f, 0.2f, 1.0f};
    const FloatImage scene(4, 2, {three, zero, some, dim, zero, three, dim, dim});
    const std::vector<Texel> out = Draw(InternalShader::BloomFilter, {{"sAlbedoTexture", &scene}}, 2, 1);
    ASSERT_EQ(2u, out.size());
    EXPECT_TRUE(RgbNear(out[0], 1.0, 1.0, 1.0, 1e-4));
    EXPECT_TRUE(RgbNear(out[1], 0.125, 0.125, 0.125, 1e-4));
    EXPECT_EQ(1.0f, out[0][3]);
}

TEST_F(ScreenProgramTest, BloomDownBlursAlongItsDirectionWithWeightsThatSumToOne)
{
    // An even field stays as it is: the seven weights sum to 1.
    const FloatImage even = Uniform({0.5f, 0.25f, 2.0f, 1.0f});
    theShaderManager.SetShaderUniformVector2(GetInternalShader(InternalShader::BloomDown), "uBlurDirection",
                                             1, 0);
    EXPECT_TRUE(RgbNear(Draw(InternalShader::BloomDown, even)[5], 0.5, 0.25, 2.0, 1e-4));

    // One bright column (x = 8 of 16). Bilinear taps at the pixel centre 9.5 plus each offset pick up
    // 1 - |tap - 8.5| of it.
    const int size = 16;
    std::vector<Texel> texels(static_cast<size_t>(size * size), Texel{0, 0, 0, 1});
    for (int y = 0; y < size; ++y)
    {
        texels[static_cast<size_t>(y * size + 8)] = Texel{1, 1, 1, 1};
    }
    const FloatImage column(size, size, texels);
    const double offsets[7] = {-5.21052631578947, -3.31578947368421, -1.42105263157895, 0.0,
                               1.42105263157895,  3.31578947368421,  5.21052631578947};
    const double weights[7] = {0.0148051948051948, 0.103636363636364, 0.288701298701299, 0.185714285714286,
                               0.288701298701299,  0.103636363636364, 0.0148051948051948};
    double expected = 0.0;
    for (int tap = 0; tap < 7; ++tap)
    {
        expected += weights[tap] * std::max(0.0, 1.0 - std::fabs(9.5 + offsets[tap] - 8.5));
    }
    const std::vector<Texel> across = Draw(InternalShader::BloomDown, column);
    EXPECT_TRUE(RgbNear(across[static_cast<size_t>(6 * size + 9)], expected, expected, expected, 1e-3));

    // Blurred up and down instead, the column stays where it was.
    theShaderManager.SetShaderUniformVector2(GetInternalShader(InternalShader::BloomDown), "uBlurDirection",
                                             0, 1);
    const std::vector<Texel> along = Draw(InternalShader::BloomDown, column);
    EXPECT_TRUE(RgbNear(along[static_cast<size_t>(6 * size + 9)], 0.0, 0.0, 0.0, 1e-4));
    EXPECT_TRUE(RgbNear(along[static_cast<size_t>(6 * size + 8)], 1.0, 1.0, 1.0, 1e-4));
    theShaderManager.SetShaderUniformVector2(GetInternalShader(InternalShader::BloomDown), "uBlurDirection",
                                             0, 0);
}

// The blur at a mip level, edges included, is the seven bilinear taps of the kernel with the sampler clamping
// to the edge: checked texel by texel against that sum worked out here, along both directions, at level 0 and
// at level 1 of a two-level image (the pass draws into the level of the same size).
TEST_F(ScreenProgramTest, BloomDownIsTheSumOfSevenBilinearTapsAtItsLevelUpToTheEdges)
{
    const int sizes[2][2] = {{21, 13}, {10, 6}};
    std::vector<Texel> levels[2];
    for (int level = 0; level < 2; ++level)
    {
        for (int texel = 0; texel < sizes[level][0] * sizes[level][1]; ++texel)
        {
            const float value = static_cast<float>((texel * 37 + level * 11) % 29) / 7.0f;
            levels[level].push_back(Texel{value, 4.0f - value, value * value / 8.0f, 1.0f});
        }
    }
    // On the second unit: the targets made below pass through the first.
    GLuint texture = 0;
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + kSecondInputUnit));
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (int level = 0; level < 2; ++level)
    {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA32F, sizes[level][0], sizes[level][1], 0, GL_RGBA, GL_FLOAT,
                     levels[level].data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glActiveTexture(GL_TEXTURE0);

    const ShaderHandle& blur = GetInternalShader(InternalShader::BloomDown);
    theShaderManager.SetShaderUniform(blur, "sAlbedoTexture", kSecondInputUnit);
    const double offsets[7] = {-5.21052631578947, -3.31578947368421, -1.42105263157895, 0.0,
                               1.42105263157895,  3.31578947368421,  5.21052631578947};
    const double weights[7] = {0.0148051948051948, 0.103636363636364, 0.288701298701299, 0.185714285714286,
                               0.288701298701299,  0.103636363636364, 0.0148051948051948};
    for (int level = 0; level < 2; ++level)
    {
        const int width = sizes[level][0];
        const int height = sizes[level][1];
        // The value at texel (x, y), clamped to the edge.
        const auto at = [&](int x, int y, int channel)
        {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
            return static_cast<double>(levels[level][static_cast<size_t>(y * width + x)][channel]);
        };
        for (int direction = 0; direction < 2; ++direction)
        {
            theShaderManager.SetShaderUniform(blur, "uMipLevel", level);
            theShaderManager.SetShaderUniformVector2(blur, "uBlurDirection", 0 == direction ? 1.0f : 0.0f,
                                                     0 == direction ? 0.0f : 1.0f);
            const FloatImage target(width, height, std::vector<Texel>(static_cast<size_t>(width * height)));
            GLuint framebuffer = 0;
            glGenFramebuffers(1, &framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.Name(), 0);
            Moravel::Graphics::GLViewport::Set(0, 0, width, height);
            glDisable(GL_BLEND);
            theShaderManager.PushShader(blur);
            Galvanor::Graphics::ApplyTransformUniforms(Moravel::Math::Matrix4::Identity());
            Galvanor::Graphics::RenderMesh(Galvanor::Graphics::GetUnitQuadMesh());
            theShaderManager.PopShader();
            std::vector<Texel> out(static_cast<size_t>(width * height));
            glReadPixels(0, 0, width, height, GL_RGBA, GL_FLOAT, out.data());
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &framebuffer);
            Moravel::Graphics::GLViewport::Set(0, 0, Context().Width(), Context().Height());

            int mismatches = 0;
            for (int y = 0; y < height; ++y)
            {
                for (int x = 0; x < width; ++x)
                {
                    for (int channel = 0; channel < 3; ++channel)
                    {
                        double expected = 0.0;
                        for (int tap = 0; tap < 7; ++tap)
                        {
                            // The tap's position in texels, measured from the first texel's centre.
                            const double position = (0 == direction ? x : y) + offsets[tap];
                            const int first = static_cast<int>(std::floor(position));
                            const double fraction = position - first;
                            const double a = 0 == direction ? at(first, y, channel) : at(x, first, channel);
                            const double b =
                                0 == direction ? at(first + 1, y, channel) : at(x, first + 1, channel);
                            expected += weights[tap] * (a * (1.0 - fraction) + b * fraction);
                        }
                        const double actual = out[static_cast<size_t>(y * width + x)][channel];
                        mismatches += std::fabs(actual - expected) > 2e-3 ? 1 : 0;
                    }
                }
            }
            EXPECT_EQ(0, mismatches) << "level " << level << " direction " << direction;
        }
    }
    glDeleteTextures(1, &texture);
    theShaderManager.SetShaderUniform(blur, "uMipLevel", 0);
    theShaderManager.SetShaderUniformVector2(blur, "uBlurDirection", 0, 0);
}

TEST_F(ScreenProgramTest, PostEffectsToneMapsAgainstTheWhitePointAndClampsTheScene)
{
    // The default white point (4, 4.25, 4.5); ACES of 1000 saturates at 1. No bloom: the program keeps the
    // share a race's frame (or an earlier test) gave it.
    const double white[3] = {4.0, 4.25, 4.5};
    theShaderManager.SetShaderUniformFloat(GetInternalShader(InternalShader::PostEffects), "uBloomFactor", 0.0f);
    const FloatImage mid = Uniform({2.0f, 1.0f, 0.25f, 0.5f});
    const Texel out = Draw(InternalShader::PostEffects, mid)[5];
    EXPECT_TRUE(RgbNear(out, std::pow(Aces(2.0 / white[0]), 1 / 2.2), std::pow(Aces(1.0 / white[1]), 1 / 2.2),
                        std::pow(Aces(0.25 / white[2]), 1 / 2.2), 2e-3));
    EXPECT_FLOAT_EQ(0.5f, out[3]);

    // A huge scene value is held at 1000 (full white); unclamped, the curve's squares would overflow to
    // infinity over infinity. Negative values become 0.
    const FloatImage extreme = Uniform({1e30f, 5000.0f, -3.0f, 1.0f});
    EXPECT_TRUE(RgbNear(Draw(InternalShader::PostEffects, extreme)[5], 1.0, 1.0, 0.0, 1e-3));
}

// The gamma curve (a polynomial in place of the power) follows x^(1 / 2.2) to well within an 8-bit step over
// the whole range, from the darkest values, where the power is steepest, to full white.
TEST_F(ScreenProgramTest, PostEffectsGammaFollowsThePowerWithinAQuarterOfAStep)
{
    theShaderManager.SetShaderUniformFloat(GetInternalShader(InternalShader::PostEffects), "uBloomFactor", 0.0f);
    const double white[3] = {4.0, 4.25, 4.5};
    std::vector<Texel> texels;
    for (int i = 0; i < 256; ++i)
    {
        // From 1e-6 to 40 (past the curve's shoulder), spread evenly in the logarithm, and zero.
        const float value = (i == 0) ? 0.0f : static_cast<float>(1e-6 * std::pow(4e7, (i - 1) / 254.0));
        texels.push_back(Texel{value, value * 0.5f, value * 2.0f, 1.0f});
    }
    const FloatImage ramp(16, 16, texels);
    const std::vector<Texel> out = Draw(InternalShader::PostEffects, {{"sAlbedoTexture", &ramp}});
    double largest = 0.0;
    float worst = 0.0f;
    for (size_t i = 0; i < texels.size(); ++i)
    {
        for (size_t channel = 0; channel < 3; ++channel)
        {
            const double expected = std::pow(Aces(texels[i][channel] / white[channel]), 1 / 2.2);
            const double difference = std::fabs(out[i][channel] - expected);
            worst = difference > largest ? texels[i][channel] : worst;
            largest = std::max(largest, difference);
        }
    }
    EXPECT_LE(largest * 255.0, 0.25) << "steps apart, at a scene value of " << worst;
}

TEST_F(ScreenProgramTest, AmbientCombineScalesTheAmbientLightByTheSquaredOpenness)
{
    const FloatImage ambient = Uniform({0.8f, 0.4f, 2.0f, 1.0f});
    const FloatImage openness = Uniform({0.5f, 0.0f, 0.0f, 1.0f});
    const Texel out = Draw(InternalShader::AmbientCombine, ambient, &openness)[5];
    EXPECT_TRUE(RgbNear(out, 0.2, 0.1, 0.5, 1e-4));
    EXPECT_EQ(1.0f, out[3]);
}

TEST_F(ScreenProgramTest, SimpleCopyAndBloomUpPassTheImageThrough)
{
    const FloatImage image = Uniform({1.5f, 0.25f, 0.125f, 0.5f});
    const Texel copied = Draw(InternalShader::SimpleCopy, image)[5];
    EXPECT_TRUE(RgbNear(copied, 1.5, 0.25, 0.125, 1e-5));
    EXPECT_EQ(0.5f, copied[3]);
    const Texel up = Draw(InternalShader::BloomUp, image)[5];
    EXPECT_TRUE(RgbNear(up, 1.5, 0.25, 0.125, 1e-5));
    EXPECT_EQ(1.0f, up[3]);
    // The last addition's alpha, the blend's destination factor, doubles level 0.
    const Texel doubling = Draw(InternalShader::BloomUpDoubling, image)[5];
    EXPECT_TRUE(RgbNear(doubling, 1.5, 0.25, 0.125, 1e-5));
    EXPECT_EQ(2.0f, doubling[3]);
    EXPECT_TRUE(RgbNear(Draw(InternalShader::BloomCombine, image)[5], 0.075, 0.0125, 0.00625, 1e-5));
}

// Perspective with the near plane at 1 and the far plane at 20; at distance 5 the screen spans -1 to 1.
Moravel::Math::Matrix4 Perspective()
{
    Moravel::Math::Matrix4 projection = Moravel::Math::Matrix4::Identity();
    projection.m[0] = 5.0f;
    projection.m[5] = 5.0f;
    projection.m[10] = -21.0f / 19.0f;
    projection.m[11] = -1.0f;
    projection.m[14] = -40.0f / 19.0f;
    projection.m[15] = 0.0f;
    return projection;
}

// The depth buffer value of a surface at that distance in front of the camera.
float DepthAt(float distance)
{
    return (21.0f / 19.0f - 40.0f / (19.0f * distance) + 1.0f) * 0.5f;
}

// A square image, its left half at one value and its right half at another, in every channel.
FloatImage Halves(int size, float left, float right)
{
    std::vector<Texel> texels;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            const float value = (x < size / 2) ? left : right;
            texels.push_back(Texel{value, value, value, 1.0f});
        }
    }
    return FloatImage(size, size, texels);
}

float At(const std::vector<Texel>& texels, int size, int x, int y)
{
    return texels[static_cast<size_t>(y * size + x)][0];
}

TEST_F(ScreenProgramTest, AmbientOcclusionDarkensOnlyTheFarSideOfADepthStep)
{
    mViewToProjection = Perspective();
    const int size = 64;

    // A wall facing the camera is open everywhere: the kernel leans towards the camera.
    const FloatImage wall = Halves(size, DepthAt(4.0f), DepthAt(4.0f));
    const std::vector<Texel> open = Draw(InternalShader::AmbientOcclusion, {{"sDepthTexture", &wall}});
    for (int x = 2; x < size - 2; x += 7)
    {
        EXPECT_NEAR(1.0f, At(open, size, x, size / 2), 1e-5) << x;
    }

    // Two units nearer on the left: the near side stays open, the far side next to the step loses some
    // light (each occluded sample by smoothstep of 0.5 / 2), and the far side away from it none.
    const FloatImage step = Halves(size, DepthAt(2.0f), DepthAt(4.0f));
    const std::vector<Texel> occlusion = Draw(InternalShader::AmbientOcclusion, {{"sDepthTexture", &step}});
    EXPECT_NEAR(1.0f, At(occlusion, size, size / 2 - 2, size / 2), 1e-5);
    EXPECT_NEAR(1.0f, At(occlusion, size, 4, size / 2), 1e-5);
    EXPECT_NEAR(1.0f, At(occlusion, size, size - 4, size / 2), 1e-5);
    const float darkened = At(occlusion, size, size / 2 + 2, size / 2);
    EXPECT_LT(darkened, 0.995f);
    // Even with every sample occluded, a step of two units removes at most 0.156.
    EXPECT_GT(darkened, 1.0f - 0.157f);
}

TEST_F(ScreenProgramTest, AmbientBlurAveragesOnlyAcrossTheSamePlane)
{
    mViewToProjection = Perspective();
    const int size = 32;
    const FloatImage occlusion = Halves(size, 0.0f, 1.0f);

    // One flat wall: a plain 5 x 5 average, one column of five dark next to the edge.
    const FloatImage wall = Halves(size, DepthAt(4.0f), DepthAt(4.0f));
    const std::vector<Texel> blurred = Draw(InternalShader::AmbientBlur, occlusion, &wall);
    EXPECT_NEAR(0.8f, At(blurred, size, size / 2 + 1, size / 2), 1e-4);
    EXPECT_NEAR(0.2f, At(blurred, size, size / 2 - 2, size / 2), 1e-4);

    // The dark half two units nearer: nothing bleeds over the step.
    const FloatImage step = Halves(size, DepthAt(2.0f), DepthAt(4.0f));
    const std::vector<Texel> kept = Draw(InternalShader::AmbientBlur, occlusion, &step);
    EXPECT_NEAR(1.0f, At(kept, size, size / 2 + 1, size / 2), 1e-4);
    EXPECT_NEAR(0.0f, At(kept, size, size / 2 - 2, size / 2), 1e-4);
}

} // namespace
