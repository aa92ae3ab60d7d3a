/*
 * Draws with small shaders that include the engine's shader API and compares the pixels with the
 * same formulas worked out on the CPU. Each fragment or vertex text feeds one API function from
 * uniforms or from the pixel position and writes the result as a colour, which the test reads back
 * in 8-bit steps. The last test draws nothing: it parses the generated fragment API text and
 * compares the Poisson disk in it with a list of decimal strings.
 */
#include "gvn/graphics/gvn_shader_includes.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "support/shader_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Galvanor::Graphics::ShaderHandle;
using Moravel::Math::Matrix4;
using VantorraTest::PixelIs;

// Passes the uniforms straight to MakeFinalOutputColor, so the pixel shows that function's result
// and nothing else.
const char* const kFinalColorFragment = R"glsl(#version 150
#include "gvn_shader_api.frag"
uniform vec3 uInput;
uniform float uAlpha;
out vec4 finalFragColor;
void main() { finalFragColor = MakeFinalOutputColor(uInput, uAlpha); }
)glsl";

// Shows the normal as a colour, n * 0.5 + 0.5. Any difference between Cofactor and OldCofactor is
// scaled by 100 and added to all the channels: a mismatch of only 0.01 adds 1.0 and turns the
// pixel white, so one comparison covers both functions.
const char* const kNormalVertex = R"glsl(#version 150
#include "gvn_shader_api.vert"
in vec3 vsPosition;
uniform mat4 uTestMatrix;
uniform vec3 uTestNormal;
out vec4 colour;
void main()
{
    gl_Position = vec4(vsPosition, 1.0) * uObjectToProjection;
    vec3 normal = NormalFromObjectToWorld(uTestNormal, uTestMatrix);
    mat3 difference = Cofactor(uTestMatrix) - OldCofactor(uTestMatrix);
    float mismatch = length(difference[0]) + length(difference[1]) + length(difference[2]);
    colour = vec4(normal * 0.5 + 0.5 + vec3(mismatch * 100.0), 1.0);
}
)glsl";

// Column x reads the byte x: how far GammaOfUnit lies from pow() there, 1.0 at a tenth of a step of 8 bits.
const char* const kUnitGammaFragment = R"glsl(#version 150
#include "gvn_shader_api.frag"
out vec4 finalFragColor;
void main()
{
    float v = floor(gl_FragCoord.x) / 255.0;
    float gamma = abs(GammaOfUnit(vec3(v)).g - pow(v, 1.0 / 2.2));
    finalFragColor = vec4(gamma * 2550.0, 0.0, 0.0, 1.0);
}
)glsl";

// The tone curve in CPU floats. It rises towards 2.51 / 2.43 = 1.033, so the upper clamp matters
// for large input: 1000 gives exactly 1.
float AcesInFloat(float x)
{
    const float mapped = (x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f);
    return std::min(1.0f, std::max(0.0f, mapped));
}

int Byte(float value)
{
    return static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, value)) * 255.0f));
}

class ShaderApiTest : public VantorraTest::ShaderDrawingTest
{
};

TEST_F(ShaderApiTest, FinalOutputColourAppliesExposureToneMappingAndGamma)
{
    const ShaderHandle shader = MakeShader(kFinalColorFragment);
    const float white[3] = {4.0f, 4.25f, 4.5f};
    const float exposure = 1.5f;
    const float input[3] = {0.05f, 0.1f, 0.2f};
    Manager().SetShaderUniformVector4(shader, "uCameraWhiteAndExposure", white[0], white[1], white[2],
                                      exposure);
    Manager().SetShaderUniformVector3(shader, "uInput", input[0], input[1], input[2]);
    Manager().SetShaderUniformVector4(shader, "uMaterialColor", 1, 1, 1, 1);

    struct Case
    {
        int highDynamicRange;
        float alpha;
    };
    // For red, input 0.05 times 2^1.5 is 0.141. With high dynamic range that is written as it is,
    // byte 36; otherwise it is divided by the white value 4, tone mapped to 0.0256 and raised to 1
    // / 2.2, giving 0.189 or byte 48. Alpha 0.5 halves the last to 24.
    const Case cases[] = {{0, 1.0f}, {1, 1.0f}, {0, 0.5f}};
    float left = 0;
    for (const Case& test : cases)
    {
        Manager().SetShaderUniform(shader, "uIsHighDynamicRange", test.highDynamicRange);
        Manager().SetShaderUniformFloat(shader, "uAlpha", test.alpha);
        DrawWith(shader, left, 0, left + 20, 20);
        int expected[3];
        for (int channel = 0; channel < 3; ++channel)
        {
            const float exposed = input[channel] * std::exp2(exposure);
            const float toneMapped =
                std::pow(AcesInFloat(exposed / white[channel]) * AcesInFloat(1000.0f), 1.0f / 2.2f);
            // Premultiplied output over black.
            expected[channel] = Byte((test.highDynamicRange ? exposed : toneMapped) * test.alpha);
        }
        EXPECT_TRUE(
            PixelIs(Context(), static_cast<int>(left) + 10, 10, expected[0], expected[1], expected[2]))
            << "high dynamic range " << test.highDynamicRange << ", alpha " << test.alpha;
        // Squares are 20 wide with a gap of 10, so each case is read from its own area.
        left += 30;
    }
}

TEST_F(ShaderApiTest, TheGammaOfEightBitReadsStaysWithinAFractionOfAStepOfPow)
{
    const ShaderHandle shader = MakeShader(kUnitGammaFragment);
    // The square is 256 wide, so each of the 256 byte values gets its own column; the colour
    // depends on x alone, so one row is enough to read.
    DrawWith(shader, 0, 0, 256, 256);
    int worst = 0;
    for (int x = 0; x < 256; ++x)
    {
        worst = std::max(worst, static_cast<int>(Context().ReadPixel(x, 128).red));
    }
    // Within 0.08 of a step.
    EXPECT_LE(worst, 204);
}

TEST_F(ShaderApiTest, NormalsFollowTheCofactorOfTheObjectMatrix)
{
    const ShaderHandle shader = MakeShader(VantorraTest::kMaterialColorFragmentShader, kNormalVertex);
    // Stretched along x, then turned a quarter about z (x goes to y), then moved.
    const Matrix4 stretch = Moravel::Math::CreateScaleMatrix(2, 1, 1);
    const Matrix4 turn = Moravel::Math::CreateRotationMatrix(Moravel::Math::Vector3{0, 0, 1}, 1.5707963f);
    Matrix4 stretchAndTurn;
    Moravel::Math::MultiplyMatrices(&stretchAndTurn, &stretch, &turn);
    // A translation must not change a normal; it would show in the colour if the lookup took it
    // in.
    stretchAndTurn.m[12] = 5.0f;
    Manager().SetShaderUniformMatrix(shader, "uTestMatrix", stretchAndTurn.m, true);
    const float diagonal = 1.0f / std::sqrt(2.0f);
    Manager().SetShaderUniformVector3(shader, "uTestNormal", diagonal, diagonal, 0);
    Manager().SetShaderUniformVector4(shader, "uMaterialColor", 1, 1, 1, 1);
    DrawWith(shader, 0, 0, 20, 20);
    // The plane x + y = c becomes x / 2 + y = c with normal (1, 2, 0) / sqrt 5, turned to (-2, 1, 0) /
    // sqrt 5.
    const float root5 = std::sqrt(5.0f);
    // The expected bytes are 13, 185 and 128. Multiplying the normal by the matrix itself would
    // give (-1, 2, 0) / sqrt 5 instead, a clearly different colour.
    EXPECT_TRUE(
        PixelIs(Context(), 10, 10, Byte(-1.0f / root5 + 0.5f), Byte(0.5f / root5 + 0.5f), Byte(0.5f)));
}

// The lookup's taps as written when the disk was chosen; the shader text is built from the engine's own
// table, and the compiler must read back exactly these floats.
const char* const kChosenDisk[16][2] = {
    {"-0.94201624", "-0.39906216"}, {"0.94558609", "-0.76890725"},  {"-0.094184101", "-0.92938870"},
    {"0.34495938", "0.29387760"},   {"-0.91588581", "0.45771432"},  {"-0.81544232", "-0.87912464"},
    {"-0.38277543", "0.27676845"},  {"0.97484398", "0.75648379"},   {"0.44323325", "-0.97511554"},
    {"0.53742981", "-0.47373420"},  {"-0.26496911", "-0.41893023"}, {"0.79197514", "0.19090188"},
    {"-0.24188840", "0.99706507"},  {"-0.81409955", "0.91437590"},  {"0.19984126", "0.78641367"},
    {"0.14383161", "-0.14100790"}};

TEST(PoissonDiskTest, TheTextHoldsTheChosenTapsAndTheReachIsTheFarthestOfTheFirstOnes)
{
    const std::string& text = gvnImplementation::GetFragmentShaderApiText();
    // The search starts at the declaration, whose own "vec2 " and "vec2[16](" do not match
    // "vec2(", so the first match below is the first tap.
    const size_t start = text.find("const vec2 kPoissonDisk[16] = vec2[16](");
    ASSERT_NE(std::string::npos, start);
    const char* cursor = text.c_str() + start;
    float largest = 0.0f;
    for (int tap = 0; tap < gvnImplementation::kPoissonDiskTaps; ++tap)
    {
        cursor = std::strstr(cursor, "vec2(");
        ASSERT_NE(nullptr, cursor) << "tap " << tap;
        char* end = nullptr;
        // Skips the five characters of "vec2("; the + 1 on the next line steps over the comma, and
        // strtof passes any blanks itself.
        const float x = std::strtof(cursor + 5, &end);
        const float y = std::strtof(end + 1, &end);
        EXPECT_EQ(std::strtof(kChosenDisk[tap][0], nullptr), x) << "tap " << tap;
        EXPECT_EQ(std::strtof(kChosenDisk[tap][1], nullptr), y) << "tap " << tap;
        largest = std::max(largest, std::hypot(x, y));
        // The reach for n taps is the greatest distance from the centre among the first n: 1.023
        // for one tap, 1.219 for two. It can only grow with n.
        EXPECT_FLOAT_EQ(largest, gvnImplementation::GetPoissonDiskReach(tap + 1)) << "the first " << tap + 1;
        cursor = end;
    }
    EXPECT_EQ(0.0f, gvnImplementation::GetPoissonDiskReach(0));
    EXPECT_TRUE(std::isinf(gvnImplementation::GetPoissonDiskReach(17))) << "taps beyond the disk";
}

} // namespace
