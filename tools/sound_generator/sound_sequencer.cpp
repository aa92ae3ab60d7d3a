#include "sound_sequencer.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace SoundGenerator
{
namespace
{

constexpr int kStepsPerBar = 16;
// No voice rings longer than this after its note is released; notes that end earlier before the
// rendered stretch are skipped.
constexpr double kLongestRing = 4.0;
// Peak level of every finished piece: -1 dBFS leaves room for the encoder's small overshoots.
constexpr double kMusicPeak = 0.891;

int PitchClass(char letter)
{
    switch (letter)
    {
    case 'C':
        return 0;
    case 'D':
        return 2;
    case 'E':
        return 4;
    case 'F':
        return 5;
    case 'G':
        return 7;
    case 'A':
        return 9;
    case 'B':
        return 11;
    default:
        throw std::invalid_argument(std::string("not a note letter: ") + letter);
    }
}

// The root's pitch class and the index of the first character after it.
int ParseRoot(const std::string& name, std::size_t& next)
{
    if (name.empty())
    {
        throw std::invalid_argument("empty note name");
    }
    int pitchClass = PitchClass(name[0]);
    next = 1;
    if (next < name.size() && (name[next] == '#' || name[next] == 'b'))
    {
        pitchClass += name[next] == '#' ? 1 : -1;
        ++next;
    }
    return pitchClass;
}

// Renders the parts' notes into the dry mix and the effect sends over frames [first, last). Every
// sample receives the same additions in the same order whatever the stretch, so rendering the song in
// stretches side by side gives exactly the bytes of one pass.
void MixStretch(const Song& song, const std::vector<long long>& copyOffsets, long long first, long long last,
                StereoSignal& dry, Signal& reverbBus, Signal& echoBus)
{
    const long long stepFrames = static_cast<long long>(FramesPerStep(song.beatsPerMinute));
    const long long ringFrames = static_cast<long long>(Frames(kLongestRing));
    Signal track(static_cast<std::size_t>(last - first));
    Signal voice;
    for (std::size_t p = 0; p < song.parts.size(); ++p)
    {
        const Part& part = song.parts[p];
        std::fill(track.begin(), track.end(), 0.0);
        for (long long offset : copyOffsets)
        {
            for (std::size_t i = 0; i < part.notes.size(); ++i)
            {
                const NoteEvent& event = part.notes[i];
                const long long start = offset + event.step * stepFrames;
                const long long held = event.length * stepFrames;
                if (start >= last || start + held + ringFrames < first)
                {
                    continue;
                }
                // The seed depends on the part and the note only, so every copy of a note is identical.
                const VoiceNote note{NoteFrequency(event.midiNote), Seconds(static_cast<std::size_t>(held)),
                                     event.velocity, MixSeed(p + 1, i + 1)};
                part.voice(note, voice);
                MixInto(track, voice, start - first, 1.0);
            }
        }
        MixInto(dry, track, first, part.gain, part.pan);
        MixInto(reverbBus, track, first, part.gain * part.reverbSend);
        MixInto(echoBus, track, first, part.gain * part.echoSend);
    }
}

StereoSignal MixSong(const Song& song, std::size_t totalFrames, const std::vector<long long>& copyOffsets)
{
    const long long stepFrames = static_cast<long long>(FramesPerStep(song.beatsPerMinute));
    StereoSignal dry{Signal(totalFrames, 0.0), Signal(totalFrames, 0.0)};
    Signal reverbBus(totalFrames, 0.0);
    Signal echoBus(totalFrames, 0.0);
    // Stretches of about twenty seconds, each on its own thread; notes that cross a border are rendered
    // by both neighbours.
    const long long total = static_cast<long long>(totalFrames);
    const long long stretches = std::max<long long>(1, std::min<long long>(4, total / static_cast<long long>(Frames(20.0))));
    std::vector<std::thread> workers;
    for (long long s = 0; s < stretches; ++s)
    {
        workers.emplace_back(MixStretch, std::cref(song), std::cref(copyOffsets), total * s / stretches,
                             total * (s + 1) / stretches, std::ref(dry), std::ref(reverbBus), std::ref(echoBus));
    }
    for (std::thread& worker : workers)
    {
        worker.join();
    }

    EchoSettings echoSettings;
    echoSettings.delayFrames = static_cast<std::size_t>(song.echoSteps * stepFrames);
    echoSettings.feedback = song.echoFeedback;
    std::future<StereoSignal> echoing =
        std::async(std::launch::async, [&] { return PingPongEcho(echoBus, echoSettings); });
    const StereoSignal reverb = Reverberate(reverbBus, song.reverb);
    const StereoSignal echo = echoing.get();
    StereoSignal master = dry;
    for (std::size_t i = 0; i < totalFrames; ++i)
    {
        master.left[i] += song.reverbReturn * reverb.left[i] + song.echoReturn * echo.left[i];
        master.right[i] += song.reverbReturn * reverb.right[i] + song.echoReturn * echo.right[i];
    }
    // Saturate after a first normalisation so the drive means the same for every song.
    NormalisePeak(master, 1.0);
    for (Signal* channel : {&master.left, &master.right})
    {
        for (double& sample : *channel)
        {
            sample = SoftClip(sample, song.saturation);
        }
    }
    return master;
}

} // namespace

void Part::Add(int bar, int step, int length, double midiNote, double velocity)
{
    notes.push_back(NoteEvent{bar * kStepsPerBar + step, length, midiNote, velocity});
}

void Part::Melody(int bar, const std::string& line, double velocity)
{
    std::istringstream tokens(line);
    std::string token;
    int position = 0;
    while (tokens >> token)
    {
        const std::size_t colon = token.find(':');
        if (colon == std::string::npos)
        {
            throw std::invalid_argument("melody token without a length: " + token);
        }
        const std::string name = token.substr(0, colon);
        const int length = std::stoi(token.substr(colon + 1));
        if (name != "-")
        {
            Add(bar, position, length, ParseNote(name), velocity);
        }
        position += length;
    }
    if (position % kStepsPerBar != 0)
    {
        throw std::invalid_argument("melody does not fill whole bars: " + line);
    }
}

double ParseNote(const std::string& name)
{
    std::size_t next = 0;
    const int pitchClass = ParseRoot(name, next);
    if (next >= name.size() || !std::isdigit(static_cast<unsigned char>(name[next])))
    {
        throw std::invalid_argument("note without an octave: " + name);
    }
    const int octave = std::stoi(name.substr(next));
    return 12.0 * (octave + 1) + pitchClass;
}

std::vector<double> ChordNotes(const std::string& chord, int octave)
{
    std::size_t next = 0;
    const int pitchClass = ParseRoot(chord, next);
    const bool minor = next < chord.size() && chord[next] == 'm';
    const double root = 12.0 * (octave + 1) + pitchClass;
    return {root, root + (minor ? 3.0 : 4.0), root + 7.0};
}

std::size_t FramesPerStep(int beatsPerMinute)
{
    const int framesPerMinute = kSampleRate * 60;
    if (beatsPerMinute <= 0 || framesPerMinute % (beatsPerMinute * 4) != 0)
    {
        throw std::invalid_argument("tempo does not give whole frames per sixteenth");
    }
    return static_cast<std::size_t>(framesPerMinute / (beatsPerMinute * 4));
}

LoopPoints SongLoopPoints(const Song& song)
{
    const std::size_t barFrames = FramesPerStep(song.beatsPerMinute) * kStepsPerBar;
    const std::size_t leadIn = barFrames * static_cast<std::size_t>(song.leadInBars);
    return LoopPoints{leadIn, leadIn + barFrames * static_cast<std::size_t>(song.loopBars)};
}

LoopedMusic RenderLoopedSong(const Song& song)
{
    const std::size_t barFrames = FramesPerStep(song.beatsPerMinute) * kStepsPerBar;
    const std::size_t leadIn = barFrames * static_cast<std::size_t>(song.leadInBars);
    const std::size_t loop = barFrames * static_cast<std::size_t>(song.loopBars);
    const std::size_t total = leadIn + loop + Frames(song.tailSeconds);
    const long long leadInOffset = static_cast<long long>(leadIn);
    const long long loopOffset = static_cast<long long>(loop);

    LoopedMusic music;
    music.signal = MixSong(song, total, {leadInOffset - loopOffset, leadInOffset, leadInOffset + loopOffset});
    const LoopPoints loopPoints = SongLoopPoints(song);
    music.loopStart = loopPoints.start;
    music.loopEnd = loopPoints.end;
    // Only the lead-in's first moment and the unheard tail past the loop end are faded.
    for (Signal* channel : {&music.signal.left, &music.signal.right})
    {
        FadeIn(*channel, 0.03);
        FadeOut(*channel, 0.1);
    }
    Level(music.signal, kMusicPeak, DecibelsToGain(song.loudnessDecibels));
    return music;
}

StereoSignal RenderSongOnce(const Song& song, double seconds)
{
    StereoSignal signal = MixSong(song, Frames(seconds), {0});
    FadeOut(signal.left, 0.3);
    FadeOut(signal.right, 0.3);
    Level(signal, kMusicPeak, DecibelsToGain(song.loudnessDecibels));
    return signal;
}

} // namespace SoundGenerator
