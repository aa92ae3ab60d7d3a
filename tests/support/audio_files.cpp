/*
 * Builds WAV images in memory from 16-bit samples and makes Ogg files by running the external
 * oggenc program. Samples become the body of a "data" chunk, FormatBody supplies the "fmt " body,
 * and WavImage joins the chunks behind a RIFF header. Because chunks are plain values until that
 * last step, a caller can alter a size or the padding first. Failed writes and encodings reach
 * MakeOgg's caller as exceptions.
 */
#include "support/audio_files.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

extern char** environ;

namespace VantorraTest
{
namespace
{

// Shifting makes the byte order independent of the host: 0x1234 in 2 bytes gives 34 12. Bits above
// the requested bytes are dropped.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

std::vector<std::int16_t> SineWave(double frequency, double seconds, std::uint32_t rate,
                                   std::uint32_t channels, double amplitude)
{
    // A partial frame is dropped: 0.0001 s at 44100 Hz is 4.41, so 4 frames.
    const std::size_t frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples;
    samples.reserve(frames * channels);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Amplitude 1.0 peaks at 32767; a larger one would leave the 16-bit range.
        const double value =
            amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
        for (std::uint32_t c = 0; c < channels; ++c)
        {
            samples.push_back(static_cast<std::int16_t>(std::lround(value)));
        }
    }
    return samples;
}

void Append(std::vector<std::int16_t>& destination, const std::vector<std::int16_t>& source)
{
    destination.insert(destination.end(), source.begin(), source.end());
}

std::vector<std::uint8_t> FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                                     std::uint16_t bits)
{
    std::vector<std::uint8_t> body;
    // Stereo at 16 bits gives 2 * 2 = 4 bytes per frame, so 44100 Hz gives 176400 bytes per
    // second.
    const std::uint32_t blockAlign = channels * (bits / 8u);
    PutLittleEndian(body, tag, 2);
    PutLittleEndian(body, channels, 2);
    PutLittleEndian(body, rate, 4);
    PutLittleEndian(body, rate * blockAlign, 4);
    PutLittleEndian(body, blockAlign, 2);
    PutLittleEndian(body, bits, 2);
    return body;
}

WavChunk Chunk(const std::string& id, const std::vector<std::uint8_t>& body)
{
    return WavChunk{id, body, static_cast<std::uint32_t>(body.size()), true};
}

std::vector<std::uint8_t> SampleBytes(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(samples.size() * 2);
    for (std::int16_t sample : samples)
    {
        // The unsigned cast keeps the two's complement bits: -2 becomes 0xFFFE, written FE FF.
        PutLittleEndian(bytes, static_cast<std::uint16_t>(sample), 2);
    }
    return bytes;
}

std::vector<std::uint8_t> WavImage(const std::vector<WavChunk>& chunks)
{
    std::vector<std::uint8_t> content;
    for (const WavChunk& chunk : chunks)
    {
        content.insert(content.end(), chunk.id.begin(), chunk.id.end());
        // The declared size is written as given, even where it differs from the body's length.
        PutLittleEndian(content, chunk.declaredSize, 4);
        content.insert(content.end(), chunk.body.begin(), chunk.body.end());
        // RIFF chunks start at even offsets, so a 3-byte body gets one zero that its declared size
        // leaves out.
        if (chunk.pad && (chunk.body.size() & 1u))
        {
            content.push_back(0);
        }
    }
    std::vector<std::uint8_t> image = {'R', 'I', 'F', 'F'};
    // The 4 counts "WAVE"; the RIFF tag and this size field are not included.
    PutLittleEndian(image, static_cast<std::uint32_t>(4 + content.size()), 4);
    image.insert(image.end(), {'W', 'A', 'V', 'E'});
    image.insert(image.end(), content.begin(), content.end());
    return image;
}

std::vector<std::uint8_t> PcmWav(const std::vector<std::int16_t>& samples, std::uint32_t rate,
                                 std::uint16_t channels)
{
    return WavImage({Chunk("fmt ", FormatBody(1, channels, rate, 16)), Chunk("data", SampleBytes(samples))});
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out errors still hidden by buffering.
    if (!out.flush())
    {
        throw std::runtime_error("cannot write " + path);
    }
}

bool EncodeOgg(const std::string& wavPath, const std::string& oggPath)
{
    std::vector<std::string> arguments = {"oggenc", "--quiet", "-q", "6", "-o", oggPath, wavPath};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
    {
        // These pointers refer into the strings, so arguments must stay unchanged until the spawn.
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, "oggenc", nullptr, nullptr, argv.data(), environ) != 0)
    {
        return false;
    }
    int status = 0;
    // Waiting reaps the child and ensures oggenc has finished before its output is used.
    if (waitpid(child, &status, 0) != child)
    {
        return false;
    }
    // Death by a signal counts as failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string MakeOgg(const ScratchFolder& folder, const std::string& name,
                    const std::vector<std::int16_t>& samples, std::uint32_t rate, std::uint16_t channels)
{
    const std::string wavPath = folder.File(name + ".source.wav");
    const std::string oggPath = folder.File(name + ".ogg");
    WriteFile(wavPath, PcmWav(samples, rate, channels));
    if (!EncodeOgg(wavPath, oggPath))
    {
        throw std::runtime_error("oggenc failed for " + wavPath);
    }
    return oggPath;
}

} // namespace VantorraTest
