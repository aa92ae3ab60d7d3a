#pragma once

// Room and echo effects for the music and the larger one-off sounds: a stereo reverb of parallel
// damped comb filters followed by all-pass diffusers, and a ping-pong echo. Both are linear and
// time-invariant, so a signal that repeats gives a reverberated signal that repeats once its tail has
// settled; the looping music relies on that.

#include "sound_dsp.h"

namespace SoundGenerator
{

struct ReverbSettings
{
    double roomSize = 0.75; // 0 (small) to 1 (hall)
    double damping = 0.4;   // 0 (bright) to 1 (dull)
    double width = 1.0;     // 0 (mono) to 1 (wide)
};

// Returns the wet signal only (no dry part) for a mono input.
StereoSignal Reverberate(const Signal& input, const ReverbSettings& settings);

struct EchoSettings
{
    std::size_t delayFrames = 0;
    double feedback = 0.35;
    double toneCutoff = 3500.0; // each repeat is darker than the last
};

// Returns the wet signal only: repeats alternate between the left and the right channel.
StereoSignal PingPongEcho(const Signal& input, const EchoSettings& settings);

} // namespace SoundGenerator
