#include "moravel/audio/implementation/mvi_audio_stream.h"

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/core/mv_error_report.h"

#define STB_VORBIS_HEADER_ONLY
#include <algorithm>
#include <stb/stb_vorbis.h>

using Moravel::Core::uint32;
using Moravel::Core::uint64;
using Moravel::Core::Error::ReportError;

namespace mvImplementation
{

AudioStream::AudioStream(const AudioData& audioData)
{
    int error = 0;
    mDecoder = stb_vorbis_open_filename(audioData.GetFilePath().c_str(), &error, nullptr);
    if (mDecoder == nullptr)
    {
        return;
    }
    const uint32 bytesPerSample = audioData.GetBitsPerSample() == 8 ? 1u : 2u;
    mFramesPerBuffer = audioData.GetFrequency() / 2;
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

void AudioStream::SeekTo(uint32 frame)
{
    stb_vorbis_seek(mDecoder, frame);
    mPosition = frame;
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
        if (framesRequested == 0 || mDecoder == nullptr || channels == 0)
        {
            return 0;
        }
        if (attempts <= 0)
        {
            ReportError(__FILE__, __LINE__,
                        "mvInternalError: Streaming Audio, perhaps buffer size is too large?");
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

        const int shorts = static_cast<int>(uint64(framesToDecode) * channels * bytesPerSample / 2);
        const int frames = stb_vorbis_get_samples_short_interleaved(
            mDecoder, static_cast<int>(channels), reinterpret_cast<short*>(mSamples.data()), shorts);
        if (frames < 0)
        {
            ReportError(
                __FILE__, __LINE__,
                "mvInternalError: This was unexpected, and breaks assumption for audio warning below.");
            return 0;
        }
        if (frames > 0)
        {
            mPosition += static_cast<uint32>(frames);
            if (looping && (static_cast<uint32>(frames) < framesToDecode || loopEndReached))
            {
                SeekTo(loopPoints ? loopStart : 0);
            }
            return static_cast<uint32>(frames) * channels * bytesPerSample;
        }
        if (!looping)
        {
            return 0;
        }
        SeekTo(loopPoints ? loopStart : 0);
        --attempts;
    }
}

} // namespace mvImplementation
