/*
 * Checks AudioController, the small object through which a playing sound is steered, against the
 * mix a loopback device renders. A controller pairs a sound's handle with the channel of a player:
 * its calls reach the player through the channel, and Play starts a new player from the handle
 * when the old one is gone or stopped. Time moves when a test calls Step or Run on mAudio, which
 * render sound and also clear away finished players. Tests therefore check the controller's state
 * before and after such a call, and measure loudness or tone in the samples it returns.
 */
#include "moravel/audio/mv_audio_controller.h"
#include "moravel/audio/mv_audio_manager.h"
#include "support/audio_files.h"
#include "support/audio_loopback.h"
#include "support/audio_reports.h"
#include "support/audio_tone_fixture.h"

#include <gtest/gtest.h>

using Moravel::Audio::AudioController;
using Moravel::Audio::AudioHandle;
using Moravel::Audio::theAudioManager;
using VantorraTest::Append;
using VantorraTest::AudioReportRecorder;
using VantorraTest::kFramesPerStep;
using VantorraTest::kLoopbackRate;
using VantorraTest::LoopbackToneTest;
using VantorraTest::MakeOgg;
using VantorraTest::PlayerCount;
using VantorraTest::ReportFrom;
using VantorraTest::Rms;
using VantorraTest::SineWave;
using VantorraTest::ToneLevel;

namespace
{

class AudioControllerTest : public LoopbackToneTest
{
};

// Without a player the getters answer 0 and the setters do nothing, so callers need not test a
// controller before they use it.
TEST_F(AudioControllerTest, AControllerWithoutAPlayerDoesNothing)
{
    const AudioHandle tone = LoadTone("tone.wav", 440.0, 0.5);
    AudioController empty(AudioHandle::InvalidHandle());
    EXPECT_TRUE(empty.IsComplete());
    EXPECT_FLOAT_EQ(empty.GetVolume(), 0.0f);
    EXPECT_FLOAT_EQ(empty.GetPitch(), 0.0f);
    empty.Play(false);
    empty.SetVolume(0.5f);
    empty.Pause();
    empty.Stop();
    // Play with an invalid handle started no player, and the controller's channel is still 0, the
    // value for no player.
    EXPECT_EQ(PlayerCount(), 0u);
    EXPECT_EQ(empty.GetChannel(), 0u);

    // A controller with a handle but no channel starts its sound when played.
    AudioController fresh(tone);
    // Complete means that no player is running for the controller, so it is true before the first
    // Play as well as after the end.
    EXPECT_TRUE(fresh.IsComplete());
    fresh.Play(false);
    EXPECT_NE(fresh.GetChannel(), 0u);
    EXPECT_FALSE(fresh.IsComplete());
}

TEST_F(AudioControllerTest, APlayedOutSoundRestartsUnderANewChannel)
{
    AudioController sound = theAudioManager.PlaySound(LoadTone("beep.wav", 440.0, 0.15), false, true);
    const Moravel::Core::uint32 firstChannel = sound.GetChannel();
    EXPECT_FALSE(sound.IsComplete());
    // Twice the length of the 0.15 s tone, so it ends and its player is removed within this run.
    mAudio.Run(0.3);
    EXPECT_EQ(PlayerCount(), 0u);
    EXPECT_TRUE(sound.IsComplete());
    EXPECT_FLOAT_EQ(sound.GetVolume(), 0.0f);

    sound.Play(false);
    EXPECT_NE(sound.GetChannel(), firstChannel);
    EXPECT_FALSE(sound.IsComplete());
    // The new player starts at full volume; the 0 read above came from having no player.
    EXPECT_FLOAT_EQ(sound.GetVolume(), 1.0f);
    EXPECT_GT(Rms(mAudio.Step()), 0.05);
}

TEST_F(AudioControllerTest, CopiesShareAPlayerUntilOneOfThemRestarts)
{
    AudioController original = theAudioManager.PlaySound(LoadTone("beep.wav", 440.0, 0.15), false, false);
    // The copy takes over the channel, so both objects steer one player until a restart gives one
    // of them another channel.
    AudioController copy = original;
    copy.SetVolume(0.5f);
    EXPECT_FLOAT_EQ(original.GetVolume(), 0.5f);

    mAudio.Run(0.3);
    original.Play(false);
    EXPECT_FALSE(original.IsComplete());
    // The restart changed the channel in the original alone; the copy still names the player that
    // has ended.
    EXPECT_TRUE(copy.IsComplete());
    EXPECT_FLOAT_EQ(copy.GetVolume(), 0.0f);
}

TEST_F(AudioControllerTest, AStaleControllerRestartsWhateverNowHoldsItsSlot)
{
    const AudioHandle first = LoadTone("first.wav", 440.0, 0.15);
    AudioController stale = theAudioManager.PlaySound(first, false, false);
    theAudioManager.DestroySound(first);
    const AudioHandle second = LoadTone("second.wav", 1200.0, 1.0);
    // The test rests on the freed handle being given out again. With a different handle the checks
    // below would say nothing about reuse.
    ASSERT_EQ(second, first);
    stale.Play(false);
    const std::vector<float> mix = mAudio.Step();
    // The tones differ in pitch so that the mix tells which sound was started: 1200 Hz is the
    // second, 440 Hz the first.
    EXPECT_GT(ToneLevel(mix, 1200.0, 0, kFramesPerStep), 0.15);
    EXPECT_LT(ToneLevel(mix, 440.0, 0, kFramesPerStep), 0.02);
}

TEST_F(AudioControllerTest, StopSilencesTheSoundAndTheNextPassRemovesIt)
{
    AudioController sound = theAudioManager.PlaySound(LoadTone("hum.wav", 440.0, 1.0), true, false);
    mAudio.Step();
    sound.Stop();
    EXPECT_TRUE(sound.IsComplete());
    // Stop marks the sound complete at once but leaves its player in place; the Step below renders
    // silence and then the player is gone.
    EXPECT_EQ(PlayerCount(), 1u);
    EXPECT_LT(Rms(mAudio.Step()), 1e-3);
    EXPECT_EQ(PlayerCount(), 0u);
}

TEST_F(AudioControllerTest, PlayAfterStopStartsANewPlayer)
{
    AudioController sound = theAudioManager.PlaySound(LoadTone("hum.wav", 440.0, 1.0), true, false);
    const Moravel::Core::uint32 stoppedChannel = sound.GetChannel();
    sound.Stop();
    sound.Play(false); // before the audio thread removed the stopped player
    EXPECT_NE(sound.GetChannel(), stoppedChannel);
    EXPECT_GT(Rms(mAudio.Step()), 0.05);
    // The pass removed the stopped player and kept the new one, so the two did not get mixed up.
    EXPECT_EQ(PlayerCount(), 1u);
}

TEST_F(AudioControllerTest, PauseAndPlayResumeWithTheGivenLooping)
{
    AudioController sound = theAudioManager.PlaySound(LoadTone("hum.wav", 440.0, 0.25), true, false);
    mAudio.Step();
    sound.Pause();
    EXPECT_LT(Rms(mAudio.Step()), 1e-3);
    // A paused sound is silent but not complete, which is what lets Play resume it.
    EXPECT_FALSE(sound.IsComplete());
    sound.Play(true);
    // Measured from 0.8 s into the run, over three times the length of the 0.25 s tone, so sound
    // there can come from looping alone.
    EXPECT_GT(Rms(mAudio.Run(1.0), kLoopbackRate * 8 / 10, kFramesPerStep), 0.05);
    sound.StopLooping();
    // Longer than one pass of the tone, so whatever was left of the current pass has played out.
    mAudio.Run(0.5);
    EXPECT_TRUE(sound.IsComplete());
}

TEST_F(AudioControllerTest, VolumePitchAndFadesGoToThePlayer)
{
    AudioController sound = theAudioManager.PlaySound(LoadTone("hum.wav", 440.0, 1.0), true, false);
    sound.SetPitch(1.5f);
    EXPECT_FLOAT_EQ(sound.GetPitch(), 1.5f);

    // The fade target is clamped to [0, 1].
    sound.SetVolume(0.5f);
    sound.FadeVolume(100, 3.0f);
    mAudio.Step();
    // The target 3.0 was cut to 1, and the fade of 100 is over after one step.
    EXPECT_FLOAT_EQ(sound.GetVolume(), 1.0f);
    // A fade of length 0 leaves the volume at 1 instead of jumping to the target.
    sound.FadeVolume(0, 0.0f);
    mAudio.Step();
    EXPECT_FLOAT_EQ(sound.GetVolume(), 1.0f);

    AudioReportRecorder reports;
    sound.SetVolume(1.25f);
    EXPECT_EQ(reports.Count("mvExternalError: Expected volume to remain within range"), 1);
    // A volume out of range is reported but still set, unlike a fade target, which is clamped.
    EXPECT_FLOAT_EQ(sound.GetVolume(), 1.25f);
}

TEST_F(AudioControllerTest, ReversedLoopPointsAreReported)
{
    AudioController sound = theAudioManager.PlaySound(LoadTone("hum.wav", 440.0, 1.0), true, false);
    EXPECT_EQ(
        ReportFrom([&] { sound.SetLoopPoints(10, 5); }),
        "mvExternalError: endSample should be greater than startSample, or equal to loop entire audio.");
    EXPECT_EQ(ReportFrom([&] { sound.SetLoopPoints(5, 5); }), "");
    EXPECT_EQ(ReportFrom([&] { sound.SetLoopPoints(5, 10); }), "");
}

TEST_F(AudioControllerTest, ALoopPointSetOnAPlayingStreamTakesEffectAtTheNextRefill)
{
    // 0.5 s of 600 Hz, 1 s of 1500 Hz, 1 s of silence.
    std::vector<std::int16_t> sound = SineWave(600.0, 0.5, kLoopbackRate, 1, 0.5);
    Append(sound, SineWave(1500.0, 1.0, kLoopbackRate, 1, 0.5));
    Append(sound, std::vector<std::int16_t>(kLoopbackRate, 0));
    const AudioHandle music =
        theAudioManager.CreateSoundFromFile(MakeOgg(mFolder, "music", sound, kLoopbackRate, 1), true);
    AudioController controller = theAudioManager.PlaySound(music, true, true);
    // The loop spans 0.5 s to 1.5 s, exactly the 1500 Hz part. The file lasts 2.5 s, so a 4 s run
    // without these points would reach the silence.
    controller.SetLoopPoints(kLoopbackRate / 2, kLoopbackRate * 3 / 2);
    const std::vector<float> mix = mAudio.Run(4.0);
    // The first blocks are left out because they hold the 600 Hz opening, which is played once
    // before the loop is entered.
    for (int block = 8; block < 40; ++block)
    {
        SCOPED_TRACE(testing::Message() << "block " << block);
        EXPECT_GT(ToneLevel(mix, 1500.0, static_cast<std::size_t>(block) * kFramesPerStep, kFramesPerStep),
                  0.2);
    }
}

} // namespace
