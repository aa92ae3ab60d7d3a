#pragma once

// One timed frame for the drawing benchmarks: clear, draw, and wait for the driver to finish.

#include <GL/glew.h>
#include <chrono>
#include <functional>

namespace VantorraBench
{

inline double FrameMilliseconds(const std::function<void()>& drawFrame)
{
    const auto start = std::chrono::steady_clock::now();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawFrame();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace VantorraBench
