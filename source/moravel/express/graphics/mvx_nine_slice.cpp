/*
 * Draws a rectangle of chosen size from nine sprite frames laid out in three rows of three, stored
 * row by row from the top left. Both constructors gather the frames and then run the same check,
 * which raises a size that is too small and reports pieces that do not line up. Rendering relies
 * on that check: it takes the outer column widths and row heights from three corner pieces and
 * gives the remaining space to the middle. Corners thus keep their pixel size while the middle
 * pieces stretch.
 */
#include "moravel/express/graphics/mvx_nine_slice.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/graphics/mv_vertex.h"

#include <algorithm>

namespace MoravelExpress
{
namespace Graphics
{

using Moravel::Core::Error::ReportError;
using Moravel::Graphics::PixelSpace;
using Moravel::Graphics::Sprite;
using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::Vertex2D;

namespace
{

// A sum of piece sizes can pass what 16 bits hold; it stops at the largest.
PixelSpace SaturatedSum(int a, int b, int c)
{
    // The addition is done in int, so it can exceed 16 bits before it is cut: 30000 + 30000 +
    // 10000 gives 65535, where a plain cast would wrap to 4464.
    return static_cast<PixelSpace>(std::min(a + b + c, 0xFFFF));
}

void ReportUnless(bool same, const char* message)
{
    if (!same)
    {
        // The message goes through "%s" so that a percent sign in it would not be read as a
        // format.
        ReportError(__FILE__, __LINE__, "%s", message);
    }
}

} // namespace

// The array parameter is really a pointer, so the caller must supply nine sprites, in row order.
NineSlice::NineSlice(const Sprite pieces[9], PixelSpace width, PixelSpace height)
    : mWidth(width), mHeight(height)
{
    for (int i = 0; i < 9; ++i)
    {
        mFrames[i] = pieces[i].GetSpriteFrame();
    }
    CheckPieces(false);
}

NineSlice::NineSlice(const std::string& spriteSheetName, const std::string& baseSpriteName, PixelSpace width,
                     PixelSpace height)
    : mWidth(width), mHeight(height)
{
    for (int i = 0; i < 9; ++i)
    {
        // The pieces are found by a digit after the base name: "panel" looks up "panel0" to
        // "panel8". The cast is needed because '0' + i is an int, not a character.
        mFrames[i] = Moravel::Graphics::SpriteManager::GetSpriteFrame(
            spriteSheetName, baseSpriteName + static_cast<char>('0' + i));
    }
    CheckPieces(true);
}

NineSlice::~NineSlice() {}

PixelSpace NineSlice::GetMinimumWidth() const
{
    // The top row stands for all rows, just as the left column does for heights below; CheckPieces
    // reports pieces that differ.
    return SaturatedSum(mFrames[0].GetPixelWidth(), mFrames[1].GetPixelWidth(), mFrames[2].GetPixelWidth());
}

PixelSpace NineSlice::GetMinimumHeight() const
{
    return SaturatedSum(mFrames[0].GetPixelHeight(), mFrames[3].GetPixelHeight(),
                        mFrames[6].GetPixelHeight());
}

// A size below the minimum is reported and raised: columns of 8, 16 and 8 need 32, so a width of
// 20 becomes 32. Mismatched pieces are reported but left as they are. The flag only chooses
// whether the message includes the minimum.
void NineSlice::CheckPieces(bool namedMinimum)
{
    const PixelSpace minimumWidth = GetMinimumWidth();
    const PixelSpace minimumHeight = GetMinimumHeight();
    if (mWidth < minimumWidth)
    {
        if (namedMinimum)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected width to be at least the minimum value (%d.",
                        minimumWidth);
        }
        else
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected width to be at least the minimum value");
        }
        mWidth = minimumWidth;
    }
    if (mHeight < minimumHeight)
    {
        if (namedMinimum)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected height to be at least the minimum value (%d).",
                        minimumHeight);
        }
        else
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected height to be at least the minimum value");
        }
        mHeight = minimumHeight;
    }

    const char* const column = "mvExternalError: Expected each column width to be the same.";
    // Pieces i, i + 3 and i + 6 form one column; in the row loop below, i steps through 0, 3 and
    // 6, the first piece of each row.
    for (int i = 0; i < 3; ++i)
    {
        ReportUnless(mFrames[i].GetPixelWidth() == mFrames[i + 3].GetPixelWidth(), column);
        ReportUnless(mFrames[i].GetPixelWidth() == mFrames[i + 6].GetPixelWidth(), column);
    }
    const char* const row = "mvExternalError: Expected each row height to be the same.";
    for (int i = 0; i < 9; i += 3)
    {
        ReportUnless(mFrames[i].GetPixelHeight() == mFrames[i + 1].GetPixelHeight(), row);
        ReportUnless(mFrames[i].GetPixelHeight() == mFrames[i + 2].GetPixelHeight(), row);
    }
}

void NineSlice::OnRender()
{
    // The size is at least the minimum, so the middle column and row never come out negative.
    const float w0 = mFrames[0].GetPixelWidth();
    const float w2 = mFrames[2].GetPixelWidth();
    const float h0 = mFrames[0].GetPixelHeight();
    const float h6 = mFrames[6].GetPixelHeight();
    // Four edges bound three columns. With a width of 100 and outer columns of 8 and 12, the edges
    // are 0, 8, 88 and 100, leaving 80 for the middle.
    const float columnStarts[4] = {0.0f, w0, static_cast<float>(mWidth) - w2, static_cast<float>(mWidth)};
    const float rowStarts[4] = {0.0f, h0, static_cast<float>(mHeight) - h6, static_cast<float>(mHeight)};
    const Moravel::Core::uint32 colour = GetColor().GetColorABGR();

    // Nine pieces of two triangles with three vertices each make 54.
    Vertex2D vertices[54];
    Vertex2D* out = vertices;
    for (int j = 0; j < 3; ++j)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Each piece becomes two triangles that share the diagonal from bottom left to top
            // right and run in the same winding direction.
            const SpriteFrame& frame = mFrames[3 * j + i];
            const float left = columnStarts[i];
            const float right = columnStarts[i + 1];
            const float top = rowStarts[j];
            const float bottom = rowStarts[j + 1];
            const float u0 = frame.GetLeftTexCoord();
            const float u1 = frame.GetRightTexCoord();
            const float v0 = frame.GetTopTexCoord();
            const float v1 = frame.GetBottomTexCoord();
            *out++ = Vertex2D{left, top, colour, u0, v0};
            *out++ = Vertex2D{right, top, colour, u1, v0};
            *out++ = Vertex2D{left, bottom, colour, u0, v1};
            *out++ = Vertex2D{left, bottom, colour, u0, v1};
            *out++ = Vertex2D{right, top, colour, u1, v0};
            *out++ = Vertex2D{right, bottom, colour, u1, v1};
        }
    }
    // One texture is bound for the single draw call, so all nine frames need to lie in the texture
    // of the first.
    Moravel::Graphics::theTextureManager.BindTexture(mFrames[0].GetTexture());
    mvImplementation::Renderer::RenderVertices(Moravel::Graphics::Triangles, vertices, 54);
}

} // namespace Graphics
} // namespace MoravelExpress
