/*
 * Decodes a whole sound file into interleaved 16-bit samples, through stb_vorbis for OGG and by
 * walking the RIFF chunks for WAV. Both decoders fill the result only once they have the sample
 * data, so a failure returns the default DecodedSound with 0 channels.
 */
#include "support/sound_decoding.h"

#define STB_VORBIS_HEADER_ONLY
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stb/stb_vorbis.h>

namespace VantorraTest
{
namespace
{

// Little-endian whatever the host: 44 AC 00 00 gives 44100. The caller must ensure four bytes
// remain.
std::uint32_t Read32(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    return std::uint32_t(bytes[offset]) | std::uint32_t(bytes[offset + 1]) << 8 |
           std::uint32_t(bytes[offset + 2]) << 16 | std::uint32_t(bytes[offset + 3]) << 24;
}

std::uint16_t Read16(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

DecodedSound DecodeOgg(const std::string& path)
{
    DecodedSound sound;
    int channels = 0;
    int rate = 0;
    short* output = nullptr;
    const int frames = stb_vorbis_decode_filename(path.c_str(), &channels, &rate, &output);
    if (frames > 0 && output != nullptr)
    {
        sound.channels = channels;
        sound.rate = rate;
        // Frames count per channel, so 1000 stereo frames are 2000 samples.
        sound.samples.assign(output, output + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
    }
    // The decoder allocates the buffer with malloc; freeing null is harmless.
    std::free(output);
    return sound;
}

DecodedSound DecodeWav(const std::string& path)
{
    DecodedSound sound;
    std::ifstream file(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The length test comes first because the comparisons read up to byte 11. An unopened file
    // leaves no bytes and ends here.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(&bytes[8], "WAVE", 4) != 0)
    {
        return sound;
    }
    int channels = 0;
    int rate = 0;
    int bits = 0;
    for (std::size_t offset = 12; offset + 8 <= bytes.size();)
    {
        const std::uint32_t size = Read32(bytes, offset + 4);
        const std::size_t body = offset + 8;
        // A chunk running past the end gives up with an empty result, not partial samples.
        if (body + size > bytes.size())
        {
            return sound;
        }
        // This chunk must precede "data", which is skipped like an unknown chunk until 16 bits and
        // a channel count are known.
        if (std::memcmp(&bytes[offset], "fmt ", 4) == 0 && size >= 16)
        {
            channels = Read16(bytes, body + 2);
            rate = static_cast<int>(Read32(bytes, body + 4));
            bits = Read16(bytes, body + 14);
        }
        else if (std::memcmp(&bytes[offset], "data", 4) == 0 && bits == 16 && channels > 0)
        {
            sound.channels = channels;
            sound.rate = rate;
            // An odd last byte is dropped.
            sound.samples.resize(size / 2);
            for (std::size_t i = 0; i < sound.samples.size(); ++i)
            {
                sound.samples[i] = static_cast<std::int16_t>(Read16(bytes, body + 2 * i));
            }
            return sound;
        }
        // Chunks are padded to even length: a body at 20 of size 5 puts the next chunk at 26.
        offset = body + size + (size & 1u);
    }
    return sound;
}

} // namespace

DecodedSound DecodeSoundFile(const std::string& path)
{
    // The ending is case-sensitive, and the length test keeps the subtraction from wrapping.
    const bool ogg = path.size() >= 4 && path.compare(path.size() - 4, 4, ".ogg") == 0;
    return ogg ? DecodeOgg(path) : DecodeWav(path);
}

} // namespace VantorraTest
