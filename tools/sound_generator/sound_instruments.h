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

// A voice renders into `out`, which it resizes: one buffer serves note after note.
using Voice = void (*)(const VoiceNote&, Signal& out);

// Drums (the frequency is ignored unless stated).
void Kick(const VoiceNote& note, Signal& out);
void Snare(const VoiceNote& note, Signal& out);
void Clap(const VoiceNote& note, Signal& out);
void Rim(const VoiceNote& note, Signal& out);
void ClosedHat(const VoiceNote& note, Signal& out);
void OpenHat(const VoiceNote& note, Signal& out);
void Shaker(const VoiceNote& note, Signal& out);
void Crash(const VoiceNote& note, Signal& out);
// A tuned drum that falls to its frequency.
void Tom(const VoiceNote& note, Signal& out);
// Noise that rises in pitch and level over the held length, for build-ups.
void Riser(const VoiceNote& note, Signal& out);

// Pitched instruments.
void RoundBass(const VoiceNote& note, Signal& out);
void DriveBass(const VoiceNote& note, Signal& out);
void SawPad(const VoiceNote& note, Signal& out);
void Pluck(const VoiceNote& note, Signal& out);
void SawLead(const VoiceNote& note, Signal& out);
void ElectricPiano(const VoiceNote& note, Signal& out);
void Brass(const VoiceNote& note, Signal& out);
void Timpani(const VoiceNote& note, Signal& out);

} // namespace SoundGenerator
