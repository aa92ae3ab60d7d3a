#pragma once

// A text with an outline-like shadow: drawn four times in the shadow colour, offset diagonally by
// a few pixels, then once in its own colours on top. The text's colour is the Graphic colour at
// the top and the text colour at the bottom, so SetColor(top, bottom) gives a gradient.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_graphic.h"
#include "moravel/graphics/mv_text.h"

#include <string>

namespace MoravelExpress
{
namespace Graphics
{

class ShadowedText : public Moravel::Graphics::Graphic
{
public:
    ShadowedText(const std::string& text, const std::string& fontFile,
                 const Moravel::Graphics::Color& shadowColor, float pointSize);
    ~ShadowedText() override;

    ShadowedText(const ShadowedText&) = delete;
    ShadowedText& operator=(const ShadowedText&) = delete;

    // One colour for the whole text.
    void SetColor(const Moravel::Graphics::Color& color) override;
    void SetColor(const Moravel::Graphics::Color& top, const Moravel::Graphics::Color& bottom);

    void SetText(const std::string& text);
    void SetText(const std::string& text, const std::string& fontFile, float pointSize);
    std::string GetText() const { return mText.GetText(); }

    void SetShadowColor(const Moravel::Graphics::Color& color) { mShadowColor = color; }
    const Moravel::Graphics::Color& GetShadowColor() const { return mShadowColor; }
    void SetShadowOffset(const Moravel::Core::uint16& offset) { mShadowOffset = offset; }
    Moravel::Core::uint16 GetShadowOffset() const { return mShadowOffset; }

    Moravel::Graphics::PixelSpace GetPixelWidth() const override { return mText.GetPixelWidth(); }
    Moravel::Graphics::PixelSpace GetPixelHeight() const override { return mText.GetPixelHeight(); }
    // The text's glyphs with the shadow around them, in this graphic's own pixels.
    Moravel::Graphics::TextInkBounds GetInkBounds() const;
    void OnRender() override;

private:
    Moravel::Graphics::Text mText;
    Moravel::Core::uint16 mShadowOffset;
    Moravel::Graphics::Color mShadowColor;
    Moravel::Graphics::Color mTextColor;
};

} // namespace Graphics
} // namespace MoravelExpress
