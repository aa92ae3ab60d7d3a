/*
 * Turns file paths and event names into playing sounds and applies volume, pause and resume to the
 * players as a group. The constructor creates the AudioState and publishes it as theAudioState;
 * later calls take AudioMutex and reach the sound cache, event tables and player list through that
 * pointer. CreateSoundFromFile puts a sound in the cache and returns its handle, which PlaySound
 * turns into a player and an AudioController holding the handle and channel. PlayEvent gets the
 * handle and playback settings from a loaded table and then follows the same path.
 */
#include "moravel/audio/mv_audio_manager.h"

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_audio_event_table.h"
#include "moravel/audio/implementation/mvi_audio_player.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/implementation/mvi_openal_check.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_random_numbers.h"

#include <algorithm>

using Moravel::Core::Error::ReportError;
using mvImplementation::AudioMutex;
using mvImplementation::theAudioState;

namespace Moravel
{
namespace Audio
{

// At namespace scope, so its constructor runs during static initialisation and its destructor
// after main has returned.
AudioManager theAudioManager;

namespace
{

using ManagerLock = mvImplementation::AudioLock;

// Returned when a play request is refused outright. Channel 0 also appears beside a valid handle
// when the sound is accepted but there is nothing to play it on, so the channel alone does not
// tell the two apart.
const AudioController kNoController(AudioHandle::InvalidHandle(), 0);

bool IsValid(const AudioHandle& handle)
{
    return !(handle == AudioHandle::InvalidHandle());
}

// A range is used when its maximum exceeds its minimum by more than 0.01.
float PickInRange(float plain, float minimum, float maximum)
{
    // With 0.8 to 1.2 and a draw of 0.25 the result is 0.8 + 0.25 * 0.4 = 0.9. Equal or reversed
    // limits give the plain value and draw no random number.
    if (maximum - minimum > 0.01f)
    {
        return minimum + Math::RandomFloat() * (maximum - minimum);
    }
    return plain;
}

void ReportInvalidHandle()
{
    ReportError(__FILE__, __LINE__, "mvExternalError: Attempting to play an invalid audio handle.");
}

} // namespace

AudioManager::AudioManager()
{
    if (theAudioState != nullptr)
    {
        ReportError(
            __FILE__, __LINE__,
            "mvError: There are more than one AudioManager objects in existence. There can only be one.");
    }
    // If ReportError returns, construction goes on and the newer state replaces the published
    // pointer; mState still remembers which one belongs to this manager.
    mState = new mvImplementation::AudioState();
    theAudioState = mState;
}

// The one manager is destroyed as the process ends, after main: the error report and the log may be gone by
// then. A table still loaded means the audio thread never closed (the process is ending some other way), and
// there is no one left to tell, so its events are let go without the report a table makes of them.
AudioManager::~AudioManager()
{
    // Unpublish only the state this manager owns; if a later manager has put its own there, that
    // pointer must stay. This comes before the delete so that theAudioState is not left pointing
    // at freed memory.
    if (theAudioState == mState)
    {
        theAudioState = nullptr;
    }
    for (auto& table : mState->mEventTables)
    {
        table.second->ForgetEvents();
    }
    delete mState;
}

// The cache key is the path exactly as passed, so two spellings of one file make two entries. A
// miss loads the file with the lock held, and other audio operations wait until the load is done.
AudioHandle AudioManager::CreateSoundFromFile(const std::string& filePath, bool streaming)
{
    ManagerLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return AudioHandle::InvalidHandle();
    }
    mvImplementation::SoundCache& cache = theAudioState->mSoundCache;
    const AudioHandle cached = cache.GetResourceHandle(filePath);
    if (IsValid(cached))
    {
        Core::LogInternal(4, "Audio file: \"%s\" cached.\n", filePath.c_str());
        // Each hit adds a reference, so one caller's DestroySound does not use up the reference
        // another caller holds.
        cache.IncrementReference(cached);
        return cached;
    }

    Core::LogInternal(4, "Audio file: \"%s\" was NOT in cache.\n", filePath.c_str());
    auto data = std::make_shared<mvImplementation::AudioData>(filePath, streaming);
    // A sound that failed to load is not cached, so a later call tries the file again.
    if (!data->IsLoaded())
    {
        return AudioHandle::InvalidHandle();
    }
    return cache.CreateResource(mvImplementation::CachedAudioData{filePath, data}, filePath);
}

// Gives up one reference through ReleaseSoundReference, which is called with the lock already
// held. The handle is not checked here, so even the invalid one is passed on.
void AudioManager::DestroySound(const AudioHandle& handle)
{
    ManagerLock lock(AudioMutex);
    if (theAudioState != nullptr)
    {
        mvImplementation::ReleaseSoundReference(handle);
    }
}

// Checks run from the caller's mistakes to the state of the device: an invalid handle is reported,
// while having no room for another player is refused silently. The handle must be checked before
// GetResource uses it.
AudioController AudioManager::PlaySound(const AudioHandle& handle, bool looping, bool isMusic)
{
    ManagerLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return kNoController;
    }
    if (!IsValid(handle))
    {
        ReportInvalidHandle();
        return kNoController;
    }
    const mvImplementation::CachedAudioData sound = theAudioState->mSoundCache.GetResource(handle);
    if (!mvImplementation::CanStartPlayer())
    {
        return kNoController;
    }
    // Without sound data or an audio context no player is made, but the controller keeps the
    // caller's handle, with channel 0, unlike the refusals above.
    if (!sound.mAudioData || !mvImplementation::HasAudioContext())
    {
        return AudioController(handle, 0);
    }
    auto player = mvImplementation::StartPlayer(handle, sound, looping, isMusic, 0, 0);
    return AudioController(handle, player->GetChannel());
}

// An unknown table is reported by name; an event that yields an invalid handle gets the same
// report as in PlaySound. Looping, music flag and loop points come from the event, not from the
// caller.
AudioController AudioManager::PlayEvent(const std::string& tableName, const std::string& eventName)
{
    ManagerLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return kNoController;
    }
    auto table = theAudioState->mEventTables.find(tableName);
    if (table == theAudioState->mEventTables.end())
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: No audio table with name \"%s\" exists, was it loaded or misspelled?",
                    tableName.c_str());
        return kNoController;
    }
    const mvImplementation::AudioEventSource source = table->second->GetEvent(eventName);
    if (!IsValid(source.mHandle))
    {
        ReportInvalidHandle();
        return kNoController;
    }
    const mvImplementation::CachedAudioData sound = theAudioState->mSoundCache.GetResource(source.mHandle);
    if (!mvImplementation::CanStartPlayer())
    {
        return kNoController;
    }
    if (!sound.mAudioData || !mvImplementation::HasAudioContext())
    {
        return AudioController(source.mHandle, 0);
    }
    auto player = mvImplementation::StartPlayer(source.mHandle, sound, source.mLooping, source.mMusic,
                                                source.mStartLoop, source.mEndLoop);
    // Volume is drawn before pitch.
    player->SetVolume(PickInRange(source.mVolume, source.mMinimumVolume, source.mMaximumVolume));
    // A pitch range that is in use takes the next random number after volume, so swapping the two
    // calls would change what a given random sequence produces.
    player->SetPitch(PickInRange(source.mPitch, source.mMinimumPitch, source.mMaximumPitch));
    return AudioController(source.mHandle, player->GetChannel());
}

// The lock keeps this read from overlapping a SetMusicVolume on another thread.
float AudioManager::GetMusicVolume() const
{
    ManagerLock lock(AudioMutex);
    return mvImplementation::GetMusicVolume();
}

float AudioManager::GetEffectVolume() const
{
    ManagerLock lock(AudioMutex);
    return mvImplementation::GetEffectVolume();
}

// The level is limited to 0 to 1 before it is stored, so 1.5 becomes 1.0 and -0.2 becomes 0.0.
void AudioManager::SetMusicVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    ManagerLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return;
    }
    theAudioState->mMusicVolume = volume;
    for (const mvImplementation::AudioPlayerEntry& entry : theAudioState->mPlayers)
    {
        // Each player is handed its own volume back after the new level is stored; this is the
        // only notice of the change that players already running get from here, so the order
        // matters. The loop does not separate music from effects.
        entry.mPlayer->SetVolume(entry.mPlayer->GetVolume());
    }
}

void AudioManager::SetEffectVolume(float volume)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    ManagerLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return;
    }
    theAudioState->mEffectVolume = volume;
    for (const mvImplementation::AudioPlayerEntry& entry : theAudioState->mPlayers)
    {
        // As in SetMusicVolume, the players' own volumes stay as they are and are only set again
        // once the new level is in place.
        entry.mPlayer->SetVolume(entry.mPlayer->GetVolume());
    }
}

void AudioManager::PauseAllSounds()
{
    ManagerLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return;
    }
    for (const mvImplementation::AudioPlayerEntry& entry : theAudioState->mPlayers)
    {
        entry.mPlayer->Pause();
    }
}

// Calls Play on every listed player, whether or not PauseAllSounds was what paused it.
void AudioManager::ResumeAllSounds()
{
    ManagerLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return;
    }
    for (const mvImplementation::AudioPlayerEntry& entry : theAudioState->mPlayers)
    {
        // Play takes the looping flag as an argument, so the player's current one is passed back
        // to keep a looping sound looping.
        entry.mPlayer->Play(entry.mPlayer->IsLooping());
    }
}

// Adds the data size of each cached sound, counted once however many players use it, to what each
// player reports for itself. An entry without data counts as zero.
std::size_t AudioManager::ComputeMemoryUsage() const
{
    ManagerLock lock(AudioMutex);
    if (theAudioState == nullptr)
    {
        return 0;
    }
    std::size_t total = 0;
    theAudioState->mSoundCache.ForEachResource(
        [&total](mvImplementation::CachedAudioData& sound, const AudioHandle&)
        { total += sound.mAudioData ? sound.mAudioData->GetDataSize() : 0; });
    for (const mvImplementation::AudioPlayerEntry& entry : theAudioState->mPlayers)
    {
        total += entry.mPlayer->ComputeMemoryUsage();
    }
    return total;
}

} // namespace Audio
} // namespace Moravel
