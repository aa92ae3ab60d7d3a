/*
 * Loads fonts, decodes UTF-8 and turns a line of text into single-channel pixels through
 * stb_truetype. GetFont finds or loads a font in a process-wide registry, and LoadFromMemory lets
 * the parser see the bytes only after HasSoundTableDirectory has accepted them. SetPixelSize must
 * come before measuring and rasterising, as it sets the scale and baseline they share.
 * GetTextWidth and LayOutGlyphs add up the same advances, and both Rasterize and GetInkBounds
 * place glyphs through LayOutGlyphs, so the measured box and the drawn pixels agree. An empty
 * mData marks a font that did not load.
 */
#include "moravel/graphics/mv_text_font.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_builtin_font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <new>
#include <stb_truetype.h>

namespace Moravel
{
namespace Graphics
{

using Core::uint8;
using Core::Error::ReportError;

namespace
{

// Continuation bytes have 10 as their top two bits: 0xA9 & 0xC0 is 0x80, while an ASCII byte gives
// 0x00 or 0x40.
bool IsContinuation(unsigned char byte)
{
    return 0x80 == (byte & 0xC0);
}

DecodedCharacter Invalid(const char* next)
{
    return DecodedCharacter{kReplacementCharacter, next, false};
}

// A measure in pixels as PixelSpace; values past the type are reported with the given text and
// clamped, never wrapped.
PixelSpace ToPixelSpace(double value, const char* message)
{
    if (value > 65535.0)
    {
        ReportError(__FILE__, __LINE__, "%s", message);
        return 65535;
    }
    // The fraction is dropped, so callers round up first. Negative values and NaN fail the
    // comparison and become 0.
    return (value > 0.0) ? static_cast<PixelSpace>(value) : 0;
}

// Starts at 2 to the smallestExponent and doubles: 100 gives 128. The largest result is 32768,
// because the next power does not fit a PixelSpace; a larger value gives 0.
PixelSpace PowerOfTwoAtLeast(PixelSpace value, int smallestExponent)
{
    for (int exponent = smallestExponent; exponent <= 15; ++exponent)
    {
        if ((1 << exponent) >= value)
        {
            return static_cast<PixelSpace>(1 << exponent);
        }
    }
    return 0;
}

// Font files store numbers with the high byte first. The caller must have checked that four bytes
// exist at this position.
Core::uint32 ReadBig32(const std::vector<uint8>& data, size_t at)
{
    return (Core::uint32(data[at]) << 24) | (Core::uint32(data[at + 1]) << 16) |
           (Core::uint32(data[at + 2]) << 8) | Core::uint32(data[at + 3]);
}

Core::uint32 ReadBig16(const std::vector<uint8>& data, size_t at)
{
    return (Core::uint32(data[at]) << 8) | Core::uint32(data[at + 1]);
}

// stb_truetype follows the offsets of a font file without checking them, so a file that is no font,
// or a cut-off one, is refused here first: the table directory, the tables it lists and the
// character map's subtable list must all lie inside the file, and the tables the parser needs
// must be there and long enough for the fields it reads.
bool HasSoundTableDirectory(const std::vector<uint8>& data)
{
    if (data.size() < 12)
    {
        return false;
    }
    const Core::uint32 version = ReadBig32(data, 0);
    if (0x00010000 != version && 0x74727565 != version && 0x4F54544F != version)
    {
        return false;
    }
    const size_t tableCount = ReadBig16(data, 4);
    // The header takes 12 bytes and each table record 16, so 10 tables need at least 172 bytes.
    // Checking this first keeps the record reads in the loop inside the data.
    if (12 + 16 * tableCount > data.size())
    {
        return false;
    }
    std::map<String, std::pair<size_t, size_t>> tables;
    for (size_t i = 0; i < tableCount; ++i)
    {
        const size_t record = 12 + 16 * i;
        const size_t offset = ReadBig32(data, record + 8);
        const size_t length = ReadBig32(data, record + 12);
        // Written as a subtraction so that offset + length cannot wrap. In a file of 1000 bytes,
        // offset 900 with length 200 is refused because 200 is more than the 100 left.
        if (offset > data.size() || length > data.size() - offset)
        {
            return false;
        }
        tables[String(reinterpret_cast<const char*>(&data[record]), 4)] = std::make_pair(offset, length);
    }
    // Each name comes with the smallest length accepted; for "hmtx" only its presence is required.
    // The 4 bytes of "cmap" cover the subtable count read below.
    const std::pair<const char*, size_t> required[] = {
        {"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 0}, {"maxp", 6}};
    for (const auto& table : required)
    {
        const auto found = tables.find(table.first);
        if (tables.end() == found || found->second.second < table.second)
        {
            return false;
        }
    }
    // Glyph shapes come either from "glyf" together with "loca" or from "CFF "; one of the two
    // forms must be there.
    const bool outlines = (tables.count("glyf") > 0 && tables.count("loca") > 0) || tables.count("CFF ") > 0;
    const size_t cmap = tables["cmap"].first;
    const size_t cmapLength = tables["cmap"].second;
    const size_t subtableCount = ReadBig16(data, cmap + 2);
    // The subtable list is a 4-byte header and 8 bytes per entry, so 2 subtables need 20 bytes.
    if (!outlines || 4 + 8 * subtableCount > cmapLength)
    {
        return false;
    }
    for (size_t i = 0; i < subtableCount; ++i)
    {
        // The subtable offset counts from the start of "cmap", and at least 4 bytes must follow it
        // inside the table. Adding a size_t avoids 32-bit wrapping where size_t is wider.
        if (ReadBig32(data, cmap + 4 + 8 * i + 4) + size_t(4) > cmapLength)
        {
            return false;
        }
    }
    return true;
}

// False when the file cannot be opened or read (a folder, for one).
bool ReadFontFile(const String& path, std::vector<uint8>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (nullptr == file)
    {
        return false;
    }
    uint8 chunk[16384];
    size_t count = 0;
    // fread returns 0 both at the end and on an error, so ferror has to tell them apart, and it
    // must be asked before the file is closed.
    while ((count = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
    {
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    const bool failed = (0 != std::ferror(file));
    std::fclose(file);
    return !failed;
}

using FontTable = std::map<String, std::unique_ptr<TextFont>>;

FontTable& FontRegistry()
{
    // Filled once, on the first call, with the built-in font as its first entry. The table is
    // never deleted, so font pointers stay valid even while static objects are being destroyed.
    static FontTable* sRegistry = []
    {
        FontTable* table = new FontTable();
        auto font = std::make_unique<TextFont>();
        const uint8* begin = mvImplementation::kBuiltInFontData;
        font->LoadFromMemory(std::vector<uint8>(begin, begin + mvImplementation::kBuiltInFontSize));
        (*table)[BuiltInFontName] = std::move(font);
        return table;
    }();
    return *sRegistry;
}

} // namespace

// Keeps the text's size and rounds the texture's sides up to powers of two: 100 x 30 becomes 128 x
// 32. An empty text still gets a width of 1, so the texture has at least one pixel.
TextLayout PlanTextTexture(PixelSpace textWidth, PixelSpace textHeight)
{
    TextLayout layout;
    layout.textWidth = textWidth;
    layout.textHeight = textHeight;
    layout.textureWidth = PowerOfTwoAtLeast(std::max<PixelSpace>(textWidth, 1), 0);
    layout.textureHeight = (textHeight <= 1) ? 1 : PowerOfTwoAtLeast(textHeight, 1);
    return layout;
}

// Returns one character and where to go on. For the bytes 0xC3 0xA9 the lead gives 3, and (3 << 6)
// | 0x29 is 233. Except on NUL the position moves by at least one byte, so loops over broken text
// still end.
DecodedCharacter DecodeUtf8(const char* position)
{
    const unsigned char lead = static_cast<unsigned char>(*position);
    if (lead < 0x80)
    {
        // NUL included: the caller's loop ends on it.
        return DecodedCharacter{lead, (0 == lead) ? position : position + 1, true};
    }

    int length = 0;
    int codePoint = 0;
    // The lowest code point that needs this many bytes. It catches overlong forms: 0xC0 0x80
    // decodes to 0, which is below 0x80 and therefore invalid.
    int smallest = 0;
    if (0xC0 == (lead & 0xE0))
    {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    }
    else if (0xE0 == (lead & 0xF0))
    {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    }
    else if (0xF0 == (lead & 0xF8))
    {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    }
    else
    {
        // A stray continuation byte or a lead byte UTF-8 does not have.
        return Invalid(position + 1);
    }

    const char* next = position + 1;
    for (int i = 1; i < length; ++i, ++next)
    {
        // A missing continuation (a NUL or any other byte) ends the broken sequence before that byte.
        if (!IsContinuation(static_cast<unsigned char>(*next)))
        {
            return Invalid(next);
        }
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(*next) & 0x3F);
    }
    // Also refuses the surrogate range and values beyond Unicode. The whole sequence has been read
    // by now, so it yields one replacement character.
    if (codePoint < smallest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    {
        return Invalid(next);
    }
    return DecodedCharacter{codePoint, next, true};
}

// Reads up to the first NUL, as the measuring and drawing loops do; an empty text is valid.
bool IsValidUtf8(const String& text)
{
    for (const char* position = text.c_str(); 0 != *position;)
    {
        const DecodedCharacter character = DecodeUtf8(position);
        if (!character.isValid)
        {
            return false;
        }
        position = character.next;
    }
    return true;
}

TextFont::TextFont()
    : mInfo(std::make_unique<stbtt_fontinfo>()), mPixelSize(25.0f), mScale(0.0f), mBaseline(0)
{
}

TextFont::~TextFont() = default;

bool TextFont::LoadFromMemory(std::vector<uint8> fontFileBytes)
{
    // Stored before the parser starts, because stbtt_fontinfo keeps a pointer into these bytes.
    // mData must not be changed or reallocated while mInfo is in use.
    mData = std::move(fontFileBytes);
    if (!HasSoundTableDirectory(mData) || 0 == stbtt_InitFont(mInfo.get(), mData.data(), 0))
    {
        mData.clear();
        return false;
    }
    SetPixelSize(25.0f);
    return true;
}

void TextFont::SetPixelSize(float pixelSize)
{
    // A size that cannot be used leaves the previous size, scale and baseline in place.
    if (!std::isfinite(pixelSize) || pixelSize <= 0.0f || mData.empty())
    {
        return;
    }
    // Larger sizes could not be laid out in a PixelSpace-sized texture anyway.
    mPixelSize = std::min(pixelSize, 65535.0f);
    // The size is that of the em square. With 2048 units per em, size 32 gives a scale of
    // 0.015625.
    mScale = stbtt_ScaleForMappingEmToPixels(mInfo.get(), mPixelSize);
    int ascent = 0;
    stbtt_GetFontVMetrics(mInfo.get(), &ascent, nullptr, nullptr);
    // Adding 1 before the cut to int leaves room above the tallest glyphs: an ascent of 1900 at
    // that scale is 29.69, and the baseline becomes row 30.
    mBaseline = static_cast<int>(static_cast<double>(ascent) * mScale + 1.0);
}

PixelSpace TextFont::GetLineHeight() const
{
    int ascent = 0;
    int descent = 0;
    int lineGap = 0;
    stbtt_GetFontVMetrics(mInfo.get(), &ascent, &descent, &lineGap);
    // The descent is normally negative, so subtracting it adds to the height. Ascent 1900, descent
    // -500 and no gap at scale 0.015625 give 37.5, rounded up to 38, plus 1.
    const double height = std::ceil(static_cast<double>(ascent - descent + lineGap) * mScale) + 1.0;
    return ToPixelSpace(height,
                        "mvInternalError: Text height is out of range of PixelSpace value, cast below.");
}

int TextFont::GlyphOf(int codePoint) const
{
    // The result is 0 for a character the font does not have, and glyph 0 is the font's
    // missing-character glyph.
    return stbtt_FindGlyphIndex(mInfo.get(), codePoint);
}

float TextFont::GetAdvance(int codePoint, int previous) const
{
    const int glyph = GlyphOf(codePoint);
    int advance = 0;
    stbtt_GetGlyphHMetrics(mInfo.get(), glyph, &advance, nullptr);
    // 0 stands for "no previous character", as at the start of a text. Kerning is in font units,
    // so it is added before scaling.
    if (0 != previous)
    {
        // Zero when the font has neither a kerning nor a positioning table.
        advance += stbtt_GetGlyphKernAdvance(mInfo.get(), GlyphOf(previous), glyph);
    }
    return static_cast<float>(advance) * mScale;
}

PixelSpace TextFont::GetTextWidth(const String& text) const
{
    double width = 0.0;
    int previous = 0;
    for (const char* position = text.c_str(); 0 != *position;)
    {
        const DecodedCharacter character = DecodeUtf8(position);
        width += GetAdvance(character.codePoint, previous);
        previous = character.codePoint;
        position = character.next;
    }
    // Fractions are summed first and rounded up once; rounding each advance would make long texts
    // too wide.
    return ToPixelSpace(std::ceil(width),
                        "mvInternalError: Text width is out of range of PixelSpace value, cast below.");
}

// Walks the text and hands each glyph's pixel position to place, which either draws or measures.
// The walk stops once the pen passes lastPen, so a very long text costs no more than its visible
// part.
template <typename PlaceGlyph>
void TextFont::LayOutGlyphs(const String& text, float lastPen, PlaceGlyph place) const
{
    float pen = 0.0f;
    int penPixel = 0;
    float fraction = 0.0f;
    int previous = 0;
    for (const char* position = text.c_str(); 0 != *position && pen <= lastPen;)
    {
        const DecodedCharacter character = DecodeUtf8(position);
        const int glyph = GlyphOf(character.codePoint);
        int box[4] = {0, 0, 0, 0};
        stbtt_GetGlyphBitmapBoxSubpixel(mInfo.get(), glyph, mScale, mScale, fraction, 0.0f, &box[0], &box[1],
                                        &box[2], &box[3]);
        // The box is relative to the pen and the baseline, with y pointing down: baseline 30 and a
        // box top of -22 put the glyph at row 8. Positions above or left of the text are moved to
        // 0, because the drawing code uses them as buffer offsets.
        place(glyph, fraction, std::max(0, penPixel + box[0]), std::max(0, mBaseline + box[1]), box);
        pen += GetAdvance(character.codePoint, previous);
        penPixel = static_cast<int>(pen);
        // The pen is split into a whole pixel and a remainder, so 10.6 places the glyph at pixel
        // 10 with its shape shifted by 0.6. This keeps spacing even at small sizes.
        fraction = pen - static_cast<float>(penPixel);
        previous = character.codePoint;
        position = character.next;
    }
}

std::vector<uint8> TextFont::Rasterize(const String& text, TextLayout& layout, PixelSpace largestSide) const
{
    std::vector<uint8> pixels;
    Rasterize(text, layout, largestSide, pixels);
    return pixels;
}

bool TextFont::Rasterize(const String& text, TextLayout& layout, PixelSpace largestSide,
                         std::vector<uint8>& pixels) const
{
    const PixelSpace width = GetTextWidth(text);
    const PixelSpace height = GetLineHeight();
    if (width > largestSide || height > largestSide)
    {
        Core::LogInternal(
            1,
            "mvDataWarning: Text of %d x %d pixels is larger than the largest text texture (%d pixels a "
            "side) and is cut to it.",
            width, height, largestSide);
    }
    layout = PlanTextTexture(std::min(width, largestSide), std::min(height, largestSide));

    try
    {
        // assign also zeroes a reused buffer, so no pixels of an earlier text show through.
        pixels.assign(static_cast<size_t>(layout.textureWidth) * layout.textureHeight, 0);
    }
    catch (const std::bad_alloc&)
    {
        // Left empty so that a caller looking at the pixels alone can also see the failure.
        pixels.clear();
        ReportError(__FILE__, __LINE__, "mvError: Failed to create image for TextObject.");
        return false;
    }

    // No glyph starts more than a few ems left of its pen position, so past this the rest is cut.
    const float lastPen = static_cast<float>(layout.textWidth) + 8.0f * mPixelSize;
    LayOutGlyphs(text, lastPen,
                 [&](int glyph, float fraction, int left, int top, const int*)
                 {
                     // Glyphs are cut at the text's own size, so nothing is written outside the buffer.
                     if (left < layout.textWidth && top < layout.textHeight)
                     {
                         uint8* output =
                             pixels.data() + static_cast<size_t>(top) * layout.textureWidth + left;
                         // The size passed is what remains of the text's box, and the row stride
                         // is the full texture width. With a text 100 wide, a glyph starting at 95
                         // gets at most 5 columns.
                         stbtt_MakeGlyphBitmapSubpixel(mInfo.get(), output, layout.textWidth - left,
                                                       layout.textHeight - top, layout.textureWidth, mScale,
                                                       mScale, fraction, 0.0f, glyph);
                     }
                 });
    return true;
}

// Repeats the layout of Rasterize with the same limits but draws nothing. Bounds keep their
// default values if no glyph leaves ink.
TextInkBounds TextFont::GetInkBounds(const String& text, PixelSpace largestSide) const
{
    TextInkBounds bounds;
    if (mData.empty())
    {
        return bounds;
    }
    // The rasteriser cuts every glyph at the text's width and line height; so is its ink.
    const int width = std::min(GetTextWidth(text), largestSide);
    const int height = std::min(GetLineHeight(), largestSide);
    bool any = false;
    LayOutGlyphs(text, static_cast<float>(width) + 8.0f * mPixelSize,
                 [&](int, float, int left, int top, const int* box)
                 {
                     const int right = std::min(width, left + (box[2] - box[0]));
                     const int bottom = std::min(height, top + (box[3] - box[1]));
                     if (right <= left || bottom <= top)
                     {
                         // A space, or a glyph wholly cut away.
                         return;
                     }
                     // The first inked glyph replaces the default bounds; taking the minimum with
                     // them could hold the left and top edges at a place no glyph touches.
                     bounds.left = any ? std::min(bounds.left, left) : left;
                     bounds.top = any ? std::min(bounds.top, top) : top;
                     bounds.right = any ? std::max(bounds.right, right) : right;
                     bounds.bottom = any ? std::max(bounds.bottom, bottom) : bottom;
                     any = true;
                 });
    return bounds;
}

// Each name is read from disk once. The registry keeps ownership, and the returned pointer stays
// the same because the font itself sits behind a unique_ptr.
TextFont* GetFont(const String& fontFile)
{
    FontTable& registry = FontRegistry();
    const auto found = registry.find(fontFile);
    if (registry.end() != found)
    {
        return found->second.get();
    }

    std::unique_ptr<TextFont> font;
    std::vector<uint8> bytes;
    if (ReadFontFile(fontFile, bytes))
    {
        font = std::make_unique<TextFont>();
        if (!font->LoadFromMemory(std::move(bytes)))
        {
            font.reset();
        }
    }
    TextFont* result = font.get();
    // A failed load is stored too, as a null entry. Later calls with that name return null without
    // reading the file or reporting again.
    registry[fontFile] = std::move(font);
    if (nullptr == result)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Was unable to load font from file: \"%s\"",
                    fontFile.c_str());
    }
    return result;
}

} // namespace Graphics
} // namespace Moravel
