// Feeds arbitrary text to the cutscene script reader as a script file, plays the cutscene for a few
// seconds of game time and draws it once. A broken script must be reported, never crash. Graphics need
// a GL context: run it under Xvfb.

#include "moravel/express/entities/mvx_cutscene_entity.h"
#include "moravel/game/mv_game_timer.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/test_gl_context.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace Renderer = mvImplementation::Renderer;
using MoravelExpress::Entities::Unstable::CutsceneEntity;

std::string& ScriptPath()
{
    static std::string path;
    return path;
}

// Writes the text as the script file, plays the cutscene for a few seconds of game time and draws it once.
void PlayScript(const std::uint8_t* data, std::size_t size)
{
    {
        std::ofstream script(ScriptPath(), std::ios::binary | std::ios::trunc);
        script.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // Parameters that hold markers of their own must come out as typed.
    CutsceneEntity cutscene(ScriptPath(), {"Player", "^0", "^1^1"});
    cutscene.Play((size % 2) == 0);
    for (int step = 0; step < 300; ++step)
    {
        cutscene.Simulate();
    }
    Renderer::Begin2D();
    cutscene.Render();
    Renderer::End2D();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Kept to the very end: closing it at exit unloads the GL driver before the leak check can name it.
    static auto* context =
        new VantorraTest::TestGLContext(VantorraTest::TestGLContext::Profile::Core32, 64, 64);
    if (!context->IsValid())
    {
        std::fprintf(stderr, "cutscene fuzzer: no GL context (%s); run it under xvfb-run\n",
                     context->Error());
        std::abort();
    }
    Renderer::SetLegacyOpenGL(false);
    Renderer::InitializeBasicRenderer();
    Moravel::Graphics::theTextureManager.CreateGraphicsContext();
    Moravel::Graphics::Text::CreateGraphicsContext();
    Moravel::Game::GameTimer::SetMillisecondsPerStep(10);

    char pattern[] = "/tmp/vantorra_cutscene_fuzz_XXXXXX";
    const int file = mkstemp(pattern);
    if (file < 0)
    {
        std::abort();
    }
    close(file);
    ScriptPath() = pattern;
    std::atexit([] { std::remove(ScriptPath().c_str()); });

    // The software GL driver compiles its code for the first textures, texts and draws, which takes seconds
    // under load: done here, outside the time limit of an input, with the committed script of every kind.
    std::ifstream warmUp("tests/fixtures/cutscenes/every_kind.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(warmUp)), std::istreambuf_iterator<char>());
    PlayScript(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PlayScript(data, size);
    return 0;
}
