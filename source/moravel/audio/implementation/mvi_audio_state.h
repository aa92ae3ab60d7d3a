#pragma once

// The audio manager's state record and the functions of the audio unit that expect
// the caller to hold the audio lock (or, for the device functions, run on the audio
// thread). Only audio code and its tests include this.

#include "moravel/audio/mv_audio_controller.h"
#include "moravel/audio/mv_audio_handle.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_resource_cache.h"
#include "moravel/core/mv_types.h"

#include <AL/alc.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mvImplementation
{

class AudioData;
class AudioEventTable;
class AudioPlayer;

struct CachedAudioData
{
    std::string mFileName;
    // Shared so that a player keeps its sound alive after the cache slot is released.
    std::shared_ptr<AudioData> mAudioData;
};

struct AudioPlayerEntry
{
    std::shared_ptr<AudioPlayer> mPlayer;
    Moravel::Audio::AudioHandle mHandle;
};

using SoundCache = Moravel::Core::ResourceCache<CachedAudioData, AudioHandleSaver>;

constexpr std::size_t kMaximumPlayers = 32;

struct AudioState
{
    SoundCache mSoundCache;
    // Playing sounds in start order; the length is the player count.
    std::vector<AudioPlayerEntry> mPlayers;
    std::map<std::string, std::unique_ptr<AudioEventTable>> mEventTables;
    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;
    Moravel::Core::uint32 mChannelCounter = 0;
    float mMusicVolume = 1.0f;
    float mEffectVolume = 1.0f;

    AudioState();
    ~AudioState();
};

// Null before the manager is built and after it is destroyed.
extern AudioState* theAudioState;

// The lock that guards all audio state; not recursive. A thread that met a fatal error while holding it keeps
// it for good (it waits to be ended, see mv_fatal_error.h), so on the main thread a wait for the lock also
// watches for such an error and ends the program with it.
class AudioStateMutex
{
public:
    void lock();
    bool try_lock();
    void unlock();

private:
    std::timed_mutex mMutex;
};

extern AudioStateMutex AudioMutex;
using AudioLock = std::lock_guard<AudioStateMutex>;
using AudioUniqueLock = std::unique_lock<AudioStateMutex>;

void AudioThreadMain();
void OpenAudioDevice();
void CloseAudioDevice();
// For tests of the shut-down only, never set by the game: called, when set, on the audio thread as it starts
// closing the device, where it holds no lock. An error reported there reaches the main thread only through
// the watch of its join.
extern void (*theDeviceClosingTestHook)();
// Sets the listener and creates the jingle on a freshly opened device.
void PrepareOpenedDevice();
void UpdateAudioPlayers();
Moravel::Core::uint32 NextChannelIdentifier();
std::shared_ptr<AudioPlayer> FindPlayer(const Moravel::Audio::AudioController& controller);
float GetMusicVolume();
float GetEffectVolume();
void ReleaseSoundReference(const Moravel::Audio::AudioHandle& handle);
// False, with the warning, when the maximum number of players exists already.
bool CanStartPlayer();
// Starts a player for a cached sound under the next channel identifier.
std::shared_ptr<AudioPlayer> StartPlayer(const Moravel::Audio::AudioHandle& handle,
                                         const CachedAudioData& sound, bool looping, bool isMusic,
                                         Moravel::Core::uint32 loopStart, Moravel::Core::uint32 loopEnd);

} // namespace mvImplementation
