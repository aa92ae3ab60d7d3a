// Frame times of a race on track 1 at 1280 x 720 with the default user settings, next to the 3D example's
// scene with every effect on, measured in one run in the same window: p50, p95 and p99 of each and the
// ratio of the medians. The race is the game's own gameplay scene (track, car, ghost, HUD, world shaders)
// driven by the recorded inputs that finish the track; the player's data goes to a scratch folder. Run it
// from the repository root under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_gameplay_frame

#include "bench_timing.h"
#include "corsaline/controllers/recorded_controller.h"
#include "entities/racecar_entity.h"
#include "fennick/pending_posts.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "gvn/game/gvn_game_application.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "scene3d/example_scene_3d.h"
#include "scenes/game_startup.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_manager.h"
#include "scenes/world_shaders.h"

#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

const int kWarmUpFrames = 40;
const int kMeasuredFrames = 200;
const char* const kReplay = "tests/fixtures/replays/demo_steady_state_driving.rec";

struct Result
{
    const char* name;
    double p50;
    double p95;
    double p99;
};

// Measures from the per-frame hook, which waits for the GPU to finish the previous frame, so the time
// between calls is one whole frame. The example's scene first, then the race.
class BenchmarkDriver : public Moravel::Application::ApplicationHandlerInterface
{
public:
    BenchmarkDriver(VantorraExample::ExampleScene3D& example, Vantorra::GameplayScene& race)
        : mExample(example), mRace(race)
    {
    }

    void OnRealtimeUpdate() override
    {
        Moravel::Game::GameScene* current = Moravel::Game::GameScene::GetCurrentScene();
        if (current != &mExample && current != &mRace)
        {
            return;
        }
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        const double milliseconds = std::chrono::duration<double, std::milli>(now - mLast).count();
        mLast = now;
        if (current == &mRace && !mDriving)
        {
            StartRace();
            return;
        }
        Measure(milliseconds, current == &mExample ? "3D example, every effect on" : "race on track 1");
    }

    const std::vector<Result>& GetResults() const { return mResults; }
    bool Finished() const { return mFinished; }

private:
    void StartRace()
    {
        std::unique_ptr<Corsaline::RacecarControllerInterface> replay(
            new Corsaline::Controllers::RecordedController(kReplay));
        mRace.GetPhysicalWorld().GetRacecar(0).SwapRacecarController(replay);
        mRace.Restart();
        mDriving = true;
        mFrame = 0;
    }

    void Measure(double milliseconds, const char* name)
    {
        ++mFrame;
        if (mFrame > kWarmUpFrames + 1)
        {
            mSamples.push_back(milliseconds);
        }
        if (mFrame < kWarmUpFrames + kMeasuredFrames + 1)
        {
            return;
        }
        mResults.push_back({name, VantorraBench::Percentile(mSamples, 0.5), VantorraBench::Percentile(mSamples, 0.95), VantorraBench::Percentile(mSamples, 0.99)});
        mSamples.clear();
        mFrame = 0;
        if (mResults.size() == 1)
        {
            Vantorra::SceneManager::ChangeToScene(Vantorra::kGameplayScene);
        }
        else
        {
            mFinished = mRace.HasRacecar() && mRace.GetRacecar().mIsFinished;
            Moravel::Game::GameApplication::MarkForClose();
        }
    }

    VantorraExample::ExampleScene3D& mExample;
    Vantorra::GameplayScene& mRace;
    std::vector<Result> mResults;
    std::vector<double> mSamples;
    std::chrono::steady_clock::time_point mLast = std::chrono::steady_clock::now();
    int mFrame = 0;
    bool mDriving = false;
    bool mFinished = false;
};

// What start-up loads before it builds the scenes.
void LoadSharedContent()
{
    Moravel::Audio::theAudioManager.LoadEventTable("audio_events", "data/audio/audio_events.json");
    for (const char* sheet : {"interface_sheet", "level_select_sheet", "game_icons_sheet"})
    {
        Moravel::Graphics::SpriteManager::LoadSpriteSheet(sheet, std::string("data/interface/") + sheet + ".json");
    }
    Moravel::Graphics::LoadTexturePackerSpriteSheet("controls_sheet", "data/interface/controls_sheet.json");
    Galvanor::Graphics::theParticleManager.LoadParticleSheet("particles", "data/particles.json");
}

} // namespace

int main()
{
    // The player's folders in a scratch folder: no profile, default settings.
    char scratch[] = "/tmp/vantorra-bench-XXXXXX";
    if (nullptr == mkdtemp(scratch))
    {
        std::perror("mkdtemp");
        return 1;
    }
    setenv("XDG_CONFIG_HOME", scratch, 1);
    Moravel::Game::Diagnostics::SetDiagnosticSettingsPath(std::string(scratch) + "/diagnostic_settings.txt");
    Vantorra::ResetUserSettingsToDefaults();
    Fennick::PendingPosts::SetGhostsFolder(Vantorra::GetGhostsFolder());
    Vantorra::TrackManager::CreateTracks();

    Moravel::Application::WindowProperties properties;
    properties.width = 1280;
    properties.height = 720;
    properties.positionX = 0;
    properties.positionY = 0;
    std::vector<Result> results;
    bool finished = false;
    {
        Galvanor::Game::GameApplication application(properties, false, nullptr);
        Vantorra::theGameApplication = &application;
        Vantorra::CreateWorldShaders();
        Galvanor::Graphics::LoadInternalShaders();
        LoadSharedContent();
        Vantorra::SceneManager::Create();
        Vantorra::GameplayScene* race = Vantorra::SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
        race->SetTrackNumber(1);
        {
            VantorraExample::ExampleScene3D example;
            BenchmarkDriver driver(example, *race);
            gvnImplementation::GetEngineApplicationHandler().AttachHandler(&driver);
            application.RunGame(example);
            gvnImplementation::GetEngineApplicationHandler().AttachHandler(nullptr);
            results = driver.GetResults();
            finished = driver.Finished();
        }
        Vantorra::SceneManager::Destroy();
        Vantorra::DestroyWorldShaders();
        Vantorra::theGameApplication = nullptr;
    }
    Vantorra::TrackManager::DestroyTracks();
    std::printf("\nFrame time at 1280x720, default settings, %d frames each after %d warm-up frames (ms)\n",
                kMeasuredFrames, kWarmUpFrames);
    std::printf("%-32s %8s %8s %8s %10s\n", "scene", "p50", "p95", "p99", "p50 ratio");
    for (const Result& result : results)
    {
        std::printf("%-32s %8.2f %8.2f %8.2f %10.2f\n", result.name, result.p50, result.p95, result.p99,
                    result.p50 / results.front().p50);
    }
    std::printf("race finished within the measured frames: %s\n", finished ? "yes" : "no");
    std::filesystem::remove_all(scratch);
    return 0;
}
