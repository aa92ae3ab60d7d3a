#pragma once

// The instruments of the music: each renders one note into a mono signal that starts at the note's
// onset and runs until its release has died away. A voice draws its random numbers from the note's
// own seed only, so the same note sounds the same wherever it is rendered.

#include "sound_dsp.h"

#include <cstdint>

namespace SoundGenerator
{

struct VoiceNote
{
    double frequency = 440.0;
    double seconds = 0.25; // how long the note is held
    double velocity = 1.0; // 0 to 1
    std::uint64_t seed = 1;
};

using Voice = Signal (*)(const VoiceNote&);

// Drums (the frequency is ignored unless stated).
Signal Kick(const VoiceNote& note);
Signal Snare(const VoiceNote& note);
Signal Clap(const VoiceNote& note);
Signal Rim(const VoiceNote& note);
Signal ClosedHat(const VoiceNote& note);
Signal OpenHat(const VoiceNote& note);
Signal Shaker(const VoiceNote& note);
Signal Crash(const VoiceNote& note);
// A tuned drum that falls to its frequency.
Signal Tom(const VoiceNote& note);
// Noise that rises in pitch and level over the held length, for build-ups.
Signal Riser(const VoiceNote& note);

// Pitched instruments.
Signal RoundBass(const VoiceNote& note);
Signal DriveBass(const VoiceNote& note);
Signal SawPad(const VoiceNote& note);
Signal Pluck(const VoiceNote& note);
Signal SawLead(const VoiceNote& note);
Signal ElectricPiano(const VoiceNote& note);
Signal Brass(const VoiceNote& note);
Signal Timpani(const VoiceNote& note);

} // namespace SoundGenerator
