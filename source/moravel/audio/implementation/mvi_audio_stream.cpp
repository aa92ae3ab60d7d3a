#include "moravel/audio/implementation/mvi_audio_stream.h"

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_vorbis_errors.h"
#include "moravel/audio/implementation/mvi_vorbis_file.h"
#include "moravel/core/mv_error_report.h"

#define STB_VORBIS_HEADER_ONLY
#include <algorithm>
#include <stb/stb_vorbis.h>

using Moravel::Core::uint32;
using Moravel::Core::uint64;
using Moravel::Core::Error::ReportError;

namespace mvImplementation
{

namespace
{

// Every report of a stream that cannot go on starts with this text.
const char* const kStreamingError = "mvInternalError: Streaming Audio, perhaps buffer size is too large?";
// Far above any music's rate; it keeps the half-second sample buffer to a few megabytes.
const uint32 kHighestSampleRate = 768000;

} // namespace

AudioStream::AudioStream(const AudioData& audioData)
{
    int error = 0;
    mDecoder = OpenVorbisFile(audioData.GetFilePath(), error, &mLength);
    if (mDecoder == nullptr)
    {
        // A file that vanished ends its sound quietly (the player logs it).
        if (error != VORBIS_file_open_failure)
        {
            mFailed = true;
            ReportError(__FILE__, __LINE__, "%s %s", kStreamingError,
                        DescribeVorbisOpenError(audioData.GetFilePath(), error).c_str());
        }
        return;
    }
    // A damaged header may give any rate: half a second of it must fit the sample buffer's byte count.
    if (audioData.GetFrequency() > kHighestSampleRate)
    {
        ReportError(__FILE__, __LINE__,
                    "%s The file \"%s\" is damaged: its sample rate of %u per second is beyond any sound's.",
                    kStreamingError, audioData.GetFilePath().c_str(), audioData.GetFrequency());
        stb_vorbis_close(mDecoder);
        mDecoder = nullptr;
        return;
    }
    const uint32 bytesPerSample = audioData.GetBitsPerSample() == 8 ? 1u : 2u;
    // Half a second, and at least one frame.
    mFramesPerBuffer = std::max(1u, audioData.GetFrequency() / 2);
    mBufferBytes = mFramesPerBuffer * audioData.GetChannels() * bytesPerSample;
    mSamples.assign(mBufferBytes, 0);
    stb_vorbis_seek_start(mDecoder);
    mPosition = 0;
}

AudioStream::~AudioStream()
{
    if (mDecoder != nullptr)
    {
        stb_vorbis_close(mDecoder);
    }
}

bool AudioStream::SeekTo(const AudioData& audioData, uint32 frame)
{
    mPosition = frame;
    if (stb_vorbis_seek(mDecoder, frame) != 0)
    {
        return true;
    }
    // A frame beyond the end is no failure: the next decode gives nothing and uses up an attempt.
    const int error = stb_vorbis_get_error(mDecoder);
    if (IsDecoderFailure(error))
    {
        ReportFailure(audioData, error);
        return false;
    }
    return true;
}

bool AudioStream::EndIsWhole(const AudioData& audioData)
{
    // The end must be where the file's last page said the sound ends when the stream opened: the decoder
    // skips pages it cannot read as if they were not there, and takes the last whole page left in a file cut
    // short since for its end.
    if (mPosition < mLength)
    {
        ReportFailure(audioData, kVorbisEndsEarly);
        return false;
    }
    return true;
}

bool AudioStream::CheckLoop(const AudioData& audioData, bool looping, uint32 loopStart, uint32 loopEnd)
{
    if (mDecoder == nullptr || mFailed || !looping || loopStart == loopEnd || loopStart < mLength)
    {
        return !mFailed;
    }
    ReportFailure(audioData, kVorbisEndsBeforeLoop);
    return false;
}

void AudioStream::ReportFailure(const AudioData& audioData, int decoderError)
{
    mFailed = true;
    ReportError(__FILE__, __LINE__, "%s %s", kStreamingError,
                DescribeVorbisError(audioData.GetFilePath(), decoderError).c_str());
}

void AudioStream::ClearSamples()
{
    std::fill(mSamples.begin(), mSamples.end(), 0);
}

uint32 AudioStream::Decode(const AudioData& audioData, uint32 framesRequested, bool looping, uint32 loopStart,
                           uint32 loopEnd, int attempts)
{
    const uint32 channels = audioData.GetChannels();
    const uint32 bytesPerSample = audioData.GetBitsPerSample() == 8 ? 1u : 2u;
    const bool loopPoints = looping && loopEnd != loopStart;
    // Never decode more than the sample buffer holds.
    framesRequested = std::min(framesRequested, mFramesPerBuffer);

    for (;;)
    {
        if (framesRequested == 0 || mDecoder == nullptr || channels == 0 || mFailed)
        {
            return 0;
        }
        if (attempts <= 0)
        {
            if (!loopPoints)
            {
                ReportFailure(audioData, kVorbisNoSound);
            }
            else
            {
                ReportFailure(audioData, loopStart < mLength ? kVorbisNoSoundAtLoop : kVorbisEndsBeforeLoop);
            }
            return 0;
        }

        uint32 framesToDecode = framesRequested;
        bool loopEndReached = false;
        // The frames handed out so far give the position: the decoder's own sample
        // offset runs up to one packet ahead of them and would cut loops short.
        if (loopPoints && mPosition < loopEnd && loopEnd - mPosition <= framesRequested)
        {
            framesToDecode = static_cast<uint32>(loopEnd - mPosition);
            loopEndReached = true;
        }

        // An error left from an earlier call (a seek's length lookup) is not this decode's.
        stb_vorbis_get_error(mDecoder);
        const int shorts = static_cast<int>(uint64(framesToDecode) * channels * bytesPerSample / 2);
        const int frames = stb_vorbis_get_samples_short_interleaved(
            mDecoder, static_cast<int>(channels), reinterpret_cast<short*>(mSamples.data()), shorts);
        // Damage stops the decoder short as the end of the file would: it must not be taken for the end, or a
        // looping stream plays on from its loop start in silence and a stream that does not loop just ends.
        const int error = stb_vorbis_get_error(mDecoder);
        if (IsDecoderFailure(error))
        {
            ReportFailure(audioData, error);
            return 0;
        }
        if (frames < 0)
        {
            ReportError(
                __FILE__, __LINE__,
                "mvInternalError: This was unexpected, and breaks assumption for audio warning below.");
            return 0;
        }
        // Fewer frames than asked for: the decoder ran out of data.
        const bool ranOut = static_cast<uint32>(frames) < framesToDecode;
        mPosition += static_cast<uint32>(frames);
        if (ranOut && !EndIsWhole(audioData))
        {
            return 0;
        }
        if (frames > 0)
        {
            if (looping && (ranOut || loopEndReached) && !SeekTo(audioData, loopPoints ? loopStart : 0))
            {
                return 0;
            }
            return static_cast<uint32>(frames) * channels * bytesPerSample;
        }
        if (!looping || !SeekTo(audioData, loopPoints ? loopStart : 0))
        {
            return 0;
        }
        --attempts;
    }
}

} // namespace mvImplementation
