#pragma once

// Where bloom's blurs of its two largest levels have work: the picture (the bright part of the scene, which
// the bright pass leaves in the chain's level 0 at half the scene's size) cut into square tiles, and for each
// whether a texel within the level-0 blur's reach of it may be bright (a colour channel not zero). The blur
// of the bright part is zero wherever nothing within its reach is, so the tiles without such a texel are left
// at zero instead of blurred. Level 1 is taken down from level 0's blur, so its blur has work only near the
// tiles that do: within one tile of them (its reach is less than a tile there).
//
// Found on the graphics card, with nothing read back, in three passes: the first reduces each row of each
// column of tiles to three answers (bright at its left edge, anywhere, at its right edge), the second
// gathers them into one texel per tile, widened by the reach, and the third finds where each level's runs
// of needed tiles in a row start and how long they are, and the runs of the tiles beside them along y whose
// rows the level's second blur reads. The blurs then draw one instance per tile, whose vertex stage spans
// the run that starts there and collapses the others; the tiles beside them get black the same way.
//
// A graphics processor reads the picture's texture in the first pass. A software renderer instead copies
// the picture into a buffer on the card, its rows padded with zeros to whole tiles, and reads it as a
// buffer texture of unsigned words, two texels and two rows a fetch, their colour channels' bits gathered
// with a bitwise or, and the second pass reads half the rows: on the processor that search takes about half
// the texture's time, copy included. On a graphics processor the copy would double the search's memory
// traffic and keep a buffer as large as the picture, so only a software renderer makes it. Main thread only.

#include "gvn/graphics/gvn_mesh.h"
#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/graphics/mv_render_target.h"

#include <memory>

namespace gvnImplementation
{
enum class InternalShader : int;
}

namespace Galvanor
{
namespace Graphics
{

class BloomTileMask
{
public:
    static constexpr int kTileSide = 32;
    // The blur reads this many texels on each side of a pixel, along either axis.
    static constexpr int kBlurReach = 6;
    // The unit the tiled blurs' vertex stage reads the runs from ("sMetalnessTexture").
    static constexpr int kMaskUnit = 1;

    BloomTileMask() = default;
    ~BloomTileMask();
    BloomTileMask(const BloomTileMask&) = delete;
    BloomTileMask& operator=(const BloomTileMask&) = delete;

    // The working targets for a picture of the size and the vertex array of the tile draw; on a software
    // renderer (the kind the current context was judged) the buffer the picture is copied into too. Needs a
    // graphics context; Release gives them up (without a context the names died with it).
    void Create(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height);
    void Release();
    // False on a software renderer whose buffer textures are too small for the picture (a card must offer at
    // least 65536 fetches, which a picture of 512 x 256 fills); every tile is then blurred.
    bool IsAvailable() const { return mAvailable; }
    // The buffer the picture is copied into: 0 where the texture is read (a graphics processor).
    unsigned GetPictureBuffer() const { return mPictureBuffer; }
    // Whether a picture of the size fits a buffer texture of at most the given number of texels.
    static bool FitsBufferTexture(int width, int height, long long largestBufferTexture);

    // Fills the mask from the picture (a half-float colour target as large as the targets were made, read at
    // its level 0).
    // Leaves a framebuffer and program bound, blending off and texture unit 0 empty.
    void Find(Moravel::Graphics::RenderTarget& picture, const MeshHandle& quad);
    // Draws the tiles the bound program's level ("uMipLevel": 0 or 1) needs into the bound target; the
    // bound program is one of the tiled blurs. With the black program bound instead, the tiles of the level
    // that its second blur reads and the first does not draw. Binds the runs on kMaskUnit, which Unbind
    // gives up.
    void Draw();
    void Unbind();

    int GetColumns() const { return mColumns; }
    int GetRows() const { return mRows; }
    // One texel per tile, red 1 where the full-size level needs it; null before Create.
    Moravel::Graphics::RenderTarget* GetMaskTarget() { return mMask.get(); }

    // Texels of the picture a fetch of its buffer reads, and rows of it each answer of the buffer's first
    // pass covers (both divide kTileSide and kBlurReach).
    static constexpr int kTexelsPerFetch = 2;
    static constexpr int kRowsPerAnswer = 2;

private:
    void CopyIntoBuffer(Moravel::Graphics::RenderTarget& picture);

    int mWidth = 0;
    int mHeight = 0;
    int mColumns = 0;
    int mRows = 0;
    bool mAvailable = false;
    unsigned mPictureBuffer = 0;
    unsigned mPictureTexture = 0;
    // The first two passes' programs, chosen by the renderer kind at Create.
    gvnImplementation::InternalShader mRowsPass{};
    gvnImplementation::InternalShader mMaskPass{};
    std::unique_ptr<Moravel::Graphics::RenderTarget> mRowAnswers;
    std::unique_ptr<Moravel::Graphics::RenderTarget> mMask;
    std::unique_ptr<Moravel::Graphics::RenderTarget> mRuns;
    unsigned mEmptyArray = 0;
};

} // namespace Graphics
} // namespace Galvanor
