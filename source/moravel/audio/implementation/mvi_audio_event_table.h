#pragma once

// One loaded event table: each event name maps to the sources it may play, in the
// order they were added. An event exists exactly when it has a source. Every
// source holds one reference to its sound in the sound cache. Used with the audio
// lock held.

#include "moravel/audio/mv_audio_handle.h"
#include "moravel/core/mv_types.h"

#include <map>
#include <string>
#include <vector>

namespace mvImplementation
{

struct AudioEventSource
{
    Moravel::Audio::AudioHandle mHandle = Moravel::Audio::AudioHandle::InvalidHandle();
    float mVolume = 1.0f;
    float mMinimumVolume = 1.0f;
    float mMaximumVolume = 1.0f;
    float mPitch = 1.0f;
    float mMinimumPitch = 1.0f;
    float mMaximumPitch = 1.0f;
    Moravel::Core::uint32 mStartLoop = 0;
    Moravel::Core::uint32 mEndLoop = 0;
    bool mLooping = false;
    bool mMusic = false;
    bool mStreaming = false;
};

class AudioEventTable
{
public:
    using EventMap = std::map<std::string, std::vector<AudioEventSource>>;

    AudioEventTable();
    ~AudioEventTable();
    AudioEventTable(const AudioEventTable&) = delete;
    AudioEventTable& operator=(const AudioEventTable&) = delete;

    void AddEvent(const std::string& eventName, const Moravel::Audio::AudioHandle& handle);
    void AddSource(const std::string& eventName, const AudioEventSource& source);

    // These act on the event's last source.
    void SetLooping(const std::string& eventName, bool looping);
    void SetMusic(const std::string& eventName, bool music);
    void SetStreaming(const std::string& eventName, bool streaming);
    // A negative minimum or maximum stands for the volume itself; the volume is kept
    // inside the range.
    void SetVolume(const std::string& eventName, float volume, float minimumVolume, float maximumVolume);
    // A negative minimum or maximum stands for the pitch itself.
    void SetPitch(const std::string& eventName, float pitch, float minimumPitch, float maximumPitch);

    bool HasEvent(const std::string& eventName) const;
    // One source of the event, picked at random when it has several. An unknown or
    // empty event is reported and gives a source with the invalid handle.
    const AudioEventSource& GetEvent(const std::string& eventName) const;

    const EventMap& GetEvents() const { return mEvents; }
    void RemoveEvent(const std::string& eventName);
    // Drops every event without releasing its sound, for a table destroyed as the process ends.
    void ForgetEvents() { mEvents.clear(); }

private:
    AudioEventSource* FindLastSource(const std::string& eventName);

    EventMap mEvents;
};

} // namespace mvImplementation
