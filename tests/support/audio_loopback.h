#pragma once

// Lets audio tests hear what the audio manager plays: an OpenAL Soft loopback device
// is installed as the manager's device, and the test renders the mix into memory and
// runs the audio thread's update pass itself, 100 ms at a time, deterministically.

#include <AL/alc.h>
#include <cstddef>
#include <vector>

namespace VantorraTest
{

constexpr int kLoopbackRate = 44100;
constexpr int kFramesPerStep = kLoopbackRate / 10;

class LoopbackAudio
{
public:
    // Opens the device, makes its context current, sets the listener and creates the
    // jingle as the audio thread does after opening the default device.
    LoopbackAudio();
    // Closes it the way the audio thread does when it ends.
    ~LoopbackAudio();
    LoopbackAudio(const LoopbackAudio&) = delete;
    LoopbackAudio& operator=(const LoopbackAudio&) = delete;

    // Interleaved stereo float samples of the next frames of the mix.
    std::vector<float> Render(std::size_t frames);
    // Renders 100 ms and then runs one update pass; returns the rendered samples.
    std::vector<float> Step();
    // Runs steps for about the given time and returns everything rendered.
    std::vector<float> Run(double seconds);

private:
    ALCdevice* mDevice = nullptr;
};

// Root mean square over interleaved samples.
double Rms(const std::vector<float>& samples);
double Rms(const std::vector<float>& samples, std::size_t firstFrame, std::size_t frameCount);
// Amplitude of one frequency in a stretch of the mix (left channel), by Goertzel's method.
double ToneLevel(const std::vector<float>& samples, double frequency, std::size_t firstFrame,
                 std::size_t frameCount);
// The first and last frame whose left or right sample exceeds the threshold
// (both 0 when none does).
struct AudibleSpan
{
    std::size_t first = 0;
    std::size_t last = 0;
};
AudibleSpan FindAudibleSpan(const std::vector<float>& samples, float threshold);

} // namespace VantorraTest
