/*
 * Turns a pixel rectangle on a texture into a checked frame with texture coordinates, and draws
 * that frame as one quad. The constructors taking a file or a handle funnel into
 * SpriteFrame::CreateWith, so bounds checks and the conversion to coordinates happen once, when
 * the frame is made, and OnRender only reads the result. The texture manager supplies the size at
 * creation and the binding at draw time. Mirroring leaves the stored frame alone and is applied to
 * local copies of the coordinates while drawing.
 */
#include "moravel/graphics/mv_sprite.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <algorithm>

namespace Moravel
{
namespace Graphics
{

using Core::Error::ReportError;

namespace
{

// A size of 0 gives 0 instead of a division by zero, which would put infinity or NaN into the
// texture coordinates.
float Ratio(float value, PixelSpace size)
{
    return (0 == size) ? 0.0f : value / static_cast<float>(size);
}

} // namespace

SpriteFrame SpriteFrame::CreateWith(const TextureHandle& texture, const PixelSpace& frameX,
                                    const PixelSpace& frameY, const PixelSpace& frameWidth,
                                    const PixelSpace& frameHeight)
{
    if (!texture.IsValid())
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected texture handle to be valid when creating SpriteFrame.");
    }

    // Asked every time rather than cached by handle: a freed slot is reused by the next texture, and a
    // reloaded file may change size, either of which would leave a cached size wrong.
    const int textureWidth = theTextureManager.GetTextureWidth(texture);
    const int textureHeight = theTextureManager.GetTextureHeight(texture);
    // Signed int keeps the limits below meaningful when the frame is larger than the texture: for
    // width 300 on a 256 pixel texture the limit for x is -44, so even frameX 0 is reported as not
    // fitting, in addition to the width.
    int width = (0 == frameWidth) ? textureWidth : frameWidth;
    int height = (0 == frameHeight) ? textureHeight : frameHeight;
    int left = frameX;
    int top = frameY;

    if (0 != frameWidth && frameWidth > textureWidth)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected frameWidth to be less than or equal to textureWidth");
    }
    if (0 != frameHeight && frameHeight > textureHeight)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected frameHeight to be less than or equal to textureHeight");
    }
    if (left > textureWidth - width)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected frameX location to allow frame (width) to fit on texture.");
    }
    if (top > textureHeight - height)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected frameY location to allow frame (height) to fit on texture.");
    }

    // A texture with a zero dimension has nothing to fit into, so the requested numbers are kept;
    // clamping would shrink the frame to nothing.
    if (textureWidth > 0 && textureHeight > 0)
    {
        // Size is clamped before position, because the largest allowed position depends on the
        // final size. On a texture 256 pixels wide, x 240 with width 32 becomes x 224; u is then
        // 224 / 256 = 0.875 and uWidth 32 / 256 = 0.125.
        width = std::min(width, textureWidth);
        height = std::min(height, textureHeight);
        left = std::min(left, textureWidth - width);
        top = std::min(top, textureHeight - height);
    }

    SpriteFrame frame;
    frame.texture = texture;
    frame.x = static_cast<float>(left);
    frame.y = static_cast<float>(top);
    frame.width = static_cast<float>(width);
    frame.height = static_cast<float>(height);
    frame.u = Ratio(frame.x, static_cast<PixelSpace>(textureWidth));
    frame.v = Ratio(frame.y, static_cast<PixelSpace>(textureHeight));
    frame.uWidth = Ratio(frame.width, static_cast<PixelSpace>(textureWidth));
    frame.vHeight = Ratio(frame.height, static_cast<PixelSpace>(textureHeight));
    return frame;
}

SpriteFrame SpriteFrame::CreateWith(const TextureHandle& texture)
{
    // Answered here without a report, unlike in the overload above; the frame keeps its
    // default-constructed handle.
    if (!texture.IsValid())
    {
        SpriteFrame frame;
        frame.width = 64.0f;
        frame.height = 64.0f;
        frame.uWidth = 1.0f;
        frame.vHeight = 1.0f;
        return frame;
    }
    return CreateWith(texture, 0, 0, theTextureManager.GetTextureWidth(texture),
                      theTextureManager.GetTextureHeight(texture));
}

Sprite::Sprite(const SpriteFrame& frame)
    : mFrame(frame), mFlippedHorizontally(false), mFlippedVertically(false)
{
}

Sprite::Sprite(const String& textureFile, const PixelSpace& frameX, const PixelSpace& frameY,
               const PixelSpace& frameWidth, const PixelSpace& frameHeight)
    : Sprite(theTextureManager.CreateTextureFromFile(textureFile, true), frameX, frameY, frameWidth,
             frameHeight)
{
}

Sprite::Sprite(const TextureHandle& texture, const PixelSpace& frameX, const PixelSpace& frameY,
               const PixelSpace& frameWidth, const PixelSpace& frameHeight)
    : Sprite(SpriteFrame::CreateWith(texture, frameX, frameY, frameWidth, frameHeight))
{
}

// This constructor and the assignment below list the members by hand, so a new member of Sprite
// must be added to both or copies will lose it.
Sprite::Sprite(const Sprite& other)
    : Graphic(other), mFrame(other.mFrame), mFlippedHorizontally(other.mFlippedHorizontally),
      mFlippedVertically(other.mFlippedVertically)
{
}

Sprite& Sprite::operator=(const Sprite& other)
{
    if (this != &other)
    {
        Graphic::operator=(other);
        mFrame = other.mFrame;
        mFlippedHorizontally = other.mFlippedHorizontally;
        mFlippedVertically = other.mFlippedVertically;
    }
    return *this;
}

Sprite::~Sprite() = default;

void Sprite::SetSpriteFrame(const SpriteFrame& frame)
{
    if (frame.texture != mFrame.texture)
    {
        ReportError(__FILE__, __LINE__,
                    "mvError: Expected the new sprite frame to have the same texture handle.");
    }
    // The pixel size getters read this frame, so the sprite's size changes with it.
    mFrame = frame;
}

PixelSpace Sprite::GetPixelWidth() const
{
    return mFrame.GetPixelWidth();
}

PixelSpace Sprite::GetPixelHeight() const
{
    return mFrame.GetPixelHeight();
}

void Sprite::OnRender()
{
    theTextureManager.BindTexture(mFrame.texture);

    const float width = static_cast<float>(mFrame.GetPixelWidth());
    const float height = static_cast<float>(mFrame.GetPixelHeight());
    float left = mFrame.GetLeftTexCoord();
    float right = mFrame.GetRightTexCoord();
    float top = mFrame.GetTopTexCoord();
    float bottom = mFrame.GetBottomTexCoord();
    if (mFlippedHorizontally)
    {
        // Swapping the coordinates mirrors the image while the quad stays in place: 0.25 to 0.5 is
        // sampled from 0.5 to 0.25.
        std::swap(left, right);
    }
    if (mFlippedVertically)
    {
        std::swap(top, bottom);
    }
    mvImplementation::Renderer::RenderQuad(Math::Vector2{0.0f, 0.0f}, Math::Vector2{width, height},
                                           GetColor().GetColorABGR(), left, top, right, bottom);
}

} // namespace Graphics
} // namespace Moravel
