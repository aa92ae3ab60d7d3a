/*
 * Generates, filters, shapes, mixes and measures sound held as vectors of double samples at
 * kSampleRate. Random, the oscillator and the filters carry state from one call to the next, so an
 * instance belongs to one signal and must be fed its samples in order. The envelopes are plain
 * functions of a time in seconds. The remaining functions work on whole buffers, in place where
 * they change them; Level builds on PeakOf and MomentaryLoudness, which in turn takes the powers
 * of short weighted windows.
 */
#include "sound_dsp.h"

#include <algorithm>
#include <cmath>

namespace SoundGenerator
{
namespace
{

// Smooths the jump of a saw or square edge over one sample on either side (phase in cycles).
double PolyBlep(double phase, double increment)
{
    // The correction runs from -1 up to 0 after the edge and from 0 up to 1 before it. With
    // increment 0.1, phase 0.05 gives -0.25 and phase 0.95 gives 0.25. The increment must be above
    // 0, as it is the divisor.
    if (phase < increment)
    {
        const double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment)
    {
        const double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Keeps filter tuning off 0 and off half the sample rate, where the sine in the filter formulas
// vanishes and the tangent in SweepFilter grows without bound.
double ClampFrequency(double frequency)
{
    return std::clamp(frequency, 10.0, 0.45 * kSampleRate);
}

} // namespace

std::size_t Frames(double seconds)
{
    // Rounds to the nearest frame. Negative lengths give 0, because casting them to an unsigned
    // type would give a huge count.
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kSampleRate));
}

double Seconds(std::size_t frames)
{
    return static_cast<double>(frames) / kSampleRate;
}

double NoteFrequency(double midiNote)
{
    // Twelve notes double the frequency: 69 gives 440 Hz, 81 gives 880 Hz.
    return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0);
}

double DecibelsToGain(double decibels)
{
    // Divides by 20 because the gain applies to amplitude, not power: -6 gives about 0.5.
    return std::pow(10.0, decibels / 20.0);
}

Random::Random(std::uint64_t seed) : mState(seed) {}

// SplitMix64: the state steps by an odd constant and so visits all 64-bit values before it
// repeats, and the shifts and products scramble each step. Changing any constant changes every
// sound made from a seed.
std::uint64_t Random::NextBits()
{
    mState += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = mState;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Random::Uniform()
{
    // The upper 53 bits fill a double's precision exactly, and the factor is 1 / 2^53, so the
    // result can be 0 but stays below 1.
    return static_cast<double>(NextBits() >> 11) * (1.0 / 9007199254740992.0);
}

double Random::Range(double low, double high)
{
    return low + (high - low) * Uniform();
}

double Random::Bipolar()
{
    return 2.0 * Uniform() - 1.0;
}

std::uint64_t MixSeed(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    // Each argument enters differently, c with its halves swapped, so that small numbers such as
    // indices do not simply cancel each other in the exclusive or.
    Random mixer(a * 0x100000001B3ull ^ (b + 0x9E3779B97F4A7C15ull) ^ (c << 32 | c >> 32));
    return mixer.NextBits();
}

// Keeps just the fraction of the start phase: 1.25 becomes 0.25 and -0.25 becomes 0.75.
Oscillator::Oscillator(Waveform waveform, double startPhase, double pulseWidth)
    : mWaveform(waveform), mPhase(startPhase - std::floor(startPhase)), mPulseWidth(pulseWidth)
{
}

double Oscillator::Next(double frequency)
{
    // At most 0.49 cycles per sample stays below half the sample rate and keeps the two smoothed
    // zones of PolyBlep apart. A negative frequency holds the phase still.
    const double increment = std::clamp(frequency / kSampleRate, 0.0, 0.49);
    double value = 0.0;
    switch (mWaveform)
    {
    case Waveform::Sine:
        value = std::sin(kTwoPi * mPhase);
        break;
    case Waveform::Saw:
        // The saw drops from 1 to -1 where the phase wraps. At phase 0 the correction of -1 lifts
        // the value from -1 to 0, the middle of the jump.
        value = 2.0 * mPhase - 1.0 - (increment > 0.0 ? PolyBlep(mPhase, increment) : 0.0);
        break;
    case Waveform::Square:
    {
        value = mPhase < mPulseWidth ? 1.0 : -1.0;
        if (increment > 0.0)
        {
            // Shifts the phase so the falling edge lies at 0, where PolyBlep expects it: with a
            // pulse width of 0.25, phase 0.25 becomes 0. The rising edge adds its correction, the
            // falling one subtracts it.
            double falling = mPhase + 1.0 - mPulseWidth;
            falling -= std::floor(falling);
            value += PolyBlep(mPhase, increment) - PolyBlep(falling, increment);
        }
        break;
    }
    case Waveform::Triangle:
        // Its harmonics fall with the square of their number, so the plain shape barely aliases.
        value = 4.0 * std::fabs(mPhase - 0.5) - 1.0;
        break;
    }
    mPhase += increment;
    mPhase -= std::floor(mPhase);
    return value;
}

// Dividing by a0 once here saves Process the division on every sample, so the factories below may
// pass their terms unscaled.
Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : mB0(b0 / a0), mB1(b1 / a0), mB2(b2 / a0), mA1(a1 / a0), mA2(a2 / a0)
{
}

Biquad Biquad::LowPass(double frequency, double q)
{
    const double w = kTwoPi * ClampFrequency(frequency) / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    // At 0 Hz the b terms and the a terms both sum to 2 - 2c, so a steady level passes with gain
    // 1.
    return Biquad((1.0 - c) / 2.0, 1.0 - c, (1.0 - c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::HighPass(double frequency, double q)
{
    const double w = kTwoPi * ClampFrequency(frequency) / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    // The b terms sum to 0, so a constant offset is removed entirely.
    return Biquad((1.0 + c) / 2.0, -(1.0 + c), (1.0 + c) / 2.0, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::BandPass(double frequency, double q)
{
    const double w = kTwoPi * ClampFrequency(frequency) / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    // Gain is 1 at the centre frequency and falls off on both sides; a higher q narrows the band.
    return Biquad(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha);
}

Biquad Biquad::Peak(double frequency, double q, double gainDecibels)
{
    const double w = kTwoPi * ClampFrequency(frequency) / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    // Divides by 40 because a works in the numerator and again in the denominator, so the centre
    // gets a squared: 6 dB gives 1.41 and a gain of about 2. At 0 dB both halves are equal and the
    // signal passes unchanged.
    const double a = std::pow(10.0, gainDecibels / 40.0);
    return Biquad(1.0 + alpha * a, -2.0 * c, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * c, 1.0 - alpha / a);
}

// Leaves low frequencies at gain 1 and raises those well above frequency by gainDecibels, again as
// a squared.
Biquad Biquad::HighShelf(double frequency, double gainDecibels)
{
    const double w = kTwoPi * ClampFrequency(frequency) / kSampleRate;
    const double a = std::pow(10.0, gainDecibels / 40.0);
    const double c = std::cos(w);
    const double beta = 2.0 * std::sqrt(a) * std::sin(w) / std::sqrt(2.0);
    return Biquad(a * ((a + 1.0) + (a - 1.0) * c + beta), -2.0 * a * ((a - 1.0) + (a + 1.0) * c),
                  a * ((a + 1.0) + (a - 1.0) * c - beta), (a + 1.0) - (a - 1.0) * c + beta,
                  2.0 * ((a - 1.0) - (a + 1.0) * c), (a + 1.0) - (a - 1.0) * c - beta);
}

double Biquad::Process(double input)
{
    const double output = mB0 * input + mZ1;
    // Must come before the next line, because it needs mZ2 as the previous sample left it.
    mZ1 = mB1 * input - mA1 * output + mZ2;
    mZ2 = mB2 * input - mA2 * output;
    return output;
}

// Resonance 0 gives a damping of 2, without a peak; the cap at 0.98 leaves 0.04, since at 0 the
// filter would ring without end.
SweepFilter::SweepFilter(double resonance) : mDamping(2.0 - 2.0 * std::clamp(resonance, 0.0, 0.98)) {}

SweepFilter::Outputs SweepFilter::Process(double input, double cutoff)
{
    // Retuning costs a tangent; changes under 0.2 % are inaudible, so they keep the last tuning.
    if (std::fabs(cutoff - mLastCutoff) > 0.002 * mLastCutoff)
    {
        mLastCutoff = cutoff;
        // The tangent makes up for the frequency warping of the digital filter, so the cutoff
        // lands where it was asked for.
        mG = std::tan(kPi * ClampFrequency(cutoff) / kSampleRate);
    }
    // These factors solve the feedback for the current sample instead of using the last output,
    // which keeps the filter steady while the cutoff sweeps.
    const double a1 = 1.0 / (1.0 + mG * (mG + mDamping));
    const double a2 = mG * a1;
    const double a3 = mG * a2;
    const double v3 = input - mState2;
    const double v1 = a1 * mState1 + a2 * v3;
    const double v2 = mState2 + a2 * mState1 + a3 * v3;
    mState1 = 2.0 * v1 - mState1;
    mState2 = 2.0 * v2 - mState2;
    // Low, band and high part, in this order. Low plus high plus mDamping times band gives the
    // input back.
    return Outputs{v2, v1, input - mDamping * v1 - v2};
}

// After a jump of the input the output covers about 63 % of the way in 1 / (2 pi cutoff) seconds.
OnePole::OnePole(double cutoff) : mCoefficient(1.0 - std::exp(-kTwoPi * cutoff / kSampleRate)) {}

double OnePole::Process(double input)
{
    mState += mCoefficient * (input - mState);
    return mState;
}

// A straight rise to 1, then an exponential fall in which decay is the time to reach about 37 %,
// not the full length. An attack of 0 starts at 1 and skips the division.
double AttackDecay(double time, double attack, double decay)
{
    if (time < 0.0)
    {
        return 0.0;
    }
    if (time < attack)
    {
        return time / attack;
    }
    return std::exp(-(time - attack) / decay);
}

double Adsr(double time, double attack, double decay, double sustain, double release, double noteLength)
{
    auto held = [&](double t)
    {
        if (t < attack)
        {
            return t / attack;
        }
        return sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
    };
    if (time < 0.0)
    {
        return 0.0;
    }
    if (time < noteLength)
    {
        return held(time);
    }
    // The release starts from the level reached at noteLength, so short notes do not jump: with an
    // attack of 0.1 and a length of 0.05 it falls from 0.5.
    return held(noteLength) * std::exp(-(time - noteLength) / release);
}

// from may be greater than to, which turns the rise into a fall, as FadeOut uses it. The two must
// differ, since their distance is the divisor.
double SmoothStep(double time, double from, double to)
{
    const double x = std::clamp((time - from) / (to - from), 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * x);
}

// Adds what overlaps and never lengthens the destination. Offsets are signed so a source may begin
// before it: with offset -3 its first three samples are skipped and the fourth lands on index 0.
void MixInto(Signal& destination, const Signal& source, long long offset, double gain)
{
    const long long size = static_cast<long long>(destination.size());
    for (std::size_t i = 0; i < source.size(); ++i)
    {
        const long long target = offset + static_cast<long long>(i);
        if (target >= size)
        {
            break;
        }
        if (target >= 0)
        {
            destination[static_cast<std::size_t>(target)] += gain * source[i];
        }
    }
}

void MixInto(StereoSignal& destination, const Signal& source, long long offset, double gain, double pan)
{
    // Constant power: the sum of the squared channel gains stays 1 across the field.
    const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    // Pan 0 gives both sides about 0.71, -1 gives everything to the left. Both channels must
    // already have their length.
    MixInto(destination.left, source, offset, gain * std::cos(angle));
    MixInto(destination.right, source, offset, gain * std::sin(angle));
}

void FadeIn(Signal& signal, double seconds)
{
    const std::size_t frames = std::min(signal.size(), Frames(seconds));
    for (std::size_t i = 0; i < frames; ++i)
    {
        signal[i] *= SmoothStep(static_cast<double>(i), 0.0, static_cast<double>(frames));
    }
}

void FadeOut(Signal& signal, double seconds)
{
    const std::size_t frames = std::min(signal.size(), Frames(seconds));
    const std::size_t start = signal.size() - frames;
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Runs SmoothStep backwards from frames to 0, so the first faded sample keeps its level
        // and the last ends near silence.
        signal[start + i] *= SmoothStep(static_cast<double>(i), static_cast<double>(frames), 0.0);
    }
}

void RemoveRumble(Signal& signal)
{
    Biquad highPass = Biquad::HighPass(20.0);
    for (double& sample : signal)
    {
        sample = highPass.Process(sample);
    }
}

double PeakOf(const Signal& signal)
{
    double peak = 0.0;
    for (double sample : signal)
    {
        peak = std::max(peak, std::fabs(sample));
    }
    return peak;
}

double PeakOf(const StereoSignal& signal)
{
    return std::max(PeakOf(signal.left), PeakOf(signal.right));
}

void NormalisePeak(Signal& signal, double peak)
{
    const double current = PeakOf(signal);
    // Silence stays as it is, since there is no peak to divide by.
    if (current > 0.0)
    {
        for (double& sample : signal)
        {
            sample *= peak / current;
        }
    }
}

void NormalisePeak(StereoSignal& signal, double peak)
{
    const double current = PeakOf(signal);
    if (current > 0.0)
    {
        // Both channels get the same factor, taken from the louder one, so the stereo balance
        // stays.
        for (Signal* channel : {&signal.left, &signal.right})
        {
            for (double& sample : *channel)
            {
                sample *= peak / current;
            }
        }
    }
}

namespace
{

// Mean power of the weighted signal in each 100 ms window, stepped by 10 ms.
std::vector<double> WindowPowers(const Signal& signal)
{
    // The shelf lifts the treble and the high-pass thins the bass, roughly as the ear weighs them.
    Biquad shelf = Biquad::HighShelf(1500.0, 4.0);
    Biquad highPass = Biquad::HighPass(60.0, 0.5);
    Signal weighted(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        weighted[i] = highPass.Process(shelf.Process(signal[i]));
    }
    const std::size_t window = Frames(0.1);
    const std::size_t hop = Frames(0.01);
    std::vector<double> powers;
    // The first window is taken even when the signal is shorter or empty, so the result has at
    // least one entry, which max_element in MomentaryLoudness needs. The sum is still divided by
    // the full window, so a 50 ms sound counts for half the power of a lasting one.
    for (std::size_t start = 0; start == 0 || start + window <= weighted.size(); start += hop)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < std::min(weighted.size(), start + window); ++i)
        {
            sum += weighted[i] * weighted[i];
        }
        powers.push_back(sum / static_cast<double>(window));
    }
    return powers;
}

} // namespace

double MomentaryLoudness(const Signal& signal)
{
    const std::vector<double> powers = WindowPowers(signal);
    return std::sqrt(*std::max_element(powers.begin(), powers.end()));
}

double MomentaryLoudness(const StereoSignal& signal)
{
    if (signal.right.empty())
    {
        return MomentaryLoudness(signal.left);
    }
    const std::vector<double> left = WindowPowers(signal.left);
    const std::vector<double> right = WindowPowers(signal.right);
    double loudest = 0.0;
    for (std::size_t i = 0; i < std::min(left.size(), right.size()); ++i)
    {
        // Averages the powers of both channels in the same window, so equal channels measure the
        // same as one mono signal.
        loudest = std::max(loudest, 0.5 * (left[i] + right[i]));
    }
    return std::sqrt(loudest);
}

void Level(Signal& signal, double peak, double loudness)
{
    const double currentPeak = PeakOf(signal);
    const double currentLoudness = MomentaryLoudness(signal);
    if (currentPeak > 0.0 && currentLoudness > 0.0)
    {
        // The smaller gain respects both limits. With a peak of 0.5 against 0.9 and a loudness of
        // 0.2 against 0.3 the gains are 1.8 and 1.5; 1.5 is used and the peak becomes 0.75.
        const double gain = std::min(peak / currentPeak, loudness / currentLoudness);
        for (double& sample : signal)
        {
            sample *= gain;
        }
    }
}

void Level(StereoSignal& signal, double peak, double loudness)
{
    const double currentPeak = PeakOf(signal);
    const double currentLoudness = MomentaryLoudness(signal);
    if (currentPeak > 0.0 && currentLoudness > 0.0)
    {
        const double gain = std::min(peak / currentPeak, loudness / currentLoudness);
        for (Signal* channel : {&signal.left, &signal.right})
        {
            for (double& sample : *channel)
            {
                sample *= gain;
            }
        }
    }
}

// Small values pass almost unchanged and large ones level off at 1 / drive, so a drive of 2 limits
// the result to 0.5. drive must not be 0.
double SoftClip(double value, double drive)
{
    return std::tanh(drive * value) / drive;
}

void TrimTail(Signal& signal, double threshold, double fade)
{
    // The threshold is a fraction of the signal's own peak, so quiet and loud sounds are cut
    // alike.
    const double limit = threshold * PeakOf(signal);
    std::size_t last = 0;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        if (std::fabs(signal[i]) > limit)
        {
            last = i;
        }
    }
    // Keeps half the fade after the last loud sample, so a fade of 0.02 s begins about 0.01 s
    // before that sample. The minimum keeps resize from adding samples when the sound ends sooner.
    signal.resize(std::min(signal.size(), last + 1 + Frames(fade) / 2));
    FadeOut(signal, fade);
}

} // namespace SoundGenerator
