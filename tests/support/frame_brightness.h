#pragma once

// How bright the frame last drawn to a test window is: for telling a screen from the same screen darkened
// under a notice, or from a black one, whatever the size and place of what was drawn.

#include "support/test_gl_context.h"

#include <cstdint>
#include <vector>

namespace VantorraTest
{

// The mean of the red, green and blue bytes of the whole read buffer.
inline double FrameBrightness(const TestGLContext& context)
{
    const std::vector<std::uint8_t> pixels = context.ReadPixels();
    double sum = 0.0;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    {
        sum += pixels[i] + pixels[i + 1] + pixels[i + 2];
    }
    return pixels.empty() ? 0.0 : sum / static_cast<double>(pixels.size() / 4 * 3);
}

} // namespace VantorraTest
