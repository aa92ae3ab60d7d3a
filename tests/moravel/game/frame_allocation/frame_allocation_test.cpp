// A running scene makes no heap allocation and creates no GPU object per frame once it is warm.
// This binary replaces the global operator new and Dear ImGui's allocator to count what the main
// thread allocates, and wraps GLEW's object-creating entry points to count GL objects made. It
// runs a real game window under Xvfb with a scene that draws shapes, a sprite, a text, an ImGui
// window and the diagnostics tools, with a node tree to simulate, and counts what a few hundred
// frames after the warm-up do. Counts, not times: they hold on any machine. (Mesa's own mallocs
// inside GL and X11 calls are the driver's and are not counted.)

#include "moravel/core/mv_node.h"
#include "moravel/game/diagnostics/mv_diagnostic_tool.h"
#include "moravel/game/mv_entity.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_text_font.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <execinfo.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <memory>
#include <new>
#include <vector>

namespace
{

// Only the thread that set this is counted, and only while it is set.
thread_local bool tCounting = false;
size_t sAllocations = 0;
size_t sGraphicsObjects = 0;

// Where the first counted allocations came from, printed when the test fails.
const int kTracedAllocations = 4;
const int kTraceDepth = 24;
void* sTraces[kTracedAllocations][kTraceDepth];
int sTraceDepths[kTracedAllocations];

void CountAllocation()
{
    if (!tCounting)
    {
        return;
    }
    const size_t index = sAllocations++;
    if (index < static_cast<size_t>(kTracedAllocations))
    {
        // backtrace() was called once before counting began, so it allocates nothing here.
        tCounting = false;
        sTraceDepths[index] = backtrace(sTraces[index], kTraceDepth);
        tCounting = true;
    }
}

void* CountedMalloc(size_t size)
{
    CountAllocation();
    return std::malloc(size == 0 ? 1 : size);
}

void* CountedNew(size_t size)
{
    void* memory = CountedMalloc(size);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}

void* CountedAlignedNew(size_t size, std::align_val_t alignment)
{
    CountAllocation();
    const size_t align = static_cast<size_t>(alignment);
    void* memory = std::aligned_alloc(align, (size + align - 1) / align * align);
    if (memory == nullptr)
    {
        throw std::bad_alloc();
    }
    return memory;
}

void* CountedImGuiAlloc(size_t size, void*) { return CountedMalloc(size); }
void FreeImGuiMemory(void* memory, void*) { std::free(memory); }

} // namespace

void* operator new(size_t size) { return CountedNew(size); }
void* operator new[](size_t size) { return CountedNew(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new(size_t size, std::align_val_t alignment) { return CountedAlignedNew(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return CountedAlignedNew(size, alignment); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t) noexcept { std::free(memory); }
void operator delete(void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::align_val_t) noexcept { std::free(memory); }
void operator delete(void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }
void operator delete[](void* memory, size_t, std::align_val_t) noexcept { std::free(memory); }

namespace
{

using Moravel::Game::Entity;
using Moravel::Game::GameApplication;
using Moravel::Game::GameScene;
using Moravel::Graphics::Color;
using Moravel::Math::Vector2;

// GLEW calls GL through these pointers; while counting, the object-making ones go through a
// counter first.
PFNGLGENBUFFERSPROC sGenBuffers = nullptr;
PFNGLGENVERTEXARRAYSPROC sGenVertexArrays = nullptr;
PFNGLGENFRAMEBUFFERSPROC sGenFramebuffers = nullptr;
PFNGLCREATESHADERPROC sCreateShader = nullptr;
PFNGLCREATEPROGRAMPROC sCreateProgram = nullptr;

void GLAPIENTRY CountGenBuffers(GLsizei count, GLuint* names)
{
    sGraphicsObjects += static_cast<size_t>(count);
    sGenBuffers(count, names);
}

void GLAPIENTRY CountGenVertexArrays(GLsizei count, GLuint* names)
{
    sGraphicsObjects += static_cast<size_t>(count);
    sGenVertexArrays(count, names);
}

void GLAPIENTRY CountGenFramebuffers(GLsizei count, GLuint* names)
{
    sGraphicsObjects += static_cast<size_t>(count);
    sGenFramebuffers(count, names);
}

GLuint GLAPIENTRY CountCreateShader(GLenum type)
{
    ++sGraphicsObjects;
    return sCreateShader(type);
}

GLuint GLAPIENTRY CountCreateProgram()
{
    ++sGraphicsObjects;
    return sCreateProgram();
}

void CountGraphicsObjects(bool counting)
{
    if (counting)
    {
        sGenBuffers = glGenBuffers;
        sGenVertexArrays = glGenVertexArrays;
        sGenFramebuffers = glGenFramebuffers;
        sCreateShader = glCreateShader;
        sCreateProgram = glCreateProgram;
        __glewGenBuffers = CountGenBuffers;
        __glewGenVertexArrays = CountGenVertexArrays;
        __glewGenFramebuffers = CountGenFramebuffers;
        __glewCreateShader = CountCreateShader;
        __glewCreateProgram = CountCreateProgram;
    }
    else
    {
        __glewGenBuffers = sGenBuffers;
        __glewGenVertexArrays = sGenVertexArrays;
        __glewGenFramebuffers = sGenFramebuffers;
        __glewCreateShader = sCreateShader;
        __glewCreateProgram = sCreateProgram;
    }
}

const int kWarmUpFrames = 150;
const int kCountedFrames = 200;
// A bound on the warm-up, so a clock that never moves fails the test instead of hanging it.
const int kMostWarmUpFrames = 200000;

// Turns its node a little every fixed step and every frame.
class SpinningNode : public Moravel::Core::Node
{
protected:
    void OnSimulate() override { mAngle += 0.01f; }
    void OnUpdate(float deltaTime) override { mAngle += deltaTime; }

private:
    float mAngle = 0.0f;
};

// A moving entity with a shape, a sprite and a text, a small node tree, and an ImGui window.
class BusyScene : public GameScene
{
public:
    void OnOpen() override
    {
        GameScene::OnOpen();
        const std::vector<Moravel::Core::uint32> pixels(16 * 16, 0xFF40A0FFu);
        mTexture = Moravel::Graphics::theTextureManager.CreateTextureFromPixelData(
            16, 16, Moravel::Graphics::ColorARGB8, pixels.data(), false);
        mEntity = new Entity("busy");
        mEntity->AddManagedGraphic(
            new Moravel::Graphics::BoxShape(Color(0xFFFF0000u), Vector2{0.0f, 0.0f}, 40.0f, 30.0f));
        mEntity->AddManagedGraphic(new Moravel::Graphics::Sprite(mTexture, 0, 0, 16, 16));
        mEntity->AddManagedGraphic(
            new Moravel::Graphics::Text("Lap 1/3", Moravel::Graphics::BuiltInFontName, 24.0f));
        AddEntity(mEntity);

        auto root = std::make_unique<SpinningNode>();
        root->AddChild(std::make_unique<SpinningNode>());
        root->AddChild(std::make_unique<SpinningNode>());
        Moravel::Core::SetRootNode(std::move(root));
    }

    void OnClose() override
    {
        Moravel::Core::SetRootNode(nullptr);
        RemoveAllEntities();
        Moravel::Graphics::theTextureManager.DestroyTexture(mTexture);
        GameScene::OnClose();
    }

    void OnUpdate(float deltaTime) override
    {
        GameScene::OnUpdate(deltaTime);
        mX = mX > 600.0f ? 0.0f : mX + 2.0f;
        mEntity->SetPosition(100.0f + mX, 200.0f);
        ImGui::Begin("Race");
        ImGui::Text("Frame %d, x %.1f", mFrames, static_cast<double>(mX));
        ImGui::End();
        ++mFrames;
    }

private:
    Moravel::Graphics::TextureHandle mTexture;
    Entity* mEntity = nullptr;
    float mX = 0.0f;
    int mFrames = 0;
};

// Counts from the start of the first counted pass to the start of the pass after the last one.
class FrameCounter : public Moravel::Application::ApplicationHandlerInterface
{
public:
    void OnRealtimeUpdate() override
    {
        ++mPasses;
        if (mCountedFrom < 0 && WarmedUp())
        {
            mCountedFrom = mPasses;
            CountGraphicsObjects(true);
            tCounting = true;
        }
        else if (mCountedFrom >= 0 && mPasses == mCountedFrom + kCountedFrames)
        {
            tCounting = false;
            CountGraphicsObjects(false);
            mCounted = kCountedFrames;
            GameApplication::MarkForClose();
        }
        else if (mCountedFrom < 0 && mPasses >= kMostWarmUpFrames)
        {
            GameApplication::MarkForClose();
        }
    }

    int mPasses = 0;
    int mCounted = 0;

private:
    // ImGui writes its window settings once, IniSavingRate seconds of its own clock after a window
    // first appears. The warm-up lasts past that write, so a fast machine does not take the one-time
    // save for a cost of every frame.
    bool WarmedUp() const
    {
        return mPasses >= kWarmUpFrames && ImGui::GetCurrentContext() != nullptr &&
               ImGui::GetTime() > static_cast<double>(ImGui::GetIO().IniSavingRate) + 1.0;
    }

    int mCountedFrom = -1;
};

void PrintTraces()
{
    const int traced = static_cast<int>(std::min<size_t>(sAllocations, kTracedAllocations));
    for (int index = 0; index < traced; ++index)
    {
        std::fprintf(stderr, "-- allocation %d of the counted frames:\n", index + 1);
        backtrace_symbols_fd(sTraces[index], sTraceDepths[index], 2);
    }
}

// One window per process: the scene runs in a child, which reports its counts on stderr and
// exits with 0 only when nothing was allocated or made.
void RunBusySceneChild()
{
    void* warm[1];
    backtrace(warm, 1);
    ImGui::SetAllocatorFunctions(CountedImGuiAlloc, FreeImGuiMemory, nullptr);
    Moravel::Game::Diagnostics::ToggleTools();

    FrameCounter counter;
    BusyScene scene;
    {
        GameApplication application(0, 640, 480, 0, false, &counter);
        GameScene::ChangeToScene(scene);
        application.RunGame(scene);
    }
    std::fprintf(stderr, "passes=%d counted=%d allocations=%zu graphics_objects=%zu\n", counter.mPasses,
                 counter.mCounted, sAllocations, sGraphicsObjects);
    PrintTraces();
    std::fflush(stderr);
    const bool ran = counter.mCounted == kCountedFrames;
    std::_Exit(ran && sAllocations == 0 && sGraphicsObjects == 0 ? 0 : 1);
}

TEST(FrameAllocation, ASteadySceneAllocatesNothingAndMakesNoGraphicsObjectPerFrame)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY")) << "needs an X display (run under scripts/lib/with-x-server.sh)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunBusySceneChild(), testing::ExitedWithCode(0), "counted=200 allocations=0 graphics_objects=0");
}

} // namespace
