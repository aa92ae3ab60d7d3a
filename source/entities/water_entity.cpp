#include "entities/water_entity.h"

#include "gvn/graphics/gvn_full_passes.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/physics/gvn_collision.h"

#include <cmath>

namespace Vantorra
{

using Galvanor::Graphics::theShaderManager;
using Galvanor::Physics::Vector3d;
using Moravel::Math::Matrix4;

namespace
{

const float kNoiseDefaults[WaterEntity::kNoiseValues] = {0.491f, 0.041f, 1.0f, 0.0f,   0.049f, 0.011f,
                                                         0.799f, 0.741f, 0.0f, 0.008f, 0.45f,  0.926f,
                                                         0.0f,   0.0f,   0.0f, 0.0f};
const int kGridCells = 32;
// The view line starts this far behind the camera.
const double kLineBack = 500.0;
// Below this, the camera does not look down at the water.
const double kDownwardTolerance = 1e-5;

// One past the last group with a height.
int CountWaves(const float (&groups)[WaterEntity::kNoiseValues])
{
    int count = 0;
    for (int wave = 0; wave < WaterEntity::kNoiseValues / 4; ++wave)
    {
        count = (0.0f != groups[wave * 4]) ? wave + 1 : count;
    }
    return count;
}

Matrix4 ScaledAt(float size, float x, float y, float z)
{
    Matrix4 transform = Moravel::Math::CreateScaleMatrix(size, size, size);
    transform.m[12] = x;
    transform.m[13] = y;
    transform.m[14] = z;
    return transform;
}

} // namespace

const char* const WaterEntity::kEntityType = "WaterEntity";
const char* const WaterEntity::kMeshFile = "data/meshes/water_plane.msh";
const char* const WaterEntity::kMaterialFile = "data/materials/water_plane.json";

WaterEntity::WaterEntity(const Galvanor::Graphics::ShaderHandle& waterShader)
    : Entity(kEntityType), mShader(waterShader), mTime(0.0f), mLevel(11.633f), mSettingZ(0.616f),
      mSettingW(0.232f), mSize(125.0f), mWaveCount(CountWaves(kNoiseDefaults))
{
    for (int index = 0; index < kNoiseValues; ++index)
    {
        mNoiseSettings[index] = kNoiseDefaults[index];
        // Row r of the upload is value r of each group.
        mNoiseUpload[index] = kNoiseDefaults[(index % 4) * 4 + index / 4];
    }
    SetTransform(ScaledAt(mSize, 0.0f, 0.0f, 0.0f));
    mGraphic.SetMesh(kMeshFile);
    mGraphic.SetMaterial(kMaterialFile);
    mGraphic.SetShader(mShader);
    // The sea is opaque and lies below everything that shows: its shadow could only fall on what it hides
    // (itself included: its own lookup is biased past its depth), so drawing it into the shadow atlas, four
    // quarters of a plane wider than the view, is work for no pixel.
    mGraphic.SetCastsShadows(false);
    // Shadows fall on a small part of the sea: the rest is drawn without the lookup (unless the full passes
    // are asked for, to compare pictures).
    mGraphic.SetShadowLookupSplit(!Galvanor::Graphics::FullPassesAsked());
    // A program that did not build has been reported when it was created; there is nothing to feed.
    if (mShader.IsValid())
    {
        theShaderManager.SetShaderUniform(mShader, "sAlbedoTexture", 0);
        SetWaterSettings();
        theShaderManager.SetShaderUniformMatrix(mShader, "uNoiseSettings", mNoiseSettings, true);
        theShaderManager.SetShaderUniform(mShader, "uWaveCount", mWaveCount);
    }
}

WaterEntity::~WaterEntity() {}

void WaterEntity::SetVisible(bool visible)
{
    Entity::SetVisible(visible);
    mGraphic.SetVisible(visible);
}

float WaterEntity::GetHeight() const
{
    return 0.5f - mLevel / 100.0f - 3.0f;
}

void WaterEntity::FollowCamera(const Galvanor::Graphics::Camera& camera)
{
    const Moravel::Math::Vector3& position = camera.GetPosition();
    const Moravel::Math::Vector3& forward = camera.GetForward();
    const Vector3d back(-forward.x, -forward.y, -forward.z);
    const Vector3d up(0.0, 1.0, 0.0);
    // A level or upward view never meets the water ahead: keep the plane where the last downward view put it.
    if (Moravel::Math::DotProduct(back, up) < kDownwardTolerance)
    {
        return;
    }
    const Vector3d start = Vector3d(position.x, position.y, position.z) + back * kLineBack;
    const Vector3d plane(GetTransform().m[12], GetTransform().m[13], GetTransform().m[14]);
    const Vector3d hit = Galvanor::Physics::IntersectLineWithPlane(start, back, plane, up);
    const double cell = static_cast<double>(mSize) / kGridCells;
    const float x = static_cast<float>(std::round(hit.x / cell) * cell);
    const float z = static_cast<float>(std::round(hit.z / cell) * cell);
    SetTransform(ScaledAt(mSize, x, GetHeight(), z));
    // The plane is drawn where it is now: a scene draws after it has followed its camera, and the first frame
    // of a race would otherwise show the plane where the last race (or construction, at height 0, through
    // the road) left it.
    mGraphic.SetTransform(GetTransform());
}

void WaterEntity::OnUpdate(float deltaTime)
{
    Entity::OnUpdate(deltaTime);
    mTime += deltaTime;
    if (mShader.IsValid())
    {
        SetWaterSettings();
        theShaderManager.SetShaderUniformMatrix(mShader, "uNoiseSettings", mNoiseUpload, true);
    }
    mGraphic.SetTransform(GetTransform());
}

void WaterEntity::SetWaterSettings()
{
    theShaderManager.SetShaderUniformVector4(mShader, "uWaterSettings", mTime, mLevel, mSettingZ, mSettingW);
}

} // namespace Vantorra
