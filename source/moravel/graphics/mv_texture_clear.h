#pragma once

// Clearing a texture by itself instead of through a framebuffer. A software rasteriser clears a bound
// framebuffer on its own drawing threads, which then contend for the memory they fill: measured on llvmpipe
// with two threads, the shadow atlas's clear took about twice the processor time one thread takes to fill
// the same memory. A texture clear is filled by the thread that asks, once. A graphics processor clears a
// bound framebuffer fastest (often without touching the memory), so it keeps doing that. Main thread only.

namespace Moravel
{
namespace Graphics
{

class Color;

// True where textures are best cleared by themselves: a software rasteriser whose context offers texture
// clears (OpenGL 4.4 or ARB_clear_texture).
bool ClearsTexturesByThemselves();

// Fills one level of a texture (its GL name) whole, whatever the scissor and the write masks: a colour
// texture with color, a depth texture with depth 1. Only where ClearsTexturesByThemselves().
void ClearTextureLevel(unsigned texture, unsigned level, bool depth, const Color& color);
// The same for the rectangle (x, y, width, height) of the level only.
void ClearTextureRegion(unsigned texture, unsigned level, bool depth, const Color& color, const int region[4]);

} // namespace Graphics
} // namespace Moravel
