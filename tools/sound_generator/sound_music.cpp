/*
 * Composes the songs as data: each public builder sets a Song's tempo, effect settings and parts,
 * and nothing is rendered here. For the two looping songs a chord string is split into one symbol
 * per bar. That list drives a rhythm and a harmony helper, which place notes on a grid of 16 steps
 * a bar, while a melody helper lays fixed note strings over the same bars. Helpers fill their
 * parts locally and append them to song.parts when complete. Sections are literal bar numbers
 * repeated across helpers, so chords, rhythm, harmony and melody have to change together.
 */
#include "sound_music.h"

#include <algorithm>
#include <sstream>

namespace SoundGenerator
{
namespace
{

// Splits on runs of whitespace, so wider gaps between groups of chords add no empty entries. Text
// without words gives an empty vector.
std::vector<std::string> Words(const std::string& text)
{
    std::istringstream stream(text);
    std::vector<std::string> words;
    std::string word;
    while (stream >> word)
    {
        words.push_back(word);
    }
    return words;
}

// Moves a note by octaves until it lies in [low, high).
double Fit(double note, double low, double high)
{
    // The range has to be at least 12 wide, or the second loop could push a note back below low.
    // The upper end is exclusive: in [55, 67), 45 becomes 57 and 67 becomes 55.
    while (note < low)
    {
        note += 12.0;
    }
    while (note >= high)
    {
        note -= 12.0;
    }
    return note;
}

// The chord's three notes in a closed voicing inside [low, low + 12), lowest first.
std::vector<double> Voicing(const std::string& chord, double low)
{
    std::vector<double> notes = ChordNotes(chord, 4);
    for (double& note : notes)
    {
        // Each note is folded on its own, which can change the order: with low at 55, the notes
        // 60, 64, 67 become 60, 64, 55. The sort then gives 55, 60, 64, so index 0 is the lowest
        // tone, as AddArpeggio expects.
        note = Fit(note, low, low + 12.0);
    }
    std::sort(notes.begin(), notes.end());
    return notes;
}

// Takes the first chord note as the root and folds it into the octave starting at low, which keeps
// the bass in one register however the chords move.
double Root(const std::string& chord, double low)
{
    return Fit(ChordNotes(chord, 4)[0], low, low + 12.0);
}

// Both ends are inclusive: Within(bar, 16, 23) covers eight bars.
bool Within(int bar, int first, int last)
{
    return bar >= first && bar <= last;
}

// The last four arguments are plain doubles, so swapping two of them still compiles; the order is
// gain, pan, reverb send, echo send.
Part MakePart(const std::string& name, Voice voice, double gain, double pan, double reverbSend, double echoSend)
{
    Part part;
    part.name = name;
    part.voice = voice;
    part.gain = gain;
    part.pan = pan;
    part.reverbSend = reverbSend;
    part.echoSend = echoSend;
    return part;
}

// Sixteenth-note arpeggio over the chord and the octave above its two lower notes.
void AddArpeggio(Part& part, int bar, const std::string& chord, double low, const std::vector<int>& pattern,
                 int stepLength, double velocity)
{
    std::vector<double> tones = Voicing(chord, low);
    // Gives five tones, with indices 3 and 4 an octave above 0 and 1. Pattern entries index this
    // vector unchecked, so they must stay within 0 to 4.
    tones.push_back(tones[0] + 12.0);
    tones.push_back(tones[1] + 12.0);
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        // Pattern length times stepLength should come to 16 to fill a bar: 16 entries of length 1,
        // or 8 entries of length 2. Steps 0, 4, 8 and 12 fall on the beats and keep the full
        // velocity, while the others get three quarters of it.
        const int step = static_cast<int>(i) * stepLength;
        const double accent = step % 4 == 0 ? 1.0 : 0.75;
        part.Add(bar, step, stepLength, tones[static_cast<std::size_t>(pattern[i])], velocity * accent);
    }
}

// Only the number of chords matters here. Bars 0 to 7 are a thinner intro, and the shaker, the tom
// fill and the second crash sit at fixed bars of the 32-bar form.
void AddMenuRhythm(Song& song, const std::vector<std::string>& chords)
{
    Part kick = MakePart("kick", Kick, 0.9, 0.0, 0.02, 0.0);
    Part clap = MakePart("clap", Clap, 0.8, 0.05, 0.3, 0.0);
    Part rim = MakePart("rim", Rim, 0.3, -0.2, 0.25, 0.1);
    Part hat = MakePart("hat", ClosedHat, 0.3, 0.3, 0.1, 0.0);
    Part shaker = MakePart("shaker", Shaker, 0.12, -0.35, 0.15, 0.0);
    Part crash = MakePart("crash", Crash, 0.2, -0.25, 0.3, 0.0);
    Part toms = MakePart("toms", Tom, 0.35, 0.15, 0.2, 0.0);
    for (int bar = 0; bar < static_cast<int>(chords.size()); ++bar)
    {
        const bool intro = Within(bar, 0, 7);
        const bool turnaround = bar == 31;
        kick.Add(bar, 0, 1, 36, 1.0);
        kick.Add(bar, 8, 1, 36, 0.95);
        if (!intro)
        {
            kick.Add(bar, 10, 1, 36, 0.7);
        }
        // Steps 4 and 12 are the second and fourth beats. The conditional yields a reference to
        // one of the two parts, so the hit lands in the part itself and not in a copy.
        for (int step : {4, 12})
        {
            (intro ? rim : clap).Add(bar, step, 1, 60, 0.9);
        }
        for (int step = 0; step < 16; step += 2)
        {
            // The intro has hats only on steps 2, 6, 10 and 14. Later bars add the beats more
            // softly, so the off-beats still lead.
            const bool offBeat = step % 4 == 2;
            if (offBeat || !intro)
            {
                hat.Add(bar, step, 1, 60, offBeat ? 0.75 : 0.4);
            }
        }
        // Stops at bar 30, leaving the last bar to the tom fill.
        if (Within(bar, 16, 30))
        {
            for (int step = 0; step < 16; ++step)
            {
                shaker.Add(bar, step, 1, 60, step % 2 == 0 ? 0.7 : 0.45);
            }
        }
        if (turnaround)
        {
            const double fall[] = {55, 52, 48, 45};
            for (int i = 0; i < 4; ++i)
            {
                // Four hits on steps 8, 10, 12 and 14, falling in pitch while the velocity climbs
                // from 0.7 to 1.0, lead into the loop's first bar and its crash.
                toms.Add(bar, 8 + 2 * i, 2, fall[i], 0.7 + 0.1 * i);
            }
        }
    }
    crash.Add(0, 0, 1, 60, 0.9);
    crash.Add(16, 0, 1, 60, 0.7);
    // The list holds pointers so that the parts are copied just once, by push_back. This has to
    // come after the last Add, since later notes would reach only the local part.
    for (Part* part : {&kick, &clap, &rim, &hat, &shaker, &crash, &toms})
    {
        song.parts.push_back(*part);
    }
}

void AddMenuHarmony(Song& song, const std::vector<std::string>& chords)
{
    Part pad = MakePart("pad", SawPad, 0.2, 0.0, 0.45, 0.0);
    Part bass = MakePart("bass", RoundBass, 0.62, 0.0, 0.03, 0.0);
    Part arpeggio = MakePart("arpeggio", Pluck, 0.55, 0.35, 0.25, 0.3);
    const std::vector<int> pattern = {0, 1, 2, 3, 2, 1, 2, 3, 0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < static_cast<int>(chords.size()); ++bar)
    {
        const std::string& chord = chords[static_cast<std::size_t>(bar)];
        for (double note : Voicing(chord, 55.0))
        {
            pad.Add(bar, 0, 16, note, Within(bar, 0, 7) ? 0.6 : 0.75);
        }
        const double root = Root(chord, 40.0);
        // The five lengths 6, 2, 4, 2 and 2 fill the 16 steps. The last note is a fifth above the
        // root and leads into the next bar.
        bass.Add(bar, 0, 6, root, 0.95);
        bass.Add(bar, 6, 2, root, 0.7);
        bass.Add(bar, 8, 4, root, 0.85);
        bass.Add(bar, 12, 2, root, 0.7);
        bass.Add(bar, 14, 2, root + 7.0, 0.75);
        AddArpeggio(arpeggio, bar, chord, 64.0, pattern, 1, Within(bar, 16, 23) ? 0.5 : 0.65);
    }
    song.parts.push_back(pad);
    song.parts.push_back(bass);
    song.parts.push_back(arpeggio);
}

// The keys enter at bar 8, after the intro. The lengths in each string add up to 16, so a string
// fills exactly its own bar; a longer one would run into the next. The notes also follow
// MenuSong's chords: theme[7], with G#5, E5 and B4, spells the E chord of bar 15.
void AddMenuMelody(Song& song)
{
    Part keys = MakePart("keys", ElectricPiano, 0.36, -0.15, 0.35, 0.22);
    // The theme, twice: plainly, and (bars 24-31) varied and leading back into the loop.
    const char* theme[] = {"E5:4 A5:4 G5:2 E5:2 C5:4", "A4:6 C5:2 F5:4 E5:4", "G5:6 E5:2 D5:4 C5:4",
                           "D5:8 B4:4 G4:4",           "E5:4 A5:4 B5:2 C6:2 B5:4", "A5:6 G5:2 F5:4 A5:4",
                           "G5:4 E5:4 C5:4 E5:4",      "G#5:6 E5:2 B4:8"};
    const char* bridge[] = {"C6:6 A5:2 F5:8",      "D6:6 B5:2 G5:8", "B5:4 G5:4 E5:4 G5:4", "A5:12 -:4",
                            "F5:4 A5:4 C6:4 A5:4", "B5:4 D6:4 B5:4 G5:4", "G#5:8 B5:8",     "E6:8 D6:4 B5:4"};
    const char* variation[] = {"C6:4 B5:2 A5:2 E5:4 A5:4", "C6:6 A5:2 F5:4 G5:4", "E5:4 G5:4 C6:4 G5:4",
                               "B5:6 A5:2 G5:4 D5:4",      "E5:4 A5:4 B5:2 C6:2 E6:4", "C6:12 -:4",
                               "-:8 C5:2 D5:2 E5:2 F5:2",  "G5:4 A5:4 B5:4 D6:4"};
    for (int i = 0; i < 8; ++i)
    {
        keys.Melody(8 + i, theme[i], 0.8);
        keys.Melody(16 + i, bridge[i], 0.75);
        keys.Melody(24 + i, variation[i], 0.8);
    }
    song.parts.push_back(keys);
}

// Bars 0 to 7 use eighth-note hats, bars 16 to 19 nearly drop out, bars 20 to 23 bring the beat
// back, and bars 38 and 39 build towards the loop point.
void AddRaceRhythm(Song& song, const std::vector<std::string>& chords)
{
    Part kick = MakePart("kick", Kick, 0.95, 0.0, 0.02, 0.0);
    Part snare = MakePart("snare", Snare, 0.5, 0.05, 0.22, 0.0);
    Part hat = MakePart("hat", ClosedHat, 0.32, 0.3, 0.06, 0.0);
    Part openHat = MakePart("open hat", OpenHat, 0.2, -0.3, 0.1, 0.0);
    Part crash = MakePart("crash", Crash, 0.26, -0.2, 0.25, 0.0);
    Part riser = MakePart("riser", Riser, 0.2, 0.0, 0.35, 0.0);
    for (int bar = 0; bar < static_cast<int>(chords.size()); ++bar)
    {
        const bool breakdown = Within(bar, 16, 23);
        const bool sparse = Within(bar, 16, 19);
        if (bar == 39)
        {
            // The roll that leads back to the top (and opens the song as its lead-in).
            for (int step = 0; step < 16; ++step)
            {
                // Velocity rises evenly from 0.35 on step 0 to 1.0 on step 15.
                snare.Add(bar, step, 1, 60, 0.35 + 0.65 * step / 15.0);
                if (step % 4 == 0)
                {
                    kick.Add(bar, step, 1, 36, 1.0);
                }
            }
            // Skips the normal beat below, which would otherwise double the roll's kicks and
            // snares.
            continue;
        }
        if (sparse)
        {
            kick.Add(bar, 0, 1, 36, 0.9);
            snare.Add(bar, 12, 1, 60, 0.7);
            continue;
        }
        for (int step : {0, 4, 8, 12})
        {
            kick.Add(bar, step, 1, 36, step == 0 ? 1.0 : 0.92);
        }
        if (bar == 38)
        {
            for (int step = 0; step < 16; step += 2)
            {
                // A crescendo in eighths with the backbeat still audible: the ramp runs from 0.3
                // to 0.6, and steps 4 and 12 get 0.35 extra. Step 12 comes to about 0.91 and step
                // 14 to 0.6.
                snare.Add(bar, step, 1, 60, 0.3 + 0.3 * step / 14.0 + (step % 8 == 4 ? 0.35 : 0.0));
            }
        }
        else
        {
            snare.Add(bar, 4, 1, 60, 0.95);
            snare.Add(bar, 12, 1, 60, 0.95);
        }
        const bool sixteenths = !breakdown && bar >= 8;
        for (int step = 0; step < 16; step += sixteenths ? 1 : 2)
        {
            // The 0.3 level belongs to odd steps, which are reached only when the loop advances by
            // one.
            const double level = step % 4 == 0 ? 0.7 : (step % 2 == 0 ? 0.5 : 0.3);
            hat.Add(bar, step, 1, 60, level);
        }
        if (Within(bar, 8, 15) || Within(bar, 24, 31))
        {
            for (int step : {2, 6, 10, 14})
            {
                openHat.Add(bar, step, 1, 60, 0.7);
            }
        }
    }
    // Crashes mark section starts; the breakdown at bar 16 gets none, so that it can begin
    // quietly.
    for (int bar : {0, 8, 24, 32})
    {
        crash.Add(bar, 0, 1, 60, 0.9);
    }
    // 32 steps are two bars, so the risers end exactly where bar 24 starts and where the loop
    // wraps from bar 39 to bar 0, both of which carry a crash.
    riser.Add(22, 0, 32, 60, 0.7);
    riser.Add(38, 0, 32, 60, 0.9);
    for (Part* part : {&kick, &snare, &hat, &openHat, &crash, &riser})
    {
        song.parts.push_back(*part);
    }
}

void AddRaceHarmony(Song& song, const std::vector<std::string>& chords)
{
    Part bass = MakePart("bass", DriveBass, 0.7, 0.0, 0.02, 0.0);
    Part arpeggio = MakePart("riff", Pluck, 0.5, -0.3, 0.15, 0.25);
    Part pad = MakePart("pad", SawPad, 0.17, 0.0, 0.4, 0.0);
    const std::vector<int> riff = {0, 2, 1, 2, 3, 2, 1, 2, 0, 2, 1, 2, 4, 2, 3, 2};
    const std::vector<int> slowRiff = {0, 1, 2, 3, 4, 3, 2, 1};
    for (int bar = 0; bar < static_cast<int>(chords.size()); ++bar)
    {
        const std::string& chord = chords[static_cast<std::size_t>(bar)];
        const double root = Root(chord, 38.0);
        if (Within(bar, 16, 19))
        {
            bass.Add(bar, 0, 16, root, 0.7);
        }
        else
        {
            // Offsets in semitones from the root for eight eighth notes: octave jumps on steps 4
            // and 12 and a fifth on step 14. The accents fall on steps 0 and 8.
            const double gallop[] = {0, 0, 12, 0, 0, 0, 12, 7};
            for (int i = 0; i < 8; ++i)
            {
                bass.Add(bar, 2 * i, 2, root + gallop[i], i % 4 == 0 ? 0.95 : 0.75);
            }
        }
        if (Within(bar, 20, 23))
        {
            // Eight entries at two steps each give a half-speed figure for bars 20 to 23. Bars 16
            // to 19 match neither branch and have no riff.
            AddArpeggio(arpeggio, bar, chord, 64.0, slowRiff, 2, 0.55);
        }
        else if (!Within(bar, 16, 19))
        {
            AddArpeggio(arpeggio, bar, chord, 64.0, riff, 1, bar < 8 ? 0.75 : 0.6);
        }
        // The pad is loudest in the breakdown, where the drums and riff thin out, and softest in
        // the opening eight bars.
        const double padLevel = Within(bar, 16, 23) ? 0.85 : (bar < 8 ? 0.45 : 0.55);
        for (double note : Voicing(chord, 55.0))
        {
            pad.Add(bar, 0, 16, note, padLevel);
        }
    }
    song.parts.push_back(bass);
    song.parts.push_back(arpeggio);
    song.parts.push_back(pad);
}

// As in the menu melody, each string adds up to 16 steps. The lead rests in bars 0 to 7.
void AddRaceMelody(Song& song)
{
    Part lead = MakePart("lead", SawLead, 0.48, 0.1, 0.25, 0.2);
    const char* theme[] = {"B4:2 E5:2 G5:2 B5:4 A5:2 G5:2 F#5:2", "G5:4 E5:4 -:2 E5:2 G5:2 C6:2",
                           "B5:6 A5:2 G5:4 D5:4",                 "F#5:6 E5:2 D5:4 A5:4",
                           "B4:2 E5:2 G5:2 B5:4 D6:2 B5:2 G5:2",  "C6:6 B5:2 G5:4 E5:4",
                           "F#5:4 A5:4 D6:4 F#5:4",               "D#5:8 F#5:4 B5:4"};
    const char* breakdown[] = {"G5:12 E5:4", "F#5:12 A5:4", "B5:16", "-:8 G5:4 A5:4",
                               "C6:12 B5:4", "A5:12 F#5:4", "F#5:16", "D#6:8 B5:8"};
    const char* answer[] = {"E6:4 D6:2 B5:2 G5:4 B5:4", "C6:4 B5:2 A5:2 G5:4 E5:4", "D5:4 G5:4 B5:4 D6:4",
                            "D6:8 A5:4 F#5:4"};
    const char* finale[] = {"G5:3 G5:3 B5:2 E6:4 D6:4", "C6:3 B5:3 G5:2 E5:8", "D6:3 B5:3 G5:2 B5:4 D6:4",
                            "F#6:6 E6:2 D6:8",          "E6:3 D6:3 B5:2 G5:4 E5:4", "G5:12 -:4"};
    for (int i = 0; i < 8; ++i)
    {
        lead.Melody(8 + i, theme[i], 0.85);
        lead.Melody(16 + i, breakdown[i], 0.7);
    }
    // Bars 24 to 27 repeat the first half of the theme, then the answer replaces its second half.
    for (int i = 0; i < 4; ++i)
    {
        lead.Melody(24 + i, theme[i], 0.85);
        lead.Melody(28 + i, answer[i], 0.85);
    }
    // Six bars only, 32 to 37, which leaves bars 38 and 39 to the snare build and riser.
    for (int i = 0; i < 6; ++i)
    {
        lead.Melody(32 + i, finale[i], 0.85);
    }
    song.parts.push_back(lead);
}

} // namespace

Song MenuSong()
{
    // Adjacent literals are joined before splitting, so the blank ending each line matters:
    // without it the last E and the following F would merge into one symbol.
    const std::vector<std::string> chords = Words("Am F C G Am F C E   Am F C G Am F C E "
                                                  "F G Em Am F G E E   Am F C G Am F F G");
    Song song;
    song.beatsPerMinute = 100;
    // The loop length follows the chord count, but the helpers' bar numbers do not. Changing the
    // count means revisiting them.
    song.loopBars = static_cast<int>(chords.size());
    song.leadInBars = 2;
    song.reverb = ReverbSettings{0.78, 0.45, 1.0};
    song.reverbReturn = 0.9;
    song.echoSteps = 3;
    song.echoFeedback = 0.32;
    song.echoReturn = 0.6;
    song.saturation = 1.3;
    AddMenuRhythm(song, chords);
    AddMenuHarmony(song, chords);
    AddMenuMelody(song);
    return song;
}

Song RaceSong()
{
    // Forty symbols in five groups of eight, matching the sections that the race helpers
    // hard-code.
    const std::vector<std::string> chords = Words("Em C G D Em C D D   Em C G D Em C D B "
                                                  "C D Em Em C D B B   Em C G D Em C G D "
                                                  "Em C G D Em C D D");
    Song song;
    song.beatsPerMinute = 140;
    song.loopBars = static_cast<int>(chords.size());
    song.leadInBars = 2;
    song.reverb = ReverbSettings{0.7, 0.5, 1.0};
    song.reverbReturn = 0.7;
    song.echoSteps = 3;
    song.echoFeedback = 0.3;
    song.echoReturn = 0.5;
    song.saturation = 1.6;
    AddRaceRhythm(song, chords);
    AddRaceHarmony(song, chords);
    AddRaceMelody(song);
    return song;
}

// Everything is placed from bar 0, and each melody string runs for 32 steps, or two bars: a pickup
// of 8 steps, a chord held for 12 and a rest of 12. loopBars and leadInBars keep their defaults.
Song VictorySong()
{
    Song song;
    song.beatsPerMinute = 126;
    song.reverb = ReverbSettings{0.72, 0.35, 1.0};
    song.reverbReturn = 1.0;
    song.echoSteps = 3;
    song.echoReturn = 0.0;
    song.saturation = 1.2;

    Part top = MakePart("trumpet", Brass, 0.34, -0.2, 0.3, 0.0);
    top.Melody(0, "G4:1 C5:1 E5:1 -:1 G5:2 E5:1 G5:1 C6:12 -:12", 0.9);
    Part middle = MakePart("horn", Brass, 0.3, 0.2, 0.3, 0.0);
    middle.Melody(0, "E4:1 G4:1 C5:1 -:1 E5:2 C5:1 E5:1 G5:12 -:12", 0.8);
    Part low = MakePart("trombone", Brass, 0.32, 0.0, 0.25, 0.0);
    low.Melody(0, "C3:3 -:1 G3:4 C3:12 -:12", 0.85);
    // A second line in the same part: from step 8 it doubles the held C3 an octave higher.
    low.Melody(0, "-:8 C4:12 -:12", 0.7);
    Part drums = MakePart("timpani", Timpani, 0.3, 0.0, 0.3, 0.0);
    drums.Melody(0, "G2:4 C3:4 C3:12 -:12", 0.9);
    Part cymbal = MakePart("cymbal", Crash, 0.3, 0.1, 0.3, 0.0);
    // Step 8 is where the held chord begins, so the crash lands with it.
    cymbal.Add(0, 8, 1, 60, 1.0);
    Part sparkle = MakePart("sparkle", ElectricPiano, 0.18, 0.3, 0.45, 0.0);
    // Climbs C6, E6, G6, C7 over the held chord. The brass holds only C and G there, so the E6
    // supplies the major third.
    sparkle.Melody(0, "-:8 C6:2 E6:2 G6:2 C7:6 -:12", 0.6);
    for (Part* part : {&top, &middle, &low, &drums, &cymbal, &sparkle})
    {
        song.parts.push_back(*part);
    }
    return song;
}

} // namespace SoundGenerator
