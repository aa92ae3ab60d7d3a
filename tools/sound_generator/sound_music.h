#pragma once

// The game's music: the relaxed menu tune, the driving race tune and the victory fanfare.

#include "sound_sequencer.h"

namespace SoundGenerator
{

// 100 bpm in A minor: a 32-bar loop (76.8 s) after a two-bar lead-in.
Song MenuSong();
// 140 bpm in E minor: a 40-bar loop (68.6 s) after a two-bar lead-in (a snare roll and a riser).
Song RaceSong();
// A short brass fanfare in C major with timpani and a cymbal.
Song VictorySong();

constexpr double kVictorySeconds = 3.3;

} // namespace SoundGenerator
