#pragma once

// Cuts one texture into a grid of equal frames and hands out the frame of a grid index or of
// a column and row. Immutable after construction; the texture size is read once, then.

#include "moravel/graphics/mv_sprite.h"
#include "moravel/math/mv_vector.h"

#include <cstddef>

namespace Moravel
{
namespace Graphics
{

class SpriteMap
{
public:
    SpriteMap(const TextureHandle& texture, const PixelSpace& frameWidth, const PixelSpace& frameHeight,
              const PixelSpace& spacingX, const PixelSpace& spacingY, const PixelSpace& offsetX,
              const PixelSpace& offsetY);
    virtual ~SpriteMap();

    // Never negative: a map whose offset leaves no room, or whose frames have no size, has 0.
    int GetColumnCount() const;
    int GetRowCount() const;
    size_t GetIndexCount() const;

    // Row by row; an index past the last frame gives a row below the grid, which the frame's
    // own checks report.
    SpriteFrame GetSpriteFrame(const size_t& frameIndex) const;
    SpriteFrame GetSpriteFrame(const size_t& column, const size_t& row) const;

    PixelSpace GetFrameWidth() const { return mFrameWidth; }
    PixelSpace GetFrameHeight() const { return mFrameHeight; }
    TextureHandle GetTexture() const { return mTexture; }

    // Draws rows x columns cells from tiles (row by row) with their top-left corner at position;
    // a tile at or above the index count leaves its cell empty.
    void RenderTileMap(const Core::uint16* tiles, size_t columns, size_t rows,
                       const Math::Vector2& position) const;

private:
    void CheckTextureForCount() const;

    TextureHandle mTexture;
    PixelSpace mTextureWidth;
    PixelSpace mTextureHeight;
    PixelSpace mFrameWidth;
    PixelSpace mFrameHeight;
    PixelSpace mSpacingX;
    PixelSpace mSpacingY;
    PixelSpace mOffsetX;
    PixelSpace mOffsetY;
};

} // namespace Graphics
} // namespace Moravel
