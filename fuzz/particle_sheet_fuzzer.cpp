// Feeds arbitrary text to the particle sheet reader, checks what it accepts, hot-reloads it into the
// program's particle manager and runs its emitters for a few frames. The particle texture needs a GL context:
// run it under Xvfb, from the repository's root, where the game's sheet finds its meshes and texture.

#include "fuzz_scratch_folder.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/particle_sheet_checks.h"
#include "support/test_gl_context.h"

#include <fstream>
#include <iterator>

namespace
{

std::string& SheetPath()
{
    static std::string path;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Kept to the very end: closing it at exit unloads the GL driver before the leak check can name it.
    static auto* context =
        new VantorraTest::TestGLContext(VantorraTest::TestGLContext::Profile::Core32, 64, 64);
    if (!context->IsValid())
    {
        std::fprintf(stderr, "particle sheet fuzzer: no GL context (%s); run it under xvfb-run\n",
                     context->Error());
        std::abort();
    }
    mvImplementation::Renderer::SetLegacyOpenGL(false);
    mvImplementation::Renderer::InitializeBasicRenderer();
    Moravel::Graphics::theTextureManager.CreateGraphicsContext();
    SheetPath() = VantorraFuzz::MakeScratchFolder("vantorra_particle_fuzz") + "/fuzzed_particles.json";
    // The software GL driver compiles its code for the first texture, which takes seconds under load: done
    // here, outside the time limit of an input, with the game's sheet.
    std::ifstream gameSheet("data/particles.json", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(gameSheet)), std::istreambuf_iterator<char>());
    VantorraFuzz::StopIfBroken(VantorraTest::CheckParticleSheetReader(
        reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), SheetPath()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckParticleSheetReader(data, size, SheetPath()));
    return 0;
}
