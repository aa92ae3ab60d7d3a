#pragma once

// The building blocks every generated sound is made of: a deterministic random source, oscillators,
// filters, envelopes and whole-signal helpers. Everything works in double precision on mono signals at
// one sample rate, and nothing depends on the clock or on global state, so a recipe gives the same
// samples on every run.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace SoundGenerator
{

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Signal = std::vector<double>;

struct StereoSignal
{
    Signal left;
    Signal right;
};

// Whole frames in a duration, rounded to the nearest frame.
std::size_t Frames(double seconds);
double Seconds(std::size_t frames);
// Equal temperament around A4 = MIDI note 69 = 440 Hz.
double NoteFrequency(double midiNote);
double DecibelsToGain(double decibels);

// SplitMix64: small, fast and the same everywhere.
class Random
{
public:
    explicit Random(std::uint64_t seed);
    std::uint64_t NextBits();
    // [0, 1)
    double Uniform();
    double Range(double low, double high);
    // [-1, 1)
    double Bipolar();

private:
    std::uint64_t mState;
};

// A seed mixed from a few numbers, for voices that must sound alike wherever they are rendered.
std::uint64_t MixSeed(std::uint64_t a, std::uint64_t b, std::uint64_t c = 0);

enum class Waveform
{
    Sine,
    Saw,
    Square,
    Triangle
};

// A band-limited oscillator (polynomial steps at the edges of the saw and square).
class Oscillator
{
public:
    explicit Oscillator(Waveform waveform, double startPhase = 0.0, double pulseWidth = 0.5);
    double Next(double frequency);
    double Phase() const { return mPhase; }

private:
    Waveform mWaveform;
    double mPhase;
    double mPulseWidth;
    double mTriangleState = 0.0;
};

// Biquad filters after the well-known cookbook formulas, transposed direct form II.
class Biquad
{
public:
    static Biquad LowPass(double frequency, double q = 0.7071);
    static Biquad HighPass(double frequency, double q = 0.7071);
    // Unit gain at the centre frequency.
    static Biquad BandPass(double frequency, double q);
    static Biquad Peak(double frequency, double q, double gainDecibels);
    static Biquad HighShelf(double frequency, double gainDecibels);
    double Process(double input);

private:
    Biquad(double b0, double b1, double b2, double a0, double a1, double a2);
    double mB0, mB1, mB2, mA1, mA2;
    double mZ1 = 0.0;
    double mZ2 = 0.0;
};

// State-variable filter (trapezoidal integrators) whose cutoff may move every sample without blowing up.
class SweepFilter
{
public:
    struct Outputs
    {
        double low;
        double band;
        double high;
    };
    // resonance 0 (none) to just below 1 (ringing).
    explicit SweepFilter(double resonance);
    Outputs Process(double input, double cutoff);

private:
    double mDamping;
    double mState1 = 0.0;
    double mState2 = 0.0;
    double mLastCutoff = -1.0;
    double mG = 0.0;
};

// One-pole smoothing low-pass, for gentle tilts and for control signals.
class OnePole
{
public:
    explicit OnePole(double cutoff);
    double Process(double input);

private:
    double mCoefficient;
    double mState = 0.0;
};

// Linear attack to 1, then exponential decay with the time constant `decay` (seconds).
double AttackDecay(double time, double attack, double decay);
// Attack, decay towards the sustain level, and an exponential release once `noteLength` has passed.
double Adsr(double time, double attack, double decay, double sustain, double release, double noteLength);
// Raised-cosine ramp from 0 at `from` to 1 at `to` (or the reverse when from > to).
double SmoothStep(double time, double from, double to);

// Adds source into destination from the frame `offset` (which may be negative), growing nothing.
void MixInto(Signal& destination, const Signal& source, long long offset, double gain);
void MixInto(StereoSignal& destination, const Signal& source, long long offset, double gain, double pan);
void FadeIn(Signal& signal, double seconds);
void FadeOut(Signal& signal, double seconds);
// Removes the offset and the inaudible lows below about 20 Hz.
void RemoveRumble(Signal& signal);
double PeakOf(const Signal& signal);
double PeakOf(const StereoSignal& signal);
// Scales the signal so its largest magnitude is `peak` (a silent signal stays silent).
void NormalisePeak(Signal& signal, double peak);
void NormalisePeak(StereoSignal& signal, double peak);
// How loud a signal sounds at its loudest moment: the largest root mean square over 100 ms windows of
// the signal weighted like the ear (less weight to the deep lows, a little more to the presence range).
// A stereo signal counts the mean of its two channels' powers.
double MomentaryLoudness(const Signal& signal);
double MomentaryLoudness(const StereoSignal& signal);
// Scales the signal so that its peak is `peak`, or less when that would make it louder than `loudness`.
void Level(Signal& signal, double peak, double loudness);
void Level(StereoSignal& signal, double peak, double loudness);
// Gentle saturation that keeps small signals as they are and rounds off the peaks.
double SoftClip(double value, double drive);
// Cuts the end where the signal has fallen below `threshold` of its peak for good, then fades the last
// `fade` seconds so it stops without a click.
void TrimTail(Signal& signal, double threshold, double fade);

} // namespace SoundGenerator
