#pragma once

// The single owner of everything audible: the sound cache, the loaded event tables
// and the playing players. One global instance, theAudioManager, exists. Every
// public operation takes the one global audio lock, which is not recursive, so no
// operation here calls another locking operation while it holds it.

#include "moravel/audio/mv_audio_controller.h"
#include "moravel/audio/mv_audio_handle.h"

#include <cstddef>
#include <string>

namespace mvImplementation
{
struct AudioState;
}

namespace Moravel
{
namespace Audio
{

class AudioManager
{
public:
    AudioManager();
    ~AudioManager();
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // The first load of a path decides whether the sound streams; later loads only
    // add a reference. A file that fails to load gives the invalid handle.
    AudioHandle CreateSoundFromFile(const std::string& filePath, bool streaming);
    void DestroySound(const AudioHandle& handle);

    AudioController PlaySound(const AudioHandle& handle, bool looping, bool isMusic);
    AudioController PlayEvent(const std::string& tableName, const std::string& eventName);

    bool LoadEventTable(const std::string& tableName, const std::string& jsonFile);
    void UnloadEventTable(const std::string& tableName);
    bool HasEvent(const std::string& tableName, const std::string& eventName);

    float GetMusicVolume() const;
    float GetEffectVolume() const;
    void SetMusicVolume(float volume);
    void SetEffectVolume(float volume);

    void PauseAllSounds();
    void ResumeAllSounds();

    std::size_t ComputeMemoryUsage() const;

private:
    // Owned; also reachable through the audio unit's global pointer.
    mvImplementation::AudioState* mState;
};

extern AudioManager theAudioManager;

} // namespace Audio
} // namespace Moravel

namespace mvImplementation
{

// Called by the application when its window opens and closes. The start returns once
// the audio thread has tried to open the device, so sounds loaded right after it
// find the audio context. Each start must be followed by a join before the next.
void StartAudioThread();
void JoinAudioThread();

// Called once per fixed simulation step; the audio thread does the updating.
void UpdateAudio();

// The built-in start-up chime, created each time the audio thread opens the device;
// the invalid handle until then.
extern Moravel::Audio::AudioHandle theJingleHandle;

} // namespace mvImplementation
