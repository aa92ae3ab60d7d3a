/*
 * Generates the raw layers of one-off sounds, combines them and finishes the result. Each
 * generator computes a new mono signal frame by frame from its settings; Layer adds such signals
 * to a mix, and Room gives one a reverb tail. FinishOneShot belongs last, because it trims the end
 * and sets the level, which later layers would upset. Random sources and filters live within one
 * call, so nothing carries over between sounds.
 */
#include "sound_layers.h"

#include "sound_reverb.h"

#include <algorithm>
#include <cmath>

namespace SoundGenerator
{
namespace
{

// After one time constant 37 percent of the distance is left: from 120 to 50 with 0.05 s, the
// value at 0.05 s is about 75.8. A time constant of zero or less means no glide and avoids the
// division.
double Glide(double from, double to, double time, double timeConstant)
{
    if (timeConstant <= 0.0)
    {
        return to;
    }
    return to + (from - to) * std::exp(-time / timeConstant);
}

} // namespace

Signal Thump(const ThumpSettings& settings)
{
    Signal signal(Frames(settings.seconds));
    double phase = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = Seconds(i);
        // The phase is summed because the frequency changes from frame to frame; computing it from
        // t alone would distort the sweep.
        phase += Glide(settings.startFrequency, settings.endFrequency, t, settings.sweepTime) / kSampleRate;
        signal[i] = std::sin(kTwoPi * phase) * AttackDecay(t, settings.attack, settings.decay);
    }
    return signal;
}

Signal NoiseBurst(const NoiseSettings& settings)
{
    Random random(settings.seed);
    SweepFilter filter(settings.resonance);
    // Without a high-pass setting the filter still runs, at 10 Hz, below the audible range, so the
    // loop needs no special case.
    Biquad highPass = Biquad::HighPass(settings.highPass > 0.0 ? settings.highPass : 10.0);
    Signal signal(Frames(settings.seconds));
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = Seconds(i);
        const double cutoff = Glide(settings.startCutoff, settings.endCutoff, t, settings.sweepTime);
        const SweepFilter::Outputs out = filter.Process(random.Bipolar(), cutoff);
        const double value = settings.bandPass ? out.band : out.low;
        signal[i] = highPass.Process(value) * AttackDecay(t, settings.attack, settings.decay);
    }
    return signal;
}

Signal StruckModes(const std::vector<Mode>& modes, double seconds, double attack)
{
    Signal signal(Frames(seconds), 0.0);
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = Seconds(i);
        double value = 0.0;
        for (const Mode& mode : modes)
        {
            // Levels add up without normalising, so many modes can exceed full scale until the
            // sound is finished. Each decay must be above zero, or the first frame divides 0 by 0.
            value += mode.level * std::exp(-t / mode.decay) * std::sin(kTwoPi * mode.frequency * t);
        }
        signal[i] = value * std::fmin(1.0, t / attack);
    }
    return signal;
}

Signal Crackle(const CrackleSettings& settings)
{
    Random random(settings.seed);
    Biquad band = Biquad::BandPass(settings.centre, settings.bandwidth);
    Signal signal(Frames(settings.seconds), 0.0);
    double click = 0.0;
    // The per-frame factor that shrinks a click to 37 percent over clickDecay seconds.
    const double clickFade = std::exp(-1.0 / (settings.clickDecay * kSampleRate));
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = Seconds(i);
        const double rate = settings.rate * std::exp(-t / settings.rateDecay);
        // Dividing by the sample rate turns clicks per second into the chance of one in this
        // frame, so at most one starts per frame.
        if (random.Uniform() < rate / kSampleRate)
        {
            click += random.Range(0.3, 1.0) * (random.Uniform() < 0.5 ? -1.0 : 1.0);
        }
        // The click value is only the level of a noise burst. The filter runs in silent frames
        // too, so its ringing can die away naturally.
        signal[i] = band.Process(click * random.Bipolar());
        click *= clickFade;
    }
    return signal;
}

Signal Tone(const ToneSettings& settings)
{
    Oscillator oscillator(settings.waveform);
    Biquad lowPass = Biquad::LowPass(settings.lowPass > 0.0 ? settings.lowPass : 20000.0);
    Signal signal(Frames(settings.seconds));
    // Gliding in logarithms gives equal musical steps in equal times: halfway from 200 to 800 Hz
    // is 400 Hz. Both frequencies must be above zero, even when there is no glide.
    const double logStart = std::log(settings.startFrequency);
    const double logEnd = std::log(settings.endFrequency);
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = Seconds(i);
        // With no glide time the tone stays at endFrequency throughout.
        const double progress = settings.glideTime > 0.0 ? std::fmin(1.0, t / settings.glideTime) : 1.0;
        const double frequency = std::exp(logStart + (logEnd - logStart) * progress);
        // The ramps multiply, so a tone shorter than attack plus release never reaches full level:
        // with all three at 0.02 s it peaks at 0.25.
        const double envelope = std::fmin(1.0, t / settings.attack) *
                                std::fmin(1.0, (settings.seconds - t) / settings.release);
        const double value = oscillator.Next(frequency);
        signal[i] = envelope * (settings.lowPass > 0.0 ? lowPass.Process(value) : value);
    }
    return signal;
}

Signal Rumble(const RumbleSettings& settings)
{
    Random random(settings.seed);
    Biquad lowPass1 = Biquad::LowPass(settings.cutoff, 0.8);
    Biquad lowPass2 = Biquad::LowPass(settings.cutoff, 0.8);
    // The wandering level: three slow sines at random rates and phases.
    double rates[3];
    double phases[3];
    for (int k = 0; k < 3; ++k)
    {
        // The rates and phases use up the first six draws, so adding or moving one would change
        // all the noise after them.
        rates[k] = random.Range(1.5, 7.0);
        phases[k] = random.Range(0.0, kTwoPi);
    }
    Signal signal(Frames(settings.seconds));
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = Seconds(i);
        double slow = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            slow += std::sin(kTwoPi * rates[k] * t + phases[k]) / 3.0;
        }
        // The mean of the sines stays within -1 to 1, so a wander of 0.5 moves the level between
        // 0.5 and 1.5. The lower limit stops a larger wander from turning the noise upside down.
        const double level = std::clamp(1.0 + settings.wander * slow, 0.0, 2.0);
        const double noise = lowPass2.Process(lowPass1.Process(random.Bipolar()));
        signal[i] = 3.0 * noise * level * AttackDecay(t, settings.attack, settings.decay);
    }
    return signal;
}

void Layer(Signal& mix, const Signal& layer, double gain, double atSeconds)
{
    const std::size_t offset = Frames(atSeconds);
    if (mix.size() < offset + layer.size())
    {
        // Only ever lengthens the mix, filling any gap before the layer with silence.
        mix.resize(offset + layer.size(), 0.0);
    }
    MixInto(mix, layer, static_cast<long long>(offset), gain);
}

Signal Room(const Signal& dry, double roomSize, double damping)
{
    // Room for the tail to ring out past the dry sound's end.
    Signal input = dry;
    input.resize(dry.size() + Frames(1.5), 0.0);
    const StereoSignal wet = Reverberate(input, ReverbSettings{roomSize, damping, 1.0});
    Signal mono(input.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
    {
        // Halving the sum keeps a signal that is equal on both sides at its own level.
        mono[i] = 0.5 * (wet.left[i] + wet.right[i]);
    }
    return mono;
}

void FinishOneShot(Signal& signal, double drive, double maximumSeconds, double loudnessDecibels)
{
    RemoveRumble(signal);
    // Bringing the peak to 1 first makes the drive act equally on quiet and loud mixes. It follows
    // the rumble removal, which can shift the peak.
    NormalisePeak(signal, 1.0);
    for (double& sample : signal)
    {
        sample = SoftClip(sample, drive);
    }
    // -60 dB below the peak counts as silence.
    TrimTail(signal, 0.001, 0.02);
    if (signal.size() > Frames(maximumSeconds))
    {
        // A tail that would ring on past the limit tapers away over the last third instead of stopping.
        signal.resize(Frames(maximumSeconds));
        // For a limit of 3 s the fade covers the last second.
        FadeOut(signal, maximumSeconds / 3.0);
        // The taper sinks below silence before the cut: end the file there.
        TrimTail(signal, 0.001, 0.02);
    }
    // Levelling comes last because saturation, trimming and fading all affect the peak or the
    // loudness.
    Level(signal, kCommonPeak, DecibelsToGain(loudnessDecibels));
}

} // namespace SoundGenerator
