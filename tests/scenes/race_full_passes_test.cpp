// The frame's savings leave the race's picture as it is, on both kinds of renderer. A race frame on track 1
// with the shipped settings (shadows and bloom on), the recorded run at the wheel, is drawn by the game in
// child processes of their own, for each renderer kind (software: bloom's blurs of its two largest levels
// over the tiles that need them, the sea's parts no shadow reaches drawn without the shadow lookup;
// hardware: the tiled blurs): one with the savings, one with the full passes asked for (the whole blur, the
// lookup everywhere), as the game passes VANTORRA_FULL_PASSES=1 to the engine. Each keeps its window's
// picture in a file; the two must match within 1 of 255 in every colour channel, and the child with the
// savings must have taken each saving of its kind (a saving silently turned off would compare equal).

#include "corsaline/controllers/recorded_controller.h"
#include "entities/racecar_entity.h"
#include "fennick/pending_posts.h"
#include "game/engine_switches.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "gvn/game/gvn_game_application.h"
#include "gvn/graphics/gvn_full_passes.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/mv_game_scene.h"
#include "scenes/game_startup.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_manager.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"
#include "support/test_paths.h"

#include <GL/glew.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

// Small enough for the software renderer under the sanitizers, large enough for bloom's tiles (15 x 9)
// and the shadows on the sea to show.
const int kPictureWidth = 480;
const int kPictureHeight = 270;
// Frames of 50 ms of game time; the last is kept.
const int kFrames = 40;
const char* const kFolderVariable = "VANTORRA_TEST_RACE_PICTURES";

// The window's picture after the frames, RGBA rows from the bottom, into the file, and the savings taken
// into the file's ".savings" twin (bloom tiles, shadow lookup splits); ends the process with status 0 once
// both are written.
[[noreturn]] void DrawRacePicture(const std::string& file, const char* kind, bool fullPasses)
{
    // As the game's start passes them in.
    setenv("VANTORRA_RENDERER_KIND", kind, 1);
    if (fullPasses)
    {
        setenv("VANTORRA_FULL_PASSES", "1", 1);
    }
    else
    {
        unsetenv("VANTORRA_FULL_PASSES");
    }
    Vantorra::PassEngineSwitchesFromEnvironment();
    std::filesystem::current_path(VantorraTest::SourceDirectory());
    VantorraTest::ScratchFolder player;
    setenv("XDG_CONFIG_HOME", player.Path().c_str(), 1);
    Moravel::Game::Diagnostics::SetDiagnosticSettingsPath(player.File("diagnostic_settings.txt"));
    Vantorra::ResetUserSettingsToDefaults();
    Fennick::PendingPosts::SetGhostsFolder(Vantorra::GetGhostsFolder());
    Vantorra::TrackManager::CreateTracks();

    Moravel::Application::WindowProperties properties;
    properties.width = kPictureWidth;
    properties.height = kPictureHeight;
    properties.positionX = 0;
    properties.positionY = 0;
    Galvanor::Game::GameApplication application(properties, false, nullptr);
    Vantorra::theGameApplication = &application;
    Vantorra::StartupLoader().FinishContent();
    Vantorra::SceneManager::Create();
    Vantorra::GameplayScene* race =
        Vantorra::SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
    race->SetTrackNumber(1);
    Vantorra::SceneManager::ChangeToScene(Vantorra::kGameplayScene);
    // The first frame opens the race; the recorded driver takes over from a fresh attempt.
    Moravel::Game::GameScene::RunFrame(0.05f);
    std::unique_ptr<Corsaline::RacecarControllerInterface> replay(new Corsaline::Controllers::RecordedController(
        VantorraTest::SourceDirectory() + "/tests/fixtures/replays/demo_steady_state_driving.rec"));
    race->GetPhysicalWorld().GetRacecar(0).SwapRacecarController(replay);
    race->Restart();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        Moravel::Game::GameScene::RunFrame(0.05f);
    }

    std::vector<char> pixels(static_cast<size_t>(kPictureWidth) * kPictureHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kPictureWidth, kPictureHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::ofstream out(file, std::ios::binary);
    out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    out.close();
    using Galvanor::Graphics::FrameSaving;
    std::ofstream savings(file + ".savings");
    savings << Galvanor::Graphics::GetFrameSavingCount(FrameSaving::BloomTiles) << " "
            << Galvanor::Graphics::GetFrameSavingCount(FrameSaving::ShadowLookupSplit) << "\n";
    savings.close();
    std::fprintf(stderr, "picture written\n");
    std::fflush(stderr);
    std::_Exit(out && savings && glGetError() == GL_NO_ERROR ? 0 : 1);
}

std::vector<unsigned char> ReadPicture(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The savings counted in a child's twin file: bloom tiles, shadow lookup splits.
std::vector<unsigned long> ReadSavings(const std::string& file)
{
    std::ifstream in(file + ".savings");
    std::vector<unsigned long> counts(2, 0);
    in >> counts[0] >> counts[1];
    return counts;
}

class RaceFullPasses : public testing::TestWithParam<const char*>
{
};

TEST_P(RaceFullPasses, TheSavingsLeaveTheRacePictureAsTheFullPassesDrawIt)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "needs an X display (run under scripts/lib/with-x-server.sh)";
    // Each child runs this test again up to its own statement, in a fresh process: the folder made here
    // reaches it through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::optional<VantorraTest::ScratchFolder> own;
    std::optional<VantorraTest::EnvironmentVariableScope> handedOver;
    const char* given = std::getenv(kFolderVariable);
    if (nullptr == given)
    {
        own.emplace();
        handedOver.emplace(kFolderVariable, own->Path());
    }
    const std::string kind = GetParam();
    const std::string folder = nullptr != given ? given : own->Path();
    const std::string savingsFile = folder + "/" + kind + "-savings.rgba";
    const std::string fullFile = folder + "/" + kind + "-full.rgba";
    EXPECT_EXIT(DrawRacePicture(savingsFile, GetParam(), false), testing::ExitedWithCode(0), "picture written");
    EXPECT_EXIT(DrawRacePicture(fullFile, GetParam(), true), testing::ExitedWithCode(0), "picture written");

    // The savings of the kind were taken, and none with the full passes.
    const std::vector<unsigned long> taken = ReadSavings(savingsFile);
    const std::vector<unsigned long> left = ReadSavings(fullFile);
    EXPECT_GT(taken[0], 0u) << "bloom's tiled blurs ran";
    if ("software" == kind)
    {
        EXPECT_GT(taken[1], 0u) << "the sea was drawn split";
    }
    else
    {
        EXPECT_EQ(0u, taken[1]) << "a graphics processor draws the sea whole";
    }
    EXPECT_EQ(0u, left[0]) << "the full passes blur whole";
    EXPECT_EQ(0u, left[1]) << "the full passes look the shadow up everywhere";

    const std::vector<unsigned char> savings = ReadPicture(savingsFile);
    const std::vector<unsigned char> full = ReadPicture(fullFile);
    const size_t size = static_cast<size_t>(kPictureWidth) * kPictureHeight * 4;
    ASSERT_EQ(size, savings.size());
    ASSERT_EQ(size, full.size());
    int largest = 0;
    size_t differing = 0;
    size_t firstDifference = size;
    for (size_t index = 0; index < size; ++index)
    {
        if (index % 4 == 3)
        {
            continue;
        }
        const int difference = std::abs(static_cast<int>(savings[index]) - static_cast<int>(full[index]));
        largest = std::max(largest, difference);
        if (difference > 1)
        {
            ++differing;
            firstDifference = std::min(firstDifference, index);
        }
    }
    EXPECT_LE(largest, 1) << differing << " channels differ by more than 1, the first at pixel "
                          << (firstDifference / 4) % kPictureWidth << ", "
                          << (firstDifference / 4) / kPictureWidth << " from the bottom left";
    // A picture of the race, not of a cleared window: many different colours.
    std::vector<bool> seen(1 << 12, false);
    size_t colours = 0;
    for (size_t pixel = 0; pixel < size; pixel += 4)
    {
        const size_t key = (savings[pixel] >> 4) << 8 | (savings[pixel + 1] >> 4) << 4 | savings[pixel + 2] >> 4;
        colours += seen[key] ? 0 : 1;
        seen[key] = true;
    }
    EXPECT_GT(colours, 100u) << "the picture shows the race";
}

INSTANTIATE_TEST_SUITE_P(BothKinds, RaceFullPasses, testing::Values("software", "hardware"));

} // namespace
