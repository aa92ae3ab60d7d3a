#pragma once

// The smaller levels of a mipmapped texture with 8-bit RGBA texels, made on the processor for a software
// rasteriser. Each level is the one above it halved (a side of 1 stays 1) and sampled as Mesa's llvmpipe
// draws it when it makes the levels itself: at the centre of each new texel, bilinear between the four
// nearest texels (clamped at the edges), the weights in steps of 1/256, the two rows first, each blend
// rounded. The levels are thus those the driver would make, byte for byte, without the drawing and the
// programs it compiles the first time for each kind of texture size (a fifth of a second at start-up).
// Pure functions on memory: any thread.

#include "moravel/core/mv_types.h"
#include "moravel/graphics/mv_pixel_space.h"

namespace mvImplementation
{

// The side of the level below one of this side.
Moravel::Graphics::PixelSpace NextMipmapSide(Moravel::Graphics::PixelSpace side);

// Writes the level below source (width x height texels, 4 bytes each, rows packed) into destination
// (NextMipmapSide(width) x NextMipmapSide(height) texels).
void MakeNextMipmapLevel(const Moravel::Core::uint8* source, Moravel::Graphics::PixelSpace width,
                         Moravel::Graphics::PixelSpace height, Moravel::Core::uint8* destination);

} // namespace mvImplementation
