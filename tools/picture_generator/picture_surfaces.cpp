// The surface textures of the 3D world: asphalt, kerb, wood, metal, hazard stripes and water. Each is a
// square that repeats seamlessly: every pattern and every bit of noise has a period that divides the
// side, so the left edge continues the right one and the top the bottom.

#include "picture_art.h"

#include <cmath>
#include <cstdint>

namespace Pictures
{
namespace
{

const int kSide = 256;

// Repeatable lattice noise: a hashed value at each lattice point of a grid of `cells` per side,
// blended smoothly between them; the lattice wraps, so the noise repeats every side.
float LatticeValue(int x, int y, int cells, std::uint32_t seed)
{
    x = ((x % cells) + cells) % cells;
    y = ((y % cells) + cells) % cells;
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float SmoothNoise(float x, float y, int cells, std::uint32_t seed)
{
    const float u = x / kSide * cells;
    const float v = y / kSide * cells;
    const int x0 = static_cast<int>(std::floor(u));
    const int y0 = static_cast<int>(std::floor(v));
    const float fx = u - x0;
    const float fy = v - y0;
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    const float top = LatticeValue(x0, y0, cells, seed) * (1 - sx) + LatticeValue(x0 + 1, y0, cells, seed) * sx;
    const float bottom =
        LatticeValue(x0, y0 + 1, cells, seed) * (1 - sx) + LatticeValue(x0 + 1, y0 + 1, cells, seed) * sx;
    return top * (1 - sy) + bottom * sy;
}

// Several octaves, 0 to 1.
float Fractal(float x, float y, int cells, std::uint32_t seed)
{
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int octave = 0; octave < 4; ++octave)
    {
        sum += weight * SmoothNoise(x, y, cells << octave, seed + octave);
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

Canvas Painted(const Paint& paint)
{
    Canvas canvas(kSide, kSide);
    canvas.FillAll(paint);
    return canvas;
}

} // namespace

Canvas DrawAsphaltTexture()
{
    return Painted(
        [](float x, float y)
        {
            const float grain = Fractal(x, y, 8, 11);
            const float speck = LatticeValue(static_cast<int>(x), static_cast<int>(y), kSide, 12);
            float level = 0.22f + 0.08f * (grain - 0.5f);
            level += (speck > 0.93f) ? 0.09f : ((speck < 0.05f) ? -0.05f : 0.0f);
            return Colour{level, level, level * 1.04f, 1.0f};
        });
}

// Red and white blocks, two of each across, with darker seams.
Canvas DrawKerbTexture()
{
    return Painted(
        [](float x, float y)
        {
            const int block = static_cast<int>(x) / (kSide / 4);
            const float within = std::fmod(x, kSide / 4.0f);
            const Colour base = (block % 2 == 0) ? Hex(0xFFD42A20) : Hex(0xFFF4F1EA);
            const float shade = 0.92f + 0.08f * Fractal(x, y, 4, 21);
            const float seam = (within < 3.0f || within > kSide / 4.0f - 3.0f) ? 0.7f : 1.0f;
            return Colour{base.red * shade * seam, base.green * shade * seam, base.blue * shade * seam, 1.0f};
        });
}

// Four planks across, each with its own tone, wavy grain and dark joints.
Canvas DrawWoodTexture()
{
    return Painted(
        [](float x, float y)
        {
            const int plank = static_cast<int>(y) / (kSide / 4);
            const float within = std::fmod(y, kSide / 4.0f);
            const float tone = 0.85f + 0.15f * LatticeValue(plank, 0, 4, 31);
            const float wave = std::sin(2 * kPi * (x / kSide * 3 + plank * 0.37f) + 6 * Fractal(x, y, 4, 32));
            const float grain = 0.5f + 0.5f * std::sin(within * 0.9f + 3 * wave);
            const float level = tone * (0.8f + 0.2f * grain);
            const float joint = (within < 2.5f) ? 0.45f : 1.0f;
            const Colour wood = Hex(0xFFB5793F);
            return Colour{wood.red * level * joint, wood.green * level * joint, wood.blue * level * joint, 1.0f};
        });
}

// Brushed steel with a diamond tread.
Canvas DrawMetalTexture()
{
    return Painted(
        [](float x, float y)
        {
            const float brushed = 0.55f + 0.06f * Fractal(x * 0.25f, y * 4.0f, 8, 41) + 0.04f * Fractal(x, y, 16, 42);
            const float u = std::fmod(x + y, 32.0f) - 16.0f;
            const float v = std::fmod(x - y + kSide, 32.0f) - 16.0f;
            const bool tread = std::fabs(u) < 3.0f && std::fabs(v) < 9.0f;
            const float level = tread ? brushed + 0.14f : brushed;
            return Colour{level, level * 1.02f, level * 1.06f, 1.0f};
        });
}

// Yellow and black diagonal stripes, four pairs across.
Canvas DrawHazardStripesTexture()
{
    return Painted(
        [](float x, float y)
        {
            const float band = std::fmod(x + y, kSide / 4.0f);
            const float wear = 0.9f + 0.1f * Fractal(x, y, 8, 51);
            const Colour colour = (band < kSide / 8.0f) ? Hex(0xFFF2C017) : Hex(0xFF1D1E22);
            return Colour{colour.red * wear, colour.green * wear, colour.blue * wear, 1.0f};
        });
}

Canvas DrawWaterTexture()
{
    return Painted(
        [](float x, float y)
        {
            const float ripple = Fractal(x, y, 4, 61);
            const float glint = Fractal(x, y, 16, 62);
            const float light = 0.85f + 0.3f * (ripple - 0.5f) + ((glint > 0.78f) ? 0.25f : 0.0f);
            return Colour{0.10f * light, 0.42f * light, 0.62f * light, 1.0f};
        });
}

} // namespace Pictures
