/*
 * Keeps a list of the live decals and draws the visible ones as boxes with a shared shader that
 * reads a render target's depth texture. Decals enter the list in their constructors and leave it
 * in their destructor, so a caller only has to keep the object alive. RenderDecals sets up the
 * shader, depth texture and depth mask once, draws each box with its own matrix and material, then
 * puts the state back.
 */
#include "gvn/graphics/gvn_decal.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/graphics/mv_render_target.h"

#include <GL/glew.h>

namespace Galvanor
{
namespace Graphics
{
namespace
{

constexpr Moravel::Core::uint8 kDepthTextureUnit = 5;

// A local static exists before the first decal finishes constructing, so decals that are
// themselves static objects can register and unregister at any point of startup and exit.
std::vector<Decal*>& DecalList()
{
    static std::vector<Decal*> decals;
    return decals;
}

ShaderHandle sDecalShader;

// The box's local frame turned half a turn about x, written as the single-precision rotation gives it.
const Matrix4 kHalfTurnAboutX(1.0f, 0.0f, 0.0f, 0.0f,           //
                              0.0f, -1.0f, -8.742278e-8f, 0.0f, //
                              0.0f, 8.742278e-8f, -1.0f, 0.0f,  //
                              0.0f, 0.0f, 0.0f, 1.0f);

void DrawDecal(const Decal& decal)
{
    // The push and pop keep one decal's placement from carrying over into the next.
    PushMatrix();
    Matrix4 placed;
    Moravel::Math::MultiplyMatrices(&placed, &kHalfTurnAboutX, &decal.GetTransform());
    MultiplyMatrix(placed);
    ApplyMaterial(Graphics::GetMaterial(decal.GetMaterial()), 0);
    RenderMesh(GetDecalBoxMesh());
    PopMatrix();
}

} // namespace

Decal::Decal(const Matrix4& transform) : Decal(InvalidMaterialHandle(), transform) {}

// The other constructors, apart from the copy, delegate here, so each decal is listed exactly
// once.
Decal::Decal(const MaterialHandle& material, const Matrix4& transform)
    : mTransform(transform), mMaterial(material), mVisible(true)
{
    DecalList().push_back(this);
}

Decal::Decal(const std::string& materialFile, const Matrix4& transform)
    : Decal(LoadMaterial(materialFile), transform)
{
}

// Written out because a default copy would not put the new object on the list.
Decal::Decal(const Decal& other)
    : mTransform(other.mTransform), mMaterial(other.mMaterial), mVisible(other.mVisible)
{
    DecalList().push_back(this);
}

Decal::~Decal()
{
    std::vector<Decal*>& decals = DecalList();
    for (size_t index = 0; index < decals.size(); ++index)
    {
        if (this == decals[index])
        {
            // Fills the gap with the last entry, so the order is not kept: removing A from A, B, C
            // leaves C, B.
            decals[index] = decals.back();
            decals.pop_back();
            return;
        }
    }
}

void Decal::SetMaterial(const std::string& materialFile)
{
    mMaterial = materialFile.empty() ? InvalidMaterialHandle() : LoadMaterial(materialFile);
}

// This is the live list, so creating or destroying a decal while walking it invalidates the
// iteration.
const std::vector<Decal*>& GetDecals()
{
    return DecalList();
}

void RenderDecals(Moravel::Graphics::RenderTarget* target)
{
    if (nullptr == target)
    {
        return;
    }
    if (!sDecalShader.IsValid())
    {
        // Taken once; before the internal set is built there is no program to draw decals with.
        sDecalShader = gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Decal);
        // The handle stays invalid, so the next call tries again.
        if (!sDecalShader.IsValid())
        {
            return;
        }
        theShaderManager.SetShaderUniform(sDecalShader, "sDepthTexture", kDepthTextureUnit);
    }
    const std::vector<Decal*>& decals = DecalList();
    if (decals.empty())
    {
        return;
    }
    // Saved so that the caller's mask can be restored. With writes off, no box alters the depth
    // that later drawing is tested against.
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    glDepthMask(GL_FALSE);
    theShaderManager.PushShader(sDecalShader);
    Moravel::Graphics::theTextureManager.BindTexture(target->GetDepthTexture(), kDepthTextureUnit);
    for (const Decal* decal : decals)
    {
        if (decal->IsVisible())
        {
            DrawDecal(*decal);
        }
    }
    // Emptied so that a later pass writing this target's depth does not have it bound for reading
    // as well.
    Moravel::Graphics::theTextureManager.BindTexture(TextureHandle::InvalidHandle(), kDepthTextureUnit);
    theShaderManager.PopShader();
    glDepthMask(depthWrites);
}

} // namespace Graphics
} // namespace Galvanor
