#include "sound_reverb.h"

#include <array>
#include <future>

namespace SoundGenerator
{
namespace
{

// Delay lengths in frames at 44.1 kHz: mutually prime-ish so the echoes never line up into a tone.
constexpr std::array<std::size_t, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> kAllPassLengths = {556, 441, 341, 225};
// The right channel's lines are this much longer, which decorrelates the two sides.
constexpr std::size_t kStereoSpread = 23;

class Comb
{
public:
    Comb(std::size_t length, double feedback, double damping)
        : mBuffer(length, 0.0), mFeedback(feedback), mDamping(damping)
    {
    }

    double Process(double input)
    {
        const double output = mBuffer[mIndex];
        mStore = output * (1.0 - mDamping) + mStore * mDamping;
        mBuffer[mIndex] = input + mStore * mFeedback;
        mIndex = (mIndex + 1) % mBuffer.size();
        return output;
    }

private:
    Signal mBuffer;
    double mFeedback;
    double mDamping;
    double mStore = 0.0;
    std::size_t mIndex = 0;
};

class AllPass
{
public:
    explicit AllPass(std::size_t length) : mBuffer(length, 0.0) {}

    double Process(double input)
    {
        const double buffered = mBuffer[mIndex];
        const double output = buffered - input;
        mBuffer[mIndex] = input + buffered * 0.5;
        mIndex = (mIndex + 1) % mBuffer.size();
        return output;
    }

private:
    Signal mBuffer;
    std::size_t mIndex = 0;
};

Signal ReverbChannel(const Signal& input, const ReverbSettings& settings, std::size_t spread)
{
    const double feedback = 0.7 + 0.28 * settings.roomSize;
    const double damping = 0.4 * settings.damping;
    std::vector<Comb> combs;
    for (std::size_t length : kCombLengths)
    {
        combs.emplace_back(length + spread, feedback, damping);
    }
    std::vector<AllPass> allPasses;
    for (std::size_t length : kAllPassLengths)
    {
        allPasses.emplace_back(length + spread);
    }
    Signal output(input.size(), 0.0);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const double x = input[i] * 0.015;
        double sum = 0.0;
        for (Comb& comb : combs)
        {
            sum += comb.Process(x);
        }
        for (AllPass& allPass : allPasses)
        {
            sum = allPass.Process(sum);
        }
        output[i] = sum;
    }
    return output;
}

} // namespace

StereoSignal Reverberate(const Signal& input, const ReverbSettings& settings)
{
    // The two sides are independent: the second one runs alongside.
    std::future<Signal> right =
        std::async(std::launch::async, [&] { return ReverbChannel(input, settings, kStereoSpread); });
    const Signal a = ReverbChannel(input, settings, 0);
    const Signal b = right.get();
    // Mixing a little of each side into the other narrows the image as the width falls.
    const double wet1 = 0.5 + 0.5 * settings.width;
    const double wet2 = 0.5 - 0.5 * settings.width;
    StereoSignal output{Signal(input.size()), Signal(input.size())};
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        output.left[i] = a[i] * wet1 + b[i] * wet2;
        output.right[i] = b[i] * wet1 + a[i] * wet2;
    }
    return output;
}

StereoSignal PingPongEcho(const Signal& input, const EchoSettings& settings)
{
    StereoSignal output{Signal(input.size(), 0.0), Signal(input.size(), 0.0)};
    if (settings.delayFrames == 0)
    {
        return output;
    }
    Signal left(settings.delayFrames, 0.0);
    Signal right(settings.delayFrames, 0.0);
    OnePole leftTone(settings.toneCutoff);
    OnePole rightTone(settings.toneCutoff);
    std::size_t index = 0;
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        const double fromLeft = left[index];
        const double fromRight = right[index];
        // The input enters on the left; each line feeds the other, so the repeats cross the field.
        left[index] = leftTone.Process(input[i] + fromRight * settings.feedback);
        right[index] = rightTone.Process(fromLeft * settings.feedback);
        output.left[i] = fromLeft;
        output.right[i] = fromRight;
        index = (index + 1) % settings.delayFrames;
    }
    return output;
}

} // namespace SoundGenerator
