// Processor time of the race frame: the game's own gameplay scene on track 1 at 1280 x 720, driven by the
// recorded inputs that finish the track, every frame lasting the same game time so that each run shows
// the same pictures at the same frame numbers. Prints the processor time per frame of all threads (the
// software renderer draws on threads of its own) and of the main thread, and the frame time p50, p95 and
// p99 of the measured frames, and the heap allocations the measured frames make on the main thread (a
// steady frame should make none); optionally keeps screenshots of chosen frames, to compare the pictures of
// two builds, or drives the car into a slide so that every frame lays skid marks. The options are in kUsage
// below (`--help` prints them).

#include "bench_new_player.h"
#include "bench_options.h"
#include "bench_timing.h"
#include "corsaline/controllers/recorded_controller.h"
#include "entities/racecar_entity.h"
#include "game/engine_switches.h"
#include "game/track_manager.h"
#include "game/user_settings.h"
#include "gvn/game/gvn_game_application.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_game_scene.h"
#include "scenes/game_startup.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_manager.h"
#include "scenes/startup_loader.h"
#include "scenes/world_shaders.h"
#include "support/thread_allocation_counter.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <set>
#include <stb_image_write.h>
#include <string>
#include <sys/resource.h>
#include <system_error>
#include <vector>

namespace
{

const char* const kUsage =
    "Usage: bench_race_frame [options]\n"
    "Races track 1 at 1280x720 with the recorded run and prints the processor time per frame, the frame\n"
    "times and the heap allocations of the measured frames. Run it from the repository root under Xvfb:\n"
    "  xvfb-run -a -s \"-screen 0 1920x1080x24\" build/release/bench/bench_race_frame [options]\n"
    "Options:\n"
    "  --lowest          the lowest graphics the settings screen offers (no shadows, no particles, no menu\n"
    "                    blur); the shipped defaults otherwise\n"
    "  --warm-up N       frames before the measured ones (default 30)\n"
    "  --frames N        measured frames (default 100)\n"
    "  --step-ms N       game time of one frame (default 50: five fixed steps, as a slow frame gets)\n"
    "  --shots DIR       write DIR/frame_NNNN.png at the frames of --shot-frames (DIR is made when missing)\n"
    "  --shot-frames L   comma-separated frame numbers (default 10,40,80,120)\n"
    "  --pause-at N      open the pause overlay at frame N (the blurred picture behind the menu)\n"
    "  --title           the title menu's frames instead of the race's (for the GL call check)\n"
    "  --slide-from N    the recorded run's first N fixed steps (10 ms each) simulated without drawing, then\n"
    "                    full throttle and full right lock: from about 180 on the car is fast enough to\n"
    "                    slide, laying skid marks in every frame (for the GL call check)\n"
    "  --help            print this and end\n";

const char* const kReplay = "tests/fixtures/replays/demo_steady_state_driving.rec";
const int kWidth = 1280;
const int kHeight = 720;

struct Options
{
    bool help = false;
    bool lowest = false;
    bool title = false;
    int warmUp = 30;
    int frames = 100;
    int stepMs = 50;
    std::string shots;
    std::set<int> shotFrames{10, 40, 80, 120};
    int pauseAt = -1;
    int slideFrom = -1;
};

const std::set<std::string> kValueOptions{"--warm-up",  "--frames",      "--step-ms",   "--shots",
                                          "--pause-at", "--shot-frames", "--slide-from"};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string option = argv[i];
        const char* value = (i + 1 < argc) ? argv[i + 1] : nullptr;
        if (option == "--help" || option == "-h")
        {
            options.help = true;
            return true;
        }
        if (option == "--lowest")
        {
            options.lowest = true;
            continue;
        }
        if (option == "--title")
        {
            options.title = true;
            continue;
        }
        if (kValueOptions.count(option) == 0)
        {
            std::fprintf(stderr, "bench_race_frame: unknown option: %s (see --help)\n", option.c_str());
            return false;
        }
        if (value == nullptr)
        {
            std::fprintf(stderr, "bench_race_frame: missing value: %s (see --help)\n", option.c_str());
            return false;
        }
        ++i;
        if (option == "--warm-up")
        {
            options.warmUp = std::atoi(value);
        }
        else if (option == "--frames")
        {
            options.frames = std::atoi(value);
        }
        else if (option == "--step-ms")
        {
            options.stepMs = std::atoi(value);
        }
        else if (option == "--shots")
        {
            options.shots = value;
        }
        else if (option == "--pause-at")
        {
            options.pauseAt = std::atoi(value);
        }
        else if (option == "--slide-from")
        {
            options.slideFrom = std::atoi(value);
        }
        else // --shot-frames
        {
            const std::vector<int> frames = IntegerList(value);
            options.shotFrames = std::set<int>(frames.begin(), frames.end());
        }
    }
    if (options.frames <= 0 || options.warmUp < 0 || options.stepMs <= 0)
    {
        std::fputs("bench_race_frame: --frames and --step-ms must be positive, --warm-up not negative"
                   " (see --help)\n",
                   stderr);
        return false;
    }
    return true;
}

// The screenshot folder, made when it is missing, before the race loads: a folder that cannot be made is
// said at once rather than after the race.
bool PrepareShotFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder))
    {
        std::fprintf(stderr, "bench_race_frame: cannot make the screenshot folder %s: %s\n", folder.c_str(),
                     error ? error.message().c_str() : "a file is in its place");
        return false;
    }
    return true;
}

// The window's back buffer as drawn, rows top first; false when the file could not be written.
bool WriteScreenshot(const std::string& folder, int frame)
{
    std::vector<unsigned char> pixels(kWidth * kHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<unsigned char> flipped(pixels.size());
    for (int row = 0; row < kHeight; ++row)
    {
        std::memcpy(&flipped[row * kWidth * 4], &pixels[(kHeight - 1 - row) * kWidth * 4], kWidth * 4);
    }
    for (size_t i = 3; i < flipped.size(); i += 4)
    {
        flipped[i] = 255;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "/frame_%04d.png", frame);
    if (stbi_write_png((folder + name).c_str(), kWidth, kHeight, 4, flipped.data(), kWidth * 4) == 0)
    {
        std::fprintf(stderr, "bench_race_frame: could not write %s%s\n", folder.c_str(), name);
        return false;
    }
    return true;
}

// Full throttle and full right lock, held: at speed the car slides sideways and its rear wheels lay
// skid marks step after step.
class SlidingController : public Corsaline::RacecarControllerInterface
{
protected:
    void OnUpdate() override
    {
        SetThrottle(1.0f);
        SetSteering(1.0f);
    }
};

// The recorded run's first steps without drawing (the race's own fixed steps, quickly), then the car
// handed to the sliding driver.
void StartSlide(Vantorra::GameplayScene& race, int steps)
{
    for (int step = 0; step < steps; ++step)
    {
        race.Simulate();
    }
    std::unique_ptr<Corsaline::RacecarControllerInterface> sliding(new SlidingController());
    race.GetPhysicalWorld().GetRacecar(0).SwapRacecarController(sliding);
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        return 2;
    }
    if (options.help)
    {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!options.shots.empty() && !PrepareShotFolder(options.shots))
    {
        return 2;
    }
    const std::string scratch = VantorraBench::UseScratchPlayerFolder();
    if (scratch.empty())
    {
        return 1;
    }
    Vantorra::PassEngineSwitchesFromEnvironment();
    if (options.lowest)
    {
        Vantorra::UserSettings& settings = Vantorra::GetUserSettings();
        settings.show_shadows = false;
        settings.show_particles = false;
        settings.blur_effect = false;
    }
    VantorraBench::CreateTrackTable();

    Moravel::Application::WindowProperties properties;
    properties.width = kWidth;
    properties.height = kHeight;
    properties.positionX = 0;
    properties.positionY = 0;
    std::vector<double> frameMs;
    double cpuAll = 0.0;
    double cpuMain = 0.0;
    size_t frameAllocations = 0;
    bool finished = false;
    bool shotsWritten = true;
    {
        Galvanor::Game::GameApplication application(properties, false, nullptr);
        Vantorra::theGameApplication = &application;
        // The content start-up loads during the logo, all at once.
        Vantorra::StartupLoader().FinishContent();
        Vantorra::SceneManager::Create();
        Vantorra::GameplayScene* race =
            Vantorra::SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
        race->SetTrackNumber(1);
        Vantorra::SceneManager::ChangeToScene(options.title ? Vantorra::kTitleScene : Vantorra::kGameplayScene);

        Display* display = glXGetCurrentDisplay();
        const GLXDrawable window = glXGetCurrentDrawable();
        const float step = static_cast<float>(options.stepMs) / 1000.0f;
        // The first frame opens the race; the recorded driver takes over from a fresh attempt.
        Moravel::Game::GameScene::RunFrame(step);
        glXSwapBuffers(display, window);
        if (!options.title)
        {
            std::unique_ptr<Corsaline::RacecarControllerInterface> replay(
                new Corsaline::Controllers::RecordedController(kReplay));
            race->GetPhysicalWorld().GetRacecar(0).SwapRacecarController(replay);
            race->Restart();
            if (options.slideFrom >= 0)
            {
                StartSlide(*race, options.slideFrom);
            }
        }

        const int lastFrame = options.warmUp + options.frames;
        double startAll = 0.0;
        double startMain = 0.0;
        auto last = std::chrono::steady_clock::now();
        for (int frame = 1; frame <= lastFrame; ++frame)
        {
            if (frame == options.warmUp + 1)
            {
                startAll = VantorraBench::ProcessorMilliseconds(RUSAGE_SELF);
                startMain = VantorraBench::ProcessorMilliseconds(RUSAGE_THREAD);
                last = std::chrono::steady_clock::now();
            }
            if (frame == options.pauseAt && !options.title)
            {
                race->PauseGame();
            }
            // The measured frames' own work, not the screenshots; main thread only.
            VantorraTest::ThreadAllocationCounter::Start();
            Moravel::Application::Input::UpdateInputState();
            Moravel::Game::GameScene::RunFrame(step);
            const size_t allocations = VantorraTest::ThreadAllocationCounter::Stop();
            if (frame > options.warmUp)
            {
                frameAllocations += allocations;
            }
            if (!options.shots.empty() && options.shotFrames.count(frame) != 0)
            {
                shotsWritten = WriteScreenshot(options.shots, frame) && shotsWritten;
            }
            glXSwapBuffers(display, window);
            if (frame > options.warmUp)
            {
                const auto now = std::chrono::steady_clock::now();
                frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
                last = now;
            }
        }
        cpuAll = VantorraBench::ProcessorMilliseconds(RUSAGE_SELF) - startAll;
        cpuMain = VantorraBench::ProcessorMilliseconds(RUSAGE_THREAD) - startMain;
        finished = !options.title && race->HasRacecar() && race->GetRacecar().mIsFinished;

        Vantorra::SceneManager::Destroy();
        Vantorra::DestroyWorldShaders();
        application.Close();
        Vantorra::theGameApplication = nullptr;
    }
    Vantorra::TrackManager::DestroyTracks();
    const double frames = static_cast<double>(options.frames);
    std::printf("%s, %dx%d, %s settings, %d frames of %d ms after %d warm-up frames%s\n",
                options.title ? "title menu" : "race on track 1", kWidth, kHeight, options.lowest ? "lowest" : "shipped", options.frames, options.stepMs, options.warmUp,
                finished ? " (finished)" : "");
    std::printf("cpu_ms_per_frame_all_threads %.1f\n", cpuAll / frames);
    std::printf("cpu_ms_per_frame_main_thread %.1f\n", cpuMain / frames);
    std::printf("heap_allocations_per_frame %.2f\n", static_cast<double>(frameAllocations) / frames);
    std::printf("frame_ms p50 %.1f p95 %.1f p99 %.1f\n", VantorraBench::Percentile(frameMs, 0.5),
                VantorraBench::Percentile(frameMs, 0.95), VantorraBench::Percentile(frameMs, 0.99));
    std::filesystem::remove_all(scratch);
    return shotsWritten ? 0 : 1;
}
