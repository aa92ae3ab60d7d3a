#pragma once

// Properties every input must keep when the audio thread streams it as music, shared by the stream's fuzz
// target and the regression test that replays the committed inputs. The input is written to the given path,
// loaded as a streaming sound and decoded half a second at a time, looping between loop points and once
// through. The check returns an empty text when the properties hold, else what went wrong. No audio device
// is needed: decoding does not touch OpenAL.

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_audio_stream.h"
#include "moravel/core/mv_error_report.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace VantorraTest
{

// Keeps the messages of the reports made while it lives.
class StreamReportJournal : public Moravel::Core::Error::ErrorHandlerInterface
{
public:
    StreamReportJournal() { Moravel::Core::Error::AddErrorHandler(this); }
    ~StreamReportJournal() override { Moravel::Core::Error::RemoveErrorHandler(this); }
    void OnErrorFired(const std::string& message) override { messages.push_back(message); }

    std::vector<std::string> messages;
};

// Decodes the stream a fixed number of times; empty when every decode kept the properties.
inline std::string CheckDecodes(mvImplementation::AudioStream& stream,
                                const mvImplementation::AudioData& sound, bool looping,
                                const StreamReportJournal& reports)
{
    // Loop points inside the short sounds the fuzzer makes.
    const std::uint32_t loopStart = 100;
    const std::uint32_t loopEnd = 5000;
    const std::uint32_t frameBytes = sound.GetChannels() * 2;
    bool ended = false;
    for (int call = 0; call < 12; ++call)
    {
        const std::uint32_t bytes =
            stream.Decode(sound, stream.GetFramesPerBuffer(), looping, loopStart, loopEnd, 5);
        if (bytes > stream.GetBufferBytes())
        {
            return "a decode gave more bytes than the sample buffer holds";
        }
        if (0 != bytes % frameBytes)
        {
            return "a decode ended inside a sample frame";
        }
        if (0 == bytes && looping && reports.messages.empty())
        {
            return "a looping stream fell silent without a report";
        }
        if (ended && bytes > 0 && reports.messages.empty())
        {
            return "a stream that had ended gave sound again";
        }
        ended = ended || 0 == bytes;
    }
    return std::string();
}

inline std::string CheckAudioStream(const std::uint8_t* data, std::size_t size, const std::string& path)
{
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    StreamReportJournal reports;
    const mvImplementation::AudioData sound(path, true);
    if (!sound.IsLoaded())
    {
        return reports.messages.empty() ? "a streaming sound was refused without a report" : std::string();
    }
    for (const bool looping : {true, false})
    {
        mvImplementation::AudioStream stream(sound);
        if (!stream.IsOpen())
        {
            if (reports.messages.empty())
            {
                return "a stream could not open a file that is there, without a report";
            }
            continue;
        }
        const std::string broken = CheckDecodes(stream, sound, looping, reports);
        if (!broken.empty())
        {
            return broken;
        }
    }
    for (const std::string& message : reports.messages)
    {
        if (std::string::npos == message.find("\"" + path + "\""))
        {
            return "a report of the stream does not name its file: " + message;
        }
    }
    return std::string();
}

} // namespace VantorraTest
