/*
 * Checks the rendered sky against a second computation of the same colour on the CPU in double
 * precision. DrawSky sets the uniforms and matrices and draws one quad with the sky shader;
 * PixelShowsSky then turns a pixel into a view direction, evaluates SkyChannel for red, green and
 * blue, and compares the result with the drawn pixel. The sun passed to both must be the same
 * vector, and the projection, white point and exposure are written out in both halves, so they
 * have to change together.
 */
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "support/internal_shader_drawing.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Graphics::ApplyTransformUniforms;
using Galvanor::Graphics::GetUnitQuadMesh;
using Galvanor::Graphics::Matrix4;
using Galvanor::Graphics::RenderMesh;
using Galvanor::Graphics::SetViewToProjection;
using Galvanor::Graphics::SetWorldToView;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using VantorraTest::Aces;
using VantorraTest::Vec3;

constexpr double kPi = 3.14159265358979323846;

Vec3 Scaled(const Vec3& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The vector must not be zero, as its length is the divisor.
Vec3 Normalized(const Vec3& a)
{
    return Scaled(a, 1.0 / std::sqrt(Dot(a, a)));
}
double Smoothstep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}
// One channel of the daylight model for view direction d and unnormalised sun direction sun, with the
// default luminance 1.05, turbidity 8 and Rayleigh factor 1.25; wavelength in metres.
double SkyChannel(int channel, const Vec3& d, const Vec3& sun)
{
    const double lambda[3] = {680e-9, 550e-9, 450e-9};
    const double mieK[3] = {0.686, 0.678, 0.666};
    const double rayleighDivisor[3] = {94.0, 40.0, 18.0};
    const double night[3] = {0.0, 0.001, 0.0025};
    const Vec3 up{0.0, 1.0, 0.0};
    const Vec3 s = Normalized(sun);

    // For a sun vector of about unit length the exponential is practically 1, so sunfade is about
    // 1 and rayleigh about 1.25. It reads the unnormalised sun.y, so the vector's length matters
    // here.
    const double sunfade = 1.0 - std::clamp(1.0 - std::exp(sun.y / 450000.0), 0.0, 1.0);
    const double rayleigh = 1.25 - (1.0 - sunfade);
    // Reaches zero once the sun is more than pi / 1.95, about 92.3 degrees, from the zenith. The
    // low sun of the test, at 84.3 degrees, gives about 89.
    const double sunE = 1000.0 * std::max(0.0, 1.0 - std::exp(-(kPi / 1.95 - std::acos(Dot(s, up))) / 1.5));
    const double betaR = 0.00054532832366 / rayleighDivisor[channel] * rayleigh;
    const double c = 0.2 * 8.0 * 1e-17;
    const double betaM = 0.434 * c * kPi * std::pow(2.0 * kPi / lambda[channel], 2.0) * mieK[channel] * 0.005;

    // Directions below the horizon count as 90 degrees. This keeps the base of the next power at
    // 3.885 or more; a negative base would give NaN.
    const double zenith = std::acos(std::max(0.0, Dot(up, d)));
    // Relative path length through the air: about 1 straight up, about 36.5 at the horizon.
    const double inverse = 1.0 / (std::cos(zenith) + 0.15 * std::pow(93.885 - zenith * 180.0 / kPi, -1.253));
    const double extinction = std::exp(-(betaR * 8400.0 * inverse + betaM * 1250.0 * inverse));

    const double cosTheta = Dot(d, s);
    const double rc = 0.5 * cosTheta + 0.5;
    const double rayleighPhase = 3.0 / (16.0 * kPi) * (1.0 + rc * rc);
    const double g = 0.8;
    // Strongly forward: the fraction after 1 / (4 pi) is 0.36 / 0.008 = 45 towards the sun and
    // about 0.06 away from it.
    const double hgPhase =
        1.0 / (4.0 * kPi) * (1.0 - g * g) / std::pow(1.0 - 2.0 * g * cosTheta + g * g, 1.5);
    const double scattering = sunE * (betaR * rayleighPhase + betaM * hgPhase) / (betaR + betaM);

    double in = std::pow(scattering * (1.0 - extinction), 1.5);
    // Near 0 for a high sun, about 0.59 for the low one. The clamp matters when the sun is below
    // the horizon and the base exceeds 1.
    const double horizonMix = std::clamp(std::pow(1.0 - Dot(up, s), 5.0), 0.0, 1.0);
    in *= 1.0 + (std::pow(scattering * extinction, 0.5) - 1.0) * horizonMix;
    // The upper edge lies above 1, so even the disc's centre reaches only about 0.56 of the
    // smoothstep.
    const double disc = 0.99996192306417 * 0.9995;
    const double out =
        0.1 * extinction + sunE * 19000.0 * extinction * Smoothstep(disc, disc + 0.001, cosTheta);

    double colour = (in + out) * 0.04 + night[channel] * 0.3;
    colour *= std::log2(2.0 / std::pow(1.05, 4.0));
    colour = std::pow(colour, 1.0 / (1.2 + 1.2 * sunfade));
    const double horizon = std::clamp(Dot(d, up) * 0.5 + 0.5, 0.0, 1.0);
    // Darkens downwards: factor 1 straight up, 0.875 at the horizon, 0.75 straight down.
    colour = colour * 0.75 + (colour - colour * 0.75) * horizon;
    const double sky = std::pow(colour * 0.75, 2.2);

    // The final output outside high dynamic range: exposure 1.5 stops, the default white point, gamma.
    const double white[3] = {4.0, 4.25, 4.5};
    // White point and exposure repeat the four values DrawSky puts in uCameraWhiteAndExposure.
    const double mapped = Aces(sky * std::exp2(1.5) / white[channel]) * Aces(1000.0);
    return std::pow(mapped, 1.0 / 2.2);
}

class SkyShaderTest : public VantorraTest::InternalShaderTest
{
protected:
    // At distance 1 the screen spans x and y from -0.2 to 0.2.
    static Matrix4 Perspective()
    {
        Matrix4 projection = Matrix4::Identity();
        projection.m[0] = 5.0f;
        projection.m[5] = 5.0f;
        // This entry and m[14] place the near plane at 1 and the far plane at 20.
        projection.m[10] = -21.0f / 19.0f;
        projection.m[11] = -1.0f;
        projection.m[14] = -40.0f / 19.0f;
        projection.m[15] = 0.0f;
        return projection;
    }

    void DrawSky(const Vec3& sun)
    {
        const ShaderHandle& sky =
            gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Sky);
        // SkyChannel ends with the tone mapping for this setting, so the shader has to take the
        // same path.
        theShaderManager.SetShaderUniform("uIsHighDynamicRange", 0);
        // The default camera, whatever an earlier test left.
        const float camera[4] = {4.0f, 4.25f, 4.5f, 1.5f};
        theShaderManager.SetShaderUniform("uCameraWhiteAndExposure", camera, 4);
        theShaderManager.SetShaderUniformVector4(sky, "uSunLightDirection", static_cast<float>(sun.x),
                                                 static_cast<float>(sun.y), static_cast<float>(sun.z), 0.0f);
        theShaderManager.PushShader(sky);
        SetViewToProjection(Perspective());
        // With no view rotation, the direction PixelShowsSky builds from the projection alone is
        // already in world space.
        SetWorldToView(Matrix4::Identity());
        ApplyTransformUniforms(Matrix4::Identity());
        RenderMesh(GetUnitQuadMesh());
        theShaderManager.PopShader();
    }

    ::testing::AssertionResult PixelShowsSky(int px, int py, const Vec3& sun)
    {
        // Samples the pixel centre; y is flipped because rows count from the top. The division by
        // 5 below undoes the projection scale.
        const double x = (px + 0.5) / Context().Width() * 2.0 - 1.0;
        const double y = 1.0 - (py + 0.5) / Context().Height() * 2.0;
        const Vec3 d = Normalized(Vec3{x / 5.0, y / 5.0, -1.0});
        return VantorraTest::PixelIs(Context(), px, py,
                                     static_cast<int>(std::lround(SkyChannel(0, d, sun) * 255)),
                                     static_cast<int>(std::lround(SkyChannel(1, d, sun) * 255)),
                                     static_cast<int>(std::lround(SkyChannel(2, d, sun) * 255)), 3);
    }
};

TEST_F(SkyShaderTest, TheSkyFollowsTheDaylightModel)
{
    // The default sun, behind the camera and up.
    const Vec3 behind{-0.447766751, 0.373415232, 0.812444329};
    DrawSky(behind);
    const int width = Context().Width();
    const int height = Context().Height();
    for (const auto& pixel : {std::make_pair(width / 2, height / 2), std::make_pair(width / 2, 5),
                              std::make_pair(20, height - 20), std::make_pair(width - 30, height / 3)})
    {
        EXPECT_TRUE(PixelShowsSky(pixel.first, pixel.second, behind)) << pixel.first << ", " << pixel.second;
    }

    // A low sun straight ahead: its disc and the bright sky around it.
    ClearDrawing();
    const Vec3 ahead{0.1, 0.1, -1.0};
    DrawSky(ahead);
    // The sun projects to 0.1 * 5 = 0.5 on both axes, which is three quarters across and one
    // quarter down.
    const int sunX = width * 3 / 4;
    const int sunY = height / 4;
    // A fixed white, independent of SkyChannel.
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), sunX, sunY, 255, 255, 255, 1));
    EXPECT_TRUE(PixelShowsSky(sunX, sunY, ahead));
    EXPECT_TRUE(PixelShowsSky(sunX - width / 5, sunY + height / 5, ahead));
    // This pixel looks below the horizon, at y = -0.15 before normalising, so it covers the
    // clamped zenith angle.
    EXPECT_TRUE(PixelShowsSky(width / 8, height * 7 / 8, ahead));
}

} // namespace
