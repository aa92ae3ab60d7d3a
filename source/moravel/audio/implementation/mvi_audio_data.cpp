/*
 * Loads a sound in one of two ways. A streaming sound is opened just long enough to learn its
 * format, while a buffered one is read whole into mSamples, copied into an OpenAL buffer and then
 * freed from memory. WAV data passes through the header reader and then ReadSamples on the same
 * stream; OGG data is decoded straight from the file path. mLoaded is set as the last step of each
 * constructor path, so an early return leaves the sound marked as not loaded.
 */
#include "moravel/audio/implementation/mvi_audio_data.h"

#include "moravel/audio/implementation/mvi_openal_check.h"
#include "moravel/audio/implementation/mvi_vorbis_errors.h"
#include "moravel/audio/implementation/mvi_vorbis_file.h"
#include "moravel/audio/implementation/mvi_wav_reader.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"

#include <AL/al.h>

#define STB_VORBIS_HEADER_ONLY
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <limits>
#include <stb/stb_vorbis.h>
#include <streambuf>

using Moravel::Core::uint32;
using Moravel::Core::uint64;
using Moravel::Core::Error::ReportError;

namespace mvImplementation
{
namespace
{

// Sequential reads over a caller's memory block; it cannot tell or move its position.
class MemoryBuffer : public std::basic_streambuf<char>
{
public:
    // Copies nothing, so the block must outlive the buffer. The const_cast is there because setg
    // takes non-const pointers; the code here only reads through them.
    MemoryBuffer(const void* data, std::size_t size)
    {
        char* begin = const_cast<char*>(static_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }
};

// Measures from the current position to the end and goes back to where it started. 0 stands for a
// stream that cannot be measured.
uint64 StreamSize(std::istream& input)
{
    const std::streampos start = input.tellg();
    input.seekg(0, std::ios::end);
    const std::streampos end = input.tellg();
    input.seekg(start);
    if (!input || start < 0 || end < start)
    {
        // A failed seek leaves the error state set, and every later read would then fail too.
        input.clear();
        return 0;
    }
    return static_cast<uint64>(end - start);
}

// Decodes the whole sound into samples (16-bit, interleaved), growing them as the sound comes rather than by
// the length its last page claims. Damage inside the sound data stops the decoder early, as the end of the
// file would: the sound must reach the length its last page gave. False with the reason in error.
bool DecodeWholeSound(stb_vorbis* decoder, int channels, uint64 length,
                      std::vector<Moravel::Core::uint8>& samples, int& error)
{
    const int chunkFrames = 4096;
    std::vector<short> sound;
    for (;;)
    {
        const std::size_t at = sound.size();
        // Makes room for a full chunk, then trims to what arrived. In stereo a chunk has room for
        // 8192 values; if 1000 frames come back, 2000 are kept. The decoder takes its limit in
        // values but returns a count of frames.
        sound.resize(at + std::size_t(chunkFrames) * std::size_t(channels));
        const int frames = stb_vorbis_get_samples_short_interleaved(decoder, channels, sound.data() + at,
                                                                    chunkFrames * channels);
        sound.resize(at + std::size_t(frames > 0 ? frames : 0) * std::size_t(channels));
        // stb_vorbis clears its error when it is read, so it is fetched once into a local. It is
        // looked at before the frame count, as a failure may also return no frames and would pass
        // for the end of the sound.
        const int decoderError = stb_vorbis_get_error(decoder);
        if (IsDecoderFailure(decoderError))
        {
            error = decoderError;
            return false;
        }
        // Each value takes two bytes, and the byte count must fit the 32-bit mDataSize. A longer
        // sound is refused with the decoder's out-of-memory code.
        if (sound.size() * 2 > std::numeric_limits<uint32>::max())
        {
            error = VORBIS_outofmem;
            return false;
        }
        if (frames <= 0)
        {
            break;
        }
    }
    // The length counts frames, not values: 88200 stereo values are 44100 frames. A sound longer
    // than its stated length is accepted.
    if (sound.size() / std::size_t(channels) < length)
    {
        error = kVorbisEndsEarly;
        return false;
    }
    samples.resize(sound.size() * 2);
    std::memcpy(samples.data(), sound.data(), samples.size());
    return true;
}

} // namespace

AudioData::AudioData(const std::string& filePath, bool streaming) : mFilePath(filePath), mStreaming(streaming)
{
    // A missing file is said to be missing, not taken for one the decoder cannot read.
    std::error_code missing;
    // exists also returns false when the check itself fails, for instance on a folder that may not
    // be searched. The error code is then set, and the opening below reports the trouble instead.
    if (!std::filesystem::exists(filePath, missing) && !missing)
    {
        ReportError(__FILE__, __LINE__, "mvError: The sound file \"%s\" is missing.", filePath.c_str());
        return;
    }
    if (streaming)
    {
        if (!InitializeFromOgg(true))
        {
            ReportError(__FILE__, __LINE__,
                        "mvError: Was unable to initialize audio file for streaming, is the file ogg format "
                        "\"%s\". %s",
                        filePath.c_str(), DescribeVorbisOpenError(filePath, mDecoderError).c_str());
            return;
        }
        // A streaming sound counts as loaded with mBuffer and mDataSize still 0.
        mLoaded = true;
        return;
    }

    std::ifstream file(filePath, std::ios::binary);
    if (!file)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Failed to load audio file, \"%s\".",
                    filePath.c_str());
        return;
    }
    mSourceSize = StreamSize(file);
    if (!InitializeFromStream(file, false))
    {
        ReportError(__FILE__, __LINE__, "mvError: Was unable to initialize audio data for file, \"%s\".%s",
                    filePath.c_str(),
                    mDecoderError != 0 ? (" " + DescribeVorbisOpenError(filePath, mDecoderError)).c_str()
                                       : "");
        return;
    }
    // A decoded OGG has already filled mSamples. For a WAV only the header has been read, and the
    // samples follow from the stream's present position.
    if (mSamples.empty() && !ReadSamples(file))
    {
        return;
    }
    UploadSamples();
    // A buffer of 0 is normal without an audio context, so it is reported only when there is one.
    if (mBuffer == 0 && HasAudioContext())
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected buffer value to never be 0. File: \"%s\"",
                    filePath.c_str());
    }
    mLoaded = true;
}

AudioData::AudioData(const void* fileData, const std::size_t& fileSize)
{
    if (fileData == nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Invalid file data, expected valid memory buffer containing file.");
        return;
    }
    if (fileSize == 0)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Invalid file size, 0 bytes.");
        return;
    }
    MemoryBuffer memory(fileData, fileSize);
    std::istream input(&memory);
    // The size is taken from the caller because MemoryBuffer cannot seek, which StreamSize relies
    // on.
    mSourceSize = fileSize;
    if (!InitializeFromStream(input, false))
    {
        ReportError(__FILE__, __LINE__, "mvError: Was unable to initialize audio data for file, \"%s\".",
                    mFilePath.c_str());
        return;
    }
    if (mSamples.empty() && !ReadSamples(input))
    {
        return;
    }
    UploadSamples();
    mLoaded = true;
}

AudioData::~AudioData()
{
    // The buffer can be deleted only while a context exists; without one no OpenAL call is made.
    if (mBuffer != 0 && HasAudioContext())
    {
        alDeleteBuffers(1, &mBuffer);
        MV_CHECK_OPENAL_ERROR();
    }
}

// The path decides the format, and the OGG branch leaves the stream unused because it opens the
// file by name. A sound from memory has no path and is therefore read as WAV. On success the WAV
// branch has set the format and mDataSize, which ReadSamples depends on.
bool AudioData::InitializeFromStream(std::istream& input, bool streaming)
{
    if (mFilePath.find(".ogg") != std::string::npos)
    {
        return InitializeFromOgg(streaming);
    }
    if (streaming)
    {
        ReportError(__FILE__, __LINE__,
                    "mvError: Moravel does not support streaming from WAV files, use OGG compression.");
        mStreaming = false;
    }
    Moravel::Core::LogInternal(3, "mvAudio: Initializing buffered audio from WAV.\n");

    WavFormat format;
    if (!ReadWavHeader(input, mSourceSize, mFilePath, format))
    {
        return false;
    }
    mChannels = format.channels;
    mFrequency = format.frequency;
    mBitsPerSample = format.bitsPerSample;
    mDataSize = format.dataSize;
    return true;
}

bool AudioData::InitializeFromOgg(bool streaming)
{
    // The decoder is asked for 16-bit values whatever the file holds, so the depth is fixed here
    // and not read from the file.
    mBitsPerSample = 16;
    if (streaming)
    {
        Moravel::Core::LogInternal(3, "mvAudio: Initializing streaming audio from OGG.\n");
        int error = 0;
        stb_vorbis* decoder = OpenVorbisFile(mFilePath, error);
        if (decoder == nullptr)
        {
            mDecoderError = error;
            return false;
        }
        // The info is a copy, so it stays valid after the decoder is closed on the next line.
        const stb_vorbis_info info = stb_vorbis_get_info(decoder);
        stb_vorbis_close(decoder);
        mFrequency = info.sample_rate;
        mChannels = static_cast<uint32>(info.channels);
        mDataSize = 0;
    }
    else
    {
        Moravel::Core::LogInternal(3, "mvAudio: Initializing buffered audio from OGG.\n");
        int error = 0;
        uint64 length = 0;
        stb_vorbis* decoder = OpenVorbisFile(mFilePath, error, &length);
        if (decoder == nullptr)
        {
            mDecoderError = error;
            return false;
        }
        const stb_vorbis_info info = stb_vorbis_get_info(decoder);
        const int channels = info.channels;
        const unsigned int sampleRate = info.sample_rate;
        const bool decoded = DecodeWholeSound(decoder, channels, length, mSamples, mDecoderError);
        // Closed before the result is checked, so that the failure path does not leak the decoder.
        stb_vorbis_close(decoder);
        if (!decoded)
        {
            // Assigning a new vector gives the memory back, which clear would not do.
            mSamples = std::vector<Moravel::Core::uint8>();
            return false;
        }
        const uint64 bytes = mSamples.size();
        mChannels = static_cast<uint32>(channels);
        mFrequency = static_cast<uint32>(sampleRate);
        mDataSize = static_cast<uint32>(bytes);
    }
    // Runs for both modes, because OpenAL's basic formats cover one and two channels only.
    if (mChannels != 1 && mChannels != 2)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Audio file \"%s\" is not a mono or stereo OGG file.",
                    mFilePath.c_str());
        return false;
    }
    return true;
}

// Any depth other than 8 is treated as 16 bits.
int AudioData::GetFormat() const
{
    if (mChannels == 1)
    {
        return mBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    }
    if (mChannels == 2)
    {
        return mBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    }
    return 0;
}

bool AudioData::ReadSamples(std::istream& input)
{
    // The WAV header reader has already bounded the size by the source's length.
    mSamples.resize(mDataSize);
    input.read(reinterpret_cast<char*>(mSamples.data()), static_cast<std::streamsize>(mDataSize));
    // A short read drops what did arrive, so a cut-off file is never uploaded in part.
    if (static_cast<uint64>(input.gcount()) != mDataSize)
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Audio file \"%s\" is damaged: it ends before its sample data.",
                    mFilePath.c_str());
        mSamples.clear();
        return false;
    }
    return true;
}

// Ends with mSamples released whether or not a device is open. Without one, mBuffer stays 0 while
// the format and mDataSize remain readable, and the sound still counts as loaded.
void AudioData::UploadSamples()
{
    if (!HasAudioContext())
    {
        Moravel::Core::LogInternal(3, "mvInfo: No audio device is open; \"%s\" stays silent.\n",
                                   mFilePath.c_str());
        mSamples = std::vector<Moravel::Core::uint8>();
        return;
    }
    alGenBuffers(1, &mBuffer);
    MV_CHECK_OPENAL_ERROR();
    // alBufferData copies the samples before it returns, which is why they can be freed straight
    // after.
    alBufferData(mBuffer, GetFormat(), mSamples.data(), static_cast<ALsizei>(mDataSize),
                 static_cast<ALsizei>(mFrequency));
    MV_CHECK_OPENAL_ERROR();
    // The samples now live inside OpenAL only.
    mSamples = std::vector<Moravel::Core::uint8>();
}

} // namespace mvImplementation
