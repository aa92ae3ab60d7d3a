#pragma once

// Helpers for tests of the engine's internal programs: a fixture whose shader manager holds the internal
// set, a unit sphere seen from +z through a fixed camera, an environment cube whose mip levels hold chosen
// greys, and the lit colour the lighting model gives at a pixel of that sphere, worked out here in double
// precision from the model's formulas.

#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_material.h"
#include "support/shader_drawing.h"

#include <functional>

namespace VantorraTest
{

struct Vec3
{
    double x;
    double y;
    double z;
};

// The lit programs the reference below can stand for: High Detail, and the two cheaper ones without normal
// maps and shadow maps (a soft step of the sun's angle as shadow, a fixed camera, Low Detail with the
// environment map and No Detail without).
enum class LitProgram
{
    HighDetail,
    LowDetail,
    NoDetail
};

// What the lighting model reads besides the sphere's geometry. The maps are absent (blank metalness and
// roughness, the flat normal), the vertex colour is white and the shadow test finds no cascade (lit).
struct LightingInputs
{
    Vec3 albedo{1.0, 1.0, 1.0}; // tint times albedo texel
    double alpha = 1.0;
    double metalness = 1.0;
    double roughness = 1.0;
    Vec3 sunDirection{-0.447766751, 0.373415232, 0.812444329};
    Vec3 sunColor{1.0, 1.0, 1.0};
    Vec3 white{4.0, 4.25, 4.5};
    double exposure = 1.5;
    bool ambientOcclusion = true;
    bool highDynamicRange = true;
    // The grey the environment cube gives at a level of detail (the same in every direction).
    std::function<double(double level)> environment = [](double) { return 0.0; };
    LitProgram program = LitProgram::HighDetail;
};

// The filmic tone curve the post-effects program applies, with its output held to 0..1.
double Aces(double x);

// The colour the High Detail program writes at pixel (x, y) of the sphere drawn by DrawSphere, clamped to
// what an 8-bit frame buffer keeps.
// With ambient, also the unclamped second output of High Detail: the environment's diffuse light times
// 2^exposure and alpha, which the ambient-occlusion pass darkens later.
Vec3 ExpectedSurface(const LightingInputs& inputs, int x, int y, Vec3* ambient = nullptr);
// The same for any surface point: its unit normal and its position in view space, where the world's axes
// are the view's.
Vec3 ExpectedLighting(const LightingInputs& inputs, const Vec3& normal, const Vec3& viewPosition,
                      Vec3* ambient = nullptr);

// A narrow perspective (row-vector, near 1, far 20, x and y scaled by 5) for scenes a few units in front of
// the camera.
Moravel::Math::Matrix4 NarrowPerspective();

// A 16 x 16 cube texture on texture unit 8 whose mip level L (0 to 4) is grey(L) on every face.
class EnvironmentCube
{
public:
    explicit EnvironmentCube(const std::function<int(int level)>& grey);
    ~EnvironmentCube();
    EnvironmentCube(const EnvironmentCube&) = delete;
    EnvironmentCube& operator=(const EnvironmentCube&) = delete;

private:
    unsigned mTexture = 0;
};

// The global shader manager with the internal set loaded and the shadow cascades looking away (every
// shadow lookup finds no cascade and reads as lit).
class InternalShaderTest : public ShaderDrawingTest
{
protected:
    InternalShaderTest() { UseGlobalShaderManager(); }
    void SetUp() override;
    void TearDown() override;

    // Exposure, white point, sun, and the ambient-occlusion and high-dynamic-range switches on every shader.
    void SetLightingSwitches(const LightingInputs& inputs);
    // The unit sphere with depth testing, through the shader, with the material on units 0 to 3.
    void DrawSphere(const Galvanor::Graphics::ShaderHandle& shader,
                    const Galvanor::Graphics::Material& material);
    void ClearDrawing();
    ::testing::AssertionResult PixelMatches(int x, int y, const Vec3& expected, int tolerance);

    Galvanor::Core::MeshHandle mSphere;
};

} // namespace VantorraTest
