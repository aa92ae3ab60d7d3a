#pragma once

// Plays one sound on one OpenAL source. Buffered sounds play from their one buffer;
// streaming sounds are decoded half a second at a time into two buffers that take
// turns on the source's queue. The player also keeps its own volume (scaled by the
// master volume of its kind), a running fade and the loop points of a stream.
// Every operation expects the caller to hold the audio lock.

#include "moravel/core/mv_types.h"

#include <atomic>
#include <memory>

namespace mvImplementation
{

class AudioData;
class AudioStream;

// Length of one fade step in milliseconds; the audio thread wakes every 100 ms. The
// game timer's step setter changes it from the main thread, hence atomic.
extern std::atomic<Moravel::Core::uint32> sMillisecondsPerAudioStep;

class AudioPlayer
{
public:
    explicit AudioPlayer(const Moravel::Core::uint32& channel);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    Moravel::Core::uint32 GetChannel() const { return mChannel; }
    bool IsMusic() const { return mMusic; }
    bool IsLooping() const { return mLooping; }
    bool HasAudioData() const { return mAudioData != nullptr; }

    void SetMusic(bool isMusic);
    void Play(const std::shared_ptr<AudioData>& audioData, bool looping);
    // Resumes a paused source or restarts a stopped one; nothing once Stop has
    // released the sound.
    void Play(bool looping);
    void Pause();
    void Stop();
    void StopLooping();
    bool IsComplete() const;

    float GetVolume() const { return mVolume; }
    void SetVolume(float volume);
    float GetPitch() const;
    void SetPitch(float pitch);
    void FadeVolume(const Moravel::Core::uint32& milliseconds, float targetVolume);
    void SetLoopPoints(Moravel::Core::uint32 startSample, Moravel::Core::uint32 endSample);

    float GetMasterVolume() const;
    float ComputeVolumeFromGain() const;

    void Update();
    void FillStreamBuffer();
    Moravel::Core::uint32 ComputeMemoryUsage() const;

private:
    bool CreateStream();
    void ApplyGain(float volume);
    void AdvanceFade();

    std::shared_ptr<AudioData> mAudioData;
    std::unique_ptr<AudioStream> mStream;
    Moravel::Core::uint32 mChannel;
    Moravel::Core::uint32 mSource = 0;
    Moravel::Core::uint32 mFadeDuration = 0;
    Moravel::Core::uint32 mFadeRemaining = 0;
    float mFadeTarget = 1.0f;
    float mFadeStart = 1.0f;
    float mVolume = 1.0f;
    Moravel::Core::uint32 mLoopStart = 0;
    Moravel::Core::uint32 mLoopEnd = 0;
    bool mMusic = false;
    bool mLooping = false;
    // Set once a stream that does not loop has queued its last samples.
    bool mStreamEnded = false;
};

} // namespace mvImplementation
