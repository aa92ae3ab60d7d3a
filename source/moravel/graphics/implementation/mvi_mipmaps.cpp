#include "moravel/graphics/implementation/mvi_mipmaps.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace mvImplementation
{

using Moravel::Core::uint8;
using Moravel::Graphics::PixelSpace;

namespace
{

const int kChannels = 4;

// Where a texel of the smaller level samples the larger one along one side: the two texels and the weight
// of the second in 1/256.
struct SampleTap
{
    std::size_t first;
    std::size_t second;
    int weight;
};

// The texel centre mapped through normalised coordinates, as the driver's blit maps it, in single precision.
SampleTap TapFor(int index, int smallSide, int largeSide)
{
    float position =
        (static_cast<float>(index) + 0.5f) / static_cast<float>(smallSide) * static_cast<float>(largeSide) -
        0.5f;
    if (position < 0.0f)
    {
        position = 0.0f;
    }
    const float whole = std::floor(position);
    const int first = static_cast<int>(whole);
    SampleTap tap;
    tap.first = static_cast<std::size_t>(first < largeSide ? first : largeSide - 1);
    tap.second = static_cast<std::size_t>(first + 1 < largeSide ? first + 1 : largeSide - 1);
    tap.weight = static_cast<int>((position - whole) * 256.0f + 0.5f);
    return tap;
}

std::vector<SampleTap> TapsFor(int smallSide, int largeSide)
{
    std::vector<SampleTap> taps(static_cast<std::size_t>(smallSide));
    for (int index = 0; index < smallSide; ++index)
    {
        taps[static_cast<std::size_t>(index)] = TapFor(index, smallSide, largeSide);
    }
    return taps;
}

// a + (b - a) * weight / 256, rounded to the nearest, halves up (a floor division for a negative step).
int Blend(int a, int b, int weight)
{
    const int scaled = (b - a) * weight + 128;
    return a + (scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256));
}

} // namespace

PixelSpace NextMipmapSide(PixelSpace side)
{
    return side > 1 ? static_cast<PixelSpace>(side / 2) : static_cast<PixelSpace>(1);
}

void MakeNextMipmapLevel(const uint8* source, PixelSpace width, PixelSpace height, uint8* destination)
{
    const int smallWidth = NextMipmapSide(width);
    const int smallHeight = NextMipmapSide(height);
    const std::vector<SampleTap> columns = TapsFor(smallWidth, width);
    const std::vector<SampleTap> rows = TapsFor(smallHeight, height);
    const std::size_t stride = static_cast<std::size_t>(width) * kChannels;
    uint8* out = destination;
    for (const SampleTap& row : rows)
    {
        const uint8* upper = source + row.first * stride;
        const uint8* lower = source + row.second * stride;
        for (const SampleTap& column : columns)
        {
            const std::size_t left = column.first * kChannels;
            const std::size_t right = column.second * kChannels;
            for (int channel = 0; channel < kChannels; ++channel)
            {
                const int top = Blend(upper[left + channel], upper[right + channel], column.weight);
                const int bottom = Blend(lower[left + channel], lower[right + channel], column.weight);
                *out++ = static_cast<uint8>(Blend(top, bottom, row.weight));
            }
        }
    }
}

} // namespace mvImplementation
