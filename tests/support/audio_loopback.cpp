/*
 * Renders the audio manager's mix into memory and measures it. Constructing a LoopbackAudio puts a
 * loopback device and its context into the shared audio state; destroying it closes them. In
 * between, Run repeats Step, which renders a block through Render and then runs one update pass.
 * The measuring functions take the interleaved stereo floats this yields and count positions in
 * frames of two floats.
 */
#include "support/audio_loopback.h"

#include "moravel/audio/implementation/mvi_audio_state.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <cmath>
#include <mutex>
#include <stdexcept>

namespace VantorraTest
{
namespace
{

LPALCLOOPBACKOPENDEVICESOFT LoopbackOpen()
{
    return reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
}

LPALCRENDERSAMPLESSOFT RenderSamples()
{
    return reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
}

} // namespace

LoopbackAudio::LoopbackAudio()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") || LoopbackOpen() == nullptr)
    {
        throw std::runtime_error("ALC_SOFT_loopback is not available");
    }
    mDevice = LoopbackOpen()(nullptr);
    // Pairs of key and value, ended by a 0. Stereo float has to match Render, which provides room
    // for two floats per frame.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 kLoopbackRate,
                                 0};
    ALCcontext* context = mDevice ? alcCreateContext(mDevice, attributes) : nullptr;
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE)
    {
        throw std::runtime_error("cannot open the loopback device");
    }
    // Device, context and jingle handle change under one lock, so no other holder of it sees a
    // device without its context.
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    mvImplementation::theAudioState->mDevice = mDevice;
    mvImplementation::theAudioState->mContext = context;
    mvImplementation::theJingleHandle = Moravel::Audio::AudioHandle::InvalidHandle();
    mvImplementation::PrepareOpenedDevice();
}

LoopbackAudio::~LoopbackAudio()
{
    mvImplementation::CloseAudioDevice();
    mvImplementation::theJingleHandle = Moravel::Audio::AudioHandle::InvalidHandle();
}

std::vector<float> LoopbackAudio::Render(std::size_t frames)
{
    std::vector<float> samples(frames * 2);
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    RenderSamples()(mDevice, samples.data(), static_cast<ALCsizei>(frames));
    return samples;
}

std::vector<float> LoopbackAudio::Step()
{
    // Rendering comes first because a loopback device advances only as it is rendered: the update
    // pass then finds the players 100 ms further on.
    std::vector<float> samples = Render(kFramesPerStep);
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    mvImplementation::UpdateAudioPlayers();
    return samples;
}

std::vector<float> LoopbackAudio::Run(double seconds)
{
    std::vector<float> all;
    // Rounds to whole steps: 0.25 s gives 2.5 and so 3 steps, while 0.04 s gives none and an empty
    // result.
    const int steps = static_cast<int>(std::lround(seconds * 10.0));
    for (int i = 0; i < steps; ++i)
    {
        const std::vector<float> block = Step();
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

double Rms(const std::vector<float>& samples)
{
    return Rms(samples, 0, samples.size() / 2);
}

double Rms(const std::vector<float>& samples, std::size_t firstFrame, std::size_t frameCount)
{
    double sum = 0.0;
    std::size_t count = 0;
    // A stretch reaching past the end is cut short, and the mean covers just the samples read.
    for (std::size_t i = firstFrame * 2; i < (firstFrame + frameCount) * 2 && i < samples.size(); ++i)
    {
        sum += double(samples[i]) * samples[i];
        ++count;
    }
    return count ? std::sqrt(sum / count) : 0.0;
}

double ToneLevel(const std::vector<float>& samples, double frequency, std::size_t firstFrame,
                 std::size_t frameCount)
{
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / kLoopbackRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    std::size_t used = 0;
    for (std::size_t frame = firstFrame; frame < firstFrame + frameCount && frame * 2 < samples.size();
         ++frame)
    {
        const double current = samples[frame * 2] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
        ++used;
    }
    if (used == 0)
    {
        return 0.0;
    }
    const double power =
        previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A sine of amplitude A over N frames leaves a magnitude of about A * N / 2, which is undone
    // here: 0.5 over 4410 frames gives 1102.5, and 2 * 1102.5 / 4410 is 0.5 again. fmax keeps a
    // rounding error below zero out of the root.
    return 2.0 * std::sqrt(std::fmax(power, 0.0)) / used;
}

AudibleSpan FindAudibleSpan(const std::vector<float>& samples, float threshold)
{
    AudibleSpan span;
    bool found = false;
    for (std::size_t frame = 0; frame * 2 + 1 < samples.size(); ++frame)
    {
        if (std::fabs(samples[frame * 2]) > threshold || std::fabs(samples[frame * 2 + 1]) > threshold)
        {
            // The first loud frame stays while last moves on, so a single loud frame 7 gives 7 and
            // 7.
            span.first = found ? span.first : frame;
            span.last = frame;
            found = true;
        }
    }
    return span;
}

} // namespace VantorraTest
