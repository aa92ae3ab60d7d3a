// Frame times of a race on track 1 at 1280 x 720 with the default user settings, next to the 3D example's
// scene with every effect on, measured in one run in the same window: p50, p95 and p99 of each, the ratio
// of the medians and the median processor time of a frame (all threads, the software renderer's too). The
// two scenes alternate in rounds, so both see the same load on a shared machine. The race is the game's own
// gameplay scene (track, car, ghost, HUD, world shaders) driven by the recorded inputs that finish the
// track; every round opens it afresh and starts the recording again, and only frames of a race under way
// count (the car started, not finished), which the benchmark checks. The player's data goes to a scratch
// folder. Run it from the repository root under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/bench_gameplay_frame [rounds]

#include "bench_new_player.h"
#include "bench_timing.h"
#include "corsaline/controllers/recorded_controller.h"
#include "entities/racecar_entity.h"
#include "game/engine_switches.h"
#include "game/track_manager.h"
#include "gvn/game/gvn_game_application.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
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

const int kDefaultRounds = 5;
// Frames after each change of scene that are not measured: the scene's targets, the track and the
// software renderer's shader variants are built in them.
const int kWarmUpFrames = 20;
const int kMeasuredFrames = 40;
const char* const kReplay = "tests/fixtures/replays/demo_steady_state_driving.rec";

struct Result
{
    const char* name;
    double p50;
    double p95;
    double p99;
    double processor;
};

// The samples of one scene, gathered over all its rounds.
struct SceneSamples
{
    const char* name;
    std::vector<double> frames;
    std::vector<double> processor;

    Result Summary() const
    {
        return {name, VantorraBench::Percentile(frames, 0.5), VantorraBench::Percentile(frames, 0.95),
                VantorraBench::Percentile(frames, 0.99), VantorraBench::Median(processor)};
    }
};

// Measures from the per-frame hook, which waits for the GPU to finish the previous frame, so the time
// between calls is one whole frame. Rounds of the example's scene, then the race, each a few warm-up frames
// and then the measured ones.
class BenchmarkDriver : public Moravel::Application::ApplicationHandlerInterface
{
public:
    BenchmarkDriver(VantorraExample::ExampleScene3D& example, Vantorra::GameplayScene& race, int rounds)
        : mExample(example), mRace(race), mRounds(rounds)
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
        const double processor = VantorraBench::ProcessorMilliseconds();
        const double processorMilliseconds = processor - mLastProcessor;
        mLast = now;
        mLastProcessor = processor;
        if (current != mMeasuring)
        {
            // The first frame of a scene: a round begins.
            mMeasuring = current;
            mFrame = 0;
            if (current == &mRace)
            {
                StartRace();
            }
            return;
        }
        ++mFrame;
        if (mFrame > kWarmUpFrames)
        {
            Record(milliseconds, processorMilliseconds);
        }
        if (mFrame < kWarmUpFrames + kMeasuredFrames)
        {
            return;
        }
        if (current == &mExample)
        {
            Vantorra::SceneManager::ChangeToScene(Vantorra::kGameplayScene);
        }
        else if (++mRoundsDone < mRounds)
        {
            Moravel::Game::GameScene::ChangeToScene(mExample);
        }
        else
        {
            Moravel::Game::GameApplication::MarkForClose();
        }
    }

    std::vector<Result> GetResults() const { return {mExampleSamples.Summary(), mRaceSamples.Summary()}; }
    int GetFramesOutsideTheRace() const { return mFramesOutsideTheRace; }

private:
    void StartRace()
    {
        std::unique_ptr<Corsaline::RacecarControllerInterface> replay(
            new Corsaline::Controllers::RecordedController(kReplay));
        mRace.GetPhysicalWorld().GetRacecar(0).SwapRacecarController(replay);
        mRace.Restart();
    }

    void Record(double milliseconds, double processor)
    {
        if (mMeasuring == &mExample)
        {
            mExampleSamples.frames.push_back(milliseconds);
            mExampleSamples.processor.push_back(processor);
            return;
        }
        // A race frame counts while the car is racing: started by the recording, not yet at the finish.
        const bool racing =
            mRace.HasRacecar() && mRace.GetRacecar().mIsStarted && !mRace.GetRacecar().mIsFinished;
        if (!racing)
        {
            ++mFramesOutsideTheRace;
            return;
        }
        mRaceSamples.frames.push_back(milliseconds);
        mRaceSamples.processor.push_back(processor);
    }

    VantorraExample::ExampleScene3D& mExample;
    Vantorra::GameplayScene& mRace;
    const int mRounds;
    int mRoundsDone = 0;
    Moravel::Game::GameScene* mMeasuring = nullptr;
    int mFrame = 0;
    int mFramesOutsideTheRace = 0;
    SceneSamples mExampleSamples{"3D example, every effect on", {}, {}};
    SceneSamples mRaceSamples{"race on track 1", {}, {}};
    std::chrono::steady_clock::time_point mLast = std::chrono::steady_clock::now();
    double mLastProcessor = VantorraBench::ProcessorMilliseconds();
};

} // namespace

int main(int argc, char** argv)
{
    const int rounds = (argc > 1) ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const std::string scratch = VantorraBench::UseScratchPlayerFolder();
    if (scratch.empty())
    {
        return 1;
    }
    VantorraBench::CreateTrackTable();

    Moravel::Application::WindowProperties properties;
    properties.width = 1280;
    properties.height = 720;
    properties.positionX = 0;
    properties.positionY = 0;
    std::vector<Result> results;
    int outside = 0;
    {
        Vantorra::PassEngineSwitchesFromEnvironment();
        Galvanor::Game::GameApplication application(properties, false, nullptr);
        Vantorra::theGameApplication = &application;
        // The content start-up loads during the logo, all at once.
        Vantorra::StartupLoader().FinishContent();
        Vantorra::SceneManager::Create();
        Vantorra::GameplayScene* race = Vantorra::SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
        race->SetTrackNumber(1);
        {
            VantorraExample::ExampleScene3D example;
            BenchmarkDriver driver(example, *race, rounds);
            gvnImplementation::GetEngineApplicationHandler().AttachHandler(&driver);
            application.RunGame(example);
            gvnImplementation::GetEngineApplicationHandler().AttachHandler(nullptr);
            results = driver.GetResults();
            outside = driver.GetFramesOutsideTheRace();
        }
        Vantorra::SceneManager::Destroy();
        Vantorra::DestroyWorldShaders();
        Vantorra::theGameApplication = nullptr;
    }
    Vantorra::TrackManager::DestroyTracks();
    std::printf(
        "\nFrame time at 1280x720, default settings, %d rounds of %d frames each after %d warm-up frames "
        "(ms)\n",
        rounds, kMeasuredFrames, kWarmUpFrames);
    std::printf("%-32s %8s %8s %8s %10s %14s\n", "scene", "p50", "p95", "p99", "p50 ratio", "processor p50");
    for (const Result& result : results)
    {
        std::printf("%-32s %8.2f %8.2f %8.2f %10.2f %14.2f\n", result.name, result.p50, result.p95,
                    result.p99, result.p50 / results.front().p50, result.processor);
    }
    std::printf("race frames outside the race (not started or finished), not counted: %d\n", outside);
    std::filesystem::remove_all(scratch);
    return 0;
}
