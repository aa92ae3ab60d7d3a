// Feeds arbitrary text to the material file reader, loading it over an empty material and replacing it with
// one again, and checks the record and the textures it leaves. Textures and shaders need a GL context: run it
// under Xvfb.

#include "fuzz_scratch_folder.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "support/material_file_checks.h"
#include "support/test_gl_context.h"

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Kept to the very end: closing it at exit unloads the GL driver before the leak check can name it.
    static auto* context =
        new VantorraTest::TestGLContext(VantorraTest::TestGLContext::Profile::Core32, 64, 64);
    if (!context->IsValid())
    {
        std::fprintf(stderr, "material fuzzer: no GL context (%s); run it under xvfb-run\n", context->Error());
        std::abort();
    }
    mvImplementation::Renderer::SetLegacyOpenGL(false);
    mvImplementation::Renderer::InitializeBasicRenderer();
    Moravel::Graphics::theTextureManager.CreateGraphicsContext();
    Galvanor::Graphics::theShaderManager.CreateGraphicsContext();

    // The committed material fixtures name their images and shaders relative to the working directory.
    const std::string folder = VantorraFuzz::MakeScratchFolder("vantorra_material_fuzz");
    if (0 != chdir(folder.c_str()) || !VantorraTest::WriteMaterialFixtureFiles())
    {
        std::abort();
    }
    // The software GL driver compiles its code for the first textures and shaders, which takes seconds under
    // load: done here, outside the time limit of an input, with a material that names them all.
    const std::string warmUp = R"({"albedo_map": "albedo.png", "roughness_map": "tree_leaves.png",
        "vertex_shader": "material.vert", "fragment_shader": "material.frag"})";
    VantorraFuzz::StopIfBroken(VantorraTest::CheckMaterialReader(
        reinterpret_cast<const std::uint8_t*>(warmUp.data()), warmUp.size(), "warm_up_material.json"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckMaterialReader(data, size, "fuzzed_material.json"));
    return 0;
}
