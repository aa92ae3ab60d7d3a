/*
 * Renders four mono loops of two seconds each, three engine layers and a tyre squeal, identical on
 * every run. An engine layer fills in an EngineRecipe and hands it to RenderEngine, which lays
 * pulses and noise on the loop, filters them and saturates the result. The squeal mixes wavering
 * sines with filtered noise and shares the same loop filtering and saturation. Events past either
 * end of the loop wrap round and filters run one lap before their output is kept, so a new stage
 * has to be periodic as well or the seam becomes audible.
 */
#include "sound_engine.h"

#include "sound_layers.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace SoundGenerator
{
namespace
{

// One resonant path beside the direct one. BandPass has unit gain at its centre, so level is the
// gain of this path at frequency.
struct Resonance
{
    double frequency;
    double q;
    double level;
};

// What sets one engine layer apart from another. The cylinder levels start at zero and scale both
// pulses and noise, so a recipe that leaves them out renders silence.
struct EngineRecipe
{
    double firingRate = 60.0;                // firings per second at pitch 1
    std::array<double, 4> cylinders{};       // level of each cylinder's firing, in firing order
    double levelJitter = 0.05;               // random variation of each firing's level
    double timingJitter = 0.0002;            // random variation of each firing's time, seconds
    double puffSeconds = 0.001;              // width of one exhaust pressure pulse
    double directLevel = 1.0;                // the pulse train itself, unfiltered
    std::vector<Resonance> resonances;       // the exhaust and body resonances it excites
    double noiseLevel = 0.2;                 // combustion noise after each firing
    double noiseDecay = 0.003;
    double lowPass = 2000.0;
    double highPass = 40.0;
    double drive = 2.0;
    std::uint64_t seed = 1;
};

// Index of a frame on the loop, for positions before its start or past its end.
std::size_t Wrap(long long frame, std::size_t length)
{
    // The length is made signed first, because a negative frame mixed with an unsigned size would
    // turn into a huge positive number. A negative frame leaves a negative remainder, hence the
    // added size: -3 on 88200 frames becomes 88197. The length must not be zero.
    const long long size = static_cast<long long>(length);
    return static_cast<std::size_t>(((frame % size) + size) % size);
}

// Runs a stateful filter chain round the loop twice and keeps the second lap: the first leaves every
// filter in the state the loop's end hands to its beginning, so the output repeats seamlessly.
template <typename Chain> Signal ProcessAroundLoop(const Signal& input, Chain chain)
{
    // The lambdas passed in capture their filters by reference, so both laps advance the same
    // filter objects. One lap of settling suffices as long as the filters' ringing dies away
    // within the loop's length.
    for (double sample : input)
    {
        chain(sample);
    }
    Signal output(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        output[i] = chain(input[i]);
    }
    return output;
}

// Normalising first makes drive act equally whatever level the filters left. Clipping treats each
// sample alone and the scaling is constant, so the seam is undisturbed. Level comes last because
// clipping changes both peak and loudness.
void Saturate(Signal& signal, double drive)
{
    NormalisePeak(signal, 1.0);
    for (double& sample : signal)
    {
        sample = SoftClip(sample, drive);
    }
    Level(signal, kCommonPeak, DecibelsToGain(kLoopLoudness));
}

Signal FiringExcitation(const EngineRecipe& recipe, std::size_t loopFrames)
{
    const double firings = recipe.firingRate * kEngineLoopSeconds;
    const long long count = std::llround(firings);
    // The cylinder pattern spans four firings, so the last firing leads into cylinder 0 only if
    // the count is a multiple of four. At 56 Hz the loop holds 112 firings, or 28 cycles; 57 Hz
    // would give 114 and throw. The tolerance absorbs floating-point rounding.
    if (std::fabs(firings - static_cast<double>(count)) > 1e-9 || count % 4 != 0)
    {
        throw std::invalid_argument("an engine loop must hold whole four-cylinder cycles");
    }
    Random random(recipe.seed);
    Random noise(recipe.seed ^ 0x5A5A5A5Aull);
    Signal pulses(loopFrames, 0.0);
    Signal noiseEnvelope(loopFrames, 0.0);
    const double width = recipe.puffSeconds * kSampleRate;
    // Six time constants, by which the envelope has fallen to about 0.25 percent. A decay of 0.005
    // s gives 1323 frames, more than the 787.5 between firings at 56 Hz, so neighbouring tails
    // overlap and add up.
    const long long noiseFrames = static_cast<long long>(Frames(6.0 * recipe.noiseDecay));
    for (long long k = 0; k < count; ++k)
    {
        // Even spacing plus jitter, kept in fractions of a frame. A jitter of 0.0005 s moves a
        // firing by up to 22 frames, so firing 0 can land before the loop's start and rely on
        // Wrap. This draw precedes the level draw; swapping them changes the sound for the same
        // seed.
        const double position = static_cast<double>(k) * static_cast<double>(loopFrames) / static_cast<double>(count) +
                                recipe.timingJitter * kSampleRate * random.Bipolar();
        const double level = recipe.cylinders[static_cast<std::size_t>(k % 4)] *
                             (1.0 + recipe.levelJitter * random.Bipolar());
        const long long first = static_cast<long long>(std::floor(position));
        for (long long n = first; n <= first + static_cast<long long>(std::ceil(width)) + 1; ++n)
        {
            const double tau = static_cast<double>(n) - position;
            if (tau >= 0.0 && tau <= width)
            {
                // A raised cosine that is 0 at both ends and reaches level halfway, so a pulse
                // starts and stops without a step. A puff of 0.0025 s is 110.25 frames wide.
                pulses[Wrap(n, loopFrames)] += level * (0.5 - 0.5 * std::cos(kTwoPi * tau / width));
            }
        }
        for (long long n = 0; n < noiseFrames; ++n)
        {
            noiseEnvelope[Wrap(first + n, loopFrames)] +=
                level * std::exp(-static_cast<double>(n) / (recipe.noiseDecay * kSampleRate));
        }
    }
    Signal excitation(loopFrames);
    for (std::size_t i = 0; i < loopFrames; ++i)
    {
        excitation[i] = pulses[i] + recipe.noiseLevel * noiseEnvelope[i] * noise.Bipolar();
    }
    return excitation;
}

Signal RenderEngine(const EngineRecipe& recipe)
{
    const std::size_t loopFrames = Frames(kEngineLoopSeconds);
    const Signal excitation = FiringExcitation(recipe, loopFrames);
    std::vector<Biquad> resonators;
    for (const Resonance& resonance : recipe.resonances)
    {
        resonators.push_back(Biquad::BandPass(resonance.frequency, resonance.q));
    }
    Biquad lowPass1 = Biquad::LowPass(recipe.lowPass);
    Biquad lowPass2 = Biquad::LowPass(recipe.lowPass);
    Biquad highPass = Biquad::HighPass(recipe.highPass);
    // The resonators all hear the same excitation in parallel and join the direct path before the
    // shared filters. Two low-passes in series make the cut steeper. The resonators and
    // recipe.resonances share an index, so their order must match.
    Signal signal = ProcessAroundLoop(excitation,
                                      [&](double x)
                                      {
                                          double y = recipe.directLevel * x;
                                          for (std::size_t i = 0; i < resonators.size(); ++i)
                                          {
                                              y += recipe.resonances[i].level * resonators[i].Process(x);
                                          }
                                          return highPass.Process(lowPass2.Process(lowPass1.Process(y)));
                                      });
    Saturate(signal, recipe.drive);
    return signal;
}

} // namespace

// The darkest layer, with the widest pulses, the lowest resonances and the most jitter of the
// three.
Signal EngineLayerLow()
{
    EngineRecipe recipe;
    recipe.firingRate = kEngineFiringRateA;
    // Uneven cylinders and loose timing give the idle its lumpy burble.
    recipe.cylinders = {1.0, 0.78, 0.92, 0.7};
    recipe.levelJitter = 0.14;
    recipe.timingJitter = 0.0005;
    recipe.puffSeconds = 0.0025;
    recipe.directLevel = 0.4;
    recipe.resonances = {{95.0, 2.5, 1.3}, {240.0, 3.5, 0.8}, {480.0, 4.0, 0.35}};
    recipe.noiseLevel = 0.25;
    recipe.noiseDecay = 0.005;
    recipe.lowPass = 800.0;
    recipe.highPass = 28.0;
    recipe.drive = 2.2;
    recipe.seed = 101;
    return RenderEngine(recipe);
}

// Sits between the other two in brightness and roughness: 156 firings, or 39 cycles, about 565
// frames apart.
Signal EngineLayerMiddle()
{
    EngineRecipe recipe;
    recipe.firingRate = kEngineFiringRateB;
    recipe.cylinders = {1.0, 0.86, 0.95, 0.82};
    recipe.levelJitter = 0.09;
    recipe.timingJitter = 0.0003;
    recipe.puffSeconds = 0.0014;
    recipe.directLevel = 0.35;
    recipe.resonances = {{170.0, 3.0, 0.9}, {410.0, 4.0, 0.8}, {930.0, 5.0, 0.5}, {1800.0, 6.0, 0.2}};
    recipe.noiseLevel = 0.35;
    recipe.noiseDecay = 0.004;
    recipe.lowPass = 2400.0;
    recipe.highPass = 50.0;
    recipe.drive = 2.4;
    recipe.seed = 202;
    return RenderEngine(recipe);
}

// The brightest and steadiest layer: 196 firings, or 49 cycles, 450 frames apart. Its pulses
// narrow to about 35 frames, which keeps them distinct and richer in highs.
Signal EngineLayerHigh()
{
    EngineRecipe recipe;
    recipe.firingRate = kEngineFiringRateC;
    recipe.cylinders = {1.0, 0.93, 0.98, 0.9};
    recipe.levelJitter = 0.06;
    recipe.timingJitter = 0.00015;
    recipe.puffSeconds = 0.0008;
    recipe.directLevel = 0.3;
    recipe.resonances = {{290.0, 3.0, 0.6}, {780.0, 4.0, 0.9}, {1650.0, 5.0, 0.6}, {3100.0, 6.0, 0.3}};
    recipe.noiseLevel = 0.45;
    recipe.noiseDecay = 0.003;
    recipe.lowPass = 5000.0;
    recipe.highPass = 100.0;
    recipe.drive = 2.6;
    recipe.seed = 303;
    return RenderEngine(recipe);
}

// One Random supplies the wobble phases, the chatter phases and then the noise, so an extra draw
// shifts everything after it.
Signal TyreSqueal()
{
    const std::size_t loopFrames = Frames(kSkidLoopSeconds);
    const double loopSeconds = kSkidLoopSeconds;
    Random random(404);
    struct Screech
    {
        double frequency; // cycles per loop must be whole
        double level;
        std::array<int, 3> wobbleCycles;
        // Largest deviation as a fraction of frequency: 0.02 of 1050 Hz is 21 Hz either way.
        std::array<double, 3> wobbleDepth;
    };
    const std::array<Screech, 2> screeches = {Screech{1050.0, 1.0, {5, 13, 29}, {0.02, 0.012, 0.006}},
                                              Screech{1480.0, 0.45, {7, 11, 23}, {0.018, 0.01, 0.007}}};
    const std::array<double, 4> harmonics = {1.0, 0.32, 0.16, 0.07};
    std::array<std::array<double, 3>, 2> wobblePhases{};
    for (auto& phases : wobblePhases)
    {
        for (double& phase : phases)
        {
            phase = random.Range(0.0, kTwoPi);
        }
    }
    const std::array<int, 3> chatterCycles = {9, 19, 37};
    std::array<double, 3> chatterPhases{};
    for (double& phase : chatterPhases)
    {
        phase = random.Range(0.0, kTwoPi);
    }

    Signal tone(loopFrames);
    for (std::size_t i = 0; i < loopFrames; ++i)
    {
        const double t = Seconds(i);
        double value = 0.0;
        for (std::size_t s = 0; s < screeches.size(); ++s)
        {
            const Screech& screech = screeches[s];
            // The phase of a frequency that wobbles by whole cycles per loop: it returns to a whole
            // number of turns at the loop's end.
            double cycles = screech.frequency * t;
            for (std::size_t k = 0; k < 3; ++k)
            {
                const double rate = kTwoPi * screech.wobbleCycles[k] / loopSeconds;
                // This is the time integral of a cosine deviation in frequency. Subtracting the
                // starting sine makes the wobble add nothing at t = 0 and nothing again after a
                // whole loop.
                cycles += screech.frequency * screech.wobbleDepth[k] / rate *
                          (std::sin(rate * t + wobblePhases[s][k]) - std::sin(wobblePhases[s][k]));
            }
            for (std::size_t h = 0; h < harmonics.size(); ++h)
            {
                // A whole multiple of a whole number of turns is still whole, so the harmonics
                // close the loop too.
                value += screech.level * harmonics[h] * std::sin(kTwoPi * static_cast<double>(h + 1) * cycles);
            }
        }
        double chatter = 0.0;
        for (std::size_t k = 0; k < 3; ++k)
        {
            chatter += std::sin(kTwoPi * chatterCycles[k] * t / loopSeconds + chatterPhases[k]) / 3.0;
        }
        // The chatter stays within -1 and 1, so the gain moves between 0.44 and 1 and the squeal
        // never cuts out.
        tone[i] = value * (0.72 + 0.28 * chatter);
    }

    Signal noise(loopFrames);
    for (double& sample : noise)
    {
        sample = random.Bipolar();
    }
    Biquad hiss = Biquad::BandPass(2800.0, 0.7);
    Biquad roar1 = Biquad::LowPass(250.0);
    Biquad roar2 = Biquad::LowPass(250.0);
    // Independent noise samples have no seam of their own; it is the filters' memory that needs
    // the extra lap.
    const Signal road = ProcessAroundLoop(
        noise, [&](double x) { return 0.5 * hiss.Process(x) + 2.2 * roar2.Process(roar1.Process(x)); });
    Signal mix(loopFrames);
    for (std::size_t i = 0; i < loopFrames; ++i)
    {
        mix[i] = 0.5 * tone[i] + road[i];
    }
    Biquad highPass = Biquad::HighPass(80.0);
    Biquad lowPass = Biquad::LowPass(9000.0);
    Signal signal = ProcessAroundLoop(mix, [&](double x) { return lowPass.Process(highPass.Process(x)); });
    Saturate(signal, 1.3);
    return signal;
}

} // namespace SoundGenerator
