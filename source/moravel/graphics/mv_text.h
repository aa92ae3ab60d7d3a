#pragma once

// One line of UTF-8 text drawn as a Graphic. Each Text rasterises its whole string once into a
// single-channel texture of its own and draws it as one quad, the Graphic's colour at the top
// edge and a bottom colour at the lower edge. The texture is rebuilt when the text, font or size
// change (written over in place) and after the graphics context was lost and created again; every live Text is kept in
// a process-wide list for that.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_text_font.h"

#include <memory>
#include <vector>

namespace Moravel
{
namespace Graphics
{

// The GL texture of one Text and the sizes of the text inside it.
struct TextTexture
{
    Core::uint32 glName = 0;
    PixelSpace textureWidth = 0;
    PixelSpace textureHeight = 0;
    PixelSpace textWidth = 0;
    PixelSpace textHeight = 0;
    // The part of the text's box its glyphs cover.
    TextInkBounds inkBounds;
};

class Text : public Graphic, private Core::Noncopyable
{
public:
    // fontFile is a registered font name (BuiltInFontName) or a TrueType file path; empty at construction
    // selects the built-in font.
    Text(const String& text, const String& fontFile, float pixelSize);
    ~Text() override;

    // An empty fontFile keeps the current font; a size of 0 or less keeps the current size.
    void SetText(const String& text, const String& fontFile, float pixelSize);
    void SetText(const String& text);
    const String& GetText() const { return mText; }
    const String& GetFontName() const { return mFontName; }
    float GetPixelSize() const { return mPixelSize; }

    // Both edges in this colour.
    void SetColor(const Color& color) override;
    // A vertical gradient from top to bottom.
    void SetColor(const Color& top, const Color& bottom);
    const Color& GetBottomColor() const { return mBottomColor; }

    PixelSpace GetPixelWidth() const override;
    PixelSpace GetPixelHeight() const override;
    // Where the glyphs lie inside the 0..width x 0..height box the text draws (before its transform);
    // empty while there is no texture, like the width and height.
    TextInkBounds GetInkBounds() const;
    // The texture the text was rasterised into; none while the text is empty or no context exists.
    const TextTexture* GetTextTexture() const { return mTexture.get(); }

    void OnRender() override;

    static void CreateGraphicsContext();
    static void DestroyGraphicsContext();

private:
    bool IsUnchanged(const String& text, const String& fontFile, float pixelSize) const;
    void ReleaseTexture();
    void BuildTexture();
    void UploadTexture(const TextLayout& layout, const std::vector<Core::uint8>& pixels);

    std::unique_ptr<TextTexture> mTexture;
    String mFontName;
    String mText;
    Color mBottomColor;
    float mPixelSize;
};

} // namespace Graphics
} // namespace Moravel
