/*
 * Plays generated sounds through the global audio manager into a loopback device and judges the
 * outcome by measuring the rendered mix, alongside handles, channel numbers, player counts and
 * report texts. A test turns a tone into a handle, plays it to get a controller, and then moves
 * time forward itself. mAudio.Step renders one block and runs an update pass afterwards, so what a
 * pass changes is heard from the next block on. Code here that reaches into theAudioState holds
 * AudioMutex while it does so.
 */
#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_audio_player.h"
#include "moravel/audio/implementation/mvi_audio_state.h"
#include "moravel/audio/implementation/mvi_openal_check.h"
#include "moravel/audio/mv_audio_manager.h"
#include "support/audio_files.h"
#include "support/audio_loopback.h"
#include "support/audio_reports.h"
#include "support/audio_tone_fixture.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

using Moravel::Audio::AudioController;
using Moravel::Audio::AudioHandle;
using Moravel::Audio::theAudioManager;
using VantorraTest::AudibleSpan;
using VantorraTest::AudioReportRecorder;
using VantorraTest::CountOccurrences;
using VantorraTest::FindAudibleSpan;
using VantorraTest::kFramesPerStep;
using VantorraTest::kLoopbackRate;
using VantorraTest::LoopbackToneTest;
using VantorraTest::MakeOgg;
using VantorraTest::PcmWav;
using VantorraTest::PlayerCount;
using VantorraTest::ReportFrom;
using VantorraTest::Rms;
using VantorraTest::ScratchFolder;
using VantorraTest::SineWave;
using VantorraTest::StandardOutputCapture;
using VantorraTest::ThrowOnErrorScope;
using VantorraTest::ToneLevel;
using VantorraTest::WriteFile;

namespace
{

// The manager with a loopback device as its output; sounds are made per test.
class AudioManagerTest : public LoopbackToneTest
{
protected:
    // The manager is one global object, so a master volume set by one test could otherwise still
    // apply in the next. The expected levels build on both being 1: a tone of amplitude 0.5 is
    // then heard at 0.25.
    void SetUp() override
    {
        theAudioManager.SetMusicVolume(1.0f);
        theAudioManager.SetEffectVolume(1.0f);
    }
};

// Both calls play the same handle, yet each gets a player and a channel of its own. Channel 0
// means that there is no player, so a call that succeeds must not return it.
TEST_F(AudioManagerTest, SoundsAreHeardAndChannelsCountUp)
{
    const AudioHandle tone = LoadTone("tone.wav", 440.0, 1.0);
    ASSERT_NE(tone, AudioHandle::InvalidHandle());
    const AudioController first = theAudioManager.PlaySound(tone, false, false);
    const AudioController second = theAudioManager.PlaySound(tone, false, false);
    EXPECT_EQ(first.GetHandle(), tone);
    EXPECT_NE(first.GetChannel(), 0u);
    EXPECT_EQ(second.GetChannel(), first.GetChannel() + 1);
    EXPECT_EQ(PlayerCount(), 2u);
    // Two copies of the tone in phase: twice the level of one.
    EXPECT_NEAR(ToneLevel(mAudio.Step(), 440.0, 0, kFramesPerStep), 0.5, 0.05);
}

TEST_F(AudioManagerTest, ChannelIdentifiersWrapToOneWithAReport)
{
    const AudioHandle tone = LoadTone("tone.wav", 440.0, 0.2);
    {
        // The counter is shared state and is changed under AudioMutex. The inner block gives the
        // lock back before the manager is called again.
        mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
        // The counter holds the last identifier handed out: from 0xFFFFFFFE the next sound gets
        // 0xFFFFFFFF, and the one after that would get 0. As 0 means no channel, counting goes on
        // at 1.
        mvImplementation::theAudioState->mChannelCounter = 0xFFFFFFFEu;
    }
    EXPECT_EQ(theAudioManager.PlaySound(tone, false, false).GetChannel(), 0xFFFFFFFFu);
    // Recording starts after the last regular identifier, so the one report belongs to the call
    // that wraps.
    AudioReportRecorder reports;
    EXPECT_EQ(theAudioManager.PlaySound(tone, false, false).GetChannel(), 1u);
    EXPECT_EQ(reports.Count("mvInternalError: Audio Channel Identifier Rolled Over."), 1);
    EXPECT_EQ(theAudioManager.PlaySound(tone, false, false).GetChannel(), 2u);
}

TEST_F(AudioManagerTest, TheThirtyThirdSoundIsRefusedWithAWarning)
{
    // At 0.05 s the tones end well inside the single block rendered below, so all 32 players are
    // finished but not yet removed when the next sound is asked for.
    const AudioHandle tone = LoadTone("tone.wav", 440.0, 0.05);
    // Ends up holding the 32nd channel, the base for the identifier check at the end.
    AudioController last(AudioHandle::InvalidHandle());
    for (int i = 0; i < 32; ++i)
    {
        last = theAudioManager.PlaySound(tone, false, false);
    }
    // The sounds play out, but finished players count until the next update pass.
    mAudio.Render(kFramesPerStep);
    StandardOutputCapture capture;
    const AudioController refused = theAudioManager.PlaySound(tone, false, false);
    const std::string output = capture.Finish();
    EXPECT_EQ(refused.GetHandle(), AudioHandle::InvalidHandle());
    EXPECT_EQ(refused.GetChannel(), 0u);
    EXPECT_EQ(
        CountOccurrences(
            output, "mvExternalWarning: Attempting to play more than maximum of 32 sounds simultaneously."),
        1);
    EXPECT_EQ(PlayerCount(), 32u);

    // Step includes the update pass that Render leaves out. That pass removes the finished players
    // and makes room again.
    mAudio.Step();
    EXPECT_EQ(PlayerCount(), 0u);
    // The refused call used up no channel identifier.
    EXPECT_EQ(theAudioManager.PlaySound(tone, false, false).GetChannel(), last.GetChannel() + 1);
}

TEST_F(AudioManagerTest, OneSoundPerPathUntilEveryReferenceIsDestroyed)
{
    const std::string path = mFolder.File("shared.wav");
    WriteFile(path, PcmWav(SineWave(440.0, 2.0, kLoopbackRate, 1, 0.5), kLoopbackRate, 1));
    // Each call for the same path adds a reference to the one cached sound, so it takes two
    // DestroySound calls to release it.
    const AudioHandle first = theAudioManager.CreateSoundFromFile(path, false);
    const AudioHandle second = theAudioManager.CreateSoundFromFile(path, false);
    EXPECT_EQ(first, second);

    theAudioManager.DestroySound(first);
    // One reference is left, so the handle still plays. The sound loops, so it cannot end by
    // itself and its end below must come from DestroySound.
    const AudioController playing = theAudioManager.PlaySound(first, true, false);
    EXPECT_GT(Rms(mAudio.Step()), 0.05);

    // The last reference stops the sound's players and frees the slot for the next file.
    theAudioManager.DestroySound(first);
    // Checked before any further Step: the players go within DestroySound itself, not at the next
    // update pass.
    EXPECT_EQ(PlayerCount(), 0u);
    EXPECT_TRUE(playing.IsComplete());
    EXPECT_LT(Rms(mAudio.Step()), 1e-3);
    // The freed slot yields an equal handle for a different file, so a handle kept past its last
    // DestroySound would refer to the new sound.
    EXPECT_EQ(LoadTone("other.wav", 880.0, 0.2), first);
}

TEST_F(AudioManagerTest, TheFirstLoadDecidesWhetherASoundStreams)
{
    const std::string ogg =
        MakeOgg(mFolder, "music", SineWave(440.0, 0.5, kLoopbackRate, 1, 0.5), kLoopbackRate, 1);
    // The cache goes by path alone. The second call asks for streaming but gets the buffered sound
    // that is already there.
    const AudioHandle buffered = theAudioManager.CreateSoundFromFile(ogg, false);
    EXPECT_EQ(theAudioManager.CreateSoundFromFile(ogg, true), buffered);
    // Held to the end of the test because sound is a reference into the shared cache.
    mvImplementation::AudioLock lock(mvImplementation::AudioMutex);
    const auto& sound = mvImplementation::theAudioState->mSoundCache.GetResource(buffered);
    EXPECT_EQ(sound.mFileName, ogg);
    EXPECT_FALSE(sound.mAudioData->IsStreaming());
}

TEST_F(AudioManagerTest, ASoundThatFailsToLoadIsNotCached)
{
    const std::string path = mFolder.File("late.wav");
    // ReportFrom checks the wording of the report. The recorder in the next block lets the call
    // return, so that its handle can be checked too.
    EXPECT_EQ(ReportFrom([&] { theAudioManager.CreateSoundFromFile(path, false); }),
              "mvError: The sound file \"" + path + "\" is missing.");
    {
        AudioReportRecorder reports;
        EXPECT_EQ(theAudioManager.CreateSoundFromFile(path, false), AudioHandle::InvalidHandle());
        // The same path has failed once already; a new report shows that the file was looked for
        // again.
        EXPECT_EQ(reports.Count("is missing"), 1);
    }
    // Once the file exists the next call loads it instead of handing out a dead entry.
    WriteFile(path, PcmWav(SineWave(440.0, 0.5, kLoopbackRate, 1, 0.5), kLoopbackRate, 1));
    const AudioHandle loaded = theAudioManager.CreateSoundFromFile(path, false);
    ASSERT_NE(loaded, AudioHandle::InvalidHandle());
    theAudioManager.PlaySound(loaded, false, false);
    EXPECT_GT(Rms(mAudio.Step()), 0.05);
}

TEST_F(AudioManagerTest, MusicVolumeScalesMusicAndEffectVolumeScalesEffects)
{
    // The last argument of PlaySound decides which master volume applies: true for music, false
    // for effects. The tones differ in frequency so that ToneLevel can measure each one alone in
    // the shared mix.
    theAudioManager.PlaySound(LoadTone("effect.wav", 700.0, 1.0), true, false);
    theAudioManager.PlaySound(LoadTone("music.wav", 1900.0, 1.0), true, true);
    const std::vector<float> before = mAudio.Step();
    const double effect = ToneLevel(before, 700.0, 0, kFramesPerStep);
    const double music = ToneLevel(before, 1900.0, 0, kFramesPerStep);
    EXPECT_NEAR(effect, 0.25, 0.03);
    EXPECT_NEAR(music, 0.25, 0.03);

    theAudioManager.SetMusicVolume(0.25f);
    // This block still contains OpenAL's glide from the old gain to the new one, so it is dropped
    // and the next is measured. Music then falls from about 0.25 to 0.0625 while the effect keeps
    // its level.
    mAudio.Step();
    const std::vector<float> quieterMusic = mAudio.Step();
    EXPECT_NEAR(ToneLevel(quieterMusic, 1900.0, 0, kFramesPerStep), music * 0.25, 0.01);
    EXPECT_NEAR(ToneLevel(quieterMusic, 700.0, 0, kFramesPerStep), effect, 0.01);

    theAudioManager.SetEffectVolume(0.5f);
    mAudio.Step();
    const std::vector<float> quieterEffects = mAudio.Step();
    EXPECT_NEAR(ToneLevel(quieterEffects, 700.0, 0, kFramesPerStep), effect * 0.5, 0.01);
    EXPECT_NEAR(ToneLevel(quieterEffects, 1900.0, 0, kFramesPerStep), music * 0.25, 0.01);
}

// The largest magnitude of any sample in a block of the mix.
double Peak(const std::vector<float>& samples)
{
    double peak = 0.0;
    for (float sample : samples)
    {
        peak = std::max(peak, static_cast<double>(std::fabs(sample)));
    }
    return peak;
}

TEST_F(AudioManagerTest, FadesStayWithinTheMasterVolumesAtEveryStep)
{
    theAudioManager.SetMusicVolume(0.5f);
    theAudioManager.SetEffectVolume(0.2f);
    AudioController effect = theAudioManager.PlaySound(LoadTone("effect.wav", 700.0, 1.0), true, false);
    AudioController music = theAudioManager.PlaySound(LoadTone("music.wav", 1900.0, 1.0), true, true);
    effect.SetVolume(0.0f);
    music.SetVolume(0.0f);
    // With one pass per 100 ms, 1000 ms means ten steps of 0.1 and 500 ms means five steps of 0.2.
    // The targets are the sounds' own volumes, which the master volumes then scale.
    effect.FadeVolume(1000, 1.0f);
    music.FadeVolume(500, 1.0f);
    mAudio.Step(); // heard at volume 0; then the first fade step
    // Twelve passes go two beyond the longer fade, so a volume that ran past its target would
    // show.
    for (int pass = 1; pass <= 12; ++pass)
    {
        SCOPED_TRACE(testing::Message() << "after " << pass << " fade steps");
        const std::vector<float> block = mAudio.Step();
        const double effectVolume = std::min(1.0, pass / 10.0);
        const double musicVolume = std::min(1.0, pass / 5.0);
        // A centred mono tone of amplitude 0.5 reaches each channel at a quarter of the gain. The
        // second half of the block is past OpenAL's glide to the new gain.
        const double effectLevel = 0.25 * 0.2 * effectVolume;
        // At pass 3 the effect stands at 0.3 and the music at 0.6, which gives 0.25 * 0.2 * 0.3 =
        // 0.015 and 0.25 * 0.5 * 0.6 = 0.075.
        const double musicLevel = 0.25 * 0.5 * musicVolume;
        const std::size_t half = kFramesPerStep / 2;
        EXPECT_NEAR(ToneLevel(block, 700.0, half, half), effectLevel, 0.1 * effectLevel + 0.002);
        EXPECT_NEAR(ToneLevel(block, 1900.0, half, half), musicLevel, 0.1 * musicLevel + 0.002);
        // The peak covers the whole block, glide included. Two tones reach at most the sum of
        // their amplitudes, so the limit at pass 3 is 1.05 * 0.09 + 0.002 = 0.0965. A short burst
        // without the master volume would exceed it even if the levels above looked right.
        EXPECT_LE(Peak(block), 1.05 * (effectLevel + musicLevel) + 0.002);
    }
    // GetVolume leaves the master volume out: it returns 1 although the effect is heard at a fifth
    // of that.
    EXPECT_FLOAT_EQ(effect.GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(music.GetVolume(), 1.0f);
}

TEST_F(AudioManagerTest, MasterVolumesAreClampedAndEndRunningFades)
{
    struct Case
    {
        float given;
        float stored;
    };
    // One value above the range, one below and one inside; the first two end at the nearest limit.
    for (const Case& c : {Case{1.5f, 1.0f}, Case{-0.2f, 0.0f}, Case{0.3f, 0.3f}})
    {
        theAudioManager.SetMusicVolume(c.given);
        theAudioManager.SetEffectVolume(c.given);
        EXPECT_FLOAT_EQ(theAudioManager.GetMusicVolume(), c.stored);
        EXPECT_FLOAT_EQ(theAudioManager.GetEffectVolume(), c.stored);
    }
    theAudioManager.SetEffectVolume(1.0f);
    AudioController sound = theAudioManager.PlaySound(LoadTone("hum.wav", 440.0, 2.0), true, false);
    sound.FadeVolume(1000, 0.0f);
    // One pass covers a tenth of the way from 1 to 0 and leaves 0.9.
    mAudio.Step();
    EXPECT_NEAR(sound.GetVolume(), 0.9f, 1e-5);
    theAudioManager.SetMusicVolume(1.0f); // touches every player, music or not
    // Had the fade gone on, three more passes would have brought the volume down to 0.6.
    mAudio.Run(0.3);
    EXPECT_NEAR(sound.GetVolume(), 0.9f, 1e-5);
}

TEST_F(AudioManagerTest, PauseAllAndResumeAllKeepEachSoundsLooping)
{
    AudioController looping = theAudioManager.PlaySound(LoadTone("hum.wav", 440.0, 0.3), true, false);
    AudioController once = theAudioManager.PlaySound(LoadTone("once.wav", 880.0, 0.6), false, false);
    // After this block the looping tone has 0.2 s of its first round left and the other tone 0.5
    // s, so the pause catches both in mid-sound.
    mAudio.Step();
    theAudioManager.PauseAllSounds();
    EXPECT_LT(Rms(mAudio.Run(0.5)), 1e-3);
    // A paused sound does not count as finished: its player survives the update passes that run
    // during the pause.
    EXPECT_EQ(PlayerCount(), 2u);
    theAudioManager.ResumeAllSounds();
    const std::vector<float> resumed = mAudio.Run(1.0);
    // Measured 0.8 s after the resume. Without its looping flag this tone would have ended after
    // 0.2 s, and with a flag it never had the other tone would not be complete below.
    EXPECT_GT(ToneLevel(resumed, 440.0, kLoopbackRate * 8 / 10, kFramesPerStep), 0.1);
    // The one-off sound had 0.5 s left and then finished.
    EXPECT_GT(ToneLevel(resumed, 880.0, 0, kFramesPerStep), 0.1);
    EXPECT_TRUE(once.IsComplete());
    EXPECT_FALSE(looping.IsComplete());
}

TEST_F(AudioManagerTest, MemoryUsageCountsLoadedSoundsAndPlayers)
{
    // The built-in jingle is already loaded, so later amounts are compared with this baseline and
    // not with zero.
    const std::size_t withJingle = theAudioManager.ComputeMemoryUsage();
    const AudioHandle tone = LoadTone("tone.wav", 440.0, 0.5);
    // Half a second of mono 16-bit samples: 22050 frames * 2 bytes = 44100 bytes.
    const std::size_t toneBytes = (kLoopbackRate / 2) * 2;
    EXPECT_EQ(theAudioManager.ComputeMemoryUsage(), withJingle + toneBytes);
    theAudioManager.PlaySound(tone, true, false);
    // A player of a buffered sound adds only its own object; the samples are counted once, with
    // the sound.
    EXPECT_EQ(theAudioManager.ComputeMemoryUsage(),
              withJingle + toneBytes + sizeof(mvImplementation::AudioPlayer));
    // The tone is still looping. Destroying it takes its player along, so both amounts disappear
    // together.
    theAudioManager.DestroySound(tone);
    EXPECT_EQ(theAudioManager.ComputeMemoryUsage(), withJingle);
}

TEST_F(AudioManagerTest, PlayingTheInvalidHandleIsReported)
{
    EXPECT_EQ(ReportFrom([] { theAudioManager.PlaySound(AudioHandle::InvalidHandle(), false, false); }),
              "mvExternalError: Attempting to play an invalid audio handle.");
    AudioReportRecorder reports;
    // Here the report is only recorded, so the call goes on and has to return channel 0 without
    // making a player.
    const AudioController none = theAudioManager.PlaySound(AudioHandle::InvalidHandle(), false, false);
    EXPECT_EQ(none.GetChannel(), 0u);
    EXPECT_EQ(PlayerCount(), 0u);
}

TEST_F(AudioManagerTest, TheJingleIsBuiltInAndPlayable)
{
    ASSERT_NE(mvImplementation::theJingleHandle, AudioHandle::InvalidHandle());
    theAudioManager.PlaySound(mvImplementation::theJingleHandle, false, false);
    // The jingle lasts about 1.85 s, so 2.2 s leave time for an update pass to remove its player
    // before the count below.
    const std::vector<float> mix = mAudio.Run(2.2);
    const AudibleSpan span = FindAudibleSpan(mix, 0.01f);
    // 500 frames are about 11 ms, so the sound has to start almost at once.
    EXPECT_LT(span.first, 500u);
    EXPECT_NEAR(static_cast<double>(span.last - span.first) / kLoopbackRate, 1.85, 0.1);
    EXPECT_EQ(PlayerCount(), 0u);
}

// A plain TEST without the loopback fixture, so there is no audio context. The file is still
// loaded and gets a valid handle, but PlaySound makes no player and returns channel 0. A
// controller for that channel accepts every call below and counts as complete.
TEST(AudioManagerWithoutDevice, EveryCallIsHarmless)
{
    ASSERT_FALSE(mvImplementation::HasAudioContext());
    ScratchFolder folder;
    const std::string path = folder.File("tone.wav");
    WriteFile(path, PcmWav(SineWave(440.0, 0.2, 22050, 1, 0.5), 22050, 1));
    // From here on a report makes the test fail, so staying quiet is part of what is checked.
    ThrowOnErrorScope anyReportFails;
    const AudioHandle tone = theAudioManager.CreateSoundFromFile(path, false);
    ASSERT_NE(tone, AudioHandle::InvalidHandle());
    AudioController controller = theAudioManager.PlaySound(tone, true, true);
    EXPECT_EQ(controller.GetChannel(), 0u);
    EXPECT_EQ(PlayerCount(), 0u);
    controller.SetVolume(0.5f);
    controller.FadeVolume(100, 0.0f);
    controller.Pause();
    controller.Play(true);
    controller.Stop();
    EXPECT_TRUE(controller.IsComplete());
    theAudioManager.SetMusicVolume(0.5f);
    theAudioManager.PauseAllSounds();
    theAudioManager.ResumeAllSounds();
    theAudioManager.DestroySound(tone);
    // No fixture resets the volume around this test, so it puts the global manager back to 1
    // itself.
    theAudioManager.SetMusicVolume(1.0f);
}

} // namespace
