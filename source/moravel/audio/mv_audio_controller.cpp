/*
 * Turns calls on a controller into calls on the player it refers to. Each playback call takes
 * AudioMutex, asks FindPlayer for the player and forwards to it while the lock is held. Only Play
 * can change the controller itself: when there is no player with sound data left, it asks the
 * audio manager for a new one and takes over the controller that comes back.
 */
#include "moravel/audio/mv_audio_controller.h"

#include "moravel/audio/implementation/mvi_audio_player.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_error_report.h"

#include <algorithm>
#include <mutex>

using mvImplementation::AudioMutex;
using mvImplementation::FindPlayer;

namespace Moravel
{
namespace Audio
{

namespace
{

using ControllerLock = mvImplementation::AudioUniqueLock;

} // namespace

// The channel stays 0 until Play has to start a new player and stores the channel PlaySound
// returns.
AudioController::AudioController(const AudioHandle& audioHandle) : mHandle(audioHandle), mChannel(0) {}

AudioController::AudioController(const AudioHandle& audioHandle, Core::uint32 channel)
    : mHandle(audioHandle), mChannel(channel)
{
}

void AudioController::Play(bool looping)
{
    ControllerLock lock(AudioMutex);
    // A player that was stopped has let go of its sound: start a new one instead.
    std::shared_ptr<mvImplementation::AudioPlayer> player = FindPlayer(*this);
    if (player && player->HasAudioData())
    {
        player->Play(looping);
        return;
    }
    if (mHandle == AudioHandle::InvalidHandle())
    {
        return;
    }
    // The lock is given up before the manager is called, and the result replaces both handle and
    // channel. Without that assignment later calls would still look for the old player.
    lock.unlock();
    *this = theAudioManager.PlaySound(mHandle, looping, false);
}

void AudioController::Pause()
{
    ControllerLock lock(AudioMutex);
    if (auto player = FindPlayer(*this))
    {
        player->Pause();
    }
}

void AudioController::Stop()
{
    // Declared before the player, so it is destroyed after it: the reference to the player is
    // dropped while the lock is still held.
    ControllerLock lock(AudioMutex);
    auto player = FindPlayer(*this);
    if (player && !player->IsComplete())
    {
        player->Stop();
    }
}

bool AudioController::IsComplete() const
{
    ControllerLock lock(AudioMutex);
    auto player = FindPlayer(*this);
    // A player that is gone counts as complete, so code that waits for the end of a sound does not
    // wait forever.
    return player ? player->IsComplete() : true;
}

float AudioController::GetVolume() const
{
    ControllerLock lock(AudioMutex);
    auto player = FindPlayer(*this);
    // A result of 0 can mean silence or a player that is gone; IsComplete helps to tell them
    // apart.
    return player ? player->GetVolume() : 0.0f;
}

void AudioController::SetVolume(float volume)
{
    ControllerLock lock(AudioMutex);
    if (auto player = FindPlayer(*this))
    {
        player->SetVolume(volume);
    }
}

float AudioController::GetPitch() const
{
    ControllerLock lock(AudioMutex);
    auto player = FindPlayer(*this);
    return player ? player->GetPitch() : 0.0f;
}

void AudioController::SetPitch(float pitch)
{
    ControllerLock lock(AudioMutex);
    if (auto player = FindPlayer(*this))
    {
        player->SetPitch(pitch);
    }
}

void AudioController::FadeVolume(Core::uint32 milliseconds, float targetVolume)
{
    ControllerLock lock(AudioMutex);
    if (auto player = FindPlayer(*this))
    {
        // Only the fade target is limited here, so 1.5 fades to 1.0; SetVolume hands its value on
        // unchanged.
        player->FadeVolume(milliseconds, std::clamp(targetVolume, 0.0f, 1.0f));
    }
}

void AudioController::SetLoopPoints(Core::uint32 startSample, Core::uint32 endSample)
{
    if (endSample < startSample)
    {
        Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: endSample should be greater than startSample, or equal to loop entire audio.");
    }
    ControllerLock lock(AudioMutex);
    if (auto player = FindPlayer(*this))
    {
        player->SetLoopPoints(startSample, endSample);
    }
}

void AudioController::StopLooping()
{
    ControllerLock lock(AudioMutex);
    if (auto player = FindPlayer(*this))
    {
        player->StopLooping();
    }
}

} // namespace Audio
} // namespace Moravel
