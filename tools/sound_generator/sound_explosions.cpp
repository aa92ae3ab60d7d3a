// The blasts. Each is built the same way, scaled to its size: a sharp crack, a sine thump falling into
// the sub-bass (the weight), a burst of noise whose brightness closes down, a rolling rumble, debris
// crackle, and a room that carries the tail.

#include "sound_layers.h"
#include "sound_one_shots.h"

namespace SoundGenerator
{
namespace
{

// The opening snap. Its start and end cutoffs are equal, so the brightness does not sweep, and its
// length follows its decay: 0.015 gives 8 * 0.015 + 0.02 = 0.14 s.
Signal Crack(double decay, double highPass, std::uint64_t seed)
{
    NoiseSettings crack;
    crack.seconds = 8.0 * decay + 0.02;
    crack.attack = 0.0002;
    crack.decay = decay;
    crack.startCutoff = crack.endCutoff = 12000.0;
    crack.highPass = highPass;
    crack.seed = seed;
    return NoiseBurst(crack);
}

// The body of the noise. Its attack is five times as long as the one in Crack, which leaves the
// snap in front, and its cutoff moves from startCutoff to endCutoff. The high-pass setting keeps
// its default.
Signal Blast(double seconds, double decay, double startCutoff, double endCutoff, double sweepTime,
             std::uint64_t seed)
{
    NoiseSettings blast;
    blast.seconds = seconds;
    blast.attack = 0.001;
    blast.decay = decay;
    blast.startCutoff = startCutoff;
    blast.endCutoff = endCutoff;
    blast.sweepTime = sweepTime;
    blast.resonance = 0.15;
    blast.seed = seed;
    return NoiseBurst(blast);
}

} // namespace

// The layers gather in one mix, and the noisy ones take different seeds so that they do not share
// a random sequence.
Signal BarrelExplosion()
{
    Signal mix;
    Layer(mix, Crack(0.015, 1200.0, 100), 0.6);
    Layer(mix, Thump({100.0, 38.0, 0.12, 0.003, 0.4, 2.8}), 1.2);
    Layer(mix, Blast(2.5, 0.45, 6500.0, 260.0, 0.25, 101), 1.0);
    Layer(mix, Rumble({2.8, 170.0, 0.06, 1.0, 0.6, 102}), 0.7);
    Layer(mix, Crackle({2.0, 70.0, 0.45, 0.002, 2400.0, 0.8, 103}), 0.35, 0.04);
    // The steel drum itself rings as it bursts.
    Layer(mix, StruckModes({{182.0, 0.25, 0.5}, {431.0, 0.2, 0.4}, {797.0, 0.12, 0.3}, {1290.0, 0.08, 0.22}}, 1.5, 0.002),
          0.3);
    // Room is built from the mix as it stands here, so this line has to follow the dry layers; one
    // added later would be missing from the room sound. FinishOneShot comes after everything
    // because it works on the complete sum.
    Layer(mix, Room(mix, 0.85, 0.5), 0.3);
    FinishOneShot(mix, 2.2, 3.0, kLoudest);
    return mix;
}

// Compared with the barrel, the crack is stronger, the blast starts brighter and decays sooner,
// and denser crackle takes the place of the ringing drum.
Signal CrateExplosion()
{
    Signal mix;
    Layer(mix, Crack(0.018, 1200.0, 111), 1.0);
    Layer(mix, Thump({115.0, 42.0, 0.08, 0.002, 0.35, 2.2}), 1.1);
    Layer(mix, Blast(2.0, 0.35, 8000.0, 300.0, 0.18, 112), 0.9);
    // Splintering wood.
    Layer(mix, Crackle({1.6, 110.0, 0.35, 0.0015, 1300.0, 0.9, 113}), 0.5, 0.03);
    Layer(mix, Rumble({2.2, 160.0, 0.05, 0.8, 0.5, 114}), 0.55);
    Layer(mix, Room(mix, 0.8, 0.5), 0.25);
    FinishOneShot(mix, 2.2, 2.6, kLoudest);
    return mix;
}

// The longest of the blasts: its noise decays over 1.3 where the others use 0.45 or less, and its
// cutoff closes down to 110.
Signal NuclearExplosion()
{
    Signal mix;
    Layer(mix, Crack(0.03, 800.0, 121), 1.0);
    Layer(mix, Thump({75.0, 26.0, 0.3, 0.004, 1.0, 5.5}), 1.3);
    Layer(mix, Blast(5.0, 1.3, 5000.0, 110.0, 0.6, 122), 1.0);
    // The pressure wave swells after the flash.
    NoiseSettings swell;
    swell.seconds = 4.0;
    // A slow attack, against 0.001 in Blast, makes this layer rise while the crack and the first
    // noise are already fading.
    swell.attack = 0.45;
    swell.decay = 1.2;
    swell.startCutoff = 500.0;
    swell.endCutoff = 150.0;
    swell.sweepTime = 1.0;
    swell.resonance = 0.2;
    swell.seed = 123;
    Layer(mix, NoiseBurst(swell), 0.8, 0.25);
    Layer(mix, Rumble({6.0, 110.0, 0.3, 2.6, 0.8, 124}), 1.0);
    Layer(mix, Crackle({3.0, 40.0, 1.0, 0.003, 1800.0, 0.7, 125}), 0.25, 0.1);
    Layer(mix, Room(mix, 0.95, 0.6), 0.45);
    FinishOneShot(mix, 2.4, 6.5, kLoudest);
    return mix;
}

// A short, bright blast. Its cutoffs, 9000 down to 420, are the highest passed to Blast, and the
// struck modes add high metallic tones.
Signal MineExplosion()
{
    Signal mix;
    Layer(mix, Crack(0.012, 2000.0, 131), 1.0);
    Layer(mix, Thump({140.0, 55.0, 0.06, 0.001, 0.25, 1.6}), 1.0);
    Layer(mix, Blast(1.5, 0.28, 9000.0, 420.0, 0.12, 132), 0.9);
    // Shrapnel.
    Layer(mix, StruckModes({{1610.0, 0.2, 0.08}, {2890.0, 0.15, 0.06}, {4330.0, 0.1, 0.04}}, 0.4, 0.001), 0.3);
    Layer(mix, Crackle({1.2, 120.0, 0.25, 0.0012, 3500.0, 1.0, 133}), 0.4);
    Layer(mix, Rumble({1.8, 190.0, 0.04, 0.6, 0.4, 134}), 0.45);
    Layer(mix, Room(mix, 0.75, 0.5), 0.25);
    FinishOneShot(mix, 2.0, 2.2, kLoudest);
    return mix;
}

// Built like the other blasts, with a long fizz laid over the noise so that the top end outlasts
// the closing sweep.
Signal RocketExplosion()
{
    Signal mix;
    Layer(mix, Crack(0.015, 1500.0, 140), 0.7);
    Layer(mix, Thump({125.0, 45.0, 0.09, 0.002, 0.3, 2.0}), 1.1);
    Layer(mix, Blast(1.8, 0.4, 7000.0, 320.0, 0.2, 141), 0.95);
    // Burning fuel fizzing out.
    NoiseSettings fizz;
    fizz.seconds = 1.6;
    fizz.attack = 0.02;
    fizz.decay = 0.7;
    // Equal cutoffs hold the fizz at one brightness, and the high-pass below keeps it out of the
    // range of the thump and rumble.
    fizz.startCutoff = fizz.endCutoff = 9000.0;
    fizz.highPass = 2800.0;
    fizz.seed = 142;
    Layer(mix, NoiseBurst(fizz), 0.3, 0.05);
    Layer(mix, Crackle({1.5, 90.0, 0.4, 0.0018, 2800.0, 0.9, 143}), 0.35);
    Layer(mix, Rumble({2.2, 170.0, 0.05, 0.9, 0.5, 144}), 0.55);
    Layer(mix, Room(mix, 0.8, 0.5), 0.28);
    FinishOneShot(mix, 2.1, 2.5, kLoudest);
    return mix;
}

// Only crack, thump and blast go in dry, with no rumble or crackle. The room is mixed in at 0.45,
// as strongly as for the nuclear blast, and so carries much of the tail.
Signal CannonFire()
{
    Signal mix;
    Layer(mix, Crack(0.01, 1500.0, 151), 0.8);
    Layer(mix, Thump({88.0, 40.0, 0.07, 0.002, 0.3, 1.5}), 1.2);
    Layer(mix, Blast(1.2, 0.28, 3800.0, 200.0, 0.15, 152), 0.8);
    // The shot echoes round the course.
    Layer(mix, Room(mix, 0.9, 0.5), 0.45);
    FinishOneShot(mix, 2.0, 1.9, kLoudest);
    return mix;
}

// An impact and not a blast, so it has no crack, rumble or room, and it is finished against
// kImpactLoudness where the explosions use kLoudest. The thump gives the weight, the struck modes
// the ring of the ball and the noise the crunch.
Signal CannonBallHit()
{
    Signal mix;
    Layer(mix, Thump({85.0, 50.0, 0.03, 0.001, 0.12, 0.6}), 1.0);
    Layer(mix, StruckModes({{318.0, 0.4, 0.18}, {779.0, 0.3, 0.12}, {1447.0, 0.2, 0.09}, {2611.0, 0.1, 0.06}}, 0.7, 0.0008),
          0.6);
    NoiseSettings crunch;
    crunch.seconds = 0.4;
    crunch.decay = 0.06;
    crunch.startCutoff = 2600.0;
    crunch.endCutoff = 900.0;
    crunch.sweepTime = 0.05;
    crunch.resonance = 0.2;
    crunch.seed = 161;
    Layer(mix, NoiseBurst(crunch), 0.6);
    FinishOneShot(mix, 1.8, 0.8, kImpactLoudness);
    return mix;
}

} // namespace SoundGenerator
