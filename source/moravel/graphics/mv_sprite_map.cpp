/*
 * Maps grid cells of a texture to pixel rectangles and draws tile layers from them. The
 * constructor reads the texture size, reports geometry that does not fit and still finishes, so
 * the count and lookup methods guard against zero sizes and missing room themselves. An index
 * lookup splits the index by the column count and hands over to the column and row lookup, which
 * checks the pixel range and builds the frame. RenderTileMap sends its tiles through the same
 * path.
 */
#include "moravel/graphics/mv_sprite_map.h"

#include "moravel/core/mv_error_report.h"

namespace Moravel
{
namespace Graphics
{

using Core::Error::ReportError;

SpriteMap::SpriteMap(const TextureHandle& texture, const PixelSpace& frameWidth,
                     const PixelSpace& frameHeight, const PixelSpace& spacingX, const PixelSpace& spacingY,
                     const PixelSpace& offsetX, const PixelSpace& offsetY)
    : mTexture(texture), mTextureWidth(theTextureManager.GetTextureWidth(texture)),
      mTextureHeight(theTextureManager.GetTextureHeight(texture)), mFrameWidth(frameWidth),
      mFrameHeight(frameHeight), mSpacingX(spacingX), mSpacingY(spacingY), mOffsetX(offsetX),
      mOffsetY(offsetY)
{
    if (!mTexture.IsValid())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected parameter texture to be a valid texture.");
    }
    if (mTextureWidth < mFrameWidth)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected texture width to be greater than frameWidth");
    }
    if (mTextureHeight < mFrameHeight)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected texture height to be greater than frameHeight");
    }
    if (0 == mFrameWidth || mFrameWidth > mTextureWidth)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected parameter frameWidth to be within range: (1 <= frameWidth <= "
                    "textureWidth).");
    }
    if (0 == mFrameHeight || mFrameHeight > mTextureHeight)
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Expected parameter frameHeight to be within range: (1 <= frameHeight <= "
            "textureHeight).");
    }
    // Compared as int so that the right side may go negative: a texture of 64 with a frame of 100
    // gives -36, and then even an offset of 0 is reported.
    if (static_cast<int>(mOffsetX) > static_cast<int>(mTextureWidth) - static_cast<int>(mFrameWidth))
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Expected parameter offsetX to allow enough room for at least one column of "
            "frames.");
    }
    if (static_cast<int>(mOffsetY) > static_cast<int>(mTextureHeight) - static_cast<int>(mFrameHeight))
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Expected parameter offsetY to allow enough room for at least one row of "
            "frames.");
    }
    // The counts divide by the frame size alone, while GetSpriteFrame steps by frame size plus
    // spacing. The two agree on the grid only while both spacings are 0.
    for (const PixelSpace spacing : {mSpacingX, mSpacingY})
    {
        if (0 != spacing)
        {
            ReportError(
                __FILE__, __LINE__,
                "mvInternalError: Currently SpriteMap does not support spacing between the SpriteFrames.");
        }
    }
    // The count methods test for a zero frame size before dividing, so they can be called here
    // even when the checks above have failed.
    if (0 == GetColumnCount())
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected GetColumnCount() to return at least 1.");
    }
    if (0 == GetRowCount())
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected GetRowCount() to return at least 1.");
    }
    if (0 == GetIndexCount())
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected GetIndexCount() to return at least 1.");
    }
}

SpriteMap::~SpriteMap() = default;

void SpriteMap::CheckTextureForCount() const
{
    if (!mTexture.IsValid())
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected parameter texture to be a valid texture at this point.");
    }
}

// Counts whole frames only. With a texture width of 100, an offset of 10 and a frame width of 32
// the room is 90, which gives 2 columns and leaves 26 pixels unused.
int SpriteMap::GetColumnCount() const
{
    CheckTextureForCount();
    const int room = static_cast<int>(mTextureWidth) - static_cast<int>(mOffsetX);
    return (0 == mFrameWidth || room <= 0) ? 0 : room / mFrameWidth;
}

int SpriteMap::GetRowCount() const
{
    CheckTextureForCount();
    const int room = static_cast<int>(mTextureHeight) - static_cast<int>(mOffsetY);
    return (0 == mFrameHeight || room <= 0) ? 0 : room / mFrameHeight;
}

size_t SpriteMap::GetIndexCount() const
{
    // Both factors are widened before the multiplication, because the product of two large counts
    // need not fit an int.
    return static_cast<size_t>(GetColumnCount()) * static_cast<size_t>(GetRowCount());
}

SpriteFrame SpriteMap::GetSpriteFrame(const size_t& frameIndex) const
{
    const size_t columns = static_cast<size_t>(GetColumnCount());
    // A map without columns was reported at construction; its every index lands on the first cell.
    if (0 == columns)
    {
        return GetSpriteFrame(0, 0);
    }
    // With 3 columns, index 7 becomes column 1 and row 2. The row is not compared with GetRowCount
    // here.
    return GetSpriteFrame(frameIndex % columns, frameIndex / columns);
}

SpriteFrame SpriteMap::GetSpriteFrame(const size_t& column, const size_t& row) const
{
    // Unsigned 64-bit arithmetic: a huge column or row from a file must not overflow into range.
    const Core::uint64 stepX = static_cast<Core::uint64>(mFrameWidth) + mSpacingX;
    const Core::uint64 stepY = static_cast<Core::uint64>(mFrameHeight) + mSpacingY;
    // One below 65535, which is the coordinate handed on for a position that does not fit.
    const Core::uint64 kLimit = 65534;
    // The division comes first so that the product cannot wrap. With a step of 32, columns up to
    // 2047 pass it; column 2047 starts at 65504, so an offset of 30 just fits and 31 does not. A
    // step of 0 skips the division and leaves the offset as the position.
    const bool xFits = (0 == stepX || column <= kLimit / stepX) && stepX * column + mOffsetX <= kLimit;
    const bool yFits = (0 == stepY || row <= kLimit / stepY) && stepY * row + mOffsetY <= kLimit;
    if (!xFits)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected frameX value to fall within PixelSpace range.");
    }
    if (!yFits)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected frameY value to fall within PixelSpace range.");
    }
    const PixelSpace x = xFits ? static_cast<PixelSpace>(stepX * column + mOffsetX) : 65535;
    const PixelSpace y = yFits ? static_cast<PixelSpace>(stepY * row + mOffsetY) : 65535;
    return SpriteFrame::CreateWith(mTexture, x, y, mFrameWidth, mFrameHeight);
}

// The array must hold rows * columns entries, since nothing here can check its length. Cells are
// spaced by the frame size: with 4 columns and 16 x 16 frames, row 1, column 2 reads tiles[6] and
// is drawn at (32, 16) plus position.
void SpriteMap::RenderTileMap(const Core::uint16* tiles, size_t columns, size_t rows,
                              const Math::Vector2& position) const
{
    // Fetched once for all cells, as the geometry does not change. If it is 0, every tile is
    // skipped and GetSpriteFrame is not reached.
    const size_t indexCount = GetIndexCount();
    for (size_t row = 0; row < rows; ++row)
    {
        for (size_t column = 0; column < columns; ++column)
        {
            const Core::uint16 tile = tiles[row * columns + column];
            if (tile >= indexCount)
            {
                continue;
            }
            Sprite sprite(GetSpriteFrame(tile));
            sprite.SetPosition(static_cast<float>(column * mFrameWidth) + position.x,
                               static_cast<float>(row * mFrameHeight) + position.y);
            sprite.Render();
        }
    }
}

} // namespace Graphics
} // namespace Moravel
