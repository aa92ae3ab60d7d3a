/*
 * Turns floating-point signals into interleaved 16-bit samples, stores them behind a 44-byte PCM
 * WAV header, and runs the external oggenc program on such a file. The WAV image is built whole in
 * memory and written in one go. The encoder reads from disk, so the WAV must be written before its
 * path goes to EncodeOgg. Failures come back as false with a message in error.
 */
#include "sound_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace SoundGenerator
{
namespace
{

// Copies exactly four characters without looking for a terminator, so the tag must have at least
// four.
void PutTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// Shifting instead of copying memory gives the same bytes on a machine of either byte order: 16 in
// two bytes becomes 10 00 in hex.
void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
    {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

// The clamp works on the wider integer, before the cast could wrap: 1.5 scales to 49151 and
// becomes 32767, while -1.0 gives -32767.
std::int16_t ToSample(double value)
{
    return static_cast<std::int16_t>(std::clamp<long>(std::lround(value * 32767.0), -32768, 32767));
}

} // namespace

std::vector<std::int16_t> Quantise(const Signal& signal)
{
    std::vector<std::int16_t> samples(signal.size());
    std::transform(signal.begin(), signal.end(), samples.begin(), ToSample);
    return samples;
}

std::vector<std::int16_t> Quantise(const StereoSignal& signal)
{
    // The shorter side sets the length, so extra frames on the longer one are dropped.
    const std::size_t frames = std::min(signal.left.size(), signal.right.size());
    std::vector<std::int16_t> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
    {
        samples[2 * i] = ToSample(signal.left[i]);
        samples[2 * i + 1] = ToSample(signal.right[i]);
    }
    return samples;
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& interleaved, int channels,
              std::string& error)
{
    const std::uint32_t dataSize = static_cast<std::uint32_t>(interleaved.size() * 2);
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 2;
    std::vector<std::uint8_t> image;
    image.reserve(44 + dataSize);
    PutTag(image, "RIFF");
    // This size counts all that follows the field: 36 header bytes plus the samples. With 100
    // samples that is 236, for a file of 244 bytes.
    PutLittleEndian(image, 4 + 8 + 16 + 8 + dataSize, 4);
    PutTag(image, "WAVE");
    PutTag(image, "fmt ");
    PutLittleEndian(image, 16, 4);
    PutLittleEndian(image, 1, 2); // PCM
    PutLittleEndian(image, static_cast<std::uint32_t>(channels), 2);
    PutLittleEndian(image, kSampleRate, 4);
    PutLittleEndian(image, kSampleRate * blockAlign, 4);
    PutLittleEndian(image, blockAlign, 2);
    PutLittleEndian(image, 16, 2);
    PutTag(image, "data");
    PutLittleEndian(image, dataSize, 4);
    for (std::int16_t sample : interleaved)
    {
        // The unsigned cast keeps the bit pattern without sign extension: -1 becomes FFFF in hex.
        PutLittleEndian(image, static_cast<std::uint16_t>(sample), 2);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // A failed open or write leaves the stream in a failed state, and flushing pushes out buffered
    // bytes, so this one test covers all three steps.
    if (!out.flush())
    {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

bool EncodeOgg(const std::string& wavPath, const std::string& oggPath, double quality,
               std::uint32_t serial, std::string& error)
{
    char qualityText[16];
    std::snprintf(qualityText, sizeof(qualityText), "%.1f", quality);
    std::vector<std::string> arguments = {"oggenc", "--quiet",        "-q", qualityText, "-s",
                                          std::to_string(serial), "-o", oggPath,     wavPath};
    // These pointers refer into the strings of arguments, which must stay unchanged until the
    // spawn. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
    {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // No shell is involved, so paths with spaces need no quoting. The error comes back as the
    // return value, not through errno.
    if (posix_spawnp(&child, "oggenc", nullptr, nullptr, argv.data(), environ) != 0)
    {
        error = "cannot start oggenc (install the vorbis-tools package)";
        return false;
    }
    int status = 0;
    // Waiting here means the encoder has finished before true is returned. Death by a signal
    // counts as failure, like a nonzero exit code.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    {
        error = "oggenc failed on \"" + wavPath + "\"";
        return false;
    }
    return true;
}

} // namespace SoundGenerator
