#pragma once

// Watches the engine's draws while the object lives for rendering feedback loops: a draw that writes a level
// of a texture (through an enabled draw buffer, or as the depth attachment while the depth test is on) while
// the same texture, bound on texture unit 0 (where the screen-space passes read their input), may sample that
// level (the level lies between its base and maximum levels). GL leaves the result of such a draw undefined.
// The GL entry points GLEW hands out for instanced draws (of elements and of arrays) are swapped for wrappers
// that check and forward, so the draws still happen.

#include <string>
#include <vector>

namespace VantorraTest
{

class FeedbackLoopCheck
{
public:
    FeedbackLoopCheck();
    ~FeedbackLoopCheck();
    FeedbackLoopCheck(const FeedbackLoopCheck&) = delete;
    FeedbackLoopCheck& operator=(const FeedbackLoopCheck&) = delete;

    // One line per offending draw: texture, attached level and the sampled range.
    const std::vector<std::string>& Loops() const;
    // Draws seen.
    int DrawCount() const;
};

} // namespace VantorraTest
