// Frame times of the 3D example's scene at 1280 x 720 through the whole frame pipeline, with every effect
// on and with each effect off in turn, printed side by side as percentiles (p50, p95, p99) with the ratio
// of each median to the all-on median; and the heap allocations per frame in the steady state with every
// effect on, counted by a hook on the global allocation functions (the target is 0). The median processor
// time of a frame (all threads) is printed beside them. Run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" bench/bench_scene3d_frame [measured frames, default 200]
// from the repository root (the example's smoke comes from "data/particles.json" there).

#include "bench_timing.h"
#include "gvn/game/gvn_game_application.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "scene3d/example_scene_3d.h"
#include "support/replaced_operator_new.h"

#include <GL/glew.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <execinfo.h>
#include <functional>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

bool sCounting = false;
size_t sAllocations = 0;
// With VANTORRA_TRACE_ALLOCATIONS set, each counted allocation prints its call stack to stderr (the stack
// walk and the printing do not allocate once the unwinder is loaded, which main does first).
bool sTracing = false;
bool sInTrace = false;

void TraceAllocation(size_t size)
{
    if (sInTrace)
    {
        return;
    }
    sInTrace = true;
    void* frames[24];
    const int depth = backtrace(frames, 24);
    char line[64];
    const int length = std::snprintf(line, sizeof line, "--- allocation of %zu bytes\n", size);
    if (write(2, line, static_cast<size_t>(length)) < 0)
    {
        sTracing = false;
    }
    backtrace_symbols_fd(frames, depth, 2);
    sInTrace = false;
}

void* CountedAllocation(size_t size)
{
    if (sCounting)
    {
        ++sAllocations;
        if (sTracing)
        {
            TraceAllocation(size);
        }
    }
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}

} // namespace

void* WatchedAllocation(size_t size) { return CountedAllocation(size); }

namespace
{

using VantorraExample::ExampleScene3D;

const int kWarmUpFrames = 40;
// Measured frames per configuration; the first argument can change it.
int sMeasuredFrames = 200;

struct Configuration
{
    const char* name;
    std::function<void(ExampleScene3D&)> apply;
    std::function<void(ExampleScene3D&)> undo;
};

struct Result
{
    const char* name;
    double p50;
    double p95;
    double p99;
    double cpu50;
};

// Measures from its per-frame hook: each call waits for the GPU to finish the previous frame, so the time
// between calls is one whole frame (update, passes, composition, swap).
class BenchmarkDriver : public Moravel::Application::ApplicationHandlerInterface
{
public:
    BenchmarkDriver(ExampleScene3D& scene, std::vector<Configuration> configurations)
        : mScene(scene), mConfigurations(std::move(configurations))
    {
        // The samples must not grow while allocations are counted.
        mSamples.reserve(static_cast<size_t>(sMeasuredFrames));
        mCpuSamples.reserve(static_cast<size_t>(sMeasuredFrames));
    }

    void OnRealtimeUpdate() override
    {
        if (Moravel::Game::GameScene::GetCurrentScene() != &mScene)
        {
            return;
        }
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        const double milliseconds = std::chrono::duration<double, std::milli>(now - mLast).count();
        mLast = now;
        const double cpuNow = ProcessCpuMilliseconds();
        const double cpuMilliseconds = cpuNow - mLastCpu;
        mLastCpu = cpuNow;
        Step(milliseconds, cpuMilliseconds);
    }

    const std::vector<Result>& GetResults() const { return mResults; }
    double GetAllocationsPerFrame() const { return mAllocationsPerFrame; }

private:
    // The processor time of every thread of the process (the driver's rasteriser threads too): the work of
    // a frame, which other programs on a shared machine stretch far less than its wall time.
    static double ProcessCpuMilliseconds()
    {
        timespec time{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec) / 1.0e6;
    }

    void Step(double milliseconds, double cpuMilliseconds)
    {
        Configuration& configuration = mConfigurations[mIndex];
        if (mFrame == 0)
        {
            configuration.apply(mScene);
            mSamples.clear();
            mCpuSamples.clear();
        }
        ++mFrame;
        // The frame ending now was drawn with the configuration applied one call earlier.
        if (mFrame > kWarmUpFrames + 1)
        {
            mSamples.push_back(milliseconds);
            mCpuSamples.push_back(cpuMilliseconds);
        }
        if (mIndex == 0 && mFrame == kWarmUpFrames + 1)
        {
            sAllocations = 0;
            sCounting = true;
        }
        if (mFrame < kWarmUpFrames + sMeasuredFrames + 1)
        {
            return;
        }
        if (mIndex == 0)
        {
            sCounting = false;
            mAllocationsPerFrame = static_cast<double>(sAllocations) / sMeasuredFrames;
        }
        mResults.push_back({configuration.name, VantorraBench::Percentile(mSamples, 0.5), VantorraBench::Percentile(mSamples, 0.95),
                            VantorraBench::Percentile(mSamples, 0.99), VantorraBench::Percentile(mCpuSamples, 0.5)});
        configuration.undo(mScene);
        mFrame = 0;
        // Tracing looks at the first configuration only.
        if (++mIndex == mConfigurations.size() || sTracing)
        {
            Moravel::Game::GameApplication::MarkForClose();
            mIndex = 0;
        }
    }

    ExampleScene3D& mScene;
    std::vector<Configuration> mConfigurations;
    std::vector<Result> mResults;
    std::vector<double> mSamples;
    std::vector<double> mCpuSamples;
    double mLastCpu = ProcessCpuMilliseconds();
    std::chrono::steady_clock::time_point mLast = std::chrono::steady_clock::now();
    size_t mIndex = 0;
    int mFrame = 0;
    double mAllocationsPerFrame = 0.0;
};

void Nothing(ExampleScene3D&) {}

std::vector<Configuration> Configurations()
{
    using Galvanor::Graphics::EnvironmentMapSettings;
    using Galvanor::Graphics::ShadowSettings;
    return {
        {"every effect on", Nothing, Nothing},
        {"shadows off", [](ExampleScene3D& s) { s.DisableShadows(); },
         [](ExampleScene3D& s) { s.EnableShadows(ShadowSettings()); }},
        {"environment map drawn once", [](ExampleScene3D& s) { s.SetEnvironmentMap(0, EnvironmentMapSettings{256, false}); },
         [](ExampleScene3D& s) { s.SetEnvironmentMap(0, EnvironmentMapSettings{256, true}); }},
        {"ambient occlusion off", [](ExampleScene3D& s) { s.DisableAmbientOcclusion(); },
         [](ExampleScene3D& s) { s.EnableAmbientOcclusion(); }},
        {"bloom off", [](ExampleScene3D& s) { s.DisableBloom(); }, [](ExampleScene3D& s) { s.EnableBloom(); }},
        {"particles off", [](ExampleScene3D& s) { s.DisableParticles(); },
         [](ExampleScene3D& s) { s.EnableParticles(); }},
        {"high dynamic range off (no bloom, no occlusion)", [](ExampleScene3D& s) { s.DisableHighDynamicRange(); },
         [](ExampleScene3D& s) {
             s.EnableHighDynamicRange();
             s.EnableBloom();
             s.EnableAmbientOcclusion();
         }},
    };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
    {
        sMeasuredFrames = std::max(1, std::atoi(argv[1]));
    }
    if (std::getenv("VANTORRA_TRACE_ALLOCATIONS") != nullptr)
    {
        void* frame = nullptr;
        backtrace(&frame, 1);
        sTracing = true;
    }
    Moravel::Application::WindowProperties properties;
    properties.width = 1280;
    properties.height = 720;
    properties.positionX = 0;
    properties.positionY = 0;
    std::vector<Result> results;
    double allocationsPerFrame = 0.0;
    // ImGui keeps its window layout in this file; the benchmark runs from the repository root, where the
    // framework's default (the working folder) would leave it behind.
    Moravel::Game::Diagnostics::SetDiagnosticSettingsPath("/tmp/diagnostic_settings.txt");
    {
        Galvanor::Game::GameApplication application(properties, false, nullptr);
        Galvanor::Graphics::LoadInternalShaders();
        ExampleScene3D scene;
        BenchmarkDriver driver(scene, Configurations());
        gvnImplementation::GetEngineApplicationHandler().AttachHandler(&driver);
        application.RunGame(scene);
        gvnImplementation::GetEngineApplicationHandler().AttachHandler(nullptr);
        results = driver.GetResults();
        allocationsPerFrame = driver.GetAllocationsPerFrame();
    }
    std::printf("\n3D scene frame time at 1280x720, %d frames each (ms)\n", sMeasuredFrames);
    std::printf("%-50s %8s %8s %8s %10s %9s\n", "configuration", "p50", "p95", "p99", "p50 ratio", "cpu p50");
    for (const Result& result : results)
    {
        std::printf("%-50s %8.2f %8.2f %8.2f %10.2f %9.2f\n", result.name, result.p50, result.p95, result.p99,
                    result.p50 / results.front().p50, result.cpu50);
    }
    std::printf("heap allocations per frame, every effect on, steady state: %.2f\n", allocationsPerFrame);
    return 0;
}
