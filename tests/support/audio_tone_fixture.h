#pragma once

// What the audio manager tests share: the number of live players, and a fixture
// that hears the manager through a loopback device with tones made per test.

#include "moravel/audio/mv_audio_handle.h"
#include "support/audio_loopback.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <cstddef>
#include <string>

namespace VantorraTest
{

// Players in the audio state, counted under the audio lock.
std::size_t PlayerCount();

class LoopbackToneTest : public ::testing::Test
{
protected:
    // A mono 16-bit WAV of a sine in the scratch folder; loaded buffered.
    Moravel::Audio::AudioHandle LoadTone(const std::string& name, double frequency, double seconds);

    LoopbackAudio mAudio;
    ScratchFolder mFolder;
};

} // namespace VantorraTest
