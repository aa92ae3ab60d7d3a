#pragma once

// Layers that the one-off sounds are assembled from: swept sine thumps, filtered noise bursts, struck
// resonant modes (metal, wood), crackle, tones and rumble. Each returns a mono signal starting at its
// onset; a recipe mixes them at offsets.

#include "sound_dsp.h"

#include <cstdint>
#include <vector>

namespace SoundGenerator
{

// A sine whose pitch falls exponentially from `startFrequency` towards `endFrequency`.
struct ThumpSettings
{
    double startFrequency = 120.0;
    double endFrequency = 50.0;
    double sweepTime = 0.05; // time constant of the fall, seconds
    double attack = 0.002;
    double decay = 0.2; // time constant, seconds
    double seconds = 1.0;
};
Signal Thump(const ThumpSettings& settings);

// White noise through a resonant low-pass (or band-pass) whose cutoff glides exponentially from
// `startCutoff` to `endCutoff`, with an attack and an exponential decay.
struct NoiseSettings
{
    double seconds = 1.0;
    double attack = 0.001;
    double decay = 0.2;
    double startCutoff = 8000.0;
    double endCutoff = 8000.0;
    double sweepTime = 0.1;
    double resonance = 0.1;
    bool bandPass = false;
    double highPass = 0.0; // 0 for none
    std::uint64_t seed = 1;
};
Signal NoiseBurst(const NoiseSettings& settings);

// Struck resonant modes: the ring of metal, wood or glass.
struct Mode
{
    double frequency;
    double level;
    double decay; // time constant, seconds
};
Signal StruckModes(const std::vector<Mode>& modes, double seconds, double attack);

// Random clicks whose rate falls off over time, band-passed around `centre`: debris, splinters, sparks.
struct CrackleSettings
{
    double seconds = 1.0;
    double rate = 60.0;      // clicks per second at the start
    double rateDecay = 0.4;  // time constant of the falling rate, seconds
    double clickDecay = 0.002;
    double centre = 2500.0;
    double bandwidth = 1.0; // filter Q
    std::uint64_t seed = 1;
};
Signal Crackle(const CrackleSettings& settings);

// A tone gliding exponentially between two frequencies over `glideTime`, with attack and release ramps.
struct ToneSettings
{
    Waveform waveform = Waveform::Sine;
    double startFrequency = 440.0;
    double endFrequency = 440.0;
    double glideTime = 0.0;
    double seconds = 0.2;
    double attack = 0.003;
    double release = 0.02;
    double lowPass = 0.0; // 0 for none
};
Signal Tone(const ToneSettings& settings);

// Low rolling noise whose level wanders slowly: the tail of a large blast.
struct RumbleSettings
{
    double seconds = 2.0;
    double cutoff = 150.0;
    double attack = 0.05;
    double decay = 1.0;
    double wander = 0.5; // depth of the slow level changes, 0 to 1
    std::uint64_t seed = 1;
};
Signal Rumble(const RumbleSettings& settings);

// Adds `layer` into `mix` at `atSeconds`, growing the mix when the layer runs past its end.
void Layer(Signal& mix, const Signal& layer, double gain, double atSeconds = 0.0);
// The mono sum of a reverb's two sides, for sounds that need a sense of space.
Signal Room(const Signal& dry, double roomSize, double damping);

// The finishing steps every one-off sound gets: lows below 20 Hz removed, saturation, the silent end
// cut off with a short fade, and the level set: the peak at the common level, or lower where the sound
// would otherwise be louder than `loudnessDecibels` (see MomentaryLoudness). Big blasts pass kLoudest.
void FinishOneShot(Signal& signal, double drive, double maximumSeconds, double loudnessDecibels);

// The peak level shared by every generated file (-1 dBFS).
constexpr double kCommonPeak = 0.891;
// Loudness targets (momentary loudness, dBFS). Positional sounds take their volume from the distance
// alone, so their files carry the balance: blasts loudest, hard knocks next, signals and mechanics
// below, the interface and the continuous loops lower still.
constexpr double kLoudest = 0.0;
constexpr double kImpactLoudness = -9.0;
constexpr double kSignalLoudness = -11.0;
constexpr double kSoftLoudness = -12.0;
constexpr double kInterfaceLoudness = -12.0;
constexpr double kTickLoudness = -14.0;
constexpr double kLoopLoudness = -13.0;
constexpr double kMusicLoudness = -12.0;

} // namespace SoundGenerator
