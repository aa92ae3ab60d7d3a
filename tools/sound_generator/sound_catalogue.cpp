/*
 * Lists the recipes of the sounds, renders them and writes the sound files with the JSON event
 * table that describes them. The list is built once, on first use, and the rendering threads only
 * read it. GenerateSounds renders everything into memory on a few threads, then writes the files
 * one after another in catalogue order, and writes the table last, when every sound has succeeded.
 * An empty right channel marks a sound as mono throughout. Errors come back as false with a text
 * in error.
 */
#include "sound_catalogue.h"

#include "sound_engine.h"
#include "sound_files.h"
#include "sound_music.h"
#include "sound_one_shots.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

namespace SoundGenerator
{
namespace
{

// Leaves the right channel empty, which is how WriteSound and the report tell mono from stereo.
StereoSignal Mono(Signal signal)
{
    StereoSignal sound;
    sound.left = std::move(signal);
    return sound;
}

// A one-off that varies a little each time: the volume within +/- volumeSpread (never above 1) and the
// pitch within +/- pitchSpread.
EventSettings Varied(double volume, double volumeSpread, double pitchSpread)
{
    EventSettings settings;
    settings.volume = volume;
    // The upper end alone is capped, so volumeSpread must not exceed volume. A volume of 0.95 with
    // a spread of 0.05 gives 0.9 to 1; 0.85 with 0.1 gives 0.75 to 0.95.
    settings.minimumVolume = volume - volumeSpread;
    settings.maximumVolume = std::min(1.0, volume + volumeSpread);
    settings.minimumPitch = 1.0 - pitchSpread;
    settings.maximumPitch = 1.0 + pitchSpread;
    return settings;
}

// With equal limits the volume does not vary, and the pitch keeps its default range of 1 to 1, so
// the event table gets no pitch fields.
EventSettings Fixed(double volume)
{
    EventSettings settings;
    settings.volume = settings.minimumVolume = settings.maximumVolume = volume;
    return settings;
}

EventSettings Loop(bool music, bool streaming)
{
    EventSettings settings;
    settings.looping = true;
    settings.music = music;
    settings.streaming = streaming;
    return settings;
}

// Streamed music, looping between loop points that skip the lead-in.
SoundRecipe Music(const std::string& name, double quality, Song (*song)())
{
    // The song is composed here for its loop points and again when the recipe renders, so song
    // must return the same notes each time or the points would not fit the audio.
    const LoopPoints loop = SongLoopPoints(song());
    SoundRecipe recipe{name, name + ".ogg", Container::Ogg, quality, Loop(true, true),
                       [song] { return RenderLoopedSong(song()).signal; }};
    // The initialiser above leaves both points at 0, which would mean no loop points at all.
    recipe.loopStart = loop.start;
    recipe.loopEnd = loop.end;
    return recipe;
}

SoundRecipe OneShot(const std::string& name, EventSettings settings, Signal (*make)())
{
    // The quality of 0.0 is a filler: WriteSound reads it just for Ogg files. The lambda copies
    // the function pointer, so the recipe outlives this call.
    return SoundRecipe{name, name + ".wav", Container::Wav, 0.0, settings, [make] { return Mono(make()); }};
}

// Long one-offs are compressed, but still loaded whole (they overlap and repeat too often to stream).
// The encoder overshoots the sharp attacks of blasts by up to a couple of decibels, so these keep that
// much more headroom than the uncompressed sounds.
SoundRecipe LongOneShot(const std::string& name, EventSettings settings, Signal (*make)())
{
    return SoundRecipe{name, name + ".ogg", Container::Ogg, 4.0, settings,
                       [make]
                       {
                           Signal signal = make();
                           // About 0.75 as a factor, so a peak of 0.9 goes to the encoder as
                           // 0.675.
                           const double headroom = DecibelsToGain(-2.5);
                           for (double& sample : signal)
                           {
                               sample *= headroom;
                           }
                           return Mono(std::move(signal));
                       }};
}

// The order here is the order of the event table and of the report. Event names must differ,
// because the file names come from them and a second recipe of the same name would overwrite the
// first file.
std::vector<SoundRecipe> BuildCatalogue()
{
    EventSettings victory = Fixed(1.0);
    // Counts as music but plays once and is not streamed, so it uses neither Music nor Loop.
    victory.music = true;
    return {
        Music("menu_music", 3.0, MenuSong),
        Music("game_music_a", 3.0, RaceSong),
        {"victory", "victory.ogg", Container::Ogg, 4.0, victory,
         [] { return RenderSongOnce(VictorySong(), kVictorySeconds); }},
        // The car: buffered loops whose whole length repeats. Volume and pitch come from the car's speed.
        {"racecar_engine_a", "racecar_engine_a.wav", Container::Wav, 0.0, Loop(false, false),
         [] { return Mono(EngineLayerLow()); }},
        {"racecar_engine_b", "racecar_engine_b.wav", Container::Wav, 0.0, Loop(false, false),
         [] { return Mono(EngineLayerMiddle()); }},
        {"racecar_engine_c", "racecar_engine_c.wav", Container::Wav, 0.0, Loop(false, false),
         [] { return Mono(EngineLayerHigh()); }},
        {"racecar_skidding", "racecar_skidding.wav", Container::Wav, 0.0, Loop(false, false),
         [] { return Mono(TyreSqueal()); }},
        // Race and car.
        OneShot("race_start", Fixed(0.9), RaceStart),
        OneShot("racecar_eject_shell", Varied(0.9, 0.1, 0.06), EjectShell),
        OneShot("apply_penalty", Fixed(0.8), ApplyPenalty),
        OneShot("contact_water", Varied(0.9, 0.1, 0.08), WaterSplash),
        OneShot("contact_oil", Varied(0.85, 0.1, 0.1), OilSplat),
        OneShot("contact_wall_hard", Varied(0.9, 0.1, 0.07), WallHard),
        OneShot("contact_wall_light", Varied(0.65, 0.1, 0.1), WallLight),
        // Track objects.
        LongOneShot("contact_explosive_barrel", Varied(0.9, 0.1, 0.07), BarrelExplosion),
        LongOneShot("contact_explosive_crate", Varied(0.9, 0.1, 0.07), CrateExplosion),
        LongOneShot("contact_nuclear_bomb", Varied(0.95, 0.05, 0.04), NuclearExplosion),
        LongOneShot("contact_proximity_mine", Varied(0.9, 0.1, 0.07), MineExplosion),
        LongOneShot("rocket_explode", Varied(0.9, 0.1, 0.07), RocketExplosion),
        OneShot("proximity_mine_beep", Fixed(0.8), MineBeep),
        OneShot("proximity_mine_activate", Fixed(0.8), MineActivate),
        OneShot("rocket_launch", Varied(0.85, 0.1, 0.08), RocketLaunch),
        OneShot("cannon_fire", Varied(0.9, 0.1, 0.06), CannonFire),
        OneShot("contact_cannon_ball", Varied(0.9, 0.1, 0.07), CannonBallHit),
        OneShot("spike_activate", Varied(0.75, 0.1, 0.05), SpikesUp),
        OneShot("spike_deactivate", Varied(0.75, 0.1, 0.05), SpikesDown),
        OneShot("contact_domino", Varied(0.8, 0.15, 0.12), DominoKnock),
        OneShot("contact_barrier", Varied(0.85, 0.1, 0.08), BarrierSmash),
        // Interface.
        OneShot("interface_select", Varied(0.7, 0.0, 0.02), InterfaceSelect),
        OneShot("interface_select_back", Varied(0.65, 0.0, 0.02), InterfaceBack),
        OneShot("interface_focus", Varied(0.5, 0.0, 0.04), InterfaceFocus),
        OneShot("interface_tab_focus", Varied(0.55, 0.0, 0.04), InterfaceTabFocus),
        OneShot("interface_race", Fixed(0.75), InterfaceRace),
    };
}

std::uint32_t StreamSerial(const std::string& name)
{
    // FNV-1a: a fixed serial per file keeps the encoder's output the same on every run.
    std::uint32_t hash = 2166136261u;
    // unsigned char keeps bytes above 127 from turning negative and changing the hash; the 32-bit
    // product is meant to wrap.
    for (unsigned char c : name)
    {
        hash = (hash ^ c) * 16777619u;
    }
    return hash;
}

// Silence has no logarithm, so it gets a floor of -200, which still fits the report's columns. A
// level of 0.5 gives about -6.
double Decibels(double level)
{
    return level > 0.0 ? 20.0 * std::log10(level) : -200.0;
}

// Pools the samples of both channels. The empty right channel of a mono sound adds nothing to sum
// or count, so mono is not reported too low; a sound without samples gives 0.
double RmsOf(const StereoSignal& sound)
{
    double sum = 0.0;
    std::size_t count = 0;
    for (const Signal* channel : {&sound.left, &sound.right})
    {
        for (double sample : *channel)
        {
            sum += sample * sample;
        }
        count += channel->size();
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// Writes a WAV directly. For Ogg it first writes a temporary WAV next to the target, which
// EncodeOgg reads, and deletes it afterwards.
bool WriteSound(const SoundRecipe& recipe, const StereoSignal& sound, const std::filesystem::path& folder,
                std::string& error)
{
    const bool stereo = !sound.right.empty();
    const std::vector<std::int16_t> samples = stereo ? Quantise(sound) : Quantise(sound.left);
    const std::string target = (folder / recipe.file).string();
    if (recipe.container == Container::Wav)
    {
        return WriteWav(target, samples, stereo ? 2 : 1, error);
    }
    const std::string master = target + ".master.wav";
    // The encoder runs only when the master was written, so error keeps the reason of the first
    // failure.
    const bool written = WriteWav(master, samples, stereo ? 2 : 1, error) &&
                         EncodeOgg(master, target, recipe.oggQuality, StreamSerial(recipe.file), error);
    // The master goes whether or not encoding worked. A failed removal is dropped, since the sound
    // itself is already decided.
    std::error_code ignored;
    std::filesystem::remove(master, ignored);
    return written;
}

// Renders every recipe, several at a time; each recipe is independent, so the order changes nothing.
std::vector<StereoSignal> RenderAll(const std::vector<SoundRecipe>& recipes)
{
    // Sized before the threads start, so each one writes to its own elements and no lock is
    // needed; growing the vector meanwhile would move them.
    std::vector<StereoSignal> sounds(recipes.size());
    std::atomic<std::size_t> next{0};
    auto worker = [&]
    {
        // The atomic counter hands every index to exactly one worker. With 3 recipes and 2
        // threads, 0, 1 and 2 are rendered, then the workers draw 3 and 4 and stop. Recipes run
        // side by side, so they must not share state they change.
        for (std::size_t i = next++; i < recipes.size(); i = next++)
        {
            sounds[i] = recipes[i].render();
        }
    };
    // hardware_concurrency may return 0 when the number is unknown; the clamp still gives one
    // thread, and at most four.
    const unsigned threadCount = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < threadCount; ++i)
    {
        threads.emplace_back(worker);
    }
    // The workers use next, sounds and recipes by reference, so all must end before this function
    // returns.
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    return sounds;
}

} // namespace

// The first call composes the looped songs for their loop points but renders no audio; later calls
// return the same list.
const std::vector<SoundRecipe>& SoundCatalogue()
{
    static const std::vector<SoundRecipe> catalogue = BuildCatalogue();
    return catalogue;
}

// Leaves out settings that have their default value. The ordered JSON type keeps the fields in the
// order they are added, so the table does not shuffle between runs.
std::string EventTableJson(const std::vector<SoundRecipe>& recipes)
{
    nlohmann::ordered_json events = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < recipes.size(); ++i)
    {
        const SoundRecipe& recipe = recipes[i];
        const EventSettings& settings = recipe.settings;
        nlohmann::ordered_json event;
        event["name"] = recipe.eventName;
        event["source"] = recipe.file;
        for (auto [key, value] : {std::pair{"looping", settings.looping}, std::pair{"music", settings.music},
                                  std::pair{"streaming", settings.streaming}})
        {
            if (value)
            {
                event[key] = true;
            }
        }
        // The three volumes are written together or not at all: Fixed(0.9) gives 0.9 three times,
        // Fixed(1.0) nothing.
        if (settings.volume != 1.0 || settings.minimumVolume != settings.maximumVolume)
        {
            event["volume"] = settings.volume;
            event["min_volume"] = settings.minimumVolume;
            event["max_volume"] = settings.maximumVolume;
        }
        if (settings.minimumPitch != settings.maximumPitch)
        {
            event["pitch"] = settings.pitch;
            event["min_pitch"] = settings.minimumPitch;
            event["max_pitch"] = settings.maximumPitch;
        }
        // Equal points mean the event has none, as with the engine loops, which repeat their whole
        // length.
        if (recipe.loopEnd != recipe.loopStart)
        {
            event["start_loop"] = recipe.loopStart;
            event["end_loop"] = recipe.loopEnd;
        }
        events.push_back(event);
    }
    nlohmann::ordered_json table;
    table["version"] = 2;
    table["root_path"] = kAudioRootPath;
    table["audio_events"] = events;
    return table.dump(4) + "\n";
}

// Renders on the calling thread and leaves the event table untouched.
bool GenerateSound(const SoundRecipe& recipe, const std::string& folder, std::string& error)
{
    return WriteSound(recipe, recipe.render(), folder, error);
}

bool GenerateSounds(const std::string& folder, std::ostream* report, std::string& error)
{
    const std::filesystem::path path(folder);
    std::error_code code;
    // A folder that already exists is no error here, so a repeated run writes over the earlier
    // files.
    std::filesystem::create_directories(path, code);
    if (code)
    {
        error = "cannot create \"" + folder + "\": " + code.message();
        return false;
    }
    const std::vector<SoundRecipe>& recipes = SoundCatalogue();
    const std::vector<StereoSignal> sounds = RenderAll(recipes);
    for (std::size_t i = 0; i < recipes.size(); ++i)
    {
        // Stops at the first failure. Files written before it stay, but the event table is not
        // renewed.
        if (!WriteSound(recipes[i], sounds[i], path, error))
        {
            return false;
        }
        if (report != nullptr)
        {
            const StereoSignal& sound = sounds[i];
            char line[200];
            // The file size is read after writing, through the overload that reports failure in
            // code instead of throwing. The cast matches the j in the format, and snprintf cuts a
            // line that would pass 200 characters.
            std::snprintf(line, sizeof(line),
                          "%-26s %6.2f s  %s  peak %6.1f dB  rms %6.1f dB  loudest %6.1f dB  %8ju bytes\n",
                          recipes[i].eventName.c_str(), Seconds(sound.left.size()),
                          sound.right.empty() ? "mono  " : "stereo", Decibels(PeakOf(sound)),
                          Decibels(RmsOf(sound)), Decibels(MomentaryLoudness(sound)),
                          static_cast<std::uintmax_t>(std::filesystem::file_size(path / recipes[i].file, code)));
            *report << line;
        }
    }
    // Binary mode keeps line ends as they are, so the table has the same bytes on Windows as
    // elsewhere.
    std::ofstream table(path / kEventTableFile, std::ios::binary | std::ios::trunc);
    table << EventTableJson(recipes);
    // The flush pushes the buffered text out, so a failed open or a full disk shows up here and
    // not unnoticed in the destructor.
    if (!table.flush())
    {
        error = "cannot write the event table in \"" + folder + "\"";
        return false;
    }
    return true;
}

} // namespace SoundGenerator
