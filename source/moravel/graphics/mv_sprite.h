#pragma once

// A SpriteFrame names a rectangle of one texture, in pixels and in texture coordinates; a
// Sprite is the Graphic that draws one frame as a textured quad, optionally mirrored.
// Sprites never own a texture reference of their own: the frame only names the texture.

#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_pixel_space.h"
#include "moravel/graphics/mv_texture_manager.h"

namespace Moravel
{
namespace Graphics
{

class SpriteFrame
{
public:
    // The one way to build a frame from numbers. A width or height of 0 means the texture's.
    // A rectangle that does not fit on its texture is reported and then moved and shrunk onto
    // the texture, so drawing never samples outside it.
    static SpriteFrame CreateWith(const TextureHandle& texture, const PixelSpace& frameX,
                                  const PixelSpace& frameY, const PixelSpace& frameWidth,
                                  const PixelSpace& frameHeight);
    // The whole texture; for the invalid handle a 64 x 64 frame with coordinates 0 to 1.
    static SpriteFrame CreateWith(const TextureHandle& texture);

    PixelSpace GetPixelLeft() const { return static_cast<PixelSpace>(x); }
    PixelSpace GetPixelTop() const { return static_cast<PixelSpace>(y); }
    PixelSpace GetPixelRight() const { return static_cast<PixelSpace>(x + width); }
    PixelSpace GetPixelBottom() const { return static_cast<PixelSpace>(y + height); }
    PixelSpace GetPixelWidth() const { return static_cast<PixelSpace>(width); }
    PixelSpace GetPixelHeight() const { return static_cast<PixelSpace>(height); }

    float GetLeftTexCoord() const { return u; }
    float GetTopTexCoord() const { return v; }
    float GetRightTexCoord() const { return u + uWidth; }
    float GetBottomTexCoord() const { return v + vHeight; }
    float GetTexCoordWidth() const { return uWidth; }
    float GetTexCoordHeight() const { return vHeight; }

    const TextureHandle& GetTexture() const { return texture; }

    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    float uWidth = 0.0f;
    float vHeight = 0.0f;
    TextureHandle texture;
};

class Sprite : public Graphic
{
public:
    explicit Sprite(const SpriteFrame& frame);
    // Loads the texture with mipmaps and keeps the reference the texture manager hands out.
    Sprite(const String& textureFile, const PixelSpace& frameX, const PixelSpace& frameY,
           const PixelSpace& frameWidth, const PixelSpace& frameHeight);
    Sprite(const TextureHandle& texture, const PixelSpace& frameX, const PixelSpace& frameY,
           const PixelSpace& frameWidth, const PixelSpace& frameHeight);
    // The frame of that sprite from the sprite manager.
    Sprite(const String& spriteSheetName, const String& spriteName);
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite& other);
    ~Sprite() override;

    void SetFlippedHorizontally(bool flipped) { mFlippedHorizontally = flipped; }
    void SetFlippedVertically(bool flipped) { mFlippedVertically = flipped; }
    bool IsFlippedHorizontally() const { return mFlippedHorizontally; }
    bool IsFlippedVertically() const { return mFlippedVertically; }

    const SpriteFrame& GetSpriteFrame() const { return mFrame; }
    // A frame of another texture is reported and shown all the same; the flips stay.
    void SetSpriteFrame(const SpriteFrame& frame);

    PixelSpace GetPixelWidth() const override;
    PixelSpace GetPixelHeight() const override;
    void OnRender() override;

private:
    SpriteFrame mFrame;
    bool mFlippedHorizontally;
    bool mFlippedVertically;
};

} // namespace Graphics
} // namespace Moravel
