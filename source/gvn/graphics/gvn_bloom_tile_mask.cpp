#include "gvn/graphics/gvn_bloom_tile_mask.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>

namespace Galvanor
{
namespace Graphics
{

using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;
using Moravel::Graphics::PixelSpace;
using Moravel::Graphics::RenderTarget;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;

namespace
{

std::unique_ptr<RenderTarget> MakeAnswerTarget(int width, int height)
{
    return std::make_unique<RenderTarget>(static_cast<PixelSpace>(width), static_cast<PixelSpace>(height),
                                          Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
}

} // namespace

BloomTileMask::~BloomTileMask() { Release(); }

void BloomTileMask::Create(PixelSpace width, PixelSpace height)
{
    Release();
    mColumns = (static_cast<int>(width) + kTileSide - 1) / kTileSide;
    mRows = (static_cast<int>(height) + kTileSide - 1) / kTileSide;
    mRowAnswers = MakeAnswerTarget(mColumns, static_cast<int>(height));
    mMask = MakeAnswerTarget(mColumns, mRows);
    mRuns = MakeAnswerTarget(mColumns, mRows);
    // The tile draw takes everything from its instance and vertex numbers, but a core context draws only
    // with a vertex array bound.
    glGenVertexArrays(1, &mEmptyArray);
}

void BloomTileMask::Release()
{
    if (0 != mEmptyArray && mvImplementation::Renderer::HasGraphicsContext())
    {
        glDeleteVertexArrays(1, &mEmptyArray);
    }
    mEmptyArray = 0;
    mRowAnswers.reset();
    mMask.reset();
    mRuns.reset();
    mColumns = 0;
    mRows = 0;
}

void BloomTileMask::Find(const TextureHandle& picture, const MeshHandle& quad)
{
    theShaderManager.BindShader(GetInternalShader(InternalShader::BloomTileRows));
    mRowAnswers->BindRenderTarget(0);
    theTextureManager.BindTexture(picture, 0);
    RenderMesh(quad);
    mRowAnswers->UnbindRenderTarget();

    theShaderManager.BindShader(GetInternalShader(InternalShader::BloomTileMask));
    mMask->BindRenderTarget(0);
    theTextureManager.BindTexture(mRowAnswers->GetColorTexture(0), 0);
    RenderMesh(quad);
    mMask->UnbindRenderTarget();

    theShaderManager.BindShader(GetInternalShader(InternalShader::BloomTileRuns));
    mRuns->BindRenderTarget(0);
    theTextureManager.BindTexture(mMask->GetColorTexture(0), 0);
    RenderMesh(quad);
    mRuns->UnbindRenderTarget();
    theTextureManager.BindTexture(TextureHandle::InvalidHandle(), 0);
}

void BloomTileMask::Draw()
{
    theTextureManager.BindTexture(mRuns->GetColorTexture(0), kMaskUnit);
    theShaderManager.CommitUniforms();
    glBindVertexArray(mEmptyArray);
    // Four corners a run: the software renderer shades each vertex of a strip once.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, mColumns * mRows);
    // The next mesh draw binds its own vertex array again.
    UnbindVisualMesh();
}

void BloomTileMask::Unbind() { theTextureManager.BindTexture(TextureHandle::InvalidHandle(), kMaskUnit); }

} // namespace Graphics
} // namespace Galvanor
