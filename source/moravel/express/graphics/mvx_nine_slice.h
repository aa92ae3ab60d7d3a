#pragma once

// A rectangle of any size drawn from nine sprite pieces cut 3 x 3 from one texture: the corners
// keep their size, the edges stretch along their length and the centre both ways. Only the
// pieces' frames are used; position, scale, colour and the rest are the nine-slice's own. The
// whole rectangle is one bind and one draw of 54 vertices.

#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_sprite.h"

#include <string>

namespace MoravelExpress
{
namespace Graphics
{

class NineSlice : public Moravel::Graphics::Graphic
{
public:
    // Pieces row by row: 0 top-left, 1 top, 2 top-right, 3 left, 4 centre, 5 right, 6 bottom-left,
    // 7 bottom, 8 bottom-right. All are expected on the texture of piece 0.
    NineSlice(const Moravel::Graphics::Sprite pieces[9], Moravel::Graphics::PixelSpace width,
              Moravel::Graphics::PixelSpace height);
    // Piece i is the sprite named baseSpriteName followed by the digit i on the sheet.
    NineSlice(const std::string& spriteSheetName, const std::string& baseSpriteName,
              Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height);
    ~NineSlice() override;

    // The top row's width and the left column's height: the smallest size that stretches nothing.
    Moravel::Graphics::PixelSpace GetMinimumWidth() const;
    Moravel::Graphics::PixelSpace GetMinimumHeight() const;

    Moravel::Graphics::PixelSpace GetPixelWidth() const override { return mWidth; }
    Moravel::Graphics::PixelSpace GetPixelHeight() const override { return mHeight; }
    // The frame of piece 0 to 8 (row by row); piece 0 for an index past 8.
    const Moravel::Graphics::SpriteFrame& GetPieceFrame(size_t index) const
    {
        return mFrames[index < 9 ? index : 0];
    }
    void OnRender() override;

private:
    // Reports broken invariants. A size below the minimum is raised to it, so the stretched middle
    // column and row are never narrower than nothing.
    void CheckPieces(bool namedMinimum);

    Moravel::Graphics::SpriteFrame mFrames[9];
    Moravel::Graphics::PixelSpace mWidth;
    Moravel::Graphics::PixelSpace mHeight;
};

} // namespace Graphics
} // namespace MoravelExpress
