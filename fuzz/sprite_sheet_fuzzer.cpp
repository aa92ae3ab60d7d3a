// Feeds arbitrary text to both sprite-sheet readers (the framework's own sheets and TexturePacker's) over a
// fixed texture, then draws and animates what a loaded sheet holds. Textures need a GL context: run it under
// Xvfb.

#include "fuzz_scratch_folder.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/image_file_checks.h"
#include "support/test_gl_context.h"

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Kept to the very end: closing it at exit unloads the GL driver before the leak check can name it.
    static auto* context =
        new VantorraTest::TestGLContext(VantorraTest::TestGLContext::Profile::Core32, 64, 64);
    if (!context->IsValid())
    {
        std::fprintf(stderr, "sprite sheet fuzzer: no GL context (%s); run it under xvfb-run\n",
                     context->Error());
        std::abort();
    }
    mvImplementation::Renderer::SetLegacyOpenGL(false);
    mvImplementation::Renderer::InitializeBasicRenderer();
    Moravel::Graphics::theTextureManager.CreateGraphicsContext();

    // The sheets name their texture relative to the working directory (and TexturePacker's to the sheet).
    const std::string folder = VantorraFuzz::MakeScratchFolder("vantorra_sheet_fuzz");
    if (0 != chdir(folder.c_str()) || !VantorraTest::WriteSheetTexture(VantorraTest::kSheetTextureName))
    {
        std::abort();
    }
    // The software GL driver compiles its code for the first texture and draw, which takes seconds under
    // load: done here, outside the time limit of an input, with a sheet of one sprite.
    const std::string warmUp = R"({"version": 2, "texture": "sheet.png", "sprite_width": 16,
        "sprite_height": 16, "sprites": [{"name": "warm", "x": 0, "y": 0}]})";
    VantorraFuzz::StopIfBroken(VantorraTest::CheckSpriteSheetReaders(
        reinterpret_cast<const std::uint8_t*>(warmUp.data()), warmUp.size()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckSpriteSheetReaders(data, size));
    return 0;
}
