/*
 * Counts live players under the audio lock and turns generated sine tones into sounds of the audio
 * manager.
 */
#include "support/audio_tone_fixture.h"

#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/mv_audio_manager.h"
#include "support/audio_files.h"

#include <mutex>

namespace VantorraTest
{

std::size_t PlayerCount()
{
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    return mvImplementation::theAudioState->mPlayers.size();
}

Moravel::Audio::AudioHandle LoopbackToneTest::LoadTone(const std::string& name, double frequency, double seconds)
{
    const std::string path = mFolder.File(name);
    // The tone is made at the loopback rate, with half of full amplitude, and must be on disk
    // before the manager loads it.
    WriteFile(path, PcmWav(SineWave(frequency, seconds, kLoopbackRate, 1, 0.5), kLoopbackRate, 1));
    return Moravel::Audio::theAudioManager.CreateSoundFromFile(path, false);
}

} // namespace VantorraTest
