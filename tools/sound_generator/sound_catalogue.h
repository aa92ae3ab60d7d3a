#pragma once

// Every sound the game plays: its event name, its file, how the audio event table plays it (looping,
// music, streaming, volume and pitch ranges, loop points) and the recipe that makes it. Generating the
// catalogue writes all the sound files and the event table ("audio_events.json") into one folder.

#include "sound_dsp.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace SoundGenerator
{

struct EventSettings
{
    bool looping = false;
    bool music = false;
    bool streaming = false;
    double volume = 1.0;
    double minimumVolume = 1.0;
    double maximumVolume = 1.0;
    double pitch = 1.0;
    double minimumPitch = 1.0;
    double maximumPitch = 1.0;
};

enum class Container
{
    Wav,
    Ogg
};

struct SoundRecipe
{
    std::string eventName;
    std::string file; // inside the audio folder
    Container container = Container::Wav;
    double oggQuality = 4.0;
    EventSettings settings;
    std::function<StereoSignal()> render; // a mono sound leaves the right channel empty
    std::size_t loopStart = 0;
    std::size_t loopEnd = 0; // equal to loopStart when the event has no loop points
};

const std::vector<SoundRecipe>& SoundCatalogue();

// The audio event table of the given recipes.
std::string EventTableJson(const std::vector<SoundRecipe>& recipes);

// Renders one recipe and writes its file into `folder`, which must exist.
bool GenerateSound(const SoundRecipe& recipe, const std::string& folder, std::string& error);

// Renders every sound and writes the files and the event table into `folder` (created when missing).
// With a report stream, one line per sound describes its length, levels and size.
bool GenerateSounds(const std::string& folder, std::ostream* report, std::string& error);

// The event table's file name and the folder the game loads the sounds from.
constexpr const char* kEventTableFile = "audio_events.json";
constexpr const char* kAudioRootPath = "data/audio/";

} // namespace SoundGenerator
