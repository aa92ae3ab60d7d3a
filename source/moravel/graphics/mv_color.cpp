/*
 * Converts colours between palette entries, a packed 32-bit value, float channels and text.
 * Palette entries and packed values go through the packed setter, which derives the floats; float
 * input and Lerp's blends go through the float setter, which clamps them and derives the packed
 * value. ParseColor takes text by the hexadecimal or the palette route and reports an unknown name
 * when asked.
 */
#include "moravel/graphics/mv_color.h"

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_error_report.h"

#include <sstream>
#include <unordered_map>

namespace Moravel
{
namespace Graphics
{
namespace
{

// Keys match by exact case, and both spellings of grey lead to one entry. Transparent has no name
// here, so ParseColor cannot find it by name.
const std::unordered_map<String, ColorPalette> kNamedColors = {
    {"Black", Black},         {"White", White},         {"Red", Red},             {"Yellow", Yellow},
    {"Green", Green},         {"Cyan", Cyan},           {"Blue", Blue},           {"Magenta", Magenta},
    {"Purple", Purple},       {"Brown", Brown},         {"PelkoBlue", PelkoBlue}, {"PelkoOrange", PelkoOrange},
    {"LightGray", LightGray}, {"LightGrey", LightGray}, {"Gray", Gray},           {"Grey", Gray},
    {"DarkGray", DarkGray},   {"DarkGrey", DarkGray},
};

Core::uint32 PaletteToPacked(const ColorPalette& palette)
{
    switch (palette)
    {
    case Transparent: return 0x00FFFFFF;
    case White: return 0xFFFFFFFF;
    case Black: return 0xFF000000;
    case Red: return 0xFFFF0000;
    case Yellow: return 0xFFFFFF00;
    case Green: return 0xFF00FF00;
    case Cyan: return 0xFF00FFFF;
    case Blue: return 0xFF0000FF;
    case Magenta: return 0xFFFF00FF;
    case LightGray: return 0xFFC0C0C0;
    case Gray: return 0xFF808080;
    case DarkGray: return 0xFF404040;
    case Brown: return 0xFF996633;
    case Purple: return 0xFFBB00FF;
    case PelkoBlue: return 0xFF2E9FFF;
    case PelkoOrange: return 0xFFFF9F2E;
    }
    // Reached for a value outside the enumerators, such as a cast integer, which becomes opaque
    // white.
    return 0xFFFFFFFF;
}

// Clamps one channel into [0, 1] and gives its byte, truncated toward zero.
Core::uint32 ClampChannel(float& channel)
{
    if (channel < 0.0f)
    {
        channel = 0.0f;
        return 0;
    }
    if (channel > 1.0f)
    {
        channel = 1.0f;
        return 255;
    }
    return static_cast<Core::uint32>(channel * 255.0f);
}

Core::uint32 ToByte(float channel) { return static_cast<Core::uint32>(channel * 255.0f) & 0xFF; }

} // namespace

Color::Color() : mAlpha(1.0f), mRed(1.0f), mGreen(1.0f), mBlue(1.0f), mPacked(0xFFFFFFFF) {}

Color::Color(const ColorPalette& palette) { SetColor(PaletteToPacked(palette)); }

Color::Color(const Core::uint32& packedARGB) { SetColor(packedARGB); }

Color::Color(float alpha, float red, float green, float blue) { SetColor(alpha, red, green, blue); }

void Color::SetColor(const Core::uint32& packedARGB)
{
    mPacked = packedARGB;
    // For example, 0xFF996633 has the red byte 0x99 = 153, and 153 / 255 gives 0.6.
    mAlpha = static_cast<float>((packedARGB >> 24) & 0xFF) / 255.0f;
    mRed = static_cast<float>((packedARGB >> 16) & 0xFF) / 255.0f;
    mGreen = static_cast<float>((packedARGB >> 8) & 0xFF) / 255.0f;
    mBlue = static_cast<float>(packedARGB & 0xFF) / 255.0f;
}

void Color::SetColor(float alpha, float red, float green, float blue)
{
    mAlpha = alpha;
    mRed = red;
    mGreen = green;
    mBlue = blue;
    // ClampChannel takes its argument by reference, so these calls also bring the stored floats
    // into range; without that the two forms would differ. SetColor(1.0f, 0.5f, 0.0f, 2.0f) stores
    // blue as 1 and packs to 0xFF7F00FF.
    const Core::uint32 a = ClampChannel(mAlpha);
    const Core::uint32 r = ClampChannel(mRed);
    const Core::uint32 g = ClampChannel(mGreen);
    const Core::uint32 b = ClampChannel(mBlue);
    mPacked = (a << 24) | (r << 16) | (g << 8) | b;
}

Color Color::Lerp(const Color& start, const Color& end, float t)
{
    if (t < 0.0f)
    {
        return start;
    }
    if (t > 1.0f)
    {
        return end;
    }
    // Alpha blends like the other channels, and the float constructor rebuilds the packed value:
    // opaque black to opaque white at t = 0.5 gives 0xFF7F7F7F.
    return Color(start.mAlpha + (end.mAlpha - start.mAlpha) * t, start.mRed + (end.mRed - start.mRed) * t,
                 start.mGreen + (end.mGreen - start.mGreen) * t, start.mBlue + (end.mBlue - start.mBlue) * t);
}

Core::uint32 Color::GetColorABGR() const
{
    return (ToByte(mAlpha) << 24) | (ToByte(mBlue) << 16) | (ToByte(mGreen) << 8) | ToByte(mRed);
}

bool ParseColor(Color& out, const Core::DynamicStructure& value, bool reportErrors)
{
    if (!value.IsString())
    {
        // Not reported even with reportErrors set; out stays as it was, as it does for an unknown
        // name.
        return false;
    }
    const String text = value.GetString(false);
    if (text.compare(0, 2, "0x") == 0)
    {
        // Stream extraction accepts the prefix, stops at the first non-digit, gives 0 without
        // digits and saturates at 0xFFFFFFFF.
        std::istringstream stream(text);
        Core::uint32 packed = 0;
        stream >> std::hex >> packed;
        // Missing leading digits count as zero: "0xFF0000" becomes 0x00FF0000, red with alpha 0.
        out = Color(packed);
        return true;
    }
    const auto found = kNamedColors.find(text);
    if (found != kNamedColors.end())
    {
        out = Color(found->second);
        return true;
    }
    if (reportErrors)
    {
        Core::Error::ReportError(__FILE__, __LINE__, "mvDataError: Unable to find the color named, \"%s\".",
                                 text.c_str());
    }
    return false;
}

} // namespace Graphics
} // namespace Moravel
