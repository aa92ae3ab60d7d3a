/*
 * Plays the music, three engine layers, the skid sound and one-off sounds through controllers from
 * the audio manager. The constructor starts the engine, skid and victory sounds muted, so later
 * calls only change their pitch and volume. UpdateEngine turns the car's speed into those values,
 * follows the player's music volume and drops finished one-offs. The static functions reach the
 * object through sInstance; without one they report an error and do nothing, or return an invalid
 * controller.
 */
#include "renderer/racecar_audio.h"

#include "corsaline/racecar_interface.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_random_numbers.h"

#include <algorithm>
#include <cmath>

namespace Vantorra
{

using Moravel::Audio::AudioController;
using Moravel::Audio::AudioHandle;
using Moravel::Audio::theAudioManager;
using Moravel::Core::Error::ReportError;
using Moravel::Math::Vector3;

namespace
{

const char* const kEventTable = "audio_events";
const Moravel::Core::uint32 kMusicFadeMilliseconds = 250;
// At or below this music volume the player has turned the music off.
const float kMusicOffVolume = 0.025f;
const float kMilesPerHourPerMetrePerSecond = 2.2369363f;
const float kOneOffRange = 50.0f;
const float kLeastOneOffVolume = 0.05f;
const char* const kGameTunes[] = {"game_music_a"};

RacecarAudio* sInstance = nullptr;
AudioController* sVictoryJingle = nullptr;

AudioController NoSound()
{
    return AudioController(AudioHandle::InvalidHandle());
}

AudioController PlayEvent(const std::string& eventName)
{
    return theAudioManager.PlayEvent(kEventTable, eventName);
}

// from..to maps onto first..last; outside the range the end value holds.
float Ramp(float mph, float from, float to, float first, float last)
{
    if (mph < from)
    {
        return first;
    }
    if (mph > to)
    {
        return last;
    }
    // The first value may be the larger, for a falling ramp. Layer a's pitch at 30.5 mph: (30.5 -
    // 1) / 59 = 0.5, so 0.85 + 0.5 x 1.55 = 1.625.
    return first + (mph - from) / (to - from) * (last - first);
}

void Apply(AudioController& controller, const EngineLayer& layer)
{
    controller.SetPitch(layer.pitch);
    controller.SetVolume(layer.volume);
}

} // namespace

EngineLayers ComputeEngineLayers(float mph)
{
    EngineLayers layers;
    layers.a.pitch = Ramp(mph, 1.0f, 60.0f, 0.85f, 2.4f);
    layers.a.volume = Ramp(mph, 1.0f, 45.0f, 1.0f, 0.6f);
    layers.b.pitch = Ramp(mph, 20.0f, 60.0f, 0.9f, 1.8f);
    // Layer b peaks in the middle: 0.2 up to 15 mph, 0.5 at 30, and 0.2 again from 45. Both ramps
    // give 0.5 at 30, so the volume doesn't jump where they meet.
    layers.b.volume =
        mph <= 30.0f ? Ramp(mph, 15.0f, 30.0f, 0.2f, 0.5f) : Ramp(mph, 30.0f, 45.0f, 0.5f, 0.2f);
    layers.c.pitch = Ramp(mph, 45.0f, 60.0f, 0.9f, 1.4f);
    // Silent up to 40 mph, then rising as layer a falls back: 0.5 at 50 mph.
    layers.c.volume = Ramp(mph, 40.0f, 60.0f, 0.0f, 1.0f);
    return layers;
}

RacecarAudio::RacecarAudio()
    : mListenerPosition(0.0f, 0.0f, 0.0f), mOneOffsEnabled(false), mMusic(PlayEvent("menu_music")),
      mVictory(PlayEvent("victory")), mEngineA(PlayEvent("racecar_engine_a")),
      mEngineB(PlayEvent("racecar_engine_b")), mEngineC(PlayEvent("racecar_engine_c")),
      mSkidding(PlayEvent("racecar_skidding")), mFadingMusic(NoSound()), mLastMusicVolume(1.0f)
{
    if (nullptr != sInstance)
    {
        ReportError(__FILE__, __LINE__,
                    "You did not heed the warning, this is your fault. RacecarAudio is a LAZY singleton.");
    }
    // The newest object takes over even after the report. The destructor compares before it
    // clears, so an older object can't reset the pointers of a newer one.
    sInstance = this;
    if (nullptr != sVictoryJingle)
    {
        ReportError(__FILE__, __LINE__, "Victory jingle is already set somehow.");
    }
    // Points at the member itself, so a jingle restarted by PlayOneOff is stored in mVictory and
    // the destructor stops it.
    sVictoryJingle = &mVictory;
    for (AudioController* controller : {&mMusic, &mVictory, &mEngineA, &mEngineB, &mEngineC, &mSkidding})
    {
        controller->SetVolume(0.0f);
    }
    mMusic.SetVolume(1.0f);
}

RacecarAudio::~RacecarAudio()
{
    if (this == sInstance)
    {
        sInstance = nullptr;
    }
    if (&mVictory == sVictoryJingle)
    {
        sVictoryJingle = nullptr;
    }
    // Looping sounds would otherwise play on with nobody left to stop them.
    for (AudioController* controller :
         {&mMusic, &mFadingMusic, &mVictory, &mEngineA, &mEngineB, &mEngineC, &mSkidding})
    {
        controller->Stop();
    }
    for (AudioController& oneOff : mOneOffs)
    {
        oneOff.Stop();
    }
}

RacecarAudio* RacecarAudio::GetInstance()
{
    return sInstance;
}

RacecarAudio* RacecarAudio::RequireInstance()
{
    if (nullptr == sInstance)
    {
        ReportError(__FILE__, __LINE__, "The single instance of RacecarAudio has not been created yet.");
    }
    return sInstance;
}

void RacecarAudio::PauseMusic()
{
    RacecarAudio* self = RequireInstance();
    if (nullptr == self)
    {
        return;
    }
    // There is one slot for outgoing music. A tune still in it is stopped first, because
    // overwriting its controller would leave nothing to stop it with. The current tune is then
    // faded to zero rather than stopped, so ResumeMusic can raise it again.
    self->mFadingMusic.Stop();
    self->mFadingMusic = self->mMusic;
    self->mFadingMusic.FadeVolume(kMusicFadeMilliseconds, 0.0f);
}

void RacecarAudio::ResumeMusic()
{
    RacecarAudio* self = RequireInstance();
    if (nullptr == self)
    {
        return;
    }
    self->mMusic = self->mFadingMusic;
    self->mMusic.FadeVolume(kMusicFadeMilliseconds, 1.0f);
    // The slot is emptied so that the Stop in the next PauseMusic doesn't cut off the tune just
    // resumed.
    self->mFadingMusic = NoSound();
}

void RacecarAudio::PlayMenuMusic()
{
    RacecarAudio* self = RequireInstance();
    if (nullptr == self)
    {
        return;
    }
    // Must come before the assignment below: it moves the old tune into the fading slot.
    PauseMusic();
    self->mMusic = PlayEvent("menu_music");
    // UpdateEngine compares against this value, so a volume change made before this point doesn't
    // count as a crossing of the off threshold.
    self->mLastMusicVolume = theAudioManager.GetMusicVolume();
}

void RacecarAudio::PlayGameMusic()
{
    RacecarAudio* self = RequireInstance();
    if (nullptr == self)
    {
        return;
    }
    const int tuneCount = static_cast<int>(sizeof(kGameTunes) / sizeof(kGameTunes[0]));
    // The bounds follow the length of kGameTunes; with one entry both are 0.
    const std::string tune = kGameTunes[Moravel::Math::RandomInt(0, tuneCount - 1)];
    PauseMusic();
    self->mMusic = PlayEvent(tune);
}

void RacecarAudio::PauseSounds()
{
    // Music and the victory jingle are in neither list, so PauseSounds and ResumeSounds leave them
    // as they are.
    for (AudioController* controller : {&mEngineA, &mEngineB, &mEngineC, &mSkidding})
    {
        controller->Pause();
    }
    for (AudioController& oneOff : mOneOffs)
    {
        oneOff.Pause();
    }
}

void RacecarAudio::ResumeSounds()
{
    for (AudioController* controller : {&mEngineA, &mEngineB, &mEngineC, &mSkidding})
    {
        controller->Play(true);
    }
    for (AudioController& oneOff : mOneOffs)
    {
        oneOff.Play(false);
    }
}

void RacecarAudio::SetSkidVolume(float volume)
{
    // Holds until the next call, except that UpdateEngine mutes the skid sound while the engine is
    // off.
    mSkidding.SetVolume(volume);
}

void RacecarAudio::DropFinishedOneOffs()
{
    size_t index = 0;
    while (index < mOneOffs.size())
    {
        if (mOneOffs[index].IsComplete())
        {
            // The last controller fills the gap, so the order isn't kept. The index stays where it
            // is, because the controller moved here hasn't been tested yet.
            mOneOffs[index] = mOneOffs.back();
            mOneOffs.pop_back();
        }
        else
        {
            ++index;
        }
    }
}

void RacecarAudio::UpdateEngine(const Corsaline::RacecarInterface& racecar, bool engineOn)
{
    const float musicVolume = theAudioManager.GetMusicVolume();
    // Acts only when the volume crosses the threshold: going from 0.3 to 0.02 fades the music out,
    // and 0.02 to 0.01 does nothing more.
    if (musicVolume <= kMusicOffVolume && mLastMusicVolume > kMusicOffVolume)
    {
        PauseMusic();
    }
    else if (musicVolume > kMusicOffVolume && mLastMusicVolume <= kMusicOffVolume)
    {
        ResumeMusic();
    }
    mLastMusicVolume = theAudioManager.GetMusicVolume();

    DropFinishedOneOffs();

    const Vector3& velocity = racecar.GetLinearVelocity();
    // Speed is the length of the whole velocity, so falling counts and reversing sounds like
    // driving forwards. 20 m/s is about 44.7 mph.
    const float mph =
        std::sqrt(Moravel::Math::DotProduct(velocity, velocity)) * kMilesPerHourPerMetrePerSecond;
    const EngineLayers layers = ComputeEngineLayers(mph);
    Apply(mEngineA, layers.a);
    Apply(mEngineB, layers.b);
    Apply(mEngineC, layers.c);
    // Muting comes after the layers are applied, which would otherwise turn the volumes up again.
    // The pitches still follow the speed.
    if (!engineOn)
    {
        for (AudioController* controller : {&mEngineA, &mEngineB, &mEngineC, &mSkidding})
        {
            controller->SetVolume(0.0f);
        }
    }
}

AudioController RacecarAudio::PlayOneOff(const std::string& eventName)
{
    RacecarAudio* self = RequireInstance();
    if (nullptr == self)
    {
        return NoSound();
    }
    // Handled before the mOneOffsEnabled test, so the jingle plays even while one-offs are
    // disabled. It isn't added to mOneOffs; mVictory keeps it.
    if ("victory" == eventName)
    {
        if (nullptr == sVictoryJingle)
        {
            ReportError(__FILE__, __LINE__, "Expected this to be set to mVictoryJingle");
            return NoSound();
        }
        // The jingle started with the desk plays on muted; it must not outlive the desk's own controller.
        sVictoryJingle->Stop();
        *sVictoryJingle = PlayEvent("victory");
        sVictoryJingle->SetVolume(1.0f);
        return *sVictoryJingle;
    }
    if (!self->mOneOffsEnabled)
    {
        return NoSound();
    }
    AudioController controller = PlayEvent(eventName);
    // The copy kept here lets the sound be paused, resumed and stopped along with the others,
    // whatever the caller does with the returned one.
    self->mOneOffs.push_back(controller);
    return controller;
}

AudioController RacecarAudio::PlayOneOff(const std::string& eventName, const Vector3& position)
{
    RacecarAudio* self = RequireInstance();
    if (nullptr == self)
    {
        return NoSound();
    }
    if ("victory" == eventName)
    {
        ReportError(__FILE__, __LINE__, "Expected to use the non-positional PlayOneOff()");
    }
    if (!self->mOneOffsEnabled)
    {
        return NoSound();
    }
    const Vector3 offset = position - self->mListenerPosition;
    const float distance = std::sqrt(Moravel::Math::DotProduct(offset, offset));
    const float nearness = 1.0f - distance / kOneOffRange;
    const float volume = nearness * nearness;
    // The range test is needed beside the volume test because the square grows again past the
    // range: at 100 units nearness is -1 and the volume would be 1. Within the range, the least
    // volume already cuts sounds off beyond about 38.8 units, where nearness falls under 0.224.
    if (distance > kOneOffRange || volume < kLeastOneOffVolume)
    {
        return NoSound();
    }
    AudioController controller = PlayEvent(eventName);
    controller.SetVolume(std::min(volume, 1.0f));
    self->mOneOffs.push_back(controller);
    return controller;
}

} // namespace Vantorra
