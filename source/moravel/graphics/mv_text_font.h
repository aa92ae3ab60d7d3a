#pragma once

// TrueType fonts for text: a font parsed once from its file bytes, its metrics at a pixel size,
// the layout of one line of UTF-8 text and its rasterisation into a one-byte-per-texel buffer,
// and the process-wide registry of fonts by name, which starts with the built-in font.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_pixel_space.h"

#include <memory>
#include <vector>

struct stbtt_fontinfo;

namespace Moravel
{
namespace Graphics
{

// The registry name of the font embedded in the program.
constexpr const char* BuiltInFontName = "Candal (Built In)";

// Shown in place of every byte sequence that is not valid UTF-8.
constexpr int kReplacementCharacter = 0xFFFD;

struct DecodedCharacter
{
    // Never negative; kReplacementCharacter for an invalid sequence.
    int codePoint;
    // The first byte after the character; never past the terminating NUL.
    const char* next;
    bool isValid;
};

// Decodes one character of a NUL-terminated UTF-8 text. Invalid input (a stray continuation byte,
// a missing continuation byte, an overlong form, a surrogate or a value past U+10FFFF) gives the
// replacement character and consumes only the bytes that belong to the broken sequence.
DecodedCharacter DecodeUtf8(const char* position);

// Sizes of one rasterised text: the text's own size and the power-of-two texture holding it.
struct TextLayout
{
    PixelSpace textWidth = 0;
    PixelSpace textHeight = 0;
    PixelSpace textureWidth = 0;
    PixelSpace textureHeight = 0;
};

// The box the glyphs of a text cover, in pixels from the text's top-left corner, inside the text's
// own width and line height: the part of the text a player sees. Empty (all zero) for a text with
// no visible glyph.
struct TextInkBounds
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
};

// The texture sides for a text of that size: the smallest powers of two holding it (a height of
// at least 2 gets a side of at least 2). Sides past 2^15 give 0; callers cut texts first.
TextLayout PlanTextTexture(PixelSpace textWidth, PixelSpace textHeight);

class TextFont
{
public:
    // The largest texture side a text may have; larger texts are cut to it.
    static const PixelSpace kLargestTextureSide = 32768;

    TextFont();
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // Keeps the bytes (the parsed record points into them); false when they are not a font.
    bool LoadFromMemory(std::vector<Core::uint8> fontFileBytes);

    // The em square becomes this many pixels tall; sizes that are not finite and above zero are ignored.
    void SetPixelSize(float pixelSize);
    float GetPixelSize() const { return mPixelSize; }
    float GetScale() const { return mScale; }
    int GetBaseline() const { return mBaseline; }

    PixelSpace GetLineHeight() const;
    // Advance of codePoint after previous (0 for the first character), kerning included.
    float GetAdvance(int codePoint, int previous) const;
    PixelSpace GetTextWidth(const String& text) const;
    // Where the glyphs land when the text is rasterised at the current size with that largest side.
    TextInkBounds GetInkBounds(const String& text, PixelSpace largestSide = kLargestTextureSide) const;

    // Coverage 0..255, rows from the top, textureWidth bytes per row; the text fills the top-left
    // textWidth x textHeight corner. An empty result after the "Failed to create image" report.
    std::vector<Core::uint8> Rasterize(const String& text, TextLayout& layout, PixelSpace largestSide) const;
    // The same into pixels, whose storage is reused (a text redrawn every frame allocates nothing once
    // the buffer is large enough); false, with pixels empty, after the report.
    bool Rasterize(const String& text, TextLayout& layout, PixelSpace largestSide,
                   std::vector<Core::uint8>& pixels) const;

private:
    int GlyphOf(int codePoint) const;
    // Calls place(glyph, sub-pixel shift, left, top, box) for each glyph of the text as the rasteriser
    // lays it out, with box = the glyph's bitmap box (x0, y0, x1, y1) around its pen position and (left,
    // top) where that box starts in the text, never left of or above it. Stops past lastPen.
    template <typename PlaceGlyph>
    void LayOutGlyphs(const String& text, float lastPen, PlaceGlyph place) const;

    std::unique_ptr<stbtt_fontinfo> mInfo;
    std::vector<Core::uint8> mData;
    float mPixelSize;
    float mScale;
    int mBaseline;
};

// The registered font of that name, else the font loaded from that file path and registered
// under it. A file that cannot be loaded is reported once and stays registered without a font:
// the result is then null.
TextFont* GetFont(const String& fontFile);

// True when the text is valid UTF-8 throughout.
bool IsValidUtf8(const String& text);

} // namespace Graphics
} // namespace Moravel
