#pragma once

// Properties every input must keep when it goes through the audio event table reader, shared by its fuzz
// target and the regression test that replays the committed inputs. The check returns an empty text when
// they hold, else what went wrong. Reports made on the way return to the reader, as they do in the game
// before its error handler is registered, so the reader's paths after a report are run too.
//
// The caller provides a working folder with the sounds the committed tables name
// (WriteEventTableFixtureSounds). No audio device needs to be open: events then play without a sound.

#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/mv_audio_manager.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace VantorraTest
{

// A mono 8-bit WAV file of a few samples.
inline bool WriteShortWav(const std::string& path, std::uint8_t level)
{
    const std::uint32_t samples = 64;
    const auto word = [](std::ofstream& out, std::uint32_t value, int bytes)
    {
        for (int at = 0; at < bytes; ++at)
        {
            out.put(static_cast<char>((value >> (8 * at)) & 0xFF));
        }
    };
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "RIFF";
    word(out, 36 + samples, 4);
    out << "WAVEfmt ";
    word(out, 16, 4);
    word(out, 1, 2);     // PCM
    word(out, 1, 2);     // mono
    word(out, 22050, 4); // rate
    word(out, 22050, 4); // bytes per second
    word(out, 1, 2);     // bytes per frame
    word(out, 8, 2);     // bits
    out << "data";
    word(out, samples, 4);
    for (std::uint32_t sample = 0; sample < samples; ++sample)
    {
        out.put(static_cast<char>((sample % 2) ? level : 255 - level));
    }
    return static_cast<bool>(out);
}

// The sounds tests/fixtures/audio_events/ names, in the working folder.
inline bool WriteEventTableFixtureSounds()
{
    return WriteShortWav("a.wav", 200) && WriteShortWav("b.wav", 150) && WriteShortWav("c.wav", 100);
}

// The sounds in the cache, however many references each has.
inline std::size_t CountCachedSounds()
{
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    std::size_t count = 0;
    mvImplementation::theAudioState->mSoundCache.ForEachResource(
        [&count](mvImplementation::CachedAudioData&, const Moravel::Audio::AudioHandle&) { ++count; });
    return count;
}

// The strings the text holds as "name" members, whatever they belong to: the table is asked for each.
inline void CollectEventNames(const nlohmann::json& value, std::vector<std::string>& names, int depth = 0)
{
    if (depth > 8 || names.size() >= 32)
    {
        return;
    }
    if (value.is_object())
    {
        const auto member = value.find("name");
        if (member != value.end() && member->is_string())
        {
            names.push_back(member->get<std::string>());
        }
    }
    if (value.is_structured())
    {
        for (const nlohmann::json& element : value)
        {
            CollectEventNames(element, names, depth + 1);
        }
    }
}

// The bytes are written as a table file at the path given and loaded under a fresh table name. A refused
// table leaves no table and no sound behind; an accepted one plays its events, and unloading it gives back
// every sound it loaded.
inline std::string CheckAudioEventTableReader(const std::uint8_t* data, std::size_t size, const std::string& path)
{
    using Moravel::Audio::theAudioManager;
    static int sTables = 0;
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file)
        {
            return "the event table could not be written for the test";
        }
    }
    std::vector<std::string> names;
    CollectEventNames(nlohmann::json::parse(data, data + size, nullptr, false), names);

    const std::string table = "checked table " + std::to_string(++sTables);
    const std::size_t soundsBefore = CountCachedSounds();
    if (!theAudioManager.LoadEventTable(table, path))
    {
        for (const std::string& name : names)
        {
            if (theAudioManager.HasEvent(table, name))
            {
                return "a refused event table left an event behind";
            }
        }
        return CountCachedSounds() == soundsBefore ? std::string() : "a refused event table kept its sounds";
    }
    for (const std::string& name : names)
    {
        if (theAudioManager.HasEvent(table, name))
        {
            theAudioManager.PlayEvent(table, name);
        }
    }
    theAudioManager.UnloadEventTable(table);
    for (const std::string& name : names)
    {
        if (theAudioManager.HasEvent(table, name))
        {
            return "an unloaded event table left an event behind";
        }
    }
    return CountCachedSounds() == soundsBefore ? std::string() : "an unloaded event table kept its sounds";
}

} // namespace VantorraTest
