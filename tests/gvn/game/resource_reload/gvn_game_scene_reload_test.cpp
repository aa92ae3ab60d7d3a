// The 3D scene's reload of what changed on disk, with the real managers on a real GL context: one file of
// each kind the scene reloads (an image, a shader stage, a material, a particle sheet and a mesh) is
// rewritten, and after one ReloadModifiedResources every holder sees the new content. Particle sheets load
// the game's particle texture by its path from the repository's root, so this binary works from there and
// keeps to itself (see support/particle_fixtures.h).

#include "gvn/core/gvn_mesh_file.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/game/gvn_game_scene.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/particle_fixtures.h"
#include "support/shader_drawing.h"
#include "support/sprite_drawing.h"

#include <GL/glew.h>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Galvanor::Core::MeshHandle;
using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::theParticleManager;
using Galvanor::Graphics::theShaderManager;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;

class EmptyScene : public Galvanor::Game::GameScene
{
public:
    EmptyScene() : GameScene(1.6f, false, 0.5f, 500.0f) {}
    void OnRenderPerspective() override { RenderSceneGraphics(); }
};

std::string FixedColourFragment(const char* rgb)
{
    return std::string("#version 150\nout vec4 finalFragColor;\nvoid main() { finalFragColor = vec4(") + rgb +
           ", 1.0); }\n";
}

// A mesh of the given triangles, all in the plane y = 0, as a binary mesh file.
bool SaveFlatMesh(const std::string& path, int triangles)
{
    std::vector<Galvanor::Core::MeshVertex> vertices;
    std::vector<Moravel::Core::uint32> indices;
    for (int triangle = 0; triangle < triangles; ++triangle)
    {
        const float x = static_cast<float>(triangle);
        for (const float corner : {0.0f, 1.0f, 2.0f})
        {
            indices.push_back(static_cast<Moravel::Core::uint32>(vertices.size()));
            vertices.push_back({x + (corner == 1.0f ? 1.0f : 0.0f), 0.0f, corner == 2.0f ? 1.0f : 0.0f, 0.0f,
                                1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f});
        }
    }
    const auto mesh = Galvanor::Core::MeshData::CreateFromVertexData(vertices, indices, 15, nullptr);
    return nullptr != mesh && Galvanor::Core::SaveMeshFile(*mesh, path, Galvanor::Core::kBinaryMeshFormat);
}

// Runs the writer, then moves the file's time a second past its last one, so the watcher sees the change
// however soon it follows.
void Rewrite(const std::string& path, const std::function<void()>& write)
{
    const std::filesystem::file_time_type before = std::filesystem::last_write_time(path);
    write();
    std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
}

std::vector<std::uint8_t> ReadTexels(const TextureHandle& texture)
{
    const int width = theTextureManager.GetTextureWidth(texture);
    const int height = theTextureManager.GetTextureHeight(texture);
    std::vector<std::uint8_t> texels(static_cast<size_t>(width * height * 4));
    glBindTexture(GL_TEXTURE_2D, theTextureManager.GetOpenGLTexture(texture));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    theTextureManager.BindTexture(TextureHandle::InvalidHandle());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

class GameSceneReloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mScope.Context().IsValid()) << mScope.Context().Error();
        gvnImplementation::CreateEngineGraphicsContexts();
        Galvanor::Graphics::LoadInternalShaders();
        mScene.reset(new EmptyScene());
    }

    void TearDown() override
    {
        mScene.reset();
        gvnImplementation::DestroyEngineGraphicsContexts();
    }

    // Fills a rectangle through the shader and reads its middle back.
    VantorraTest::Pixel DrawWith(const Galvanor::Graphics::ShaderHandle& shader)
    {
        mScope.ClearScreen();
        mvImplementation::Renderer::Begin2D();
        glDisable(GL_CULL_FACE);
        theShaderManager.BindShader(shader);
        theShaderManager.CommitUniforms();
        VantorraTest::FillRectangle3D(0.0f, 0.0f, 20.0f, 20.0f);
        const VantorraTest::Pixel pixel = mScope.Context().ReadPixel(10, 10);
        theShaderManager.BindShader(Galvanor::Graphics::InvalidShaderHandle());
        mvImplementation::Renderer::End2D();
        return pixel;
    }

    // Made first: it moves to the repository's root before the graphics context loads anything.
    VantorraTest::ParticleSheetFiles mSheets;
    VantorraTest::ScratchFolder mFolder;
    VantorraTest::GraphicsContextScope mScope;
    std::unique_ptr<EmptyScene> mScene;
};

TEST_F(GameSceneReloadTest, OneReloadBringsInEveryKindOfChangedFile)
{
    // Whatever the run so far left changed is taken in first, so only this test's files change below.
    {
        VantorraTest::StandardOutputCapture quiet;
        mScene->ReloadModifiedResources();
        quiet.Finish();
    }

    const std::string image = mFolder.File("picture.png");
    ASSERT_TRUE(VantorraTest::WritePngFile(image, 2, 2, [](int, int) { return 0xFFFF0000u; }));
    const TextureHandle texture = theTextureManager.CreateTextureFromFile(image, false);

    const std::string vertex = mFolder.File("placing.vert");
    const std::string fragment = mFolder.File("colour.frag");
    std::ofstream(vertex) << VantorraTest::kPlacingVertexShader;
    std::ofstream(fragment) << FixedColourFragment("1.0, 0.0, 0.0");
    const Galvanor::Graphics::ShaderHandle shader =
        theShaderManager.CreateShaderFromFiles(vertex, fragment, "");
    const VantorraTest::Pixel red = DrawWith(shader);
    EXPECT_EQ(255, red.red);
    EXPECT_EQ(0, red.green);

    const std::string materialFile = mFolder.File("surface.json");
    std::ofstream(materialFile) << R"({"roughness": 0.5})";
    const Galvanor::Graphics::Material& material =
        Galvanor::Graphics::GetMaterial(Galvanor::Graphics::LoadMaterial(materialFile));

    const std::string sheetName = VantorraTest::ParticleSheetFiles::UniqueSheetName();
    const std::string sheet = mSheets.WriteSimple("sheet.json", "\"life_time\": 100", "\"life_time\": 100");
    ASSERT_TRUE(theParticleManager.LoadParticleSheet(sheetName, sheet));

    // Two holders of one mesh, as four wheels share theirs.
    const std::string meshFile = mFolder.File("shape.msh");
    ASSERT_TRUE(SaveFlatMesh(meshFile, 2));
    const MeshHandle mesh = theMeshManager.CreateMeshFromFile(meshFile);
    Galvanor::Graphics::RegisterVisualMesh(mesh);
    Galvanor::Graphics::RegisterVisualMesh(mesh);
    Galvanor::Graphics::VisualMesh* visual = Galvanor::Graphics::GetVisualMesh(mesh);
    ASSERT_NE(nullptr, visual);
    EXPECT_EQ(6u, visual->GetIndexCount());

    Rewrite(image, [&] { VantorraTest::WritePngFile(image, 4, 1, [](int, int) { return 0xFF0000FFu; }); });
    Rewrite(fragment, [&] { std::ofstream(fragment) << FixedColourFragment("0.0, 1.0, 0.0"); });
    Rewrite(materialFile, [&] { std::ofstream(materialFile) << R"({"roughness": 0.75})"; });
    Rewrite(sheet, [&] { mSheets.WriteSimple("sheet.json", "\"life_time\": 200", "\"life_time\": 300"); });
    Rewrite(meshFile, [&] { SaveFlatMesh(meshFile, 3); });
    {
        VantorraTest::StandardOutputCapture quiet;
        mScene->ReloadModifiedResources();
        quiet.Finish();
    }

    EXPECT_EQ(4, theTextureManager.GetTextureWidth(texture));
    EXPECT_EQ((std::vector<std::uint8_t>{0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}),
              ReadTexels(texture));

    const VantorraTest::Pixel green = DrawWith(shader);
    EXPECT_EQ(0, green.red);
    EXPECT_EQ(255, green.green);

    EXPECT_EQ(0.75f, material.GetRoughness());

    EXPECT_EQ(300u, theParticleManager.GetEmitterDefinition(sheetName, "e").lifeTime);
    EXPECT_EQ(nullptr, theParticleManager.FindSheet("___galvanor_hotload_sheet___"));

    // Both holders keep their registration, and the buffers hold the new triangles.
    ASSERT_EQ(visual, Galvanor::Graphics::GetVisualMesh(mesh));
    EXPECT_EQ(2, visual->GetRegistrationCount());
    EXPECT_TRUE(visual->IsBuilt());
    EXPECT_EQ(9u, visual->GetIndexCount());
    GLint indexBytes = 0;
    glBindBuffer(GL_ARRAY_BUFFER, visual->GetIndexBuffer());
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &indexBytes);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(static_cast<GLint>(9 * sizeof(Moravel::Core::uint32)), indexBytes);

    Galvanor::Graphics::UnregisterVisualMesh(mesh);
    Galvanor::Graphics::UnregisterVisualMesh(mesh);
    theMeshManager.DestroyMeshReference(mesh);
    theShaderManager.DestroyShader(shader);
    theTextureManager.DestroyTexture(texture);
}

} // namespace
