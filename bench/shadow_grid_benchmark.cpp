// Processor time of the shadow caster grid and of the split sea's questions to it, in the race and with many
// casters. The game's race on track 1 (shipped settings, the recorded run that finishes it) runs in a window
// of the given size; after each measured frame the work the frame did for the grid is done again, timed
// alone, from the same inputs (the frame builds the grid only on a software rasteriser, as under Xvfb):
//   - the grid built: a new grid begun with the frame's light view, cascades and lookup reach, then every
//     caster of the render queue placed in it (the shadow pass's work); it must come out equal to the grid
//     the frame built, or the benchmark says so and fails;
//   - the sea's parts asking the grid, as the main pass does before it draws the sea in two sets of runs;
//   - a copy of the frame's grid given N more casters: boxes 2 m wide scattered over 400 m x 400 m round
//     the camera, the size of the race's objects, for each N of --casters.
// Prints medians over the measured frames and the frame's own processor time on the main thread. Run it
// from the repository root under Xvfb with a screen at least the window's size:
//   xvfb-run -a -s "-screen 0 3840x2160x24" build/release/bench/bench_shadow_grid [options]
// Options:
//   --size WxH        the window (default 1280x720)
//   --warm-up N       frames before the measured ones (default 20)
//   --frames N        measured frames (default 40)
//   --casters LIST    comma-separated counts of extra casters (default 1000,10000,100000)

#include "bench_new_player.h"
#include "bench_options.h"
#include "bench_timing.h"
#include "corsaline/controllers/recorded_controller.h"
#include "game/engine_switches.h"
#include "game/track_manager.h"
#include "gvn/game/gvn_game_application.h"
#include "gvn/graphics/gvn_cascaded_shadow_maps.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_shader_includes.h"
#include "gvn/graphics/gvn_shadow_caster_grid.h"
#include "gvn/graphics/gvn_shadow_casters.h"
#include "moravel/application/mv_input.h"
#include "moravel/game/mv_game_scene.h"
#include "scenes/game_startup.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scene_manager.h"
#include "scenes/world_shaders.h"

#include <GL/glx.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

using Galvanor::Graphics::AxisAlignedBox;
using Galvanor::Graphics::ShadowCasterGrid;
using Moravel::Math::Matrix4;

const char* const kReplay = "tests/fixtures/replays/demo_steady_state_driving.rec";
const int kCascades = ShadowCasterGrid::kCascades;

struct Options
{
    int width = 1280;
    int height = 720;
    int warmUp = 20;
    int frames = 40;
    std::vector<int> casters{1000, 10000, 100000};
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; i += 2)
    {
        const std::string option = argv[i];
        const char* value = (i + 1 < argc) ? argv[i + 1] : nullptr;
        if (nullptr == value)
        {
            std::fprintf(stderr, "missing value: %s\n", option.c_str());
            return false;
        }
        if (option == "--size")
        {
            if (2 != std::sscanf(value, "%dx%d", &options.width, &options.height))
            {
                return false;
            }
        }
        else if (option == "--warm-up")
        {
            options.warmUp = std::atoi(value);
        }
        else if (option == "--frames")
        {
            options.frames = std::atoi(value);
        }
        else if (option == "--casters")
        {
            options.casters = IntegerList(value);
        }
        else
        {
            std::fprintf(stderr, "unknown option: %s\n", option.c_str());
            return false;
        }
    }
    return options.frames > 0 && options.warmUp >= 0 && options.width > 0 && options.height > 0;
}

double Milliseconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

// The grid's inputs as the shadow pass makes them: clip coordinates to map coordinates after each cascade's
// projection, and a reach of the lookup's taps and compare filter plus a texel of rounding.
void BeginLikeTheShadowPass(const Galvanor::Graphics::CascadedShadowMaps& shadows,
                            const Galvanor::Graphics::ShadowSettings& settings, ShadowCasterGrid& grid)
{
    const Matrix4 clipToMap(0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f,
                            0.5f, 0.5f, 1.0f);
    Matrix4 lightViewToMap[kCascades];
    float reach[kCascades];
    const float disk = gvnImplementation::GetPoissonDiskReach(static_cast<int>(settings.poissonSamples));
    for (int cascade = 0; cascade < kCascades; ++cascade)
    {
        Moravel::Math::MultiplyMatrices(&lightViewToMap[cascade], &shadows.GetCascadeProjection(cascade),
                                        &clipToMap);
        reach[cascade] = 2.0f * disk * std::abs(settings.poissonRadii[cascade]) /
                             static_cast<float>(settings.shadowMapSize) +
                         2.0f / static_cast<float>(settings.shadowMapSize);
    }
    grid.Begin(shadows.GetLightView(), lightViewToMap, reach);
}

bool SameCells(const ShadowCasterGrid& a, const ShadowCasterGrid& b)
{
    for (int cascade = 0; cascade < kCascades; ++cascade)
    {
        for (int row = 0; row < ShadowCasterGrid::kCells; ++row)
        {
            for (int column = 0; column < ShadowCasterGrid::kCells; ++column)
            {
                if (a.GetCell(cascade, column, row) != b.GetCell(cascade, column, row))
                {
                    return false;
                }
            }
        }
    }
    return true;
}

// The boxes the grid takes for the queue's casters: a box for every four parts of each mesh.
size_t CountCasterBoxes(const Galvanor::Graphics::RenderQueue& queue)
{
    size_t boxes = 0;
    const auto count = [&](const Galvanor::Graphics::MeshHandle& mesh)
    {
        const std::vector<AxisAlignedBox>* parts = Galvanor::Graphics::GetVisualMeshPartBounds(mesh);
        boxes += nullptr == parts ? 0 : (parts->size() + 3) / 4;
    };
    queue.VisitStaticBatchMeshes(count);
    for (const Galvanor::Graphics::Graphic* graphic : queue.GetGraphics())
    {
        if (!graphic->IsStatic() && graphic->HasFlags(Galvanor::Graphics::CastsShadows) &&
            graphic->GetMesh().IsValid())
        {
            count(graphic->GetMesh());
        }
    }
    return boxes;
}

struct SplitAnswer
{
    size_t parts = 0;
    size_t runs = 0;
    size_t shadowed = 0;
};

// The questions of the main pass's split node, as the render queue asks them: each part's world bounds
// grown by the lookup's normal offset; consecutive parts with one answer make one run.
SplitAnswer AskLikeTheSplitSea(const ShadowCasterGrid& grid,
                               const Galvanor::Graphics::ShadowSettings& settings)
{
    float offset = 0.0f;
    for (const float each : settings.normalOffset)
    {
        offset = std::max(offset, std::abs(each));
    }
    SplitAnswer answer;
    for (const Galvanor::Graphics::Graphic* graphic : Galvanor::Graphics::GetRenderQueue().GetGraphics())
    {
        const std::vector<AxisAlignedBox>* parts =
            graphic->IsShadowLookupSplit() ? Galvanor::Graphics::GetVisualMeshPartBounds(graphic->GetMesh())
                                           : nullptr;
        if (nullptr == parts)
        {
            continue;
        }
        int previous = -1;
        for (const AxisAlignedBox& part : *parts)
        {
            AxisAlignedBox box = Galvanor::Graphics::TransformBox(part, graphic->GetTransform());
            for (int axis = 0; axis < 3; ++axis)
            {
                box.minimum[axis] -= offset;
                box.maximum[axis] += offset;
            }
            const int shadowed = grid.MayShadow(box, settings.depthBias) ? 1 : 0;
            answer.runs += shadowed == previous ? 0 : 1;
            answer.shadowed += static_cast<size_t>(shadowed);
            previous = shadowed;
            ++answer.parts;
        }
    }
    return answer;
}

// Boxes 2 m wide, on the ground to 3 m above it, scattered over 400 m x 400 m round the point; the same
// boxes every run.
std::vector<AxisAlignedBox> ScatteredBoxes(int count, const Moravel::Math::Vector3& centre)
{
    std::vector<AxisAlignedBox> boxes(static_cast<size_t>(count));
    unsigned state = 12345u;
    const auto next = [&state]()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (AxisAlignedBox& box : boxes)
    {
        const float x = centre.x + 400.0f * (next() - 0.5f);
        const float z = centre.z + 400.0f * (next() - 0.5f);
        const float y = centre.y + 3.0f * next() - 1.0f;
        box = AxisAlignedBox{{x - 1.0f, y - 1.0f, z - 1.0f}, {x + 1.0f, y + 1.0f, z + 1.0f}};
    }
    return boxes;
}

struct Samples
{
    std::vector<double> build;
    std::vector<double> ask;
    std::vector<std::vector<double>> extra;
    SplitAnswer answer;
    size_t boxes = 0;
    bool same = true;
};

void MeasureFrame(Vantorra::GameplayScene& race, const Options& options, ShadowCasterGrid& grid,
                  Samples& samples)
{
    const Galvanor::Graphics::CascadedShadowMaps* shadows = race.GetShadowMaps();
    if (nullptr == shadows)
    {
        samples.same = false;
        return;
    }
    const Galvanor::Graphics::ShadowSettings settings;
    const Galvanor::Graphics::RenderQueue& queue = Galvanor::Graphics::GetRenderQueue();
    auto start = std::chrono::steady_clock::now();
    BeginLikeTheShadowPass(*shadows, settings, grid);
    Galvanor::Graphics::AddShadowCasters(queue, grid);
    samples.build.push_back(Milliseconds(start));
    samples.same = samples.same && SameCells(grid, shadows->GetCasterGrid());
    samples.boxes = CountCasterBoxes(queue);

    start = std::chrono::steady_clock::now();
    samples.answer = AskLikeTheSplitSea(shadows->GetCasterGrid(), settings);
    samples.ask.push_back(Milliseconds(start));

    const Matrix4 identity;
    const Moravel::Math::Vector3 car = race.GetCamera().GetPosition();
    samples.extra.resize(options.casters.size());
    for (size_t index = 0; index < options.casters.size(); ++index)
    {
        const std::vector<AxisAlignedBox> boxes = ScatteredBoxes(options.casters[index], car);
        grid = shadows->GetCasterGrid();
        start = std::chrono::steady_clock::now();
        grid.AddCasters(boxes.data(), boxes.size(), identity);
        samples.extra[index].push_back(Milliseconds(start));
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options))
    {
        std::fprintf(stderr,
                     "usage: bench_shadow_grid [--size WxH] [--warm-up N] [--frames N] [--casters LIST]\n");
        return 2;
    }
    const std::string scratch = VantorraBench::UseScratchPlayerFolder();
    if (scratch.empty())
    {
        return 1;
    }
    VantorraBench::CreateTrackTable();

    Moravel::Application::WindowProperties properties;
    properties.width = options.width;
    properties.height = options.height;
    properties.positionX = 0;
    properties.positionY = 0;
    Samples samples;
    double cpuMain = 0.0;
    // Large: four cascades of 64 x 64 cells.
    std::unique_ptr<ShadowCasterGrid> grid(new ShadowCasterGrid());
    {
        Vantorra::PassEngineSwitchesFromEnvironment();
        Galvanor::Game::GameApplication application(properties, false, nullptr);
        Vantorra::theGameApplication = &application;
        Vantorra::StartupLoader().FinishContent();
        Vantorra::SceneManager::Create();
        Vantorra::GameplayScene* race =
            Vantorra::SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
        race->SetTrackNumber(1);
        Vantorra::SceneManager::ChangeToScene(Vantorra::kGameplayScene);

        Display* display = glXGetCurrentDisplay();
        const GLXDrawable window = glXGetCurrentDrawable();
        const float step = 0.05f;
        Moravel::Game::GameScene::RunFrame(step);
        glXSwapBuffers(display, window);
        std::unique_ptr<Corsaline::RacecarControllerInterface> replay(
            new Corsaline::Controllers::RecordedController(kReplay));
        race->GetPhysicalWorld().GetRacecar(0).SwapRacecarController(replay);
        race->Restart();

        for (int frame = 1; frame <= options.warmUp + options.frames; ++frame)
        {
            const double before = VantorraBench::ProcessorMilliseconds(RUSAGE_THREAD);
            Moravel::Application::Input::UpdateInputState();
            Moravel::Game::GameScene::RunFrame(step);
            glXSwapBuffers(display, window);
            if (frame > options.warmUp)
            {
                cpuMain += VantorraBench::ProcessorMilliseconds(RUSAGE_THREAD) - before;
                MeasureFrame(*race, options, *grid, samples);
            }
        }

        Vantorra::SceneManager::Destroy();
        Vantorra::DestroyWorldShaders();
        application.Close();
        Vantorra::theGameApplication = nullptr;
    }
    Vantorra::TrackManager::DestroyTracks();
    std::filesystem::remove_all(scratch);
    if (!Galvanor::Graphics::SplitsShadowLookups())
    {
        std::fprintf(stderr, "the renderer is not judged a software rasteriser: the frame builds no grid to "
                             "measure (see VANTORRA_RENDERER_KIND)\n");
        return 1;
    }
    if (samples.build.empty())
    {
        std::fprintf(stderr, "the race drew no shadow maps\n");
        return 1;
    }

    std::printf("race on track 1, %dx%d, shipped settings, %d frames after %d warm-up frames\n",
                options.width, options.height, options.frames, options.warmUp);
    std::printf("frame_cpu_ms_main_thread %.1f\n", cpuMain / static_cast<double>(options.frames));
    std::printf("caster_boxes %zu\n", samples.boxes);
    std::printf("grid_build_ms median %.3f\n", VantorraBench::Median(samples.build));
    std::printf("sea_parts %zu runs %zu with_lookup %zu\n", samples.answer.parts, samples.answer.runs,
                samples.answer.shadowed);
    std::printf("sea_questions_ms median %.3f\n", VantorraBench::Median(samples.ask));
    for (size_t index = 0; index < options.casters.size(); ++index)
    {
        const double ms = VantorraBench::Median(samples.extra[index]);
        std::printf("extra_casters %d ms median %.3f us_per_1000 %.1f\n", options.casters[index], ms,
                    options.casters[index] > 0 ? 1e6 * ms / options.casters[index] : 0.0);
    }
    if (!samples.same)
    {
        std::fprintf(stderr,
                     "the grid built again differs from the frame's: the benchmark no longer follows the "
                     "shadow pass\n");
        return 1;
    }
    return 0;
}
