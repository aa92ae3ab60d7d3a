#pragma once

// A small value that game code keeps for a sound it started: the sound's handle and
// the channel identifier of the player that plays it. It holds no pointer, so it
// stays safe after the sound has finished; every operation looks the player up
// again under the audio lock and does nothing when the player is gone.

#include "moravel/audio/mv_audio_handle.h"
#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Audio
{

class AudioController
{
public:
    AudioController(const AudioHandle& audioHandle);
    AudioController(const AudioHandle& audioHandle, Core::uint32 channel);

    const AudioHandle& GetHandle() const { return mHandle; }
    Core::uint32 GetChannel() const { return mChannel; }

    void Play(bool looping);
    void Pause();
    void Stop();
    bool IsComplete() const;

    float GetVolume() const;
    void SetVolume(float volume);
    float GetPitch() const;
    void SetPitch(float pitch);
    void FadeVolume(Core::uint32 milliseconds, float targetVolume);

    void SetLoopPoints(Core::uint32 startSample, Core::uint32 endSample);
    void StopLooping();

private:
    AudioHandle mHandle;
    Core::uint32 mChannel;
};

} // namespace Audio
} // namespace Moravel
