/*
 * Drives single AudioPlayer and AudioStream objects on a loopback device, without the manager, and
 * checks them through the rendered mix and their own state. A test builds an AudioData from a
 * generated WAV or Ogg file, hands it to Play and moves time forward with Step, which mixes a
 * block first and calls Update second. Fades advance in Update, so a new volume is heard one block
 * later. The stream tests at the lower level call Decode themselves and look at byte counts and
 * samples instead of the mix.
 */
#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_audio_player.h"
#include "moravel/audio/implementation/mvi_audio_stream.h"
#include "support/audio_files.h"
#include "support/audio_loopback.h"
#include "support/audio_reports.h"

#define STB_VORBIS_HEADER_ONLY
#include <AL/al.h>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stb/stb_vorbis.h>

using mvImplementation::AudioData;
using mvImplementation::AudioPlayer;
using mvImplementation::AudioStream;
using VantorraTest::Append;
using VantorraTest::AudibleSpan;
using VantorraTest::AudioReportRecorder;
using VantorraTest::FindAudibleSpan;
using VantorraTest::kFramesPerStep;
using VantorraTest::kLoopbackRate;
using VantorraTest::LoopbackAudio;
using VantorraTest::MakeOgg;
using VantorraTest::PcmWav;
using VantorraTest::ReportFrom;
using VantorraTest::Rms;
using VantorraTest::ScratchFolder;
using VantorraTest::SineWave;
using VantorraTest::ToneLevel;
using VantorraTest::WriteFile;

namespace
{

class AudioPlayerTest : public ::testing::Test
{
protected:
    // Makes a buffered sound: the samples go through a real mono WAV file, so loading is exercised
    // as well.
    std::shared_ptr<AudioData> LoadWav(const std::string& name, const std::vector<std::int16_t>& samples)
    {
        const std::string path = mFolder.File(name);
        WriteFile(path, PcmWav(samples, kLoopbackRate, 1));
        return std::make_shared<AudioData>(path, false);
    }

    // The caller chooses between streaming and buffering. The name has no extension, as MakeOgg
    // returns the full path of the file it makes.
    std::shared_ptr<AudioData> LoadOgg(const std::string& name, const std::vector<std::int16_t>& samples,
                                       bool streaming, std::uint32_t rate = kLoopbackRate)
    {
        return std::make_shared<AudioData>(MakeOgg(mFolder, name, samples, rate, 1), streaming);
    }

    // One audio-thread period: mix 100 ms, then advance the player.
    std::vector<float> Step(AudioPlayer& player)
    {
        std::vector<float> block = mAudio.Render(kFramesPerStep);
        player.Update();
        return block;
    }

    // Joins the blocks without gaps, so block n of the result starts at frame n * kFramesPerStep.
    // The tests rely on this when they turn times into offsets.
    std::vector<float> Run(AudioPlayer& player, int steps)
    {
        std::vector<float> all;
        for (int i = 0; i < steps; ++i)
        {
            const std::vector<float> block = Step(player);
            all.insert(all.end(), block.begin(), block.end());
        }
        return all;
    }

    // Players are locals of the test bodies, so they are destroyed before this member, while the
    // device they play on still exists.
    LoopbackAudio mAudio;
    ScratchFolder mFolder;
};

TEST_F(AudioPlayerTest, ABufferedSoundIsAudibleAndFinishes)
{
    AudioPlayer player(1);
    EXPECT_TRUE(player.IsComplete()); // nothing queued, not looping
    player.Play(LoadWav("beep.wav", SineWave(440.0, 0.25, kLoopbackRate, 1, 0.5)), false);
    EXPECT_FALSE(player.IsComplete());
    // Five blocks are 0.5 s for a sound of 0.25 s. The tone fills the first two, ends within the
    // third, and the last two must be silent.
    const std::vector<float> mix = Run(player, 5);
    EXPECT_GT(Rms(mix, 0, kFramesPerStep), 0.1);
    // A centred mono source reaches each stereo channel at half its amplitude.
    EXPECT_NEAR(ToneLevel(mix, 440.0, 0, kFramesPerStep * 2), 0.25, 0.03);
    EXPECT_LT(Rms(mix, kFramesPerStep * 3, kFramesPerStep * 2), 1e-4);
    // The played-out sound has let its data go.
    EXPECT_FALSE(player.HasAudioData());
    EXPECT_TRUE(player.IsComplete());
}

TEST_F(AudioPlayerTest, AFadeStepsTheVolumeEveryPeriodAndLowersTheLevel)
{
    AudioPlayer player(1);
    // 441 Hz has a period of exactly 100 frames at 44100 frames per second, so the one-second
    // sound loops without a click that would disturb the levels.
    player.Play(LoadWav("hum.wav", SineWave(441.0, 1.0, kLoopbackRate, 1, 0.5)), true);
    player.FadeVolume(1000, 0.0f);
    std::vector<double> levels;
    for (int pass = 1; pass <= 10; ++pass)
    {
        // Step returns the block mixed before its Update. The first level is therefore still at
        // full volume, while the volume checked below is already the one for the next block.
        levels.push_back(Rms(Step(player)));
        // The fade takes 0.1 per pass: 0.9 after the first, 0.7 after the third and 0 after the
        // tenth.
        const float expected = pass < 10 ? 1.0f - 0.1f * pass : 0.0f;
        EXPECT_NEAR(player.GetVolume(), expected, 1e-5) << "pass " << pass;
    }
    for (std::size_t i = 1; i < levels.size(); ++i)
    {
        EXPECT_LT(levels[i], levels[i - 1]) << "block " << i;
    }
    Step(player); // OpenAL glides to the last gain within this block
    EXPECT_LT(Rms(Step(player)), 1e-4);
    EXPECT_FALSE(player.IsComplete()); // still looping, silently
}

TEST_F(AudioPlayerTest, SettingTheVolumeEndsAFadeAndAZeroFadeChangesNothing)
{
    AudioPlayer player(1);
    player.Play(LoadWav("hum.wav", SineWave(441.0, 1.0, kLoopbackRate, 1, 0.5)), true);
    player.FadeVolume(1000, 0.0f);
    Step(player);
    EXPECT_NEAR(player.GetVolume(), 0.9f, 1e-5);
    // The fade is one step in, at 0.9. If it were still running, the three passes that follow
    // would move the volume away from 0.5.
    player.SetVolume(0.5f);
    Run(player, 3);
    EXPECT_FLOAT_EQ(player.GetVolume(), 0.5f);

    // A duration of zero is no jump to the target: the call is ignored and the volume stays at 0.5
    // instead of going to 1.
    player.FadeVolume(0, 1.0f);
    Run(player, 3);
    EXPECT_FLOAT_EQ(player.GetVolume(), 0.5f);
}

TEST_F(AudioPlayerTest, ShortFadesReachTheirTargetAtTheNextPass)
{
    AudioPlayer player(1);
    player.Play(LoadWav("hum.wav", SineWave(441.0, 1.0, kLoopbackRate, 1, 0.5)), true);
    // 100 ms is a single update period, so the first pass has to land on the target exactly.
    player.FadeVolume(100, 0.25f);
    Step(player);
    EXPECT_FLOAT_EQ(player.GetVolume(), 0.25f);
}

TEST_F(AudioPlayerTest, VolumeAndPitchOutOfRangeAreReportedAndApplied)
{
    AudioPlayer player(1);
    AudioReportRecorder reports;
    // The range check reports but does not clamp: 1.5 is stored and returned as given.
    player.SetVolume(1.5f);
    EXPECT_EQ(
        reports.Count("mvExternalError: Expected volume to remain within range: (0.0f <= volume <= 1.0f)."),
        1);
    EXPECT_FLOAT_EQ(player.GetVolume(), 1.5f);

    // A valid pitch other than the usual 1 comes first, so that the last check can tell a kept
    // value from a default one.
    player.SetPitch(2.0f);
    EXPECT_FLOAT_EQ(player.GetPitch(), 2.0f);
    EXPECT_EQ(ReportFrom([&] { player.SetPitch(-1.0f); }),
              "mvExternalError: Expected pitch to remain a positive value.");
    // Past the report, OpenAL refuses the value and the check reports that too.
    player.SetPitch(-1.0f);
    EXPECT_EQ(reports.Count("ERROR: AL_INVALID_VALUE from:"), 1);
    // A pitch that OpenAL refused is not stored, so the player goes on reporting the last one that
    // took effect.
    EXPECT_FLOAT_EQ(player.GetPitch(), 2.0f);
}

TEST_F(AudioPlayerTest, AStreamPlaysItsWholeLength)
{
    // 1.3 s: longer than both buffers, so the stream has to be refilled.
    const std::vector<std::int16_t> tone = SineWave(500.0, 1.3, kLoopbackRate, 1, 0.5);
    AudioPlayer player(1);
    player.Play(LoadOgg("long", tone, true), false);
    // Twenty blocks are 2 s, enough for the 1.3 s of sound and for the player to notice its end.
    const std::vector<float> mix = Run(player, 20);
    EXPECT_TRUE(player.IsComplete());
    const AudibleSpan span = FindAudibleSpan(mix, 0.02f);
    EXPECT_LT(span.first, 100u);
    // The span runs from the first to the last audible frame, hence the added 1. It must match the
    // 57330 frames of the tone to within 100, so a lost or repeated buffer of half a second would
    // show.
    EXPECT_NEAR(static_cast<double>(span.last + 1 - span.first), static_cast<double>(tone.size()), 100.0);
    // No gap anywhere: every 10 ms of the span carries the tone.
    for (std::size_t frame = span.first; frame + 441 <= span.last; frame += 441)
    {
        ASSERT_GT(Rms(mix, frame, 441), 0.1) << "silent at frame " << frame;
    }
}

TEST_F(AudioPlayerTest, ALoopingStreamRepeatsTheStretchBetweenItsLoopPoints)
{
    // 0.5 s of 600 Hz, 0.5 s of 1500 Hz, then 1 s of silence; the loop covers the 1500 Hz part.
    std::vector<std::int16_t> sound = SineWave(600.0, 0.5, kLoopbackRate, 1, 0.5);
    Append(sound, SineWave(1500.0, 0.5, kLoopbackRate, 1, 0.5));
    Append(sound, std::vector<std::int16_t>(kLoopbackRate, 0));
    AudioPlayer player(1);
    // The loop runs from frame 22050 to frame 44100. It is set before Play because the stream is
    // opened and checked against the loop start there.
    player.SetLoopPoints(kLoopbackRate / 2, kLoopbackRate);
    player.Play(LoadOgg("looped", sound, true), true);
    const std::vector<float> mix = Run(player, 40);

    EXPECT_GT(ToneLevel(mix, 600.0, 0, kFramesPerStep * 4), 0.2);
    // The change of tone comes at 0.5 s, the start of block 5, so checking begins one block later.
    // Up to 4 s the loop is played seven times. Running past its end would bring in the silence,
    // and going back to frame 0 would bring in 600 Hz.
    for (int block = 6; block < 40; ++block)
    {
        SCOPED_TRACE(testing::Message() << "block " << block);
        const std::size_t first = static_cast<std::size_t>(block) * kFramesPerStep;
        EXPECT_GT(ToneLevel(mix, 1500.0, first, kFramesPerStep), 0.2);
        EXPECT_LT(ToneLevel(mix, 600.0, first, kFramesPerStep), 0.05);
    }
    EXPECT_FALSE(player.IsComplete());
}

TEST_F(AudioPlayerTest, ALoopingStreamWithoutLoopPointsStartsOverFromTheBeginning)
{
    std::vector<std::int16_t> sound = SineWave(600.0, 0.3, kLoopbackRate, 1, 0.5);
    // With 0.3 s of silence the sound lasts 0.6 s, longer than one half-second buffer, so the
    // second buffer has to join the end of the file to its beginning.
    Append(sound, std::vector<std::int16_t>(kLoopbackRate * 3 / 10, 0));
    AudioPlayer player(1);
    player.Play(LoadOgg("pulse", sound, true), true);
    const std::vector<float> mix = Run(player, 30);
    // Tone, silence, tone, silence ... every 0.6 s.
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        SCOPED_TRACE(testing::Message() << "cycle " << cycle);
        // Cycle 2 starts at 2 * 44100 * 6 / 10 = frame 52920. The windows below begin 2000 frames
        // into each half and last 8820, so they end at 10820, clear of the change at 13230.
        const std::size_t start = static_cast<std::size_t>(cycle) * kLoopbackRate * 6 / 10;
        EXPECT_GT(ToneLevel(mix, 600.0, start + 2000, kLoopbackRate / 5), 0.2);
        EXPECT_LT(Rms(mix, start + kLoopbackRate * 3 / 10 + 2000, kLoopbackRate / 5), 0.01);
    }
}

TEST_F(AudioPlayerTest, StreamBuffersStopAtTheLoopEndAndGoOnFromTheLoopStart)
{
    // At 48000 frames per second a buffer holds 24000 frames.
    const std::string ogg = MakeOgg(mFolder, "rate48k", SineWave(700.0, 1.2, 48000, 1, 0.5), 48000, 1);
    AudioData data(ogg, true);
    AudioStream stream(data);
    ASSERT_TRUE(stream.IsOpen());
    ASSERT_EQ(stream.GetFramesPerBuffer(), 24000u);
    // Decode returns bytes, two per mono frame. The first two calls reach frame 48000, the third
    // stops after the 2000 frames left before 50000, and the fourth starts again at 1000 with a
    // full buffer.
    EXPECT_EQ(stream.Decode(data, 24000, true, 1000, 50000, 5), 24000u * 2);
    EXPECT_EQ(stream.Decode(data, 24000, true, 1000, 50000, 5), 24000u * 2);
    EXPECT_EQ(stream.Decode(data, 24000, true, 1000, 50000, 5), 2000u * 2);
    EXPECT_EQ(stream.Decode(data, 24000, true, 1000, 50000, 5), 24000u * 2);

    // The fourth buffer holds the frames from 1000 on.
    std::vector<short> expected(24000);
    stb_vorbis* reference = stb_vorbis_open_filename(ogg.c_str(), nullptr, nullptr);
    ASSERT_NE(reference, nullptr);
    // A second decoder gives the expected samples independently of AudioStream, starting at the
    // frame where the loop begins.
    stb_vorbis_seek(reference, 1000);
    // The last argument counts shorts, not frames; with one channel the two are the same.
    stb_vorbis_get_samples_short_interleaved(reference, 1, expected.data(), 24000);
    stb_vorbis_close(reference);
    const short* decoded = reinterpret_cast<const short*>(stream.GetSamples());
    // GetSamples holds the result of the latest Decode call. The samples must match exactly, so a
    // seek that is off by one frame fails here.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), decoded));
}

// A loop that starts beyond the end of the file: the file is damaged (or is not the one the table was made
// for). A player reports it as its stream opens, before the first half second plays; a stream asked for the
// loop all the same gives up after five seeks that find nothing, with the same words.
TEST_F(AudioPlayerTest, ALoopStartBeyondTheEndOfTheFileIsReportedWhenTheStreamOpens)
{
    const std::string ogg = MakeOgg(mFolder, "short", SineWave(700.0, 0.6, 48000, 1, 0.5), 48000, 1);
    const std::string said =
        "mvInternalError: Streaming Audio, perhaps buffer size is too large? The file \"" + ogg +
        "\" is damaged: it ends before the place its loop starts from.";
    const auto data = std::make_shared<AudioData>(ogg, true);
    {
        AudioStream stream(*data);
        std::string report;
        // The file has 28800 frames, so the first call still finds 24000 to decode and the report
        // comes later. The limit of six calls ends the test if no report ever comes.
        for (int call = 0; call < 6 && report.empty(); ++call)
        {
            report = ReportFrom([&] { stream.Decode(*data, 24000, true, 1000000, 2000000, 5); });
        }
        EXPECT_EQ(said, report);
    }
    for (const std::uint32_t loopStart : {28800u, 1000000u})
    {
        SCOPED_TRACE(loopStart);
        AudioPlayer player(1);
        player.SetLoopPoints(loopStart, 2000000);
        // The sound is 0.6 s long: 28800 frames, so no frame is left from the first loop start on either.
        EXPECT_EQ(said, ReportFrom([&] { player.Play(data, true); }));
    }
    // Just inside the end it plays.
    AudioPlayer player(1);
    // Frames are numbered from 0, so 28799 is the last one and leaves a single frame to loop. The
    // loop end lies far beyond the file in these cases too, and that alone is not reported.
    player.SetLoopPoints(28799, 2000000);
    EXPECT_EQ("", ReportFrom([&] { player.Play(data, true); }));
}

TEST_F(AudioPlayerTest, ARequestForNoFramesDecodesNothing)
{
    AudioData data(MakeOgg(mFolder, "tone", SineWave(700.0, 0.2, 44100, 1, 0.5), 44100, 1), true);
    AudioStream stream(data);
    // Asking for nothing is no end of file and no failed seek: both the looping and the plain call
    // return 0 bytes.
    EXPECT_EQ(stream.Decode(data, 0, true, 0, 0, 5), 0u);
    EXPECT_EQ(stream.Decode(data, 0, false, 0, 0, 0), 0u);
}

TEST_F(AudioPlayerTest, AStoppedPlayerReleasesItsSoundAndCannotBeReplayed)
{
    AudioPlayer player(7);
    player.Play(LoadOgg("music", SineWave(500.0, 2.0, kLoopbackRate, 1, 0.5), true), true);
    Run(player, 2);
    // Stop lets the sound go at once, without waiting for an Update, although it was looping.
    player.Stop();
    EXPECT_FALSE(player.HasAudioData());
    EXPECT_TRUE(player.IsComplete());
    // This form of Play only resumes what the player already holds.
    player.Play(true); // nothing to play: must not touch the released sound
    EXPECT_LT(Rms(Run(player, 3)), 1e-4);
    EXPECT_TRUE(player.IsComplete());
}

TEST_F(AudioPlayerTest, AStreamWhoseFileVanishedEndsQuietly)
{
    const std::string ogg =
        MakeOgg(mFolder, "gone", SineWave(500.0, 1.0, kLoopbackRate, 1, 0.5), kLoopbackRate, 1);
    // The order matters: the AudioData is made while the file exists, so the failure comes when
    // Play opens the stream.
    auto data = std::make_shared<AudioData>(ogg, true);
    std::filesystem::remove(ogg);
    AudioPlayer player(1);
    // No report is expected. The player drops the sound and is complete from the start, although
    // looping was asked for.
    EXPECT_EQ(ReportFrom([&] { player.Play(data, true); }), "");
    EXPECT_FALSE(player.HasAudioData());
    EXPECT_LT(Rms(Run(player, 2)), 1e-4);
    EXPECT_TRUE(player.IsComplete());
}

TEST_F(AudioPlayerTest, MemoryUsageCountsTheStreamBuffers)
{
    AudioPlayer player(1);
    EXPECT_EQ(player.ComputeMemoryUsage(), sizeof(AudioPlayer));
    player.Play(LoadOgg("music", SineWave(500.0, 2.0, kLoopbackRate, 1, 0.5), true), false);
    // One buffer is half a second of mono 16-bit samples, 22050 * 2 = 44100 bytes. A streaming
    // player counts three of these, 132300 bytes, plus the two objects, however long the file is.
    const std::uint32_t bufferBytes = (kLoopbackRate / 2) * 2;
    EXPECT_EQ(player.ComputeMemoryUsage(), 3 * bufferBytes + sizeof(AudioPlayer) + sizeof(AudioStream));
}

TEST_F(AudioPlayerTest, PauseHoldsTheSoundAndPlayResumesIt)
{
    AudioPlayer player(1);
    player.Play(LoadWav("hum.wav", SineWave(441.0, 1.0, kLoopbackRate, 1, 0.5)), true);
    EXPECT_GT(Rms(Step(player)), 0.1);
    player.Pause();
    // The first half block after the pause is left out, so the end of the sound may still die away
    // there. The silence is measured over the next 100 ms.
    EXPECT_LT(Rms(Run(player, 2), kFramesPerStep / 2, kFramesPerStep), 1e-4);
    // The updates during the pause must not take the silent player for a finished one, or its
    // sound would be gone before Play resumes it.
    EXPECT_FALSE(player.IsComplete());
    player.Play(true);
    EXPECT_GT(Rms(Step(player)), 0.1);
}

} // namespace
