/*
 * Works out in double precision the colour a lit unit sphere should have at a pixel, and draws
 * that same sphere through OpenGL so a test can compare the two. The constants at the top tie both
 * halves together: ExpectedSurface inverts the camera that Projection and WorldToView give
 * DrawSphere, and ExpectedLighting assumes the mip chain that EnvironmentCube uploads. A test
 * passes one LightingInputs to SetLightingSwitches and to the expected-colour functions, draws
 * after SetUp has built the sphere, then calls PixelMatches. Changing a constant or formula on one
 * side only makes the comparison fail.
 */
#include "support/internal_shader_drawing.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace VantorraTest
{
namespace
{

using Galvanor::Graphics::theShaderManager;
using Moravel::Math::Matrix4;

constexpr double kPi = 3.14159265358979323846;
// ExpectedSurface maps pixels with this size, so its results hold only for a target 256 pixels
// square.
constexpr int kViewportSize = 256;
// View-space units per half viewport: the orthographic camera shows x and y from -1.25 to 1.25.
constexpr double kHalfExtent = 1.25;
// The unit sphere then spans view z from -2 to -4, exactly the depth range Projection keeps.
constexpr double kCameraDistance = 3.0;
constexpr int kEnvironmentSize = 16;
// Sizes 16, 8, 4, 2 and 1: the full chain, whose last level 4 equals the log2 of 16 that
// ExpectedLighting uses.
constexpr int kEnvironmentLevels = 5;

Vec3 operator+(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator-(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator*(const Vec3& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
Vec3 operator*(const Vec3& a, const Vec3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec3 Normalize(const Vec3& a)
{
    return a * (1.0 / std::sqrt(Dot(a, a)));
}
// t is not held to 0..1: the metal tint in ExpectedLighting passes up to 1.75 and relies on the
// extrapolation.
double Mix(double a, double b, double t)
{
    return a + (b - a) * t;
}
Vec3 Mix(const Vec3& a, const Vec3& b, double t)
{
    return a + (b - a) * t;
}
Vec3 Apply(const Vec3& a, double (*function)(double))
{
    return {function(a.x), function(a.y), function(a.z)};
}
// The value must not be negative, since a fractional power of a negative number is NaN; Aces
// guarantees this for the tone-mapped colours.
double Gamma(double value)
{
    return std::pow(value, 1.0 / 2.2);
}
double Clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}
double Smoothstep(double edge0, double edge1, double x)
{
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// Orthographic, row-vector: x and y scaled into the viewport, view z from -2 to -4 onto depth -0.5 to 0.5.
Matrix4 Projection()
{
    Matrix4 projection = Matrix4::Identity();
    // Scales by 0.8, so a view x of 1.25 lands on the viewport's edge at 1.
    projection.m[0] = static_cast<float>(1.0 / kHalfExtent);
    projection.m[5] = static_cast<float>(1.0 / kHalfExtent);
    projection.m[10] = -0.5f;
    projection.m[14] = -1.5f;
    return projection;
}

Matrix4 WorldToView()
{
    Matrix4 view = Matrix4::Identity();
    view.m[14] = static_cast<float>(-kCameraDistance);
    return view;
}

// Poles on the z axis, so the sphere's centre as seen from the camera is a pole.
Galvanor::Core::MeshHandle MakeSphere()
{
    const int rings = 64;
    const int segments = 128;
    std::vector<Galvanor::Core::MeshVertex> vertices;
    for (int ring = 0; ring <= rings; ++ring)
    {
        const double theta = kPi * ring / rings;
        // Runs to segments inclusive: the seam's vertices are doubled so that the texture
        // coordinate can end at 1 where the first column starts at 0.
        for (int segment = 0; segment <= segments; ++segment)
        {
            const double phi = 2.0 * kPi * segment / segments;
            const float x = static_cast<float>(std::sin(theta) * std::cos(phi));
            const float y = static_cast<float>(std::sin(theta) * std::sin(phi));
            const float z = static_cast<float>(std::cos(theta));
            // On a unit sphere the position is also the normal, so x, y, z is written twice.
            vertices.push_back({x, y, z, x, y, z, 0xFFFFFFFFu, static_cast<float>(segment) / segments,
                                static_cast<float>(ring) / rings});
        }
    }
    std::vector<Moravel::Core::uint32> indices;
    const int stride = segments + 1;
    for (int ring = 0; ring < rings; ++ring)
    {
        for (int segment = 0; segment < segments; ++segment)
        {
            const Moravel::Core::uint32 a = static_cast<Moravel::Core::uint32>(ring * stride + segment);
            const Moravel::Core::uint32 b = a + static_cast<Moravel::Core::uint32>(stride);
            // Both triangles run counter-clockwise seen from outside. On ring 0 all vertices meet
            // at the pole, so a and a + 1 coincide there and the first triangle has no area.
            indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    using namespace Galvanor::Core;
    return theMeshManager.CreateMeshFromData(vertices, indices,
                                             MeshPositions | MeshNormals | MeshTextureUVs | MeshColors);
}

void SetOnEveryShader(const char* name, std::initializer_list<float> values)
{
    theShaderManager.SetShaderUniform(name, values.begin(), static_cast<unsigned char>(values.size()));
}

} // namespace

double Aces(double x)
{
    // For large x the ratio tends to 2.51 / 2.43, about 1.03, hence the clamp. An x of 1 gives
    // 2.54 / 3.16, about 0.80.
    return std::clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

Vec3 ExpectedSurface(const LightingInputs& inputs, int x, int y, Vec3* ambient)
{
    // Samples at pixel centres: x = 128 gives (128.5 / 128 - 1) * 1.25, about 0.005. Row 0 is the
    // top, so y is flipped.
    const double viewX = ((x + 0.5) / (kViewportSize / 2) - 1.0) * kHalfExtent;
    const double viewY = (1.0 - (y + 0.5) / (kViewportSize / 2)) * kHalfExtent;
    // The sphere's radius is 102.4 pixels. Further from the centre the root is held at 0 and the
    // vector is no longer a unit normal, so only pixels on the sphere give a meaningful colour.
    const double depth = std::sqrt(std::max(0.0, 1.0 - viewX * viewX - viewY * viewY));
    return ExpectedLighting(inputs, Vec3{viewX, viewY, depth}, Vec3{viewX, viewY, depth - kCameraDistance},
                            ambient);
}

Vec3 ExpectedLighting(const LightingInputs& inputs, const Vec3& n, const Vec3& viewPosition, Vec3* ambient)
{
    // The flat normal texel (127, 127, 255) tilts the normal slightly within its frame.
    const double flat = 127.0 / 255.0 * 2.0 - 1.0;
    const Vec3 mapNormal = Normalize({flat, flat, 1.0});
    // A swizzle of n, not a texture-coordinate derivative. Its dot product with n is n.y squared,
    // so the frame is orthogonal only where n.y is 0, and the combined normal is normalised again
    // below.
    const Vec3 tangent{n.z, n.y, -n.x};
    const Vec3 bitangent = Cross(n, tangent);
    const bool highDetail = LitProgram::HighDetail == inputs.program;
    const bool environmentMap = LitProgram::NoDetail != inputs.program;
    const Vec3 N = highDetail ? Normalize(tangent * mapNormal.x + bitangent * mapNormal.y + n * mapNormal.z)
                              : Normalize(n);
    // Used without normalising, so the caller must supply a unit vector.
    const Vec3 L = inputs.sunDirection;
    const double ndl = std::max(0.0, Dot(N, L));

    // High Detail finds no cascade and is lit; the others soften the terminator instead.
    const double s = highDetail ? 1.0 : Smoothstep(0.0, 0.1, ndl);
    const Vec3& A = inputs.albedo;
    const Vec3 V = Normalize(viewPosition * -1.0);
    // The floor of 0.05 keeps the Fresnel power below at 0.95^5, about 0.77, at the silhouette.
    const double ndv = std::max(0.05, Dot(N, V));
    const double m = inputs.metalness;
    // Stays below 1 even at full roughness. With r = 1 the diffuse power would be pow(0, 0) = 1
    // and light the side facing away from the sun.
    const double r = inputs.roughness * 0.95;
    const double ior = 1.45 + 2.0 * m;
    // Reflectance seen head on: an index of 1.45 gives about 0.034 for a non-metal, 3.45 about
    // 0.30 for a full metal.
    const double f0 = std::pow((ior - 1.0) / (ior + 1.0), 2.0);
    const double F = f0 + (1.0 - f0) * std::pow(Clamp01(1.0 - ndv), 5.0);

    const double mipMax = std::floor(std::log2(static_cast<double>(kEnvironmentSize)));
    // Rough surfaces read blurrier levels, less so at grazing angles. With roughness 1 seen head
    // on the level is 0.5 + 4 * 0.9025 = 4.11, so inputs.environment must also answer slightly
    // above the last level.
    const double spread = Mix(0.05, r, ndv);
    const double k = Mix(0.25, 0.5, m);
    const double radiance =
        environmentMap ? k * 1.25 * Gamma(inputs.environment(0.5 + mipMax * spread * spread)) : 1.0;
    double irradiance = environmentMap ? k * Gamma(inputs.environment(mipMax)) : 1.0;

    // A lit full metal gets 1.75, which overshoots the albedo: a channel of 0.2 becomes 1 - 0.8 *
    // 1.75 = -0.4 before radiance is applied.
    const double tint = Mix(0.5, 1.0 + 0.75 * s, m);
    const Vec3 specularBase = Mix(Vec3{1.0, 1.0, 1.0}, A, tint) * radiance;
    const Vec3 H = Normalize(V + L);
    const double ndh = std::max(0.0, Dot(N, H));
    // Roughness flattens the falloff: at r = 0.95 an ndl of 0.5 still gives 0.97. A full metal
    // keeps a quarter of the diffuse light.
    const Vec3 diffuse = Mix(A * A * (1.0 - m), A, m) * (std::pow(ndl, 1.0 - r) * (1.0 - 0.75 * m));
    const double r2 = r * r;
    const double D = r2 / (kPi * std::pow(ndh * ndh * (r2 - 1.0) + 1.0, 2.0));
    // ndl is no factor here; only s, through direct, dims the highlight.
    const Vec3 specular = (specularBase + Vec3{0.25 * m, 0.25 * m, 0.25 * m}) * D;
    const Vec3 direct = inputs.sunColor * (diffuse + specular) * (1.5 * s);

    if (environmentMap)
    {
        // Shadow halves the irradiance of a non-metal but removes that of a full metal.
        irradiance *= Mix(0.5 * s + 0.5, s, m);
    }
    const Vec3 environmentDiffuse = A * (irradiance * (1.0 - F));
    if (nullptr != ambient)
    {
        *ambient = environmentDiffuse * (std::exp2(inputs.exposure) * inputs.alpha);
    }
    // At grazing angles the reflection loses its tint, and shadow takes at most a quarter of it.
    const Vec3 environmentReflection =
        Mix(Vec3{radiance, radiance, radiance}, specularBase, ndv) * (F * (0.25 * s + 0.75));
    Vec3 color = direct + environmentReflection;
    if (!highDetail)
    {
        // A fixed camera: exposure 1.5 stops and the default white point, always tone mapped.
        color = (color + environmentDiffuse) * std::exp2(1.5);
        color = Apply(Vec3{Aces(color.x / 4.0), Aces(color.y / 4.25), Aces(color.z / 4.5)}, Gamma);
        // Alpha scales the colour after tone mapping, so the result is premultiplied.
        return Apply(color * inputs.alpha, Clamp01);
    }
    // With ambient occlusion on, this share is left out of the colour and reaches the caller only
    // through ambient.
    if (!inputs.ambientOcclusion)
    {
        color = color + environmentDiffuse;
    }
    // Negative channels from the overshooting tint must go before the curve, since Aces(-0.1) is
    // about 0.21, not 0.
    color = Vec3{std::max(color.x, 0.0), std::max(color.y, 0.0), std::max(color.z, 0.0)} *
            std::exp2(inputs.exposure);
    if (!inputs.highDynamicRange)
    {
        // ACES of 1000 is clamped to 1, so the white scale drops out.
        color = Apply(Vec3{Aces(color.x / inputs.white.x), Aces(color.y / inputs.white.y),
                           Aces(color.z / inputs.white.z)},
                      Gamma);
    }
    // In high dynamic range the colour arrives here linear, without curve or gamma, and anything
    // above 1 is cut off.
    return Apply(color * inputs.alpha, Clamp01);
}

EnvironmentCube::EnvironmentCube(const std::function<int(int level)>& grey)
{
    glGenTextures(1, &mTexture);
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_CUBE_MAP, mTexture);
    for (int level = 0; level < kEnvironmentLevels; ++level)
    {
        const int size = kEnvironmentSize >> level;
        // grey must return 0 to 255, as the cast keeps only the low byte. Alpha receives the same
        // value.
        const unsigned char value = static_cast<unsigned char>(grey(level));
        const std::vector<unsigned char> texels(static_cast<size_t>(size * size * 4), value);
        for (int face = 0; face < 6; ++face)
        {
            glTexImage2D(static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), level, GL_RGBA8, size,
                         size, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        }
    }
    // Blends neighbouring levels, so level 2.5 reads as the mean of levels 2 and 3.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, kEnvironmentLevels - 1);
    // Leaves unit 0 active, so later texture binds do not replace the cube on unit 8.
    glActiveTexture(GL_TEXTURE0);
}

EnvironmentCube::~EnvironmentCube()
{
    glActiveTexture(GL_TEXTURE8);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteTextures(1, &mTexture);
}

void InternalShaderTest::SetUp()
{
    ShaderDrawingTest::SetUp();
    // The manager is global and may still hold the set from an earlier test.
    if (!gvnImplementation::AreInternalShadersLoaded())
    {
        Galvanor::Graphics::LoadInternalShaders();
    }
    Galvanor::Graphics::CreateMeshGraphicsContext();
    mSphere = MakeSphere();
    Galvanor::Graphics::RegisterVisualMesh(mSphere);
    // Every cascade's coordinates land far to the right of its map, so no cascade is sampled.
    Matrix4 away = Matrix4::Identity();
    // The translation sits in the last row for row vectors: an x of 1 becomes 11.
    away.m[12] = 10.0f;
    for (const char* name : {"uSunCameraProjection[0]", "uSunCameraProjection[1]", "uSunCameraProjection[2]",
                             "uSunCameraProjection[3]"})
    {
        theShaderManager.SetShaderUniform(name, away.m, 16);
    }
    ClearDrawing();
}

// Undoes SetUp in reverse: the visual mesh goes before the mesh it was registered for, and both
// before the graphics context.
void InternalShaderTest::TearDown()
{
    Galvanor::Graphics::UnregisterVisualMesh(mSphere);
    Galvanor::Core::theMeshManager.DestroyMeshReference(mSphere);
    Galvanor::Graphics::DestroyMeshGraphicsContext();
    ShaderDrawingTest::TearDown();
}

// Albedo, alpha, metalness, roughness, environment and program are not sent from here; the
// material, shader and cube a test uses must agree with them.
void InternalShaderTest::SetLightingSwitches(const LightingInputs& inputs)
{
    theShaderManager.SetShaderUniform("uIsAmbientOcclusionEnabled", inputs.ambientOcclusion ? 1 : 0);
    theShaderManager.SetShaderUniform("uIsHighDynamicRange", inputs.highDynamicRange ? 1 : 0);
    SetOnEveryShader("uCameraWhiteAndExposure",
                     {static_cast<float>(inputs.white.x), static_cast<float>(inputs.white.y),
                      static_cast<float>(inputs.white.z), static_cast<float>(inputs.exposure)});
    SetOnEveryShader("uSunLightColor",
                     {static_cast<float>(inputs.sunColor.x), static_cast<float>(inputs.sunColor.y),
                      static_cast<float>(inputs.sunColor.z), 1.0f});
    SetOnEveryShader("uSunLightDirection",
                     {static_cast<float>(inputs.sunDirection.x), static_cast<float>(inputs.sunDirection.y),
                      static_cast<float>(inputs.sunDirection.z), 0.0f});
}

void InternalShaderTest::DrawSphere(const Galvanor::Graphics::ShaderHandle& shader,
                                    const Galvanor::Graphics::Material& material)
{
    // The near pole's rings come first in the index list, so without the depth test the far half
    // would be drawn over the near one.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    theShaderManager.PushShader(shader);
    Galvanor::Graphics::SetViewToProjection(Projection());
    Galvanor::Graphics::SetWorldToView(WorldToView());
    Galvanor::Graphics::ApplyTransformUniforms(Matrix4::Identity());
    Galvanor::Graphics::ApplyMaterial(material, 0);
    Galvanor::Graphics::RenderMesh(mSphere);
    theShaderManager.PopShader();
    glDisable(GL_DEPTH_TEST);
}

void InternalShaderTest::ClearDrawing()
{
    mScope.ClearScreen();
}

::testing::AssertionResult InternalShaderTest::PixelMatches(int x, int y, const Vec3& expected, int tolerance)
{
    return PixelIs(Context(), x, y, static_cast<int>(std::lround(expected.x * 255.0)),
                   static_cast<int>(std::lround(expected.y * 255.0)),
                   static_cast<int>(std::lround(expected.z * 255.0)), tolerance);
}

// Clip w is the distance -z, as m[11] is -1 and m[15] is 0. z = -1 maps to depth -1 and z = -20 to
// 20 / 20 = 1; at distance d the view reaches d / 5 to each side.
Matrix4 NarrowPerspective()
{
    const float nearPlane = 1.0f;
    const float farPlane = 20.0f;
    Matrix4 projection = Matrix4::Identity();
    projection.m[0] = 5.0f;
    projection.m[5] = 5.0f;
    projection.m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    projection.m[11] = -1.0f;
    projection.m[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    projection.m[15] = 0.0f;
    return projection;
}

} // namespace VantorraTest
