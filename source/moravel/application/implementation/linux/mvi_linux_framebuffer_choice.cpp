/*
 * Scans the candidates once, in order, returning at the first usable one without samples and
 * otherwise remembering the one with the fewest.
 */
#include "moravel/application/implementation/linux/mvi_linux_framebuffer_choice.h"

namespace mvImplementation
{

int ChooseFramebufferConfiguration(const FramebufferCandidate* candidates, int count)
{
    int best = -1;
    int bestSamples = 0;
    for (int i = 0; i < count; ++i)
    {
        const FramebufferCandidate& candidate = candidates[i];
        if (!candidate.hasVisual)
        {
            continue;
        }
        const int samples = (candidate.sampleBuffers != 0) ? candidate.samples : 0;
        if (samples == 0)
        {
            return i;
        }
        // The strict comparison keeps the earlier of equals: sample counts 8, 4, 4 choose index 1.
        if (best == -1 || samples < bestSamples)
        {
            best = i;
            bestSamples = samples;
        }
    }
    return best;
}

} // namespace mvImplementation
