#pragma once

// The colour value of every layer: four floats in [0, 1] and the same colour packed as
// 0xAARRGGBB, kept in step by every constructor and setter.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Core
{
class DynamicStructure;
} // namespace Core

namespace Graphics
{

enum ColorPalette : int
{
    Transparent = 1,
    White = 2,
    Black = 3,
    Red = 4,
    Yellow = 5,
    Green = 6,
    Cyan = 7,
    Blue = 8,
    Magenta = 9,
    LightGray = 10,
    Gray = 11,
    DarkGray = 12,
    Brown = 13,
    Purple = 14,
    PelkoBlue = 15,
    PelkoOrange = 16,
};

class Color
{
public:
    Color();
    Color(const ColorPalette& palette);
    Color(const Core::uint32& packedARGB);
    Color(float alpha, float red, float green, float blue);

    void SetColor(const Core::uint32& packedARGB);
    void SetColor(float alpha, float red, float green, float blue);

    static Color Lerp(const Color& start, const Color& end, float t);

    float GetAlpha() const { return mAlpha; }
    float GetRed() const { return mRed; }
    float GetGreen() const { return mGreen; }
    float GetBlue() const { return mBlue; }

    Core::uint32 GetColorARGB() const { return mPacked; }
    // A << 24 | B << 16 | G << 8 | R: bytes red, green, blue, alpha in memory, the vertex colour form.
    Core::uint32 GetColorABGR() const;

    Core::uint8 GetAlphaByte() const { return static_cast<Core::uint8>(mPacked >> 24); }
    Core::uint8 GetRedByte() const { return static_cast<Core::uint8>(mPacked >> 16); }
    Core::uint8 GetGreenByte() const { return static_cast<Core::uint8>(mPacked >> 8); }
    Core::uint8 GetBlueByte() const { return static_cast<Core::uint8>(mPacked); }

private:
    float mAlpha;
    float mRed;
    float mGreen;
    float mBlue;
    Core::uint32 mPacked;
};

// Reads "0x"-prefixed hexadecimal AARRGGBB or a colour name ("Grey", "PelkoBlue", ...).
bool ParseColor(Color& out, const Core::DynamicStructure& value, bool reportErrors);

} // namespace Graphics
} // namespace Moravel
