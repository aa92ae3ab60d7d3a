#pragma once

// A small step sequencer for the music: parts of notes on a sixteenth-note grid, each played by one
// instrument, mixed in stereo with sends to a shared reverb and echo.
//
// Looping songs are rendered so that their loop point cannot click: the file starts with the last bars
// of the loop (the lead-in), continues with the whole loop once, and ends with a short stretch of its
// beginning. Every note is rendered in all three copies, so at the loop start the ringing notes and the
// reverb carry exactly what they carry at the loop end, and the player jumps between two places where
// the music is the same.

#include "sound_instruments.h"
#include "sound_reverb.h"

#include <string>
#include <vector>

namespace SoundGenerator
{

struct NoteEvent
{
    int step = 0;   // sixteenths from the start of the loop
    int length = 1; // sixteenths held
    double midiNote = 60.0;
    double velocity = 1.0;
};

struct Part
{
    std::string name;
    Voice voice = nullptr;
    double gain = 1.0;
    double pan = 0.0; // -1 left to 1 right
    double reverbSend = 0.0;
    double echoSend = 0.0;
    std::vector<NoteEvent> notes;

    void Add(int bar, int step, int length, double midiNote, double velocity);
    // A line in bar-relative sixteenths such as "E5:4 A5:4 -:2 G#4:6" (note or "-" for a rest, then its
    // length); the lengths of one call must fill whole bars.
    void Melody(int bar, const std::string& line, double velocity);
};

// MIDI note of a name such as "C4", "F#3" or "Bb2".
double ParseNote(const std::string& name);
// The notes of a triad ("Am", "F", "C#m", "Bb") with its root in the given octave.
std::vector<double> ChordNotes(const std::string& chord, int octave);

struct Song
{
    int beatsPerMinute = 120;
    int loopBars = 8;
    int leadInBars = 2;
    double tailSeconds = 0.4;
    ReverbSettings reverb;
    double reverbReturn = 1.0;
    int echoSteps = 3; // echo delay in sixteenths
    double echoFeedback = 0.35;
    double echoReturn = 1.0;
    double saturation = 1.2; // drive of the master's soft clipper
    double loudnessDecibels = -12.0; // the finished piece's loudest moment (see MomentaryLoudness)
    std::vector<Part> parts;
};

struct LoopedMusic
{
    StereoSignal signal;
    std::size_t loopStart = 0; // frame where the loop begins
    std::size_t loopEnd = 0;   // frame where playback jumps back to loopStart
};

// Where the looping form of a song (below) loops, known without rendering it.
struct LoopPoints
{
    std::size_t start = 0;
    std::size_t end = 0;
};
LoopPoints SongLoopPoints(const Song& song);

// Frames per sixteenth; the tempo must make it a whole number.
std::size_t FramesPerStep(int beatsPerMinute);

// The looping form described above, levelled.
LoopedMusic RenderLoopedSong(const Song& song);
// A song played once from its first bar, `seconds` long, levelled.
StereoSignal RenderSongOnce(const Song& song, double seconds);

} // namespace SoundGenerator
