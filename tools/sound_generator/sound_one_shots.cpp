/*
 * Synthesises short effects by layering. Each public function starts a mix, adds tones, noise
 * bursts, struck modes and thumps to it with Layer, each at its own gain and start time in
 * seconds, and passes the result to FinishOneShot as its last step. The local helpers build small
 * sources that several effects share, and a few effects compute their own samples in a loop. Where
 * Room is used, it reads the mix built so far, so its place after the dry layers matters. Noise
 * and random timing start from fixed seeds, a different one for each source.
 */
#include "sound_one_shots.h"

#include "sound_layers.h"

#include <cmath>

namespace SoundGenerator
{
namespace
{

// A bright FM blip: a sine whose octave-up modulation fades within the first 20 ms.
Signal Blip(double frequency, double seconds, double decay, double brightness)
{
    // The modulation is added to the phase, so brightness is its peak deviation in radians, and it
    // decays with a 20 ms time constant. Using t directly in the sine works because the frequency
    // is constant.
    Signal signal(Frames(seconds));
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = Seconds(i);
        const double modulation = brightness * std::exp(-t / 0.02) * std::sin(kTwoPi * 2.0 * frequency * t);
        signal[i] = std::sin(kTwoPi * frequency * t + modulation) * AttackDecay(t, 0.0015, decay);
    }
    // Brings the end down to silence, so that cutting the sound at its fixed length makes no
    // click.
    FadeOut(signal, 0.01);
    return signal;
}

// A bubble: a short sine whose pitch rises as it pops.
Signal Bubble(double frequency)
{
    Signal signal(Frames(0.09));
    double phase = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = Seconds(i);
        // Phase is summed in cycles because the frequency changes with each sample; multiplying
        // the current frequency by t would bend the pitch wrongly. The pitch climbs towards 1.7
        // times the start: 500 Hz reaches about 721 Hz after 15 ms and approaches 850 Hz.
        phase += frequency * (1.0 + 0.7 * (1.0 - std::exp(-t / 0.015))) / kSampleRate;
        signal[i] = std::sin(kTwoPi * phase) * AttackDecay(t, 0.002, 0.022);
    }
    FadeOut(signal, 0.01);
    return signal;
}

Signal Click(std::uint64_t seed, double cutoff, double decay)
{
    NoiseSettings click;
    click.seconds = 0.03;
    click.attack = 0.0002;
    click.decay = decay;
    // Equal start and end cutoffs keep the filter still.
    click.startCutoff = click.endCutoff = cutoff;
    click.seed = seed;
    return NoiseBurst(click);
}

// Two slightly detuned square waves: a buzzer.
Signal Buzz(double frequency, double seconds)
{
    Signal signal;
    for (double detune : {-8.0, 8.0})
    {
        ToneSettings tone;
        tone.waveform = Waveform::Square;
        // Detune is in cents, 1200 to the octave. For 311.1 Hz, 8 cents either way gives about
        // 309.7 and 312.5 Hz, and the difference makes a slow beating of nearly 3 Hz.
        tone.startFrequency = tone.endFrequency = frequency * std::pow(2.0, detune / 1200.0);
        tone.seconds = seconds;
        tone.attack = 0.004;
        tone.release = 0.03;
        tone.lowPass = 1800.0;
        Layer(signal, Tone(tone), 0.5);
    }
    return signal;
}

// A tone of fixed pitch with short edges, for signals that need a clear start and stop.
Signal Beep(Waveform waveform, double frequency, double seconds, double lowPass)
{
    ToneSettings tone;
    tone.waveform = waveform;
    tone.startFrequency = tone.endFrequency = frequency;
    tone.seconds = seconds;
    tone.attack = 0.003;
    tone.release = 0.012;
    tone.lowPass = lowPass;
    return Tone(tone);
}

} // namespace

// Two blips rising by a fourth. The second enters at 45 ms, while the first, 80 ms long, is still
// sounding, so they are heard as one gesture.
Signal InterfaceSelect()
{
    Signal mix;
    Layer(mix, Blip(1318.5, 0.08, 0.025, 1.0), 0.7);
    Layer(mix, Blip(1760.0, 0.14, 0.04, 1.2), 0.8, 0.045);
    FinishOneShot(mix, 1.0, 0.2, kInterfaceLoudness);
    return mix;
}

// The counterpart of InterfaceSelect: it starts on the same pitch but falls by a fourth, and its
// lower brightness makes it duller.
Signal InterfaceBack()
{
    Signal mix;
    Layer(mix, Blip(1318.5, 0.08, 0.025, 0.6), 0.75);
    Layer(mix, Blip(987.8, 0.14, 0.04, 0.6), 0.8, 0.05);
    FinishOneShot(mix, 1.0, 0.2, kInterfaceLoudness);
    return mix;
}

// Very short and at the tick loudness, unlike the select and back sounds.
Signal InterfaceFocus()
{
    Signal mix;
    Layer(mix, Blip(1568.0, 0.06, 0.012, 0.5), 1.0);
    Layer(mix, Click(1, 6000.0, 0.002), 0.2);
    FinishOneShot(mix, 1.0, 0.08, kTickLoudness);
    return mix;
}

Signal InterfaceTabFocus()
{
    Signal mix;
    // The modes lie at about 2.38 and 3.63 times the lowest one. Such non-integer ratios sound
    // like a struck object and not like a musical note.
    Layer(mix, StruckModes({{1046.5, 0.7, 0.018}, {2490.0, 0.3, 0.01}, {3800.0, 0.12, 0.006}}, 0.1, 0.0005), 1.0);
    Layer(mix, Click(2, 5000.0, 0.002), 0.25);
    FinishOneShot(mix, 1.0, 0.1, kTickLoudness);
    return mix;
}

Signal InterfaceRace()
{
    ToneSettings sweep;
    sweep.waveform = Waveform::Saw;
    sweep.startFrequency = 220.0;
    sweep.endFrequency = 880.0;
    sweep.glideTime = 0.13;
    sweep.seconds = 0.15;
    sweep.attack = 0.005;
    sweep.release = 0.02;
    sweep.lowPass = 3000.0;
    Signal mix;
    Layer(mix, Tone(sweep), 0.45);
    // Both blips start at 0.13 s, the sweep's glide time, and overlap its last 20 ms. 1760 Hz is
    // an octave above the sweep's 880 Hz, and 2637 Hz is a fifth higher still.
    Layer(mix, Blip(1760.0, 0.15, 0.05, 1.5), 0.8, 0.13);
    Layer(mix, Blip(2637.0, 0.15, 0.04, 1.0), 0.4, 0.13);
    FinishOneShot(mix, 1.0, 0.285, kInterfaceLoudness);
    return mix;
}

Signal RaceStart()
{
    Signal mix;
    // "Ready": a short low beep; "go": the octave above, held.
    Layer(mix, Beep(Waveform::Square, 587.3, 0.12, 3500.0), 0.6);
    // Starts at 0.2 s, about 80 ms after the first beep ends, so the two are heard apart.
    ToneSettings go;
    go.waveform = Waveform::Square;
    go.startFrequency = go.endFrequency = 1174.7;
    go.seconds = 0.75;
    go.attack = 0.004;
    go.release = 0.3;
    go.lowPass = 4000.0;
    Layer(mix, Tone(go), 0.7, 0.2);
    // The same settings are reused, so length, attack, release and low pass carry over. Only the
    // waveform and pitch change, adding a quiet sine an octave higher.
    go.waveform = Waveform::Sine;
    go.startFrequency = go.endFrequency = 2349.3;
    Layer(mix, Tone(go), 0.25, 0.2);
    // The Room call finishes before Layer changes the mix, so it works on the dry beeps alone.
    // Layers added after this line would get no room sound.
    Layer(mix, Room(mix, 0.5, 0.5), 0.2);
    FinishOneShot(mix, 1.2, 1.2, kSignalLoudness);
    return mix;
}

// Four stages: a noise pop, the ring of a metal-like shell, a low thump, and crackle from 60 ms
// on.
Signal EjectShell()
{
    Signal mix;
    NoiseSettings pop;
    pop.seconds = 0.1;
    pop.attack = 0.0005;
    pop.decay = 0.012;
    pop.startCutoff = pop.endCutoff = 9000.0;
    pop.highPass = 700.0;
    pop.seed = 11;
    Layer(mix, NoiseBurst(pop), 0.8);
    Layer(mix,
          StruckModes({{520.0, 0.5, 0.35}, {1263.0, 0.35, 0.25}, {2311.0, 0.25, 0.18}, {3467.0, 0.12, 0.12},
                       {4420.0, 0.08, 0.08}},
                      0.9, 0.0008),
          0.6);
    // The braces fill the settings by position, in the order the struct declares its fields.
    // Reordering those fields would change the sound without a compile error.
    Layer(mix, Thump({160.0, 85.0, 0.03, 0.001, 0.07, 0.3}), 0.8);
    Layer(mix, Crackle({0.6, 60.0, 0.2, 0.0015, 2600.0, 1.2, 12}), 0.5, 0.06);
    FinishOneShot(mix, 1.5, 1.0, kImpactLoudness);
    return mix;
}

Signal ApplyPenalty()
{
    Signal mix;
    Layer(mix, Buzz(311.1, 0.22), 1.0);
    // Starts 40 ms after the first buzz ends and lies a fourth lower, which gives the falling
    // "wrong" signal.
    Layer(mix, Buzz(233.1, 0.3), 1.0, 0.26);
    FinishOneShot(mix, 1.3, 0.6, kSignalLoudness);
    return mix;
}

Signal WaterSplash()
{
    Signal mix;
    NoiseSettings splash;
    splash.seconds = 1.0;
    splash.attack = 0.004;
    splash.decay = 0.22;
    splash.startCutoff = 4500.0;
    splash.endCutoff = 900.0;
    // The band falls from 4500 to 900 Hz, so the splash darkens as it dies away.
    splash.sweepTime = 0.18;
    splash.resonance = 0.3;
    splash.bandPass = true;
    splash.seed = 21;
    Layer(mix, NoiseBurst(splash), 1.0);
    Layer(mix, Thump({190.0, 80.0, 0.06, 0.003, 0.09, 0.4}), 0.5);
    NoiseSettings spray;
    spray.seconds = 1.0;
    spray.attack = 0.01;
    spray.decay = 0.3;
    spray.startCutoff = spray.endCutoff = 9000.0;
    // The high pass keeps the spray above the body of the splash, so the two layers fill different
    // ranges.
    spray.highPass = 3500.0;
    spray.seed = 22;
    Layer(mix, NoiseBurst(spray), 0.35);
    Random random(23);
    for (int i = 0; i < 22; ++i)
    {
        // Raising the draw to 1.5 crowds the bubbles towards the start: a draw of 0.5 gives 0.08 +
        // 0.35 = 0.43 s, and the latest possible time is about 1.08 s. Time and pitch are drawn in
        // separate statements, which fixes the order of the draws; as arguments of one call their
        // order would be unspecified.
        const double at = 0.08 + std::pow(random.Uniform(), 1.5) * 1.0;
        const double frequency = random.Range(350.0, 1000.0);
        // Later bubbles are quieter. At 0.43 s the gain is about 0.26 and at 1.08 s about 0.12, so
        // it stays positive over the whole range.
        Layer(mix, Bubble(frequency), 0.35 * (1.0 - 0.6 * at), at);
    }
    Layer(mix, Room(mix, 0.4, 0.5), 0.15);
    FinishOneShot(mix, 1.4, 1.5, kImpactLoudness);
    return mix;
}

Signal OilSplat()
{
    Signal mix;
    NoiseSettings squelch;
    squelch.seconds = 0.5;
    squelch.attack = 0.003;
    squelch.decay = 0.13;
    squelch.startCutoff = 1400.0;
    squelch.endCutoff = 250.0;
    squelch.sweepTime = 0.1;
    squelch.resonance = 0.65;
    squelch.seed = 31;
    Layer(mix, NoiseBurst(squelch), 1.0);
    // Waveform and low pass are left at their defaults. The falling pitch under the noise gives
    // the splat its weight.
    ToneSettings glide;
    glide.startFrequency = 240.0;
    glide.endFrequency = 75.0;
    glide.glideTime = 0.3;
    glide.seconds = 0.35;
    glide.attack = 0.01;
    glide.release = 0.1;
    Layer(mix, Tone(glide), 0.55);
    NoiseSettings slurp;
    slurp.seconds = 0.4;
    slurp.attack = 0.01;
    slurp.decay = 0.1;
    slurp.startCutoff = 700.0;
    slurp.endCutoff = 450.0;
    slurp.sweepTime = 0.1;
    slurp.resonance = 0.8;
    slurp.bandPass = true;
    slurp.seed = 32;
    // Enters 50 ms in, a resonant band in the low mids that follows the first squelch.
    Layer(mix, NoiseBurst(slurp), 0.4, 0.05);
    FinishOneShot(mix, 1.6, 0.7, kSoftLoudness);
    return mix;
}

// Layers a low thump, a darkening noise crunch, ringing modes and crackle. The room sound is taken
// last, so it includes all four.
Signal WallHard()
{
    Signal mix;
    Layer(mix, Thump({110.0, 55.0, 0.04, 0.001, 0.16, 0.8}), 1.0);
    NoiseSettings crunch;
    crunch.seconds = 0.8;
    crunch.decay = 0.18;
    crunch.startCutoff = 5000.0;
    crunch.endCutoff = 700.0;
    crunch.sweepTime = 0.12;
    crunch.resonance = 0.2;
    crunch.highPass = 60.0;
    crunch.seed = 41;
    Layer(mix, NoiseBurst(crunch), 0.9);
    Layer(mix,
          StruckModes({{236.0, 0.4, 0.3}, {611.0, 0.35, 0.22}, {1153.0, 0.25, 0.15}, {1987.0, 0.15, 0.1},
                       {3120.0, 0.1, 0.07}},
                      0.9, 0.001),
          0.45);
    Layer(mix, Crackle({0.8, 150.0, 0.15, 0.0015, 3200.0, 1.0, 42}), 0.45, 0.01);
    Layer(mix, Room(mix, 0.5, 0.5), 0.12);
    FinishOneShot(mix, 1.8, 1.1, kImpactLoudness);
    return mix;
}

Signal WallLight()
{
    // A scrape: grainy band-limited noise whose level jumps every few milliseconds, with soft ends so
    // that back-to-back replays along a wall run into one another.
    Random random(43);
    Biquad band1 = Biquad::BandPass(1900.0, 1.3);
    Biquad band2 = Biquad::BandPass(4200.0, 2.0);
    OnePole grainSmoother(300.0);
    // The mix is written sample by sample, so it is sized up front and not left for Layer to fill.
    Signal mix(Frames(0.35));
    double grain = 0.0;
    std::size_t nextGrain = 0;
    for (std::size_t i = 0; i < mix.size(); ++i)
    {
        const double t = Seconds(i);
        // nextGrain starts at 0, so the first sample already draws a level. Each level then holds
        // for 3 to 6 ms. These draws share one generator with the noise below, so an extra draw
        // anywhere would change everything after it.
        if (i >= nextGrain)
        {
            grain = random.Range(0.2, 1.0);
            nextGrain = i + Frames(random.Range(0.003, 0.006));
        }
        const double noise = random.Bipolar();
        // Both filters get the same noise sample, so the two bands move together as one scrape.
        const double scrape = band1.Process(noise) + 0.5 * band2.Process(noise);
        // Smoothing the grain level rounds off its jumps, which would otherwise click. The last
        // factor has its edges reversed, so it falls: 1 until 0.22 s, one half at 0.285 s and 0 at
        // 0.35 s.
        mix[i] = scrape * grainSmoother.Process(grain) * SmoothStep(t, 0.0, 0.03) * SmoothStep(t, 0.35, 0.22);
    }
    Layer(mix, Thump({150.0, 95.0, 0.02, 0.002, 0.04, 0.2}), 0.4);
    FinishOneShot(mix, 1.2, 0.36, kSoftLoudness);
    return mix;
}

Signal MineBeep()
{
    Signal mix;
    // Two beeps of 70 ms with 50 ms of silence between them. The sine doubles the square an octave
    // higher at a quarter of its gain.
    for (double at : {0.0, 0.12})
    {
        Layer(mix, Beep(Waveform::Square, 2200.0, 0.07, 5000.0), 0.8, at);
        Layer(mix, Beep(Waveform::Sine, 4400.0, 0.07, 0.0), 0.2, at);
    }
    FinishOneShot(mix, 1.1, 0.35, kSignalLoudness);
    return mix;
}

Signal MineActivate()
{
    Signal mix;
    Layer(mix, Click(51, 7000.0, 0.003), 0.6);
    ToneSettings chirp;
    chirp.waveform = Waveform::Square;
    chirp.startFrequency = 600.0;
    chirp.endFrequency = 2000.0;
    chirp.glideTime = 0.25;
    chirp.seconds = 0.26;
    chirp.attack = 0.005;
    chirp.release = 0.02;
    chirp.lowPass = 4000.0;
    Layer(mix, Tone(chirp), 0.6, 0.01);
    // The chirp ends at 0.27 s; after a 60 ms gap this beep confirms it on the chirp's final pitch
    // of 2000 Hz.
    Layer(mix, Beep(Waveform::Square, 2000.0, 0.09, 5000.0), 0.6, 0.33);
    FinishOneShot(mix, 1.1, 0.5, kSignalLoudness);
    return mix;
}

Signal RocketLaunch()
{
    Signal mix;
    NoiseSettings ignition;
    ignition.seconds = 0.15;
    ignition.attack = 0.0005;
    ignition.decay = 0.02;
    ignition.startCutoff = ignition.endCutoff = 4000.0;
    ignition.highPass = 200.0;
    ignition.seed = 61;
    Layer(mix, NoiseBurst(ignition), 0.9);
    Layer(mix, Thump({170.0, 80.0, 0.03, 0.001, 0.06, 0.3}), 0.7);

    // The roar brightens as the rocket speeds up over its first second.
    Random random(62);
    SweepFilter roarFilter(0.3);
    Biquad rumble = Biquad::LowPass(350.0);
    Signal roar(Frames(1.7));
    for (std::size_t i = 0; i < roar.size(); ++i)
    {
        const double t = Seconds(i);
        const double noise = random.Bipolar();
        // The cutoff climbs from 600 to 1900 Hz over 0.9 s and then stays there; halfway, at 0.45
        // s, it is 1250 Hz. It is recomputed for each sample, which is why the roar uses a
        // SweepFilter, while the rumble keeps a fixed low pass.
        const double cutoff = 600.0 + 1300.0 * SmoothStep(t, 0.0, 0.9);
        const double value = roarFilter.Process(noise, cutoff).band + 1.5 * rumble.Process(noise);
        roar[i] = value * Adsr(t, 0.06, 0.3, 0.85, 0.25, 1.0);
    }
    Layer(mix, roar, 1.0);
    NoiseSettings hiss;
    hiss.seconds = 1.6;
    hiss.attack = 0.1;
    hiss.decay = 0.6;
    hiss.startCutoff = hiss.endCutoff = 12000.0;
    // Keeps the hiss well above the roar, so it adds air without thickening the middle.
    hiss.highPass = 5000.0;
    hiss.seed = 63;
    Layer(mix, NoiseBurst(hiss), 0.25);
    Layer(mix, Room(mix, 0.6, 0.5), 0.15);
    FinishOneShot(mix, 1.6, 1.8, kImpactLoudness);
    return mix;
}

Signal SpikesUp()
{
    Signal mix;
    Layer(mix, Thump({170.0, 115.0, 0.02, 0.001, 0.04, 0.2}), 0.6);
    // Four ratchet ticks at 0, 25, 50 and 75 ms. They lead up to the rising swish at 90 ms and the
    // metallic ring at 100 ms.
    for (int i = 0; i < 4; ++i)
    {
        Layer(mix, StruckModes({{2430.0, 0.5, 0.01}, {3910.0, 0.4, 0.008}, {5230.0, 0.3, 0.006}}, 0.05, 0.0003),
              0.5, 0.025 * i);
    }
    NoiseSettings shing;
    shing.seconds = 0.35;
    shing.attack = 0.01;
    shing.decay = 0.1;
    shing.startCutoff = 3000.0;
    shing.endCutoff = 7500.0;
    shing.sweepTime = 0.08;
    shing.resonance = 0.5;
    shing.bandPass = true;
    shing.seed = 71;
    Layer(mix, NoiseBurst(shing), 0.6, 0.09);
    Layer(mix,
          StruckModes({{1810.0, 0.35, 0.22}, {2960.0, 0.3, 0.16}, {4130.0, 0.2, 0.1}, {5580.0, 0.1, 0.07}}, 0.4,
                      0.001),
          0.45, 0.1);
    FinishOneShot(mix, 1.4, 0.5, kSignalLoudness);
    return mix;
}

// Reverses the gesture of SpikesUp: the noise band sweeps downwards first, then a thump and a
// short ring land together at 0.12 s.
Signal SpikesDown()
{
    Signal mix;
    NoiseSettings swish;
    swish.seconds = 0.25;
    swish.attack = 0.02;
    swish.decay = 0.07;
    swish.startCutoff = 6500.0;
    swish.endCutoff = 1800.0;
    swish.sweepTime = 0.06;
    swish.resonance = 0.5;
    swish.bandPass = true;
    swish.seed = 72;
    Layer(mix, NoiseBurst(swish), 0.6);
    Layer(mix, Thump({150.0, 90.0, 0.03, 0.001, 0.06, 0.25}), 0.8, 0.12);
    Layer(mix, StruckModes({{880.0, 0.4, 0.12}, {1690.0, 0.3, 0.09}, {2610.0, 0.2, 0.06}}, 0.3, 0.0005), 0.45, 0.12);
    FinishOneShot(mix, 1.4, 0.45, kSignalLoudness);
    return mix;
}

// Fast-decaying modes make it wooden and dry. No room sound is added, so quick repeats stay
// distinct.
Signal DominoKnock()
{
    Signal mix;
    Layer(mix,
          StruckModes({{640.0, 0.6, 0.04}, {1480.0, 0.35, 0.028}, {2350.0, 0.2, 0.018}, {3700.0, 0.08, 0.01}}, 0.25,
                      0.0004),
          1.0);
    Layer(mix, Click(81, 6000.0, 0.002), 0.3);
    Layer(mix, Thump({300.0, 220.0, 0.01, 0.001, 0.02, 0.1}), 0.3);
    FinishOneShot(mix, 1.2, 0.26, kSoftLoudness);
    return mix;
}

// A bright crack, a thump and crackle form the impact, and the scattered knocks then carry the
// debris.
Signal BarrierSmash()
{
    Signal mix;
    NoiseSettings crack;
    crack.seconds = 0.1;
    crack.attack = 0.0003;
    crack.decay = 0.012;
    crack.startCutoff = crack.endCutoff = 10000.0;
    crack.highPass = 1500.0;
    crack.seed = 91;
    Layer(mix, NoiseBurst(crack), 1.0);
    Layer(mix, Thump({120.0, 70.0, 0.04, 0.001, 0.1, 0.5}), 0.8);
    Layer(mix, Crackle({1.0, 200.0, 0.2, 0.001, 2200.0, 0.9, 92}), 0.6);
    // The planks and footings knocking as they fly apart and land.
    Random random(93);
    for (int i = 0; i < 7; ++i)
    {
        // Hits fall between 0.02 and 0.67 s, evenly spread and not crowded early like the bubbles
        // in WaterSplash.
        const double at = 0.02 + random.Uniform() * 0.65;
        const double base = random.Range(280.0, 620.0);
        // The ratios to the base are fixed, so each piece has the same character at a different
        // size: a base of 400 Hz adds modes at 924 and 1548 Hz. The gain drops with time, from
        // about 0.69 for the earliest hit to 0.32 for the latest.
        Layer(mix, StruckModes({{base, 0.6, 0.06}, {base * 2.31, 0.35, 0.04}, {base * 3.87, 0.18, 0.025}}, 0.3, 0.0004),
              0.7 * (1.0 - 0.8 * at), at);
    }
    Layer(mix, Room(mix, 0.5, 0.5), 0.12);
    FinishOneShot(mix, 1.6, 1.2, kImpactLoudness);
    return mix;
}

} // namespace SoundGenerator
