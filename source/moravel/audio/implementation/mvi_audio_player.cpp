/*
 * Drives one OpenAL source through the life of a sound. Play attaches the data, queues its buffer
 * or the first two stream buffers, and starts the source; Update, called at regular steps, then
 * moves the fade along and refills or removes the buffers that have played; IsComplete tells when
 * the player can be dropped. The sound data, the stream and the looping flag are shared by all
 * these steps. The kind and the loop points must be set before Play, because it already decodes
 * with them. The gain on the source is the player's own volume times the master volume.
 */
#include "moravel/audio/implementation/mvi_audio_player.h"

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/implementation/mvi_audio_stream.h"
#include "moravel/audio/implementation/mvi_openal_check.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"

#include <AL/al.h>

using Moravel::Core::uint32;
using Moravel::Core::Error::ReportError;

namespace mvImplementation
{

std::atomic<uint32> sMillisecondsPerAudioStep{100};

namespace
{

// How often in a row Decode may come up with no frames from a looping stream, seeking back each
// time, before it reports a failure.
constexpr int kStreamAttempts = 5;

} // namespace

AudioPlayer::AudioPlayer(const uint32& channel) : mChannel(channel)
{
    alGenSources(1, &mSource);
    MV_CHECK_OPENAL_ERROR();
    alSourcei(mSource, AL_SOURCE_RELATIVE, AL_TRUE);
    MV_CHECK_OPENAL_ERROR();
    alSourcei(mSource, AL_ROLLOFF_FACTOR, 1);
    MV_CHECK_OPENAL_ERROR();
    // At a distance of 0.1 the source lies well inside the reference distance, where OpenAL's
    // default clamped model does not weaken the sound.
    alSourcef(mSource, AL_REFERENCE_DISTANCE, 100.0f);
    MV_CHECK_OPENAL_ERROR();
    alSourcef(mSource, AL_MAX_DISTANCE, 110.0f);
    MV_CHECK_OPENAL_ERROR();
    alSourcef(mSource, AL_PITCH, 1.0f);
    MV_CHECK_OPENAL_ERROR();
    // mMusic is still false here, so this is the effect volume; SetMusic sets the gain again once
    // the kind is known.
    alSourcef(mSource, AL_GAIN, GetMasterVolume());
    MV_CHECK_OPENAL_ERROR();
    // Just above the listener and moving with it: nothing is placed in space.
    alSource3f(mSource, AL_POSITION, 0.0f, 0.1f, 0.0f);
    MV_CHECK_OPENAL_ERROR();
    alSource3f(mSource, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    MV_CHECK_OPENAL_ERROR();
}

AudioPlayer::~AudioPlayer()
{
    // Without a current context the device has closed and its sources are gone.
    if (!HasAudioContext())
    {
        return;
    }
    // The source goes before the stream's buffers, since OpenAL refuses to delete a buffer that is
    // still queued on a source.
    alDeleteSources(1, &mSource);
    MV_CHECK_OPENAL_ERROR_QUIETLY();
    if (mStream)
    {
        alDeleteBuffers(2, mStream->GetBuffers());
        MV_CHECK_OPENAL_ERROR_QUIETLY();
    }
    if (alGetError() != AL_NO_ERROR)
    {
        Moravel::Core::LogInternal(2,
                                   "mvInternalWarning: Failed to delete source/buffer IDs for audio player.");
    }
}

void AudioPlayer::SetMusic(bool isMusic)
{
    mMusic = isMusic;
    // The kind decides which master volume applies, so the gain is worked out again from the
    // unscaled mVolume.
    alSourcef(mSource, AL_GAIN, mVolume * GetMasterVolume());
    MV_CHECK_OPENAL_ERROR();
}

void AudioPlayer::Play(const std::shared_ptr<AudioData>& audioData, bool looping)
{
    if (mAudioData)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: This player already has valid audio data.");
    }
    mAudioData = audioData;
    // OpenAL rejects a change of AL_BUFFER on a playing or paused source. Rewinding first makes it
    // legal, and setting buffer 0 empties the queue, which in turn allows the old stream's buffers
    // to be deleted.
    alSourceRewind(mSource);
    MV_CHECK_OPENAL_ERROR();
    alSourcei(mSource, AL_BUFFER, 0);
    MV_CHECK_OPENAL_ERROR();
    if (mStream)
    {
        // A stream belongs to the data it was opened on.
        alDeleteBuffers(2, mStream->GetBuffers());
        MV_CHECK_OPENAL_ERROR();
        mStream.reset();
    }
    mLooping = looping;
    // Cleared before the first fill, which can set it at once: a sound that fits into one buffer
    // leaves nothing for the second.
    mStreamEnded = false;
    if (!mAudioData)
    {
        return;
    }

    if (mAudioData->IsStreaming())
    {
        FillStreamBuffer();
    }
    else if (mAudioData->GetBuffer() != 0)
    {
        // Queued rather than attached through AL_BUFFER, so that Update can see the buffer as
        // processed and unqueue it.
        ALuint buffer = mAudioData->GetBuffer();
        alSourceQueueBuffers(mSource, 1, &buffer);
        MV_CHECK_OPENAL_ERROR();
    }
    if (alGetError() != AL_NO_ERROR)
    {
        Moravel::Core::LogInternal(2, "mvInternalWarning: Could not start audio player.");
    }
    // If the stream could not be opened, mAudioData is null by now and this call does nothing.
    Play(looping);
}

void AudioPlayer::Play(bool looping)
{
    if (!mAudioData)
    {
        return;
    }
    mLooping = looping;
    // A looping source repeats its whole queue and marks no buffer as processed, so a stream would
    // repeat its first two buffers and never be refilled. Streams loop inside Decode instead,
    // which seeks back.
    const bool sourceLoops = looping && !mAudioData->IsStreaming();
    alSourcei(mSource, AL_LOOPING, sourceLoops ? AL_TRUE : AL_FALSE);
    MV_CHECK_OPENAL_ERROR();
    alSourcePlay(mSource);
    MV_CHECK_OPENAL_ERROR();
    if (alGetError() != AL_NO_ERROR)
    {
        Moravel::Core::LogInternal(2, "mvInternalWarning: Could not start audio player.");
    }
}

void AudioPlayer::Pause()
{
    alSourcePause(mSource);
    MV_CHECK_OPENAL_ERROR();
}

void AudioPlayer::Stop()
{
    // Stopping marks the queued buffers as processed, which is what allows unqueuing below. The
    // stream object stays until the next Play with data or the destructor.
    alSourceStop(mSource);
    MV_CHECK_OPENAL_ERROR();
    ALint processed = 0;
    alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
    MV_CHECK_OPENAL_ERROR();
    if (processed > 0)
    {
        ALuint buffer = 0;
        alSourceUnqueueBuffers(mSource, 1, &buffer);
        MV_CHECK_OPENAL_ERROR();
    }
    mAudioData.reset();
}

// The sound plays on to its end: a buffered one no longer repeats, and later fills of a stream
// pass false to Decode, which then ignores the loop points.
void AudioPlayer::StopLooping()
{
    alSourcei(mSource, AL_LOOPING, AL_FALSE);
    MV_CHECK_OPENAL_ERROR();
    mLooping = false;
}

bool AudioPlayer::IsComplete() const
{
    // Starting from AL_STOPPED makes a query that fails without a result count as complete, so the
    // player does not linger.
    ALint state = AL_STOPPED;
    ALint queued = 0;
    alGetSourcei(mSource, AL_SOURCE_STATE, &state);
    alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued);
    if (alGetError() != AL_NO_ERROR)
    {
        Moravel::Core::LogInternal(2, "mvInternalWarning: Could not get player information.");
    }
    if (state == AL_STOPPED)
    {
        return true;
    }
    // Covers a source that never started: after a failed stream opening it is still in its initial
    // state with an empty queue. A paused sound keeps its buffers queued and so is not complete.
    return queued == 0 && !mLooping;
}

void AudioPlayer::SetVolume(float volume)
{
    if (volume < 0.0f || volume > 1.0f)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected volume to remain within range: (0.0f <= volume <= 1.0f).");
    }
    ApplyGain(volume);
    // Setting a volume ends a running fade; otherwise the next Update would pull the volume back
    // onto the fade's course.
    mFadeDuration = 0;
    mFadeRemaining = 0;
    mFadeStart = volume;
    mFadeTarget = volume;
    mVolume = volume;
}

float AudioPlayer::GetPitch() const
{
    ALfloat pitch = 1.0f;
    alGetSourcef(mSource, AL_PITCH, &pitch);
    if (alGetError() != AL_NO_ERROR)
    {
        return 1.0f;
    }
    return pitch;
}

void AudioPlayer::SetPitch(float pitch)
{
    if (pitch < 0.0f)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected pitch to remain a positive value.");
    }
    alSourcef(mSource, AL_PITCH, pitch);
    MV_CHECK_OPENAL_ERROR();
}

// Only records the fade; AdvanceFade applies it from the next Update on. It starts from the
// present volume, so a fade that replaces another one makes no jump.
void AudioPlayer::FadeVolume(const uint32& milliseconds, float targetVolume)
{
    mFadeDuration = milliseconds;
    mFadeRemaining = milliseconds;
    mFadeTarget = targetVolume;
    mFadeStart = mVolume;
}

// Used by streams only, from the next decoded buffer on. Equal values mean no loop points, and a
// looping stream then repeats the whole file.
void AudioPlayer::SetLoopPoints(uint32 startSample, uint32 endSample)
{
    mLoopStart = startSample;
    mLoopEnd = endSample;
}

float AudioPlayer::GetMasterVolume() const
{
    return mMusic ? mvImplementation::GetMusicVolume() : mvImplementation::GetEffectVolume();
}

// Reverses ApplyGain: a gain of 0.4 under a master volume of 0.8 gives 0.5. This holds only while
// the gain was set under the present master volume. A master volume of zero cannot be divided out,
// so the stored volume is returned.
float AudioPlayer::ComputeVolumeFromGain() const
{
    ALfloat gain = 1.0f;
    alGetSourcef(mSource, AL_GAIN, &gain);
    if (alGetError() != AL_NO_ERROR)
    {
        gain = 1.0f;
    }
    const float master = GetMasterVolume();
    return master > 0.0f ? gain / master : mVolume;
}

void AudioPlayer::Update()
{
    AdvanceFade();

    ALint processed = 0;
    alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
    MV_CHECK_OPENAL_ERROR();
    for (ALint i = 0; i < processed; ++i)
    {
        if (mAudioData && mAudioData->IsStreaming())
        {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(mSource, 1, &buffer);
            MV_CHECK_OPENAL_ERROR();
            // OpenAL returns buffers in the order they were queued, so this one must be the buffer
            // whose turn it is. FillStreamBuffer writes into the current buffer without looking at
            // which one came back.
            if (mStream && buffer != mStream->GetCurrentBuffer())
            {
                ReportError(
                    __FILE__, __LINE__,
                    "mvInternalError: Buffers out of sync, modifying buffer that is being processed.");
            }
            FillStreamBuffer();
        }
        else if (!mLooping)
        {
            // A buffered sound that has played out.
            ALuint buffer = 0;
            // Only reached when not looping; a repeating sound needs its buffer to stay queued.
            alSourceUnqueueBuffers(mSource, 1, &buffer);
            MV_CHECK_OPENAL_ERROR();
            mAudioData.reset();
        }
    }

    // Two processed buffers mean that the source had nothing left to play. This also happens at
    // the normal end of a stream, where the last buffer is empty.
    if (processed > 1)
    {
        Moravel::Core::LogInternal(2, "mvInternalWarning: Both buffers removed on same update.\n");
        ALint state = AL_PLAYING;
        alGetSourcei(mSource, AL_SOURCE_STATE, &state);
        MV_CHECK_OPENAL_ERROR();
        // The stream ran dry before it was refilled; a finished one stays stopped.
        if (state == AL_STOPPED && mAudioData && !mStreamEnded)
        {
            alSourcePlay(mSource);
            MV_CHECK_OPENAL_ERROR();
        }
    }
}

// Moves the volume in a straight line. From 1.0 to 0.0 over 1000 ms with a step of 100, the first
// call leaves 900 ms, a fraction of 0.9, and so a volume of 0.9. The last step sets the target
// exactly instead of computing it.
void AudioPlayer::AdvanceFade()
{
    if (mFadeDuration == 0)
    {
        return;
    }
    const uint32 step = sMillisecondsPerAudioStep.load();
    // The strict comparison also keeps the unsigned subtraction from wrapping below zero.
    if (step < mFadeRemaining)
    {
        mFadeRemaining -= step;
        const double fraction = (mFadeRemaining / 1000.0) / (mFadeDuration / 1000.0);
        const float volume = static_cast<float>(mFadeStart + (mFadeTarget - mFadeStart) * (1.0 - fraction));
        if (volume < 0.0f || volume > 1.0f)
        {
            ReportError(__FILE__, __LINE__,
                        "mvInternalError: Expected volume to remain within range: (0.0f <= volume <= 1.0f).");
        }
        ApplyGain(volume);
        mVolume = volume;
        return;
    }
    mFadeDuration = 0;
    mFadeRemaining = 0;
    SetVolume(mFadeTarget);
}

// Does not store the volume; callers set mVolume themselves.
void AudioPlayer::ApplyGain(float volume)
{
    alSourcef(mSource, AL_GAIN, GetMasterVolume() * volume);
    MV_CHECK_OPENAL_ERROR();
}

void AudioPlayer::FillStreamBuffer()
{
    if (!mAudioData)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected valid AudioData in this AudioPlayer.");
        return;
    }
    if (!mAudioData->IsStreaming())
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Expected AudioData to be for a streaming audio.");
        return;
    }
    // The nested call below goes one level deep, since mStream is set by then: it fills the first
    // buffer and passes the turn, and this call goes on to fill the second.
    if (!mStream)
    {
        if (!CreateStream())
        {
            return;
        }
        // A new stream queues both buffers before it starts.
        FillStreamBuffer();
    }

    // Asks in frames but gets bytes: half a second of 16-bit stereo at 44100 Hz is 22050 frames,
    // or 88200 bytes.
    const uint32 bytes = mStream->Decode(*mAudioData, mStream->GetFramesPerBuffer(), mLooping, mLoopStart,
                                         mLoopEnd, kStreamAttempts);
    if (bytes == 0 && !mLooping)
    {
        mStreamEnded = true;
    }
    ALuint buffer = mStream->GetCurrentBuffer();
    // OpenAL copies the samples, so the one sample array can be cleared and used again afterwards.
    // An empty result is queued too, which keeps the two buffers taking turns.
    alBufferData(buffer, mAudioData->GetFormat(), mStream->GetSamples(), static_cast<ALsizei>(bytes),
                 static_cast<ALsizei>(mAudioData->GetFrequency()));
    MV_CHECK_OPENAL_ERROR();
    alSourceQueueBuffers(mSource, 1, &buffer);
    MV_CHECK_OPENAL_ERROR();
    mStream->PassTurn();
    mStream->ClearSamples();
}

bool AudioPlayer::CreateStream()
{
    auto stream = std::make_unique<AudioStream>(*mAudioData);
    if (!stream->IsOpen())
    {
        // The file vanished or changed since it was loaded: end this sound quietly.
        Moravel::Core::LogInternal(2,
                                   "mvWarning: Could not open \"%s\" for streaming; the sound is skipped.\n",
                                   mAudioData->GetFilePath().c_str());
        // With looping off and nothing queued, IsComplete returns true and the player is removed
        // at the next update.
        mLooping = false;
        mAudioData.reset();
        return false;
    }
    // A damaged file gives nothing from here on; its report has been made.
    stream->CheckLoop(*mAudioData, mLooping, mLoopStart, mLoopEnd);
    alGenBuffers(2, stream->GetBuffers());
    MV_CHECK_OPENAL_ERROR();
    // Kept only once its decoder is open and its buffers exist, because Play and the destructor
    // delete the buffers of any stream they find.
    mStream = std::move(stream);
    return true;
}

uint32 AudioPlayer::ComputeMemoryUsage() const
{
    if (mStream)
    {
        // Counts the two OpenAL buffers and the sample array of the same size. The data of a
        // buffered sound is not included.
        return 3u * mStream->GetBufferBytes() +
               static_cast<uint32>(sizeof(AudioPlayer) + sizeof(AudioStream));
    }
    return static_cast<uint32>(sizeof(AudioPlayer));
}

} // namespace mvImplementation
