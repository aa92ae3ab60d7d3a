/*
 * Synthesises drum hits and pitched notes one sample at a time. Each voice sets up its
 * oscillators, filters, phases and random source as locals, then hands Render a lambda that
 * captures them by reference. Render sizes the buffer, calls the lambda once per frame in time
 * order and fades the end. That state moves on with each call, so skipping or repeating a call
 * would change the rest of the note. The held voices render past note.seconds to leave room for
 * their release.
 */
#include "sound_instruments.h"

#include <array>
#include <cmath>

namespace SoundGenerator
{
namespace
{

// Calls sample(t) for every frame of the given duration and ends the result with a short fade, so no
// voice stops with a step however its envelope ends.
template <typename Function> void Render(Signal& signal, double seconds, Function sample)
{
    // The loop below overwrites each element, so whatever an earlier note left in a reused buffer
    // does no harm.
    signal.resize(Frames(seconds));
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        signal[i] = sample(Seconds(i));
    }
    FadeOut(signal, 0.015);
}

// Converts a pitch offset to a frequency factor: 1200 cents double the frequency, and 6 cents
// multiply it by about 1.0035.
double Cents(double cents)
{
    return std::pow(2.0, cents / 1200.0);
}

// Six detuned square waves: the metallic core of hats and cymbals.
class Metal
{
public:
    // The ratios are not whole numbers, so the six waves do not fuse into one clear pitch. The
    // scale moves all of them together: at 1.0 they run from 540 to about 2104 Hz, and at 1.7 the
    // lowest sits at 918 Hz.
    explicit Metal(double scale)
    {
        static const std::array<double, 6> ratios = {1.0, 1.4832, 1.8006, 2.5458, 2.6304, 3.8965};
        for (std::size_t i = 0; i < ratios.size(); ++i)
        {
            // The second argument differs for each oscillator, from 0 to 0.65, so the six do not
            // start alike.
            mOscillators[i] = Oscillator(Waveform::Square, 0.13 * static_cast<double>(i));
            mFrequencies[i] = 540.0 * scale * ratios[i];
        }
    }

    // Advances all six oscillators by one frame, so it must be called exactly once per output
    // sample. Dividing by their number gives the mean, which keeps the level near that of a single
    // wave.
    double Next()
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < mOscillators.size(); ++i)
        {
            sum += mOscillators[i].Next(mFrequencies[i]);
        }
        return sum / 6.0;
    }

private:
    // The elements are spelled out so that the array needs no default constructor; the constructor
    // body then replaces all six.
    std::array<Oscillator, 6> mOscillators{Oscillator(Waveform::Square), Oscillator(Waveform::Square),
                                           Oscillator(Waveform::Square), Oscillator(Waveform::Square),
                                           Oscillator(Waveform::Square), Oscillator(Waveform::Square)};
    std::array<double, 6> mFrequencies{};
};

// The closed and open hats share this voice and differ only in decay and length. The length has to
// cover several decay times, or the final fade would cut the ring short: 0.15 s is over five times
// 0.028, and 0.7 s over four times 0.16.
void HatVoice(const VoiceNote& note, double decay, double length, Signal& out)
{
    Random random(note.seed);
    Metal metal(1.0);
    Biquad highPass1 = Biquad::HighPass(7000.0);
    Biquad highPass2 = Biquad::HighPass(7000.0);
    Render(out, length,
                  [&](double t)
                  {
                      const double source = 0.6 * random.Bipolar() + 0.4 * metal.Next();
                      // Two high-passes in series cut more steeply than one. The metal's base
                      // frequencies lie far below 7000 Hz, so mainly its overtones get through.
                      return 0.9 * note.velocity * AttackDecay(t, 0.0005, decay) *
                             highPass2.Process(highPass1.Process(source));
                  });
}

} // namespace

void Kick(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Biquad clickFilter = Biquad::HighPass(1800.0);
    double phase = 0.0;
    Render(out, 0.5,
                  [&](double t)
                  {
                      // The pitch drops from 162 Hz towards 47 Hz; after 32 ms it is at about 89
                      // Hz.
                      const double frequency = 47.0 + 115.0 * std::exp(-t / 0.032);
                      // Adding up the phase frame by frame keeps the wave continuous while the
                      // pitch moves. Multiplying the current frequency by t instead would apply
                      // each change to all the time already elapsed and bend the pitch wrongly.
                      phase += frequency / kSampleRate;
                      const double body = std::sin(kTwoPi * phase) * AttackDecay(t, 0.0008, 0.2);
                      const double click = clickFilter.Process(random.Bipolar()) * std::exp(-t / 0.004);
                      // Velocity is applied after the saturation, so a soft kick has the same
                      // shape as a hard one, only quieter.
                      return note.velocity * SoftClip(1.1 * body + 0.35 * click, 1.4);
                  });
}

void Snare(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Biquad highPass = Biquad::HighPass(1100.0);
    Biquad lowPass = Biquad::LowPass(9000.0);
    Render(out, 0.4,
                  [&](double t)
                  {
                      // These two frequencies are constant, so the phase can come straight from t.
                      // The tone fades with 50 ms and the noise with 110 ms, so the hit begins
                      // pitched and ends as noise.
                      const double tone =
                          (std::sin(kTwoPi * 188.0 * t) + 0.45 * std::sin(kTwoPi * 332.0 * t)) * std::exp(-t / 0.05);
                      const double noise =
                          lowPass.Process(highPass.Process(random.Bipolar())) * AttackDecay(t, 0.001, 0.11);
                      return note.velocity * (0.5 * tone + 0.9 * noise);
                  });
}

void Clap(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Biquad band = Biquad::BandPass(1250.0, 1.1);
    Biquad highPass = Biquad::HighPass(600.0);
    Render(out, 0.45,
                  [&](double t)
                  {
                      // Three quick slaps, then the room's short tail.
                      double envelope = 0.0;
                      for (double start : {0.0, 0.011, 0.023})
                      {
                          // Before a slap's start the time passed in is negative, and the envelope
                          // must be silent there for the slaps to stay apart. With a 4 ms decay,
                          // each has fallen below a tenth when the next arrives.
                          envelope += AttackDecay(t - start, 0.0005, 0.004);
                      }
                      envelope += 0.55 * AttackDecay(t - 0.03, 0.001, 0.12);
                      return note.velocity * 1.6 * envelope * highPass.Process(band.Process(random.Bipolar()));
                  });
}

// Uses no random source, so the seed has no effect and hits of equal velocity are identical.
void Rim(const VoiceNote& note, Signal& out)
{
    Oscillator click(Waveform::Square);
    Biquad band = Biquad::BandPass(1700.0, 2.0);
    Render(out, 0.1,
                  [&](double t)
                  {
                      // The square wave at 1720 Hz sits almost at the centre of the band-pass,
                      // while the 480 Hz sine lies well below it and is weakened, despite its
                      // larger factor.
                      const double tone = 0.5 * click.Next(1720.0) + 0.8 * std::sin(kTwoPi * 480.0 * t);
                      return note.velocity * 1.4 * band.Process(tone) * AttackDecay(t, 0.0003, 0.012);
                  });
}

void ClosedHat(const VoiceNote& note, Signal& out)
{
    HatVoice(note, 0.028, 0.15, out);
}

void OpenHat(const VoiceNote& note, Signal& out)
{
    HatVoice(note, 0.16, 0.7, out);
}

void Shaker(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Biquad band = Biquad::BandPass(6500.0, 1.4);
    // The 8 ms attack is far slower than that of the other drums, which makes a swish instead of a
    // click.
    Render(out, 0.15,
                  [&](double t)
                  { return note.velocity * 1.2 * band.Process(random.Bipolar()) * AttackDecay(t, 0.008, 0.035); });
}

void Crash(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Metal metal(1.7);
    Biquad highPass = Biquad::HighPass(3200.0);
    Biquad lowPass = Biquad::LowPass(12000.0);
    Render(out, 3.0,
                  [&](double t)
                  {
                      const double source = 0.7 * random.Bipolar() + 0.5 * metal.Next();
                      // Two decays overlap: a short splash of 80 ms and a long wash of 0.8 s. The
                      // splash has no attack ramp, so the crash speaks from its first frame.
                      const double envelope = 0.65 * AttackDecay(t, 0.001, 0.8) + 0.35 * std::exp(-t / 0.08);
                      return note.velocity * envelope * lowPass.Process(highPass.Process(source));
                  });
}

void Tom(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Biquad thump = Biquad::LowPass(900.0);
    double phase = 0.0;
    Render(out, 0.6,
                  [&](double t)
                  {
                      // The pitch starts at 1.6 times the note's frequency and settles on it: a
                      // 100 Hz note begins at 160 Hz. As in Kick, the phase is summed because the
                      // frequency moves.
                      phase += note.frequency * (1.0 + 0.6 * std::exp(-t / 0.04)) / kSampleRate;
                      const double body = std::sin(kTwoPi * phase) * AttackDecay(t, 0.001, 0.22);
                      const double skin = thump.Process(random.Bipolar()) * std::exp(-t / 0.015);
                      return note.velocity * (body + 0.4 * skin);
                  });
}

void Riser(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    SweepFilter filter(0.55);
    Render(out, note.seconds + 0.06,
                  [&](double t)
                  {
                      // Progress stays at 1 during the extra 60 ms after the held length. If that
                      // length is zero, the first frame divides 0 by 0, and fmin picks 1.0 over
                      // the resulting NaN.
                      const double progress = std::fmin(1.0, t / note.seconds);
                      // The cutoff grows by equal ratios in equal times, which the ear hears as a
                      // steady rise: 350 Hz at the start, about 1565 Hz halfway, 7000 Hz at the
                      // end.
                      const double cutoff = 350.0 * std::pow(20.0, progress);
                      // Squaring holds the build-up back: the level is only a quarter at the
                      // halfway point. After the held length it falls with a 12 ms time constant,
                      // and the 60 ms tail covers five of those.
                      const double level = progress * progress * (t > note.seconds ? std::exp(-(t - note.seconds) / 0.012) : 1.0);
                      return note.velocity * 1.6 * level * filter.Process(random.Bipolar(), cutoff).band;
                  });
}

void RoundBass(const VoiceNote& note, Signal& out)
{
    Oscillator saw(Waveform::Saw);
    Oscillator sine(Waveform::Sine);
    SweepFilter filter(0.2);
    Render(out, note.seconds + 0.35,
                  [&](double t)
                  {
                      const double source = 0.75 * sine.Next(note.frequency) + 0.4 * saw.Next(note.frequency);
                      // Velocity brightens the note as well as raising its level: the cutoff
                      // starts at 980 Hz for velocity 1 and at 830 Hz for 0.5, then sinks towards
                      // 180 Hz.
                      const double cutoff = 180.0 + (500.0 + 300.0 * note.velocity) * std::exp(-t / 0.12);
                      const double envelope = Adsr(t, 0.004, 0.3, 0.75, 0.06, note.seconds);
                      return note.velocity * envelope * filter.Process(source, cutoff).low;
                  });
}

void DriveBass(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    // The draws stand in separate statements, which fixes their order. Reordering them would
    // change the sound of existing seeds.
    Oscillator saw1(Waveform::Saw, random.Uniform());
    Oscillator saw2(Waveform::Saw, random.Uniform());
    Oscillator sub(Waveform::Square, random.Uniform());
    SweepFilter filter(0.35);
    // The two saws lie 12 cents apart and beat slowly against each other: at 110 Hz they run at
    // about 109.6 and 110.4 Hz, less than one beat per second.
    const double low = note.frequency * Cents(-6.0);
    const double high = note.frequency * Cents(6.0);
    Render(out, note.seconds + 0.25,
                  [&](double t)
                  {
                      const double source = 0.5 * saw1.Next(low) + 0.5 * saw2.Next(high) +
                                            0.35 * sub.Next(note.frequency * 0.5);
                      const double cutoff = 260.0 + 1700.0 * note.velocity * std::exp(-t / 0.085);
                      const double envelope = Adsr(t, 0.003, 0.15, 0.6, 0.04, note.seconds);
                      // The saturation comes before the envelope, so the grit does not clean up
                      // merely because the note fades.
                      return note.velocity * envelope * SoftClip(1.3 * filter.Process(source, cutoff).low, 1.6);
                  });
}

void SawPad(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    // A braced list is evaluated from left to right, so the three draws keep a fixed order.
    std::array<Oscillator, 3> saws = {Oscillator(Waveform::Saw, random.Uniform()),
                                      Oscillator(Waveform::Saw, random.Uniform()),
                                      Oscillator(Waveform::Saw, random.Uniform())};
    // The offsets are uneven on purpose of the beating: at 440 Hz the outer saws are about 2.3 Hz
    // below and 2.0 Hz above the middle one, so the two beats drift apart instead of pulsing
    // together.
    const std::array<double, 3> detune = {Cents(-9.0), 1.0, Cents(8.0)};
    Biquad lowPass1 = Biquad::LowPass(1500.0, 0.6);
    Biquad lowPass2 = Biquad::LowPass(2600.0, 0.6);
    Render(out, note.seconds + 2.5,
                  [&](double t)
                  {
                      double source = 0.0;
                      for (std::size_t i = 0; i < saws.size(); ++i)
                      {
                          source += saws[i].Next(note.frequency * detune[i]);
                      }
                      const double envelope = Adsr(t, 0.35, 1.2, 0.8, 0.6, note.seconds);
                      return note.velocity * 0.4 * envelope * lowPass2.Process(lowPass1.Process(source));
                  });
}

void Pluck(const VoiceNote& note, Signal& out)
{
    Oscillator saw(Waveform::Saw);
    Oscillator square(Waveform::Square, 0.0, 0.3);
    SweepFilter filter(0.4);
    Render(out, note.seconds + 0.3,
                  [&](double t)
                  {
                      const double source = 0.6 * saw.Next(note.frequency) + 0.4 * square.Next(note.frequency);
                      const double cutoff = 380.0 + 4200.0 * note.velocity * std::exp(-t / 0.09);
                      double envelope = AttackDecay(t, 0.002, 0.22);
                      // The note dies away even while held; letting go only speeds that up. The
                      // extra factor is 1 at the moment of release, so the level does not jump.
                      if (t > note.seconds)
                      {
                          envelope *= std::exp(-(t - note.seconds) / 0.05);
                      }
                      return note.velocity * envelope * filter.Process(source, cutoff).low;
                  });
}

void SawLead(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Oscillator saw1(Waveform::Saw, random.Uniform());
    Oscillator saw2(Waveform::Saw, random.Uniform());
    Oscillator sub(Waveform::Square, random.Uniform());
    SweepFilter filter(0.25);
    const double flat = Cents(-7.0);
    const double sharp = Cents(7.0);
    Render(out, note.seconds + 0.8,
                  [&](double t)
                  {
                      // Vibrato grows in once the note has spoken.
                      const double depth = 0.2 * SmoothStep(t, 0.18, 0.45);
                      // The depth is in semitones, hence the division by 12. At the full 0.2 the
                      // pitch swings about 1.2 percent each way, 5.5 times a second.
                      const double bend = std::pow(2.0, depth * std::sin(kTwoPi * 5.5 * t) / 12.0);
                      const double frequency = note.frequency * bend;
                      // All three oscillators follow the bent frequency, so the detuning and the
                      // lower octave keep their ratios through the vibrato.
                      const double source = 0.45 * saw1.Next(frequency * flat) + 0.45 * saw2.Next(frequency * sharp) +
                                            0.25 * sub.Next(frequency * 0.5);
                      const double cutoff = 2600.0 + 1800.0 * std::exp(-t / 0.15);
                      const double envelope = Adsr(t, 0.01, 0.3, 0.75, 0.12, note.seconds);
                      return note.velocity * envelope * filter.Process(source, cutoff).low;
                  });
}

void ElectricPiano(const VoiceNote& note, Signal& out)
{
    double carrier = 0.0;
    double modulator = 0.0;
    double tine = 0.0;
    Render(out, note.seconds + 1.6,
                  [&](double t)
                  {
                      // Two-operator FM: the index falls as the note rings, so it mellows like a struck bar.
                      modulator += note.frequency / kSampleRate;
                      // At 3.5 times the note this partial falls between the harmonics, which
                      // gives the strike its bell-like edge. It fades with a 50 ms time constant.
                      tine += 3.5 * note.frequency / kSampleRate;
                      // Harder notes are brighter as well as louder: at velocity 1 the index
                      // starts at 2.3 and sinks towards 0.3.
                      const double index = 0.3 + 2.0 * note.velocity * std::exp(-t / 0.25);
                      const double modulation =
                          index * std::sin(kTwoPi * modulator) + 0.8 * std::exp(-t / 0.05) * std::sin(kTwoPi * tine);
                      carrier += note.frequency / kSampleRate;
                      double envelope = AttackDecay(t, 0.003, 0.9);
                      if (t > note.seconds)
                      {
                          envelope *= std::exp(-(t - note.seconds) / 0.25);
                      }
                      // The modulation is added to the phase, in radians, and never to the running
                      // carrier sum, so it colours the tone without making the pitch drift.
                      return note.velocity * envelope * std::sin(kTwoPi * carrier + modulation);
                  });
}

void Brass(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Oscillator saw1(Waveform::Saw, random.Uniform());
    Oscillator saw2(Waveform::Saw, random.Uniform());
    Oscillator octave(Waveform::Saw, random.Uniform());
    SweepFilter filter(0.15);
    const double flat = Cents(-5.0);
    const double sharp = Cents(5.0);
    Render(out, note.seconds + 1.0,
                  [&](double t)
                  {
                      // The vibrato works as in SawLead, but it starts later and is shallower and
                      // slower.
                      const double depth = 0.12 * SmoothStep(t, 0.3, 0.6);
                      const double frequency =
                          note.frequency * std::pow(2.0, depth * std::sin(kTwoPi * 5.0 * t) / 12.0);
                      // The third saw doubles the bent frequency, adding a faint upper octave that
                      // stays in tune with the other two.
                      const double source = 0.5 * saw1.Next(frequency * flat) + 0.5 * saw2.Next(frequency * sharp) +
                                            0.15 * octave.Next(frequency * 2.0);
                      // The filter opens with the breath, which gives the brassy "blat" of the attack.
                      const double cutoff =
                          450.0 + 2400.0 * SmoothStep(t, 0.0, 0.08) * (0.8 + 0.2 * std::exp(-t / 0.3));
                      const double envelope = Adsr(t, 0.03, 0.4, 0.85, 0.22, note.seconds);
                      return note.velocity * envelope * filter.Process(source, cutoff).low;
                  });
}

void Timpani(const VoiceNote& note, Signal& out)
{
    Random random(note.seed);
    Biquad thump = Biquad::LowPass(400.0);
    struct Mode
    {
        double ratio;
        double level;
        double decay;
    };
    // Ratios are relative to the note's frequency. The higher modes are weaker and die sooner, so
    // the sound settles on the lowest one.
    static const std::array<Mode, 4> modes = {Mode{1.0, 1.0, 0.9}, Mode{1.5, 0.5, 0.5}, Mode{1.99, 0.35, 0.35},
                                              Mode{2.44, 0.2, 0.25}};
    Render(out, 2.2,
                  [&](double t)
                  {
                      // The glide scales elapsed time inside the sine, so its extra phase shrinks
                      // back to nothing. The drum starts 3 percent sharp and ends exactly on each
                      // mode's frequency.
                      const double glide = 1.0 + 0.03 * std::exp(-t / 0.05);
                      double body = 0.0;
                      for (const Mode& mode : modes)
                      {
                          body += mode.level * std::exp(-t / mode.decay) *
                                  std::sin(kTwoPi * note.frequency * mode.ratio * glide * t);
                      }
                      const double skin = thump.Process(random.Bipolar()) * std::exp(-t / 0.03);
                      // The modes carry their own decays, so this envelope mainly supplies the 2
                      // ms attack: with a decay of 10 s it still stands at about 0.8 after 2.2 s.
                      return note.velocity * AttackDecay(t, 0.002, 10.0) * (0.7 * body + 0.8 * skin);
                  });
}

} // namespace SoundGenerator
