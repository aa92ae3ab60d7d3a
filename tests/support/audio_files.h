#pragma once

// Sound files made by the audio tests themselves: WAV images built byte by byte
// (including broken ones) and OGG files encoded from them with oggenc.

#include "support/log_capture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace VantorraTest
{

// Interleaved 16-bit samples of a sine at the given amplitude (0 to 1).
std::vector<std::int16_t> SineWave(double frequency, double seconds, std::uint32_t rate,
                                   std::uint32_t channels, double amplitude);
// Appends src to dst; handy for building signals from parts.
void Append(std::vector<std::int16_t>& destination, const std::vector<std::int16_t>& source);

// One chunk of a WAV image; the size field is written as given, the body as given.
struct WavChunk
{
    std::string id;
    std::vector<std::uint8_t> body;
    std::uint32_t declaredSize;
    bool pad; // append a pad byte after an odd body
};

// The 16-byte format body of a PCM (or other tag) WAV.
std::vector<std::uint8_t> FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                     std::uint16_t bits);
WavChunk Chunk(const std::string& id, const std::vector<std::uint8_t>& body);
std::vector<std::uint8_t> SampleBytes(const std::vector<std::int16_t>& samples);
// RIFF header followed by the chunks in order.
std::vector<std::uint8_t> WavImage(const std::vector<WavChunk>& chunks);
// A plain 16-bit PCM WAV image.
std::vector<std::uint8_t> PcmWav(const std::vector<std::int16_t>& samples, std::uint32_t rate,
                                 std::uint16_t channels);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Encodes a WAV file into an OGG Vorbis file with oggenc (no shell involved).
bool EncodeOgg(const std::string& wavPath, const std::string& oggPath);

// Writes samples as a WAV in the folder and encodes them; returns the OGG path.
std::string MakeOgg(const ScratchFolder& folder, const std::string& name,
                    const std::vector<std::int16_t>& samples, std::uint32_t rate, std::uint16_t channels);

} // namespace VantorraTest
