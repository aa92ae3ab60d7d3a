/*
 * Narrows a blur to the parts of a picture where it has work, by three small passes on the card
 * whose results the processor never reads back. Find reduces the picture to answers per row or
 * pair of rows of each tile column, those to a mask with one texel a tile, and the mask to runs of
 * tiles, each pass reading the target the one before it drew. Draw then takes its instances from
 * the runs under whatever program and framebuffer the caller has bound. Create must come first,
 * Find before the frame's Draws, and Unbind after the last of them.
 */
#include "gvn/graphics/gvn_bloom_tile_mask.h"

#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_renderer_kind.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <vector>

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

// A texel is four half floats.
constexpr long long kTexelBytes = 8;

static_assert(BloomTileMask::kTileSide % BloomTileMask::kTexelsPerFetch == 0 &&
                  BloomTileMask::kBlurReach % BloomTileMask::kTexelsPerFetch == 0,
              "the tile rows' runs start and end at whole fetches");
static_assert(BloomTileMask::kTileSide % BloomTileMask::kRowsPerAnswer == 0 &&
                  BloomTileMask::kBlurReach % BloomTileMask::kRowsPerAnswer == 0,
              "the pairs of rows a tile's reach spans hold no row outside it");

// Rounds up, so an odd last row gets an answer of its own: with two rows an answer, a height of
// 135 gives (135 + 1) / 2 = 68.
int Answers(int height)
{
    return (height + BloomTileMask::kRowsPerAnswer - 1) / BloomTileMask::kRowsPerAnswer;
}

// The picture buffer's texels: rows of whole tiles, an even count of them.
long long PaddedTexels(int width, int height)
{
    // Widened to long long before multiplying, so a large picture's texel count cannot overflow an
    // int.
    const long long columns =
        (static_cast<long long>(width) + BloomTileMask::kTileSide - 1) / BloomTileMask::kTileSide;
    return columns * BloomTileMask::kTileSide * Answers(height) * BloomTileMask::kRowsPerAnswer;
}

} // namespace

BloomTileMask::~BloomTileMask() { Release(); }

// The driver's limit counts fetches of the buffer texture, not picture texels. One GL_RGBA32UI
// fetch is 16 bytes, two texels of 8, so a limit of 65536 admits 131072 padded texels.
bool BloomTileMask::FitsBufferTexture(int width, int height, long long largestBufferTexture)
{
    return PaddedTexels(width, height) <= largestBufferTexture * kTexelsPerFetch;
}

void BloomTileMask::Create(PixelSpace width, PixelSpace height)
{
    // Goes before the sizes are set, because Release zeroes them along with the handles.
    Release();
    mWidth = static_cast<int>(width);
    mHeight = static_cast<int>(height);
    mColumns = (mWidth + kTileSide - 1) / kTileSide;
    mRows = (mHeight + kTileSide - 1) / kTileSide;
    const bool software =
        Moravel::Graphics::RendererKind::Software == Moravel::Graphics::GetRendererKind();
    mRowsPass = software ? InternalShader::BloomTileBufferRows : InternalShader::BloomTileRows;
    mMaskPass = software ? InternalShader::BloomTilePairMask : InternalShader::BloomTileMask;
    mAvailable = true;
    if (software)
    {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &largest);
        // When the padded picture is too large, no buffer is made and Find does nothing; the bloom
        // then blurs whole levels.
        mAvailable = FitsBufferTexture(mWidth, mHeight, largest);
    }
    if (software && mAvailable)
    {
        // Zeros in the padding, which the copies leave alone: nothing bright past the picture's edges.
        const std::vector<unsigned char> zeros(
            static_cast<size_t>(PaddedTexels(mWidth, mHeight) * kTexelBytes));
        glGenBuffers(1, &mPictureBuffer);
        glBindBuffer(GL_TEXTURE_BUFFER, mPictureBuffer);
        glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(), GL_STREAM_COPY);
        glBindBuffer(GL_TEXTURE_BUFFER, 0);
        glGenTextures(1, &mPictureTexture);
        glBindTexture(GL_TEXTURE_BUFFER, mPictureTexture);
        glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32UI, mPictureBuffer);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
    }
    // One texel for each tile column across; down, one for each pair of rows in software and one
    // for each row otherwise, so 135 rows give 68 or 135.
    mRowAnswers = MakeAnswerTarget(mColumns, software ? Answers(mHeight) : mHeight);
    mMask = MakeAnswerTarget(mColumns, mRows);
    mRuns = MakeAnswerTarget(mColumns, mRows);
    // The tile draw takes everything from its instance and vertex numbers, but a core context draws only
    // with a vertex array bound.
    glGenVertexArrays(1, &mEmptyArray);
}

// Can be called repeatedly and without a graphics context: the GL names are deleted only while a
// context exists, and are zeroed either way so that none is deleted twice.
void BloomTileMask::Release()
{
    if (0 != mEmptyArray && mvImplementation::Renderer::HasGraphicsContext())
    {
        glDeleteVertexArrays(1, &mEmptyArray);
    }
    if (0 != mPictureBuffer && mvImplementation::Renderer::HasGraphicsContext())
    {
        glDeleteTextures(1, &mPictureTexture);
        glDeleteBuffers(1, &mPictureBuffer);
    }
    mEmptyArray = 0;
    mPictureBuffer = 0;
    mPictureTexture = 0;
    mAvailable = false;
    mRowAnswers.reset();
    mMask.reset();
    mRuns.reset();
    mWidth = 0;
    mHeight = 0;
    mColumns = 0;
    mRows = 0;
}

void BloomTileMask::CopyIntoBuffer(RenderTarget& picture)
{
    // Copied on the card: the buffer bound for packing takes the pixels instead of the processor's memory.
    picture.BindRenderTarget(0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, mPictureBuffer);
    // Each row is written at the padded row's pitch. Without this, rows would be packed mWidth
    // texels apart and every row after the first would land in the wrong tiles whenever the width
    // is not a whole number of tiles.
    glPixelStorei(GL_PACK_ROW_LENGTH, mColumns * kTileSide);
    // With a pack buffer bound, the null pointer is an offset of 0 into that buffer.
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_HALF_FLOAT, nullptr);
    // The row length is context state, so it is put back lest later pixel reads be spaced by it.
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    picture.UnbindRenderTarget();
}

void BloomTileMask::Find(RenderTarget& picture, const MeshHandle& quad)
{
    if (!mAvailable)
    {
        return;
    }
    // Every channel of the answers is meant, alpha too: each pass replaces what its target held.
    glDisable(GL_BLEND);
    const ShaderHandle& rows = GetInternalShader(mRowsPass);
    // The buffer exists only for the software renderer with a picture that fits, so its name also
    // selects the path matching the programs Create chose.
    if (0 != mPictureBuffer)
    {
        CopyIntoBuffer(picture);
        theShaderManager.BindShader(rows);
        // A buffer texture has a single running index and no width, so the program needs the tile
        // columns to find where a row starts.
        theShaderManager.SetShaderUniform(rows, "uTileColumns", mColumns);
        mRowAnswers->BindRenderTarget(0);
        glBindTexture(GL_TEXTURE_BUFFER, mPictureTexture);
        RenderMesh(quad);
        glBindTexture(GL_TEXTURE_BUFFER, 0);
    }
    else
    {
        theShaderManager.BindShader(rows);
        mRowAnswers->BindRenderTarget(0);
        theTextureManager.BindTexture(picture.GetColorTexture(0), 0);
        RenderMesh(quad);
    }
    // Each answer target is unbound before the next pass samples it, so no pass reads what it is
    // drawing into.
    mRowAnswers->UnbindRenderTarget();

    theShaderManager.BindShader(GetInternalShader(mMaskPass));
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

// Needs targets made by Create and filled by Find. The bloom calls it several times on one Find,
// for both blur directions and the black fill of its two largest levels.
void BloomTileMask::Draw()
{
    theTextureManager.BindTexture(mRuns->GetColorTexture(0), kMaskUnit);
    // This draw calls GL directly instead of going through RenderMesh, so the uniforms set
    // beforehand, such as the blur direction, are committed here.
    theShaderManager.CommitUniforms();
    glBindVertexArray(mEmptyArray);
    // Four corners a run: the software renderer shades each vertex of a strip once.
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, mColumns * mRows);
    // The next mesh draw binds its own vertex array again.
    UnbindVisualMesh();
}

// Draw leaves the runs bound on their unit so that successive draws can share them; this empties
// the unit once the blurs are done.
void BloomTileMask::Unbind() { theTextureManager.BindTexture(TextureHandle::InvalidHandle(), kMaskUnit); }

} // namespace Graphics
} // namespace Galvanor
