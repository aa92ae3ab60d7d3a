/*
 * Builds the engine's own shader programs, keeps one handle per program in a table indexed by
 * InternalShader, and hands those handles out. The shader manager drives it through three
 * functions registered at startup: one builds the whole set in a single call, one builds a single
 * program per call, and one tells whether Sky exists. Both ways of loading end in the same
 * finishing step, which sets the default uniforms and the loaded flag, so it must follow the last
 * build. An unload gives up part of the table and restarts the step-by-step load.
 */
#include "gvn/graphics/gvn_internal_shaders.h"

#include "moravel/math/mv_matrix.h"

namespace gvnImplementation
{
namespace
{

using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;

// Indexed by the enumerator's value, so the order of InternalShader is both the build order and
// the layout of this table.
ShaderHandle sInternalShaders[kInternalShaderCount];
bool sInternalShadersLoaded = false;
// The next program a load spread over calls builds.
int sNextToBuild = 0;

// The programs a graphic may keep as its own shader inside a pass that fixed the bound program, and the
// ones an unload gives up.
const InternalShader kGraphicShaders[] = {
    InternalShader::Sky,        InternalShader::NoDetail,      InternalShader::LowDetail,
    InternalShader::HighDetail, InternalShader::Shadow,        InternalShader::Billboard,
    InternalShader::Particle,   InternalShader::Visualization, InternalShader::Animation};
// Animation is missing here although kGraphicShaders has it, so its handle outlives an unload and
// IsInternalShader can still match it.
const InternalShader kUnloadedShaders[] = {InternalShader::Sky,       InternalShader::NoDetail,
                                           InternalShader::LowDetail, InternalShader::HighDetail,
                                           InternalShader::Shadow,    InternalShader::Billboard,
                                           InternalShader::Particle,  InternalShader::Visualization};

// Does no range check, so it takes real programs only, not Count. GetInternalShader is the checked
// way in.
ShaderHandle& Slot(InternalShader which)
{
    return sInternalShaders[static_cast<int>(which)];
}

// The number of values in the braces becomes the component count: {0.0f, 0.0f} sets two
// components. The count is passed as an unsigned char, so a list may hold at most 255 values.
void SetFloats(const char* name, std::initializer_list<float> values)
{
    theShaderManager.SetShaderUniform(name, values.begin(), static_cast<unsigned char>(values.size()));
}

void SetMatrix(const char* name, const Moravel::Math::Matrix4& matrix)
{
    theShaderManager.SetShaderUniform(name, matrix.m, 16);
}

// Every uniform a pass sets later gets a value on every live shader now, the game's own shaders included.
void SetDefaultUniforms()
{
    const Moravel::Math::Matrix4 identity = Moravel::Math::Matrix4::Identity();
    SetMatrix("uObjectToWorld", identity);
    SetMatrix("uWorldToView", identity);
    SetMatrix("uViewToProjection", identity);
    SetMatrix("uObjectToProjection", identity);
    SetMatrix("uObjectToView", identity);
    theShaderManager.SetShaderUniform("uIsHighDynamicRange", 1);
    theShaderManager.SetShaderUniform("uIsAmbientOcclusionEnabled", 1);
    theShaderManager.SetShaderUniform("uIsUsingTonemap", 1);
    SetFloats("uCameraWhiteAndExposure", {4.0f, 4.25f, 4.5f, 1.5f});
    SetFloats("uSkyLuminance", {1.05f});
    SetFloats("uSkyTurbidity", {8.0f});
    SetFloats("uSkyReileigh", {1.25f});
    theShaderManager.SetShaderUniform("uInstancedRendering", 0);
    theShaderManager.SetShaderUniform("uTotalViewportCount", 1);
    theShaderManager.SetShaderUniform("uCurrentViewportIndex", 0);
    theShaderManager.SetShaderUniform("sDepthTexture", 0);
    theShaderManager.SetShaderUniform("sAmbientColorTexture", 1);
    theShaderManager.SetShaderUniform("uMipLevel", 0);
    theShaderManager.SetShaderUniform("uSurfaceMaps", 1);
    theShaderManager.SetShaderUniform("uPremultiplyAlpha", 0);
    SetFloats("uBlurDirection", {0.0f, 0.0f});
    SetFloats("uViewportSize", {0.0f, 0.0f});
    // The sampler defaults are texture unit numbers, not texture handles.
    theShaderManager.SetShaderUniform("sEnvironmentCubeTexture", 8);
    theShaderManager.SetShaderUniform("sShadowTexture", 4);
    theShaderManager.SetShaderUniform("uShadowPoissonSamples", 8);
    SetFloats("uShadowPoissonScales", {1500.0f, 2000.0f, 2250.0f, 2500.0f});
    SetFloats("uShadowNormalOffset", {0.05f, 0.05f, 0.05f, 0.05f});
    SetFloats("uShadowBias", {0.000137f, 0.000074f, 0.000305f, 0.001905f});
    SetMatrix("uSunCameraView", identity);
    SetFloats("uSunLightDirection", {-0.447766751f, 0.373415232f, 0.812444329f, 0.422158539f});
    SetFloats("uSunLightColor", {1.0f, 1.0f, 1.0f, 1.0f});
    SetFloats("uAmbientLightColor", {1.0f, 1.0f, 1.0f, 1.0f});
    SetFloats("uMaterialColor", {1.0f, 1.0f, 1.0f, 1.0f});
    SetFloats("uMetalness", {1.0f});
    SetFloats("uRoughness", {1.0f});
    SetFloats("uNormalStrength", {1.0f});
    // Units 0 to 3 are the same ones ApplyMaterial assigns when its firstTextureUnit is 0.
    theShaderManager.SetShaderUniform("sAlbedoTexture", 0);
    theShaderManager.SetShaderUniform("sMetalnessTexture", 1);
    theShaderManager.SetShaderUniform("sRoughnessTexture", 2);
    theShaderManager.SetShaderUniform("sNormalTexture", 3);
}

// Overwrites the slot without destroying the handle that was there. The empty third argument goes
// to the shader manager as it stands.
void Build(int index)
{
    const InternalShaderTexts texts = MakeInternalShaderTexts(static_cast<InternalShader>(index));
    sInternalShaders[index] = theShaderManager.CreateShaderFromData(texts.vertex, texts.fragment, "");
}

// Runs after the last Build because the defaults reach the shaders that are live at that moment; a
// program built later would miss them. Resetting sNextToBuild lets a later step-by-step load start
// at Sky again.
void FinishLoad()
{
    SetDefaultUniforms();
    sInternalShadersLoaded = true;
    sNextToBuild = 0;
}

void LoadAll()
{
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        Build(index);
    }
    FinishLoad();
}

// Returns true once the set is complete. With the 30 programs of the enum, calls 1 to 29 after an
// unload build one each and return false; call 30 builds the last, finishes the load and returns
// true. Further calls return at once, which also keeps the index inside the table.
bool BuildNext()
{
    if (sInternalShadersLoaded)
    {
        return true;
    }
    Build(sNextToBuild++);
    if (sNextToBuild < kInternalShaderCount)
    {
        return false;
    }
    FinishLoad();
    return true;
}

// The shader manager builds the set on a new graphics context while the Sky program is missing.
bool IsSkyBuilt()
{
    return Slot(InternalShader::Sky).IsValid();
}

// The initialiser runs during static initialisation and passes on function pointers only, so no
// program is built before the shader manager calls back.
const bool sRegistered = []
{
    RegisterInternalShaderSet(InternalShaderSet{&LoadAll, &IsSkyBuilt, &BuildNext});
    return true;
}();

} // namespace

const ShaderHandle& GetInternalShader(InternalShader which)
{
    // Static because the function returns a reference: a value out of range, such as Count, needs
    // an object that outlives the call. For a real program the reference is to the table slot
    // itself, so it shows the results of later loads and unloads.
    static const ShaderHandle kInvalid;
    const int index = static_cast<int>(which);
    return (index >= 0 && index < kInternalShaderCount) ? sInternalShaders[index] : kInvalid;
}

bool IsInternalShader(const ShaderHandle& handle)
{
    // Tested first because slots emptied by an unload hold the invalid handle, which would
    // otherwise compare equal to an invalid argument.
    if (!handle.IsValid())
    {
        return false;
    }
    for (InternalShader which : kGraphicShaders)
    {
        if (handle == Slot(which))
        {
            return true;
        }
    }
    return false;
}

bool AreInternalShadersLoaded()
{
    return sRegistered && sInternalShadersLoaded;
}

// GLSL accepts nothing but white space and comments ahead of the version directive, so this text
// has to come first in a program's source. The title "Sky" gives "#version 150", then "//GVN
// Internal Sky", each on its own line.
std::string ShaderTextHeader(const char* title)
{
    return std::string("#version 150\n//GVN Internal ") + title + "\n";
}

// Sorts the programs between the two text builders. An enumerator without a case here goes to the
// scene builder, so a new effect program needs its own case.
InternalShaderTexts MakeInternalShaderTexts(InternalShader which)
{
    switch (which)
    {
    case InternalShader::BloomFilter:
    case InternalShader::BloomDown:
    case InternalShader::BloomTileRows:
    case InternalShader::BloomTileMask:
    case InternalShader::BloomTileRuns:
    case InternalShader::BloomTileBufferRows:
    case InternalShader::BloomTilePairMask:
    case InternalShader::BloomDownTiles:
    case InternalShader::BloomTileBlack:
    case InternalShader::BloomUp:
    case InternalShader::BloomUpDoubling:
    case InternalShader::BloomCombine:
    case InternalShader::SimpleCopy:
    case InternalShader::PostEffects:
    case InternalShader::AmbientOcclusion:
    case InternalShader::AmbientCombine:
    case InternalShader::AmbientBlur:
    case InternalShader::Billboard:
    case InternalShader::Particle:
        return MakeEffectShaderTexts(which);
    default:
        return MakeSceneShaderTexts(which);
    }
}

} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{

void UnloadInternalShaders()
{
    gvnImplementation::sInternalShadersLoaded = false;
    // A load spread over calls begins afresh: programs it built may be among those given up.
    gvnImplementation::sNextToBuild = 0;
    for (gvnImplementation::InternalShader which : gvnImplementation::kUnloadedShaders)
    {
        ShaderHandle& handle = gvnImplementation::Slot(which);
        if (handle.IsValid())
        {
            // The slot is emptied after this call, since the manager needs the old handle to know
            // what to destroy. With Sky's slot invalid, IsSkyBuilt reports false.
            theShaderManager.DestroyShader(handle);
        }
        handle = InvalidShaderHandle();
    }
}

} // namespace Graphics
} // namespace Galvanor
