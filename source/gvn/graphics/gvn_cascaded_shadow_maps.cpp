#include "gvn/graphics/gvn_cascaded_shadow_maps.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_shader_includes.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_shadow_casters.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Graphics::RenderTarget;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

struct CascadedShadowMaps::Data
{
    Matrix4 lightView;
    uint8 viewportCount = 1;
    RenderTarget* shadowAtlas = nullptr;
    // The projections the camera's view asks for, from the last Update.
    Matrix4 cascadeProjections[4];
    // What each quarter of the atlas holds: the projection and the light view it was drawn with. The lookup
    // reads each cascade through these, so a quarter not redrawn this frame is read as it was drawn.
    Matrix4 drawnProjections[4];
    Matrix4 drawnLightView;
    // Whether every quarter has been drawn since the atlas was made; which cascades the last Render drew;
    // the far cascade the next alternating Render draws.
    bool atlasComplete = false;
    bool redrawn[4] = {true, true, true, true};
    int nextFarCascade = 2;
    // Where the last Render's casters can be read, for the nodes that split their lookup.
    ShadowCasterGrid casterGrid;
};

namespace
{

const float kTinyLength = 0.00001f;
const int kCascadeCount = 4;
// Beyond this, floats hold only whole numbers and rounding up changes nothing.
const float kWholeNumbersOnly = 8388608.0f;

const ShaderHandle& ShadowShader() { return gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Shadow); }

// Casters that cannot be cut out are drawn with this one; the shadow program discards below this alpha.
const ShaderHandle& SolidShadowShader()
{
    return gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::SolidShadow);
}
const float kCutOutAlpha = 0.25f;

// The shadow programs' own uniforms go to both of them.
void SetOnShadowShaders(std::string_view name, int value)
{
    for (const ShaderHandle* shader : {&ShadowShader(), &SolidShadowShader()})
    {
        if (shader->IsValid())
        {
            theShaderManager.SetShaderUniform(*shader, name, value);
        }
    }
}

float CeilUnlessHuge(float value) { return (std::abs(value) >= kWholeNumbersOnly) ? value : std::ceil(value); }

Vector3 NormalizedOrZero(const Vector3& input)
{
    Vector3 result;
    Moravel::Math::Normalize(&result, &input);
    return result;
}

Vector3 CascadeCross(const Vector3& left, const Vector3& right)
{
    return Vector3(left.y * right.z - left.z * right.y, left.z * right.x - left.x * right.z,
                   left.x * right.y - left.y * right.x);
}

bool IsZero(const Vector3& vector) { return 0.0f == vector.x && 0.0f == vector.y && 0.0f == vector.z; }

// (x, y, z, w) times the matrix, row-vector convention.
void TransformRow(const float in[4], const Matrix4& matrix, float out[4])
{
    for (int column = 0; column < 4; ++column)
    {
        out[column] = in[0] * matrix(0, column) + in[1] * matrix(1, column) + in[2] * matrix(2, column) +
                      in[3] * matrix(3, column);
    }
}

// The light-space bounds of the camera's view slice [nearDepth, farDepth].
void SliceBoundsInLight(const CascadeSlice& slice, const Matrix4& cameraViewToProjection, const Matrix4& viewToWorld,
                        const Matrix4& lightView, float minimum[3], float maximum[3])
{
    for (int axis = 0; axis < 3; ++axis)
    {
        minimum[axis] = INFINITY;
        maximum[axis] = -INFINITY;
    }
    const float xScale = 1.0f / cameraViewToProjection(0, 0);
    const float yScale = 1.0f / cameraViewToProjection(1, 1);
    for (int corner = 0; corner < 8; ++corner)
    {
        const float depth = (corner < 4) ? slice.nearDepth : slice.farDepth;
        const float xSign = (corner & 1) ? 1.0f : -1.0f;
        const float ySign = (corner & 2) ? 1.0f : -1.0f;
        const float view[4] = {xSign * depth * xScale, ySign * depth * yScale, -depth, 1.0f};
        float world[4];
        TransformRow(view, viewToWorld, world);
        const float w = std::abs(world[3]);
        const float point[4] = {world[0] / w, world[1] / w, world[2] / w, 1.0f};
        float light[4];
        TransformRow(point, lightView, light);
        for (int axis = 0; axis < 3; ++axis)
        {
            minimum[axis] = std::min(minimum[axis], light[axis]);
            maximum[axis] = std::max(maximum[axis], light[axis]);
        }
    }
}

// Scales and moves the light projection's view of the slice onto the whole cascade.
Matrix4 CropMatrix(const ShadowSettings& settings, const float minimum[4], const float maximum[4])
{
    float scale[2];
    float offset[2];
    for (int axis = 0; axis < 2; ++axis)
    {
        scale[axis] = 2.0f / (maximum[axis] - minimum[axis]);
        const float centre = -0.5f * (maximum[axis] + minimum[axis]);
        if (settings.stabilizeCascades)
        {
            scale[axis] = 64.0f / CeilUnlessHuge(64.0f / scale[axis]);
            const float half = static_cast<float>(settings.shadowMapSize) * 0.5f;
            offset[axis] = CeilUnlessHuge(scale[axis] * centre * half) / half;
        }
        else
        {
            offset[axis] = scale[axis] * centre;
        }
    }
    return Matrix4(scale[0], 0, 0, 0, //
                   0, scale[1], 0, 0, //
                   0, 0, 1, 0,        //
                   offset[0], offset[1], 0, 1);
}

// The element names of the per-cascade uniform arrays, spelled out so that no frame builds them.
const char* const kShadowMatrixNames[kCascadeCount] = {"uShadowMatrices[0]", "uShadowMatrices[1]",
                                                       "uShadowMatrices[2]", "uShadowMatrices[3]"};
const char* const kSunProjectionNames[kCascadeCount] = {"uSunCameraProjection[0]", "uSunCameraProjection[1]",
                                                        "uSunCameraProjection[2]", "uSunCameraProjection[3]"};

void SetMatrixOnEveryShader(std::string_view name, const Matrix4& matrix)
{
    theShaderManager.SetShaderUniform(name, matrix.GetData(), 16);
}

void SetLookupUniforms(uint8 textureUnit, const ShadowSettings& settings, const Matrix4& lightView,
                       const Matrix4 projections[4])
{
    SetMatrixOnEveryShader("uSunCameraView", lightView);
    for (int cascade = 0; cascade < kCascadeCount; ++cascade)
    {
        SetMatrixOnEveryShader(kSunProjectionNames[cascade], projections[cascade]);
    }
    theShaderManager.SetShaderUniform("sShadowTexture", static_cast<int>(textureUnit));
    theShaderManager.SetShaderUniform("uShadowPoissonSamples", static_cast<int>(settings.poissonSamples));
    float scales[4];
    for (int cascade = 0; cascade < kCascadeCount; ++cascade)
    {
        scales[cascade] = static_cast<float>(settings.shadowMapSize) / settings.poissonRadii[cascade];
    }
    theShaderManager.SetShaderUniform("uShadowPoissonScales", scales, 4);
    theShaderManager.SetShaderUniform("uShadowNormalOffset", settings.normalOffset, 4);
    theShaderManager.SetShaderUniform("uShadowBias", settings.depthBias, 4);
}

// Clip coordinates -1..1 to map coordinates 0..1, as the lookup takes them (row vectors).
const Matrix4 kClipToMap(0.5f, 0.0f, 0.0f, 0.0f, //
                         0.0f, 0.5f, 0.0f, 0.0f, //
                         0.0f, 0.0f, 0.5f, 0.0f, //
                         0.5f, 0.5f, 0.5f, 1.0f);

// The grid of the casters just drawn. A lookup's taps lie within the disk's reach over its scale of its point
// in atlas units (a cascade's map spans half the atlas), and the compare filter reads the texels within one
// texel of each tap; one texel more covers rounding.
void BuildCasterGrid(const ShadowSettings& settings, int quarterTexels, const Matrix4& lightView,
                     const Matrix4 projections[kCascadeCount], const bool redrawn[kCascadeCount],
                     ShadowCasterGrid& grid)
{
    Matrix4 lightViewToMap[kCascadeCount];
    float reach[kCascadeCount];
    const float disk = gvnImplementation::GetPoissonDiskReach(static_cast<int>(settings.poissonSamples));
    for (int cascade = 0; cascade < kCascadeCount; ++cascade)
    {
        Moravel::Math::MultiplyMatrices(&lightViewToMap[cascade], &projections[cascade], &kClipToMap);
        const float taps = 2.0f * disk * std::abs(settings.poissonRadii[cascade]) /
                           static_cast<float>(settings.shadowMapSize);
        reach[cascade] = taps + 2.0f / static_cast<float>(quarterTexels);
    }
    grid.Begin(lightView, lightViewToMap, reach, redrawn);
    // Only the nodes that split their lookup read the grid: without one, or where the split does not pay, its
    // cells are left unknown.
    const std::vector<Graphic*>& graphics = GetRenderQueue().GetGraphics();
    if (!SplitsShadowLookups() ||
        std::none_of(graphics.begin(), graphics.end(),
                     [](const Graphic* graphic) { return graphic->IsShadowLookupSplit(); }))
    {
        grid.AddUnboundedCaster();
        return;
    }
    AddShadowCasters(GetRenderQueue(), grid);
}

// The near cascades every frame; the far ones (2 and 3) in turn where that is the choice and the atlas holds
// them all, drawn with the light view of this frame. Each frame then draws three quarters.
void ChooseCascadesToRedraw(const ShadowSettings& settings, const Matrix4& lightView, bool& atlasComplete, int& nextFarCascade, bool redrawn[kCascadeCount],
                            const Matrix4& drawnLightView)
{
    const bool alternate = settings.alternateFarCascades && RedrawsFarCascadesAlternately() && atlasComplete &&
                           0 == std::memcmp(lightView.GetData(), drawnLightView.GetData(), sizeof(float) * 16);
    for (int cascade = 0; cascade < kCascadeCount; ++cascade)
    {
        redrawn[cascade] = !alternate || cascade < 2 || cascade == nextFarCascade;
    }
    if (alternate)
    {
        nextFarCascade = (2 == nextFarCascade) ? 3 : 2;
    }
    atlasComplete = true;
}

// Clears the quarters about to be drawn: the whole atlas when all are, else each of them alone (the two near
// ones side by side in one rectangle).
void ClearRedrawnQuarters(RenderTarget& atlas, const ShadowSettings& atlasLayout, const bool redrawn[kCascadeCount])
{
    if (std::all_of(redrawn, redrawn + kCascadeCount, [](bool drawn) { return drawn; }))
    {
        atlas.ClearAttachments(Moravel::Graphics::Color());
        return;
    }
    for (int row = 0; row < 2; ++row)
    {
        const bool left = redrawn[2 * row];
        const bool right = redrawn[2 * row + 1];
        if (!left && !right)
        {
            continue;
        }
        int region[4];
        GetCascadeViewport(atlasLayout, left ? 2 * row : 2 * row + 1, region);
        region[2] *= (left && right) ? 2 : 1;
        atlas.ClearAttachmentsRegion(Moravel::Graphics::Color(), region);
    }
}

bool CanDrawCascadesInOnePass(const ShadowSettings& settings)
{
    return settings.singlePass && IsExtensionSupported("GL_AMD_vertex_shader_viewport_index") &&
           nullptr != glViewportIndexedf;
}

} // namespace

ShadowSettings::ShadowSettings()
    : shadowDistance(500.0f), splitBlend(0.756842f), stabilizeCascades(true), shadowMapSize(2048), poissonSamples(8),
      poissonRadii{1.391f, 1.005f, 0.963f, 1.0378f}, depthBias{0.000137f, 0.000074f, 0.000305f, 0.001905f},
      normalOffset{0.035f, 0.05f, 0.05f, 0.05f}, singlePass(true), colorAttachment(false),
      alternateFarCascades(true)
{
}

void ComputeCascadeSlices(const ShadowSettings& settings, CascadeSlice slices[4])
{
    const float distance = settings.shadowDistance;
    const float blend = settings.splitBlend;
    float splits[kCascadeCount];
    for (int k = 0; k < kCascadeCount; ++k)
    {
        const float eighths = static_cast<float>(k) / 8.0f;
        splits[k] = (1.0f + (distance - 1.0f) * eighths) * (1.0f - blend) + std::pow(distance, eighths) * blend;
    }
    for (int cascade = 0; cascade < kCascadeCount; ++cascade)
    {
        slices[cascade].nearDepth = splits[cascade];
        slices[cascade].farDepth = (cascade + 1 < kCascadeCount) ? splits[cascade + 1] * 1.005f : distance;
    }
}

Matrix4 ComputeLightView(const Vector3& sunDirection)
{
    Vector3 towardsSun = NormalizedOrZero(sunDirection);
    // Without a direction the sun stands overhead.
    if (IsZero(towardsSun))
    {
        towardsSun = Vector3(0.0f, 1.0f, 0.0f);
    }
    Vector3 right = NormalizedOrZero(CascadeCross(towardsSun, Vector3(0.0f, 1.0f, 0.0f)));
    // A sun (nearly) straight above or below is parallel to world up: measure right against z instead.
    if (IsZero(right))
    {
        right = NormalizedOrZero(CascadeCross(towardsSun, Vector3(0.0f, 0.0f, 1.0f)));
    }
    const Vector3 up = NormalizedOrZero(CascadeCross(right, towardsSun));
    return Matrix4(right.x, up.x, -towardsSun.x, 0.0f, //
                   right.y, up.y, -towardsSun.y, 0.0f, //
                   right.z, up.z, -towardsSun.z, 0.0f, //
                   0.0f, 0.0f, 0.0f, 1.0f);
}

void GetCascadeViewport(const ShadowSettings& settings, int cascade, int viewport[4])
{
    const int side = settings.shadowMapSize;
    viewport[0] = (cascade % 2) * side;
    viewport[1] = (cascade / 2) * side;
    viewport[2] = side;
    viewport[3] = side;
}

CascadedShadowMaps::CascadedShadowMaps(const ShadowSettings& settings) : mData(nullptr)
{
    std::unique_ptr<Data> data(new Data);
    const Moravel::Graphics::PixelSpace side = static_cast<Moravel::Graphics::PixelSpace>(2 * settings.shadowMapSize);
    const Moravel::Graphics::TextureFormat color =
        settings.colorAttachment ? Moravel::Graphics::ColorARGB8 : Moravel::Graphics::Unknown;
    data->shadowAtlas = new RenderTarget(side, side, color, Moravel::Graphics::Depth24);
    theTextureManager.SetTextureFilter(data->shadowAtlas->GetDepthTexture(), Moravel::Graphics::DepthCompare);
    mData = data.release();
}

CascadedShadowMaps::~CascadedShadowMaps()
{
    delete mData->shadowAtlas;
    delete mData;
}

void CascadedShadowMaps::Update(const ShadowSettings& settings, const Matrix4& cameraViewToProjection,
                                const Matrix4& cameraWorldToView, const SceneLighting& lighting)
{
    CascadeSlice slices[kCascadeCount];
    ComputeCascadeSlices(settings, slices);
    mData->lightView = ComputeLightView(lighting.sunDirection);

    Matrix4 viewToWorld;
    Moravel::Math::ComputeInverse(&viewToWorld, &cameraWorldToView);
    const Matrix4 projection(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.0f / settings.shadowDistance, 0, 0, 0, 0, 1);

    for (int cascade = 0; cascade < kCascadeCount; ++cascade)
    {
        float minimum[3];
        float maximum[3];
        SliceBoundsInLight(slices[cascade], cameraViewToProjection, viewToWorld, mData->lightView, minimum, maximum);
        const float lowIn[4] = {minimum[0], minimum[1], minimum[2], 1.0f};
        const float highIn[4] = {maximum[0], maximum[1], maximum[2], 1.0f};
        float low[4];
        float high[4];
        TransformRow(lowIn, projection, low);
        TransformRow(highIn, projection, high);
        const Matrix4 crop = CropMatrix(settings, low, high);
        Moravel::Math::MultiplyMatrices(&mData->cascadeProjections[cascade], &projection, &crop);
    }
    SetOnShadowShaders("uTotalViewportCount", static_cast<int>(mData->viewportCount));
}

void CascadedShadowMaps::Render(const ShadowSettings& settings)
{
    const ShaderHandle& shadowShader = ShadowShader();
    theShaderManager.PushShader(shadowShader);
    const Matrix4 savedViewToProjection = GetViewToProjection();

    // The quarters of the atlas as it was built, whatever size the settings now name.
    ShadowSettings atlasLayout = settings;
    atlasLayout.shadowMapSize = static_cast<uint16>(mData->shadowAtlas->GetWidth() / 2);
    bool* redrawn = mData->redrawn;
    ChooseCascadesToRedraw(settings, mData->lightView, mData->atlasComplete, mData->nextFarCascade, redrawn,
                           mData->drawnLightView);
    mData->drawnLightView = mData->lightView;
    // The cascades drawn, in the order of the viewports (and the shadow programs' matrices) they go through.
    int drawn[kCascadeCount];
    int drawnCount = 0;
    for (int cascade = 0; cascade < kCascadeCount; ++cascade)
    {
        if (redrawn[cascade])
        {
            mData->drawnProjections[cascade] = mData->cascadeProjections[cascade];
            drawn[drawnCount++] = cascade;
        }
    }

    mData->shadowAtlas->BindRenderTarget(0);
    ClearRedrawnQuarters(*mData->shadowAtlas, atlasLayout, redrawn);
    // A caster outside every drawn cascade's volume would be clipped whole: it is not drawn. The single pass
    // draws each caster into every drawn quarter, so there it is kept when it meets any of them.
    Matrix4 cascadeClip[kCascadeCount];
    for (int slot = 0; slot < drawnCount; ++slot)
    {
        Moravel::Math::MultiplyMatrices(&cascadeClip[slot], &mData->lightView,
                                        &mData->cascadeProjections[drawn[slot]]);
        for (const ShaderHandle* shader : {&shadowShader, &SolidShadowShader()})
        {
            if (shader->IsValid())
            {
                theShaderManager.SetShaderUniformMatrix(*shader, kShadowMatrixNames[slot],
                                                        cascadeClip[slot].GetData(), true);
            }
        }
    }
    glCullFace(GL_FRONT);
    mData->viewportCount = 1;

    RenderQueue& queue = GetRenderQueue();
    queue.SetSolidShader(SolidShadowShader(), kCutOutAlpha);
    int viewport[4];
    if (CanDrawCascadesInOnePass(settings))
    {
        mData->viewportCount = static_cast<uint8>(drawnCount);
        SetOnShadowShaders("uTotalViewportCount", drawnCount);
        // glViewport sets every viewport: the first cascade's through it, so the viewport cache holds it.
        GetCascadeViewport(atlasLayout, drawn[0], viewport);
        Moravel::Graphics::GLViewport::Set(viewport[0], viewport[1], viewport[2], viewport[3]);
        for (int slot = 1; slot < drawnCount; ++slot)
        {
            GetCascadeViewport(atlasLayout, drawn[slot], viewport);
            glViewportIndexedf(static_cast<GLuint>(slot), static_cast<float>(viewport[0]),
                               static_cast<float>(viewport[1]), static_cast<float>(viewport[2]),
                               static_cast<float>(viewport[3]));
        }
        queue.useGraphicShaders = false;
        queue.SetCullingVolumes(cascadeClip, static_cast<size_t>(drawnCount));
        queue.Render(mData->lightView, nullptr, CastsShadows, drawnCount);
        queue.ClearCullingVolumes();
        queue.useGraphicShaders = true;
    }
    else
    {
        SetOnShadowShaders("uTotalViewportCount", 1);
        for (int slot = 0; slot < drawnCount; ++slot)
        {
            GetCascadeViewport(atlasLayout, drawn[slot], viewport);
            Moravel::Graphics::GLViewport::Set(viewport[0], viewport[1], viewport[2], viewport[3]);
            SetOnShadowShaders("uCurrentViewportIndex", slot);
            queue.useGraphicShaders = false;
            queue.SetCullingVolumes(&cascadeClip[slot], 1);
            queue.Render(mData->lightView, nullptr, CastsShadows, 1);
            queue.ClearCullingVolumes();
            queue.useGraphicShaders = true;
        }
    }

    queue.ClearSolidShader();
    glCullFace(GL_BACK);
    mData->shadowAtlas->UnbindRenderTarget();
    BuildCasterGrid(settings, atlasLayout.shadowMapSize, mData->lightView, mData->drawnProjections, redrawn,
                    mData->casterGrid);
    theShaderManager.PopShader();
    SetViewToProjection(savedViewToProjection);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mvImplementation::Renderer::DebugMarker("gvn Cascaded Shadow Map Pass");
}

void CascadedShadowMaps::BindShadowMap(uint8 textureUnit, const ShadowSettings& settings)
{
    // The lookup's taps are fixed at compile time; the programs are switched only when this changes.
    theShaderManager.SetShadowLookup(true, static_cast<int>(settings.poissonSamples));
    SetLookupUniforms(textureUnit, settings, mData->drawnLightView, mData->drawnProjections);
    theTextureManager.BindTexture(mData->shadowAtlas->GetDepthTexture(), textureUnit);
}

void CascadedShadowMaps::UnbindShadowMap(uint8 textureUnit)
{
    theTextureManager.BindTexture(TextureHandle::InvalidHandle(), textureUnit);
}

const Matrix4& CascadedShadowMaps::GetLightView() const { return mData->lightView; }

const Matrix4& CascadedShadowMaps::GetCascadeProjection(int cascade) const
{
    return mData->cascadeProjections[cascade];
}

const Matrix4& CascadedShadowMaps::GetDrawnCascadeProjection(int cascade) const
{
    return mData->drawnProjections[cascade];
}

bool CascadedShadowMaps::WasCascadeRedrawn(int cascade) const { return mData->redrawn[cascade]; }

const ShadowCasterGrid& CascadedShadowMaps::GetCasterGrid() const { return mData->casterGrid; }

uint8 CascadedShadowMaps::GetViewportCount() const { return mData->viewportCount; }

RenderTarget& CascadedShadowMaps::GetShadowAtlas() { return *mData->shadowAtlas; }

void BindNoShadowMap(uint8 textureUnit, const ShadowSettings& settings)
{
    const Matrix4 identities[kCascadeCount];
    // Without a map the programs' lookup returns "lit" without searching the cascades or sampling.
    theShaderManager.SetShadowLookup(false, 0);
    SetLookupUniforms(textureUnit, settings, Matrix4(), identities);
    theTextureManager.BindTexture(TextureHandle::InvalidHandle(), textureUnit);
}

bool RedrawsFarCascadesAlternately()
{
    return Moravel::Graphics::RendererKind::Software == Moravel::Graphics::GetRendererKind();
}

bool SplitsShadowLookups()
{
    return Moravel::Graphics::RendererKind::Software == Moravel::Graphics::GetRendererKind();
}

bool IsExtensionSupported(std::string_view name)
{
    static const std::set<std::string, std::less<>> extensions = []() {
        std::set<std::string, std::less<>> names;
        GLint count = 0;
        glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        for (GLint index = 0; index < count; ++index)
        {
            const GLubyte* text = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(index));
            if (nullptr != text)
            {
                names.insert(reinterpret_cast<const char*>(text));
            }
        }
        return names;
    }();
    return extensions.count(name) > 0;
}

} // namespace Graphics
} // namespace Galvanor
