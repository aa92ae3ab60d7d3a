#pragma once

// The sound desk of a race: the music with its cross-fades and its pause while the player has turned the
// music off, the victory jingle, the three engine loops and the skid loop of the player's car, and the
// one-off sounds of the game world, plain or fading with the distance from the car. Every sound is an event
// of the "audio_events" table. The gameplay scene owns the one instance; constructing it registers it, and
// the static operations work on that instance, so entities anywhere in the world can play their sounds.
// Main thread only.

#include "moravel/audio/mv_audio_controller.h"
#include "moravel/math/mv_vector.h"

#include <string>
#include <vector>

namespace Corsaline
{
class RacecarInterface;
}

namespace Vantorra
{

// Pitch and volume of one engine layer.
struct EngineLayer
{
    float pitch;
    float volume;
};

// The three engine layers at a speed in miles per hour: A idles loud and fades under the others, B swells
// around 30 mph, C takes over above 40 mph.
struct EngineLayers
{
    EngineLayer a;
    EngineLayer b;
    EngineLayer c;
};
EngineLayers ComputeEngineLayers(float mph);

class RacecarAudio
{
public:
    // Starts the music (menu music at full volume) and the muted loops, and registers the instance; a second
    // live instance is reported.
    RacecarAudio();
    // Unregisters the instance and stops every sound it started.
    ~RacecarAudio();
    RacecarAudio(const RacecarAudio&) = delete;
    RacecarAudio& operator=(const RacecarAudio&) = delete;

    // Each fades the current music out over 250 ms while the new one starts.
    static void PlayMenuMusic();
    static void PlayGameMusic();
    // Fades the music out over 250 ms and remembers it; ResumeMusic fades that music back in.
    static void PauseMusic();
    static void ResumeMusic();

    // The engine and skid loops and the listed one-offs.
    void PauseSounds();
    void ResumeSounds();
    void SetSkidVolume(float volume);
    // Once per frame: music on and off by the music volume, finished one-offs dropped, the engine layers set
    // from the car's speed (silent while the engine is off).
    void UpdateEngine(const Corsaline::RacecarInterface& racecar, bool engineOn);

    // "victory" always plays; anything else only while one-offs are enabled (else the invalid controller).
    static Moravel::Audio::AudioController PlayOneOff(const std::string& eventName);
    // Volume (1 - d / 50)^2 at distance d from the listener; skipped (the invalid controller) beyond 50 units
    // or below volume 0.05.
    static Moravel::Audio::AudioController PlayOneOff(const std::string& eventName,
                                                      const Moravel::Math::Vector3& position);

    // The registered instance, or null.
    static RacecarAudio* GetInstance();

    const Moravel::Audio::AudioController& GetMusic() const { return mMusic; }
    const Moravel::Audio::AudioController& GetFadingMusic() const { return mFadingMusic; }
    const Moravel::Audio::AudioController& GetVictory() const { return mVictory; }
    const Moravel::Audio::AudioController& GetEngineA() const { return mEngineA; }
    const Moravel::Audio::AudioController& GetEngineB() const { return mEngineB; }
    const Moravel::Audio::AudioController& GetEngineC() const { return mEngineC; }
    const Moravel::Audio::AudioController& GetSkidding() const { return mSkidding; }
    const std::vector<Moravel::Audio::AudioController>& GetOneOffs() const { return mOneOffs; }

    // Written by the owner: where positional sounds are measured from (the player's car), and whether
    // one-offs other than the victory jingle play (on while an attempt runs).
    Moravel::Math::Vector3 mListenerPosition;
    bool mOneOffsEnabled;

private:
    static RacecarAudio* RequireInstance();
    void DropFinishedOneOffs();

    Moravel::Audio::AudioController mMusic;
    Moravel::Audio::AudioController mVictory;
    Moravel::Audio::AudioController mEngineA;
    Moravel::Audio::AudioController mEngineB;
    Moravel::Audio::AudioController mEngineC;
    Moravel::Audio::AudioController mSkidding;
    std::vector<Moravel::Audio::AudioController> mOneOffs;
    Moravel::Audio::AudioController mFadingMusic;
    float mLastMusicVolume;
};

} // namespace Vantorra
