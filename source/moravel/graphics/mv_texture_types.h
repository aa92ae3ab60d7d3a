#pragma once

// Formats, filters and wrap modes of the textures the texture manager keeps.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Graphics
{

enum TextureFormat : Core::uint8
{
    ColorARGB8 = 0,
    ColorRGB10A2 = 1,
    ColorR11G11B10F = 2,
    ColorRGBA16F = 3,
    Depth16 = 4,
    Depth24 = 5,
    Unknown = 6,
};

enum TextureFilter : Core::uint8
{
    Nearest = 0,
    Linear = 1,
    DepthCompare = 2,
};

enum TextureWrap : Core::uint8
{
    Repeat = 0,
    MirroredRepeat = 1,
    ClampToEdge = 2,
};

// What was set on a texture beyond its defaults: a filter, the depth comparison, wrap modes.
struct TextureSampling
{
    bool filterSet = false;
    TextureFilter filter = Linear;
    bool depthCompare = false;
    bool wrapSet = false;
    TextureWrap wrapHorizontal = Repeat;
    TextureWrap wrapVertical = Repeat;
};

// Bytes per texel of pixel data in this format; Unknown reports and gives 0.
unsigned GetBytesPerPixel(const TextureFormat& format);
// Channels per texel; Unknown reports and gives 0.
unsigned GetChannelsPerPixel(const TextureFormat& format);

} // namespace Graphics
} // namespace Moravel
