#pragma once

// Which of the display's framebuffer configurations the window takes. Every 3D pass draws into render
// targets of its own; only the resolve's full-screen copy and the 2D interface reach the window, so samples
// there would multiply the cost of that copy, of the interface and of every swap and hold memory for
// nothing (at 3840x2160 with eight samples about half a gigabyte): the window takes a single-sampled one.

namespace mvImplementation
{

// What the choice needs to know of one configuration.
struct FramebufferCandidate
{
    bool hasVisual = false;
    int sampleBuffers = 0;
    int samples = 0;
};

// The index of the configuration to take: the first with a visual and no sample buffer; on a display that
// offers only multisampled ones, the first with a visual and the fewest samples; -1 when none has a visual.
int ChooseFramebufferConfiguration(const FramebufferCandidate* candidates, int count);

} // namespace mvImplementation
