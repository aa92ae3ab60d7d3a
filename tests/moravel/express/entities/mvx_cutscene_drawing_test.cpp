/*
 * Builds cutscenes from script files, checks what they draw by reading pixels back from a shared
 * GL context, and checks that a script changed on disk is loaded again. The scripts are written to
 * a scratch folder or, for the credits, read from the source tree. Simulate moves the props
 * without drawing, so a test steps to the wanted time, calls Draw and only then reads pixels. A
 * reload happens inside ReloadChangedScripts, once the file's write time has moved on.
 */
#include "cutscene_scripts.h"
#include "moravel/express/entities/mvx_cutscene_entity.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"
#include "support/test_paths.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Game::GameTimer;
using Moravel::Math::Vector2;
using MoravelExpress::Entities::Unstable::CutsceneEntity;
using VantorraTest::Pixel;
using VantorraTest::ReportRecorder;

namespace
{

// The coordinates run the same way as entity positions, so a test can read at a position plus an
// offset.
Pixel ReadPixel(int x, int y)
{
    return VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32).ReadPixel(x, y);
}

bool IsRed(const Pixel& pixel)
{
    // Leaves a margin for small differences in the drawn colour.
    return pixel.red > 240 && pixel.green < 15 && pixel.blue < 15;
}
bool IsBlack(const Pixel& pixel)
{
    // Black is what the tests expect where nothing is drawn; alpha is not looked at.
    return pixel.red + pixel.green + pixel.blue == 0;
}

void Draw(CutsceneEntity& cutscene)
{
    VantorraTest::BeginDrawing();
    // Renders without stepping, so drawing a frame does not move the play timer.
    cutscene.Render();
    VantorraTest::EndDrawing();
}

// Moves the file's write time forward, as a later save would.
void TouchLater(const std::string& path)
{
    // Five seconds are enough to make the time differ even on a file system with coarse times,
    // where a quick rewrite could keep the old one.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
}

class CutsceneDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        GameTimer::SetMillisecondsPerStep(10);
    }
};

TEST_F(CutsceneDrawingTest, AScriptedBoxIsDrawnWhereItsKeyFramesPutIt)
{
    VantorraTest::CutsceneScripts scripts;
    ReportRecorder reports;
    // A box's position is its corner, so this one first covers 20 to 40 on both axes with its
    // middle at (30, 30). Its one key frame takes it 100 px to the right in 1000 ms.
    auto cutscene = scripts.Load(R"({"objects": [
        {"name": "box", "graphic": {"box": {"width": 20, "height": 20}}, "color": "Red", "position.x": 20,
         "position.y": 20, "key_frames": [{"time": 1000, "position.x": 120, "tween.position": "InOutSquared"}]},
        {"name": "dot", "graphic": {"circle": {"radius": 4}}, "color": "0xFF00FF00", "position.x": 200,
         "position.y": 100, "depth": 1}]})");
    EXPECT_TRUE(reports.Messages().empty());
    // The props draw relative to the entity.
    cutscene->SetPosition(10.0f, 100.0f);

    Draw(*cutscene);
    EXPECT_TRUE(IsRed(ReadPixel(10 + 30, 100 + 30)));
    EXPECT_TRUE(IsBlack(ReadPixel(10 + 30 + 50, 100 + 30)));

    // InOutSquared(0.25) = 0.125: 250 ms in, the box has moved 12.5 px.
    for (int step = 0; step < 25; ++step)
    {
        cutscene->Simulate();
    }
    Draw(*cutscene);
    // The left edge is at 10 + 20 + 12.5 = 42.5 and the right one at 62.5. Reading at 43 and 41,
    // then at 61 and 63, keeps clear of pixels 42 and 62, which the box covers only by half.
    EXPECT_TRUE(IsRed(ReadPixel(10 + 20 + 12 + 1, 100 + 30)));
    EXPECT_TRUE(IsBlack(ReadPixel(10 + 20 + 12 - 1, 100 + 30)));
    EXPECT_TRUE(IsRed(ReadPixel(10 + 40 + 12 - 1, 100 + 30)));
    EXPECT_TRUE(IsBlack(ReadPixel(10 + 40 + 12 + 1, 100 + 30)));

    // Another 75 steps bring the timer to 1000 ms. The cutscene has then stopped itself, yet still
    // draws the box at its last place, 120 to 140.
    for (int step = 25; step < 100; ++step)
    {
        cutscene->Simulate();
    }
    EXPECT_FALSE(cutscene->IsPlaying());
    Draw(*cutscene);
    EXPECT_TRUE(IsRed(ReadPixel(10 + 130, 100 + 30)));
    EXPECT_TRUE(IsBlack(ReadPixel(10 + 30, 100 + 30)));
    // The circle's box is 0 to 8 from its position: its centre is 4 px in.
    const Pixel dot = ReadPixel(10 + 204, 100 + 104);
    EXPECT_TRUE(dot.green > 240 && dot.red < 15) << int(dot.red) << ", " << int(dot.green);
}

TEST_F(CutsceneDrawingTest, TheCreditsLoadCleanlyAndEndWhenTheirLastPropArrives)
{
    ReportRecorder reports;
    CutsceneEntity credits(VantorraTest::SourceDirectory() + "/data/credits/credits.json", {});
    EXPECT_EQ(std::vector<std::string>{}, reports.Messages());
    ASSERT_GT(credits.GetSceneProps().size(), 10u);

    unsigned lastTime = 0;
    for (const auto& entry : credits.GetSceneProps())
    {
        // Must hold before the next line, because back() on an empty vector is undefined.
        ASSERT_FALSE(entry.second.keyFrames.empty()) << entry.first;
        // The cutscene lasts until its slowest prop is done, so its end is the largest of the last
        // key frame times.
        lastTime = std::max(lastTime, entry.second.keyFrames.back().time.GetMilliseconds());
    }
    // The end must fall on a whole step: otherwise the division by 10 below would drop the rest
    // and the timer could not equal lastTime after the last step.
    ASSERT_EQ(0u, lastTime % 10);

    // The credits scene rewinds and plays once; the design screen is scaled into the test window.
    credits.SetScale(256.0f / 1920.0f);
    credits.Stop();
    credits.Play(false);
    const int lastStep = static_cast<int>(lastTime / 10);
    int lit = 0;
    // Runs one step fewer than the credits need, so the single step after the loop is the one that
    // has to end them.
    for (int step = 1; step < lastStep; ++step)
    {
        credits.Simulate();
        ASSERT_TRUE(credits.IsPlaying()) << "stopped early on step " << step;
        // If the credits ended by 3 s this would not be reached, lit would stay 0 and the check
        // after the loop would fail.
        if (step == 300)
        {
            // The title has faded in by 3 s: somewhere around the middle of the screen it shows.
            Draw(credits);
            const std::vector<std::uint8_t> pixels =
                VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32).ReadPixels();
            for (size_t at = 0; at + 3 < pixels.size(); at += 4)
            {
                // Four bytes make a pixel, and it counts as lit by its first two channels alone.
                lit += (pixels[at] > 200 && pixels[at + 1] > 120) ? 1 : 0;
            }
        }
    }
    EXPECT_GT(lit, 20);
    credits.Simulate();
    EXPECT_FALSE(credits.IsPlaying());
    EXPECT_EQ(lastTime, credits.GetPlayTimer().GetMilliseconds());
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(CutsceneDrawingTest, RewritingTheScriptReloadsEveryCutsceneBuiltFromIt)
{
    VantorraTest::CutsceneScripts scripts;
    const std::string path =
        scripts.Write("reloaded.json", R"({"objects": [{"name": "a", "graphic": {"box": {"width": 2}}}]})");
    // Has to start before the constructor, since the message about watching the file is printed
    // while the cutscene is built.
    VantorraTest::StandardOutputCapture capture;
    CutsceneEntity first(path, {});
    const std::string output = capture.Finish();
    EXPECT_NE(std::string::npos, output.find("mvInternal: ")) << output;
    EXPECT_NE(std::string::npos, output.find("Now watching file: " + path)) << output;

    auto second = std::make_unique<CutsceneEntity>(path, std::vector<std::string>{});
    first.Play(true);
    first.Simulate();
    first.Pause();
    // The only key frame is at 0 ms, so the looping cutscene reaches its end and rewinds within
    // the step.
    EXPECT_EQ(0u, first.GetPlayTimer().GetMilliseconds());

    // Nothing changed yet: nothing reloads.
    CutsceneEntity::ReloadChangedScripts();
    ASSERT_EQ(1u, first.GetSceneProps().size());

    // The second cutscene goes before the rewrite; a reload must not reach it.
    second.reset();
    scripts.Write("reloaded.json", R"({"objects": [
        {"name": "b", "graphic": {"box": {"width": 1}}, "key_frames": [{"time": 100}]},
        {"name": "c", "graphic": {"text": {"message": "new"}}}]})");
    TouchLater(path);
    first.Play(true);
    first.Simulate();
    first.Simulate();
    // Paused but set to loop, so the checks after the reload can tell that both settings hold
    // while the props are replaced.
    first.Pause();
    ReportRecorder reports;
    CutsceneEntity::ReloadChangedScripts();
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(2u, first.GetSceneProps().size());
    EXPECT_EQ(1u, first.GetSceneProps().count("b"));
    EXPECT_EQ(2u, first.GetGraphics().size());
    EXPECT_EQ(0u, first.GetPlayTimer().GetMilliseconds());
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_TRUE(first.IsLooping());
}

TEST_F(CutsceneDrawingTest, AnEmptyPathBuildsAndWatchesNothing)
{
    VantorraTest::StandardOutputCapture capture;
    CutsceneEntity cutscene("", {"unused"});
    EXPECT_EQ(std::string::npos, capture.Finish().find("Now watching file"));
    EXPECT_TRUE(cutscene.GetSceneProps().empty());
    // Even without a script the cutscene starts out playing; only a step would end it.
    EXPECT_TRUE(cutscene.IsPlaying());
    // No check follows: the call just has to get through with a cutscene that watches no file.
    CutsceneEntity::ReloadChangedScripts();
}

} // namespace
