// The game's audio event table (data/audio/audio_events.json) loaded through the real event table and
// played, event by event, on OpenAL's loopback device: every event sounds for as long as its file
// lasts, and every loop runs on past its loop point without a click.

#include "moravel/audio/mv_audio_manager.h"
#include "support/audio_loopback.h"
#include "support/audio_reports.h"
#include "support/log_capture.h"
#include "support/sound_decoding.h"
#include "support/test_paths.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using Moravel::Audio::AudioController;
using Moravel::Audio::theAudioManager;
using VantorraTest::AudibleSpan;
using VantorraTest::CountOccurrences;
using VantorraTest::DecodedSound;
using VantorraTest::DecodeSoundFile;
using VantorraTest::FindAudibleSpan;
using VantorraTest::kLoopbackRate;
using VantorraTest::LoopbackAudio;
using VantorraTest::Rms;
using VantorraTest::SourceDirectory;
using VantorraTest::StandardOutputCapture;

namespace
{

const char* const kTable = "audio_events";
const char* const kTableFile = "data/audio/audio_events.json";

struct EventInfo
{
    std::string name;
    std::string file;
    bool looping = false;
    bool music = false;
    bool streaming = false;
    std::size_t startLoop = 0;
    std::size_t endLoop = 0;
};

void PrintTo(const EventInfo& event, std::ostream* out)
{
    *out << event.name;
}

// The events as the table file lists them (read directly, to know what to expect of each).
std::vector<EventInfo> ReadEvents()
{
    std::ifstream file(SourceDirectory() + "/" + kTableFile);
    const nlohmann::json table = nlohmann::json::parse(file, nullptr, false);
    std::vector<EventInfo> events;
    if (!table.is_object() || !table.contains("audio_events"))
    {
        return events;
    }
    for (const nlohmann::json& event : table["audio_events"])
    {
        EventInfo info;
        info.name = event.value("name", "");
        info.file = table.value("root_path", "") + event.value("source", "");
        info.looping = event.value("looping", false);
        info.music = event.value("music", false);
        info.streaming = event.value("streaming", false);
        info.startLoop = event.value("start_loop", std::size_t{0});
        info.endLoop = event.value("end_loop", std::size_t{0});
        events.push_back(info);
    }
    return events;
}

// The table's paths are relative to the game's working directory, the source tree's root.
class WorkingDirectoryScope
{
public:
    explicit WorkingDirectoryScope(const std::string& folder)
    {
        char previous[4096];
        mPrevious = getcwd(previous, sizeof(previous)) != nullptr ? previous : "";
        mEntered = chdir(folder.c_str()) == 0;
    }
    ~WorkingDirectoryScope()
    {
        if (mEntered && !mPrevious.empty() && chdir(mPrevious.c_str()) != 0)
        {
            ADD_FAILURE() << "cannot return to " << mPrevious;
        }
    }
    bool Entered() const { return mEntered; }

private:
    std::string mPrevious;
    bool mEntered = false;
};

double PeakOf(const std::vector<float>& mix)
{
    double peak = 0.0;
    for (float sample : mix)
    {
        peak = std::max(peak, std::fabs(double(sample)));
    }
    return peak;
}

// Largest step between neighbouring left-channel samples over frames [first, last).
double LargestStep(const std::vector<float>& mix, std::size_t first, std::size_t last)
{
    double largest = 0.0;
    for (std::size_t frame = first; frame + 1 < last && (frame + 1) * 2 < mix.size(); ++frame)
    {
        largest = std::max(largest, std::fabs(double(mix[(frame + 1) * 2]) - mix[frame * 2]));
    }
    return largest;
}

// Root mean square of the difference between two stretches of the mix, relative to the first one's.
double RelativeDifference(const std::vector<float>& mix, std::size_t first, std::size_t second, std::size_t frames)
{
    double difference = 0.0;
    double level = 0.0;
    for (std::size_t i = 0; i < frames * 2; ++i)
    {
        const double a = mix[first * 2 + i];
        const double b = mix[second * 2 + i];
        difference += (a - b) * (a - b);
        level += a * a;
    }
    return level > 0.0 ? std::sqrt(difference / level) : 1.0;
}

class GameAudioEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mDirectory.Entered());
        theAudioManager.SetMusicVolume(1.0f);
        theAudioManager.SetEffectVolume(1.0f);
        StandardOutputCapture capture;
        mLoaded = theAudioManager.LoadEventTable(kTable, kTableFile);
        const std::string output = capture.Finish();
        ASSERT_TRUE(mLoaded) << output;
        // No version, loop-point or per-file warnings: the table is exactly in the expected form.
        EXPECT_EQ(CountOccurrences(output, "mvDataWarning"), 0) << output;
    }

    void TearDown() override
    {
        if (mLoaded)
        {
            theAudioManager.UnloadEventTable(kTable);
        }
    }

    std::vector<float> RenderUntilComplete(const AudioController& controller, std::size_t frameLimit)
    {
        std::vector<float> mix;
        while (!controller.IsComplete() && mix.size() / 2 < frameLimit)
        {
            const std::vector<float> block = mAudio.Step();
            mix.insert(mix.end(), block.begin(), block.end());
        }
        return mix;
    }

    WorkingDirectoryScope mDirectory{SourceDirectory()};
    LoopbackAudio mAudio;
    bool mLoaded = false;
};

TEST_F(GameAudioEvents, TableHoldsEverySoundTheGamePlays)
{
    const char* names[] = {
        "menu_music", "game_music_a", "victory", "racecar_engine_a", "racecar_engine_b", "racecar_engine_c",
        "racecar_skidding", "race_start", "racecar_eject_shell", "apply_penalty", "contact_water", "contact_oil",
        "contact_wall_hard", "contact_wall_light", "contact_explosive_barrel", "contact_explosive_crate",
        "contact_nuclear_bomb", "contact_proximity_mine", "proximity_mine_beep", "proximity_mine_activate",
        "rocket_launch", "rocket_explode", "cannon_fire", "contact_cannon_ball", "spike_activate",
        "spike_deactivate", "contact_domino", "contact_barrier", "interface_select", "interface_select_back",
        "interface_focus", "interface_tab_focus", "interface_race"};
    for (const char* name : names)
    {
        EXPECT_TRUE(theAudioManager.HasEvent(kTable, name)) << name;
    }
    const std::vector<EventInfo> events = ReadEvents();
    EXPECT_EQ(events.size(), std::size(names));
}

class EventPlayback : public GameAudioEvents, public ::testing::WithParamInterface<EventInfo>
{
protected:
    void ExpectPlaysOnceForItsLength(const EventInfo& event, std::size_t fileFrames)
    {
        const AudioController controller = theAudioManager.PlayEvent(kTable, event.name);
        ASSERT_NE(controller.GetChannel(), 0u);
        const double expected = fileFrames / double(controller.GetPitch());
        const std::vector<float> mix = RenderUntilComplete(controller, std::size_t(expected) + kLoopbackRate);
        EXPECT_TRUE(controller.IsComplete()) << "still playing long after its end";

        const double peak = PeakOf(mix);
        EXPECT_GT(peak, 0.02);
        // Audible (above -60 dB of its peak) from the start until close to the file's end, and no longer.
        const AudibleSpan span = FindAudibleSpan(mix, float(peak * 1e-3));
        EXPECT_LT(span.first, std::size_t(0.02 * kLoopbackRate));
        EXPECT_GE(double(span.last), expected - 0.1 * kLoopbackRate);
        EXPECT_LE(double(span.last), expected + 0.01 * kLoopbackRate);
    }

    // Plays a looping event past its loop point (twice for short loops) and checks the seams.
    void ExpectLoopsSeamlessly(const EventInfo& event, std::size_t fileFrames)
    {
        AudioController controller = theAudioManager.PlayEvent(kTable, event.name);
        ASSERT_NE(controller.GetChannel(), 0u);
        // At the file's own speed a frame of the mix is a frame of the file.
        controller.SetPitch(1.0f);
        const bool loopPoints = event.endLoop != event.startLoop;
        const std::size_t loopStart = loopPoints ? event.startLoop : 0;
        const std::size_t loopEnd = loopPoints ? event.endLoop : fileFrames;
        ASSERT_LT(loopStart, loopEnd);
        ASSERT_LE(loopEnd, fileFrames);
        const std::size_t loopLength = loopEnd - loopStart;
        if (event.music)
        {
            EXPECT_GE(loopLength, std::size_t(60 * kLoopbackRate)) << "music repeats too soon";
        }
        std::vector<std::size_t> seams = {loopEnd};
        if (loopLength < std::size_t(10 * kLoopbackRate))
        {
            seams.push_back(loopEnd + loopLength);
        }
        const std::vector<float> mix = mAudio.Run((seams.back() + kLoopbackRate / 2) / double(kLoopbackRate));
        EXPECT_FALSE(controller.IsComplete());
        ASSERT_GE(mix.size() / 2, seams.back() + 4096);

        // Never silent: every quarter second carries sound.
        for (std::size_t first = 0; first + kLoopbackRate / 4 <= mix.size() / 2; first += kLoopbackRate / 4)
        {
            EXPECT_GT(Rms(mix, first, kLoopbackRate / 4), 1e-3) << "silent at frame " << first;
        }
        for (std::size_t seam : seams)
        {
            // The step across the seam is no larger than the steps the sound takes around it.
            const double seamStep = LargestStep(mix, seam - 8, seam + 8);
            const double normalStep =
                std::max(LargestStep(mix, seam - 4096, seam - 8), LargestStep(mix, seam + 8, seam + 4096));
            EXPECT_LE(seamStep, 1.25 * normalStep) << "click at frame " << seam;
            // After the seam the loop starts over, and just before it the sound matches what led into the
            // loop's start: the jump joins two places where the sound is the same.
            EXPECT_LT(RelativeDifference(mix, loopStart, seam, 4096), 0.2) << "seam at " << seam;
            if (loopStart >= 4096)
            {
                EXPECT_LT(RelativeDifference(mix, loopStart - 4096, seam - 4096, 4096), 0.2) << "seam at " << seam;
            }
        }
    }
};

TEST_P(EventPlayback, PlaysAudiblyForItsLengthAndLoopsWithoutAClick)
{
    const EventInfo& event = GetParam();
    const DecodedSound file = DecodeSoundFile(event.file);
    ASSERT_GT(file.Frames(), 0u) << event.file;
    EXPECT_EQ(file.rate, kLoopbackRate);
    if (event.name.rfind("interface_", 0) == 0)
    {
        EXPECT_LT(file.Frames(), std::size_t(0.3 * kLoopbackRate)) << "interface sounds stay short";
    }
    if (event.looping)
    {
        ExpectLoopsSeamlessly(event, file.Frames());
    }
    else
    {
        ExpectPlaysOnceForItsLength(event, file.Frames());
    }
}

INSTANTIATE_TEST_SUITE_P(AllEvents, EventPlayback, ::testing::ValuesIn(ReadEvents()),
                         [](const ::testing::TestParamInfo<EventInfo>& info) { return info.param.name; });

// The firing rate of an engine sound in a stretch of the mix: the shortest lag at which the sound
// nearly repeats (the strongest autocorrelation peak may sit at a whole four-cylinder cycle).
double FiringRate(const std::vector<float>& mix, std::size_t first, std::size_t frames)
{
    const std::size_t shortest = kLoopbackRate / 400;
    const std::size_t longest = kLoopbackRate / 30;
    std::vector<double> correlation(longest + 2, 0.0);
    for (std::size_t lag = shortest; lag <= longest + 1; ++lag)
    {
        double product = 0.0;
        double a = 0.0;
        double b = 0.0;
        for (std::size_t i = first; i < first + frames; ++i)
        {
            const double x = mix[i * 2];
            const double y = mix[(i + lag) * 2];
            product += x * y;
            a += x * x;
            b += y * y;
        }
        correlation[lag] = product / std::sqrt(a * b + 1e-30);
    }
    const double best = *std::max_element(correlation.begin(), correlation.end());
    for (std::size_t lag = shortest + 1; lag <= longest; ++lag)
    {
        const double c = correlation[lag];
        if (c >= 0.8 * best && c >= correlation[lag - 1] && c >= correlation[lag + 1])
        {
            // A parabola through the peak and its neighbours places it between frames.
            const double bend = correlation[lag - 1] - 2.0 * c + correlation[lag + 1];
            const double shift = bend < 0.0 ? 0.5 * (correlation[lag - 1] - correlation[lag + 1]) / bend : 0.0;
            return kLoopbackRate / (double(lag) + shift);
        }
    }
    return 0.0;
}

// The racecar crossfades the three engine layers by speed and pitches each along its own curve. Where
// layers sound together their firing rates must agree, or the car sounds like two engines.
TEST_F(GameAudioEvents, EngineLayersFireTogetherWhereTheyBlend)
{
    struct Blend
    {
        const char* speed;
        std::vector<std::pair<const char*, float>> layers; // event and its pitch at that speed
    };
    const Blend blends[] = {
        {"30 mph", {{"racecar_engine_a", 1.6118644f}, {"racecar_engine_b", 1.125f}}},
        {"60 mph", {{"racecar_engine_a", 2.4f}, {"racecar_engine_b", 1.8f}, {"racecar_engine_c", 1.4f}}},
    };
    for (const Blend& blend : blends)
    {
        std::vector<double> rates;
        for (const auto& [event, pitch] : blend.layers)
        {
            AudioController controller = theAudioManager.PlayEvent(kTable, event);
            controller.SetPitch(pitch);
            const std::vector<float> mix = mAudio.Run(0.6);
            controller.Stop();
            mAudio.Run(0.1);
            rates.push_back(FiringRate(mix, kLoopbackRate / 10, kLoopbackRate / 4));
            EXPECT_GT(rates.back(), 30.0) << event << " at " << blend.speed << " has no steady firing";
        }
        const auto [lowest, highest] = std::minmax_element(rates.begin(), rates.end());
        EXPECT_LT(*highest / *lowest, 1.06) << "layers disagree at " << blend.speed;
    }
}

} // namespace
