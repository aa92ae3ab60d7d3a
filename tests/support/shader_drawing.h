#pragma once

// Helpers for tests of the engine's shaders: shader files in a scratch folder, rectangles drawn through
// whatever program is current, and pixel checks with a tolerance.

#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_types.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/test_gl_context.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace VantorraTest
{

// Vertex colours packed as bytes red, green, blue, alpha (little-endian), all opaque.
constexpr Moravel::Core::uint32 kRed = 0xFF0000FFu;
constexpr Moravel::Core::uint32 kGreen = 0xFF00FF00u;
constexpr Moravel::Core::uint32 kBlue = 0xFFFF0000u;

// A vertex stage that places vsPosition with the renderer's "uObjectToProjection" and passes vsColor on,
// and a fragment stage that paints "uMaterialColor" times that colour.
extern const char* const kPlacingVertexShader;
extern const char* const kMaterialColorFragmentShader;

// Writes text files into a private folder that goes with the object.
class ShaderFolder
{
public:
    // The path of the written file. Each write moves the file's modification time one second past its last
    // one, so a file watcher sees every rewrite however quickly it follows.
    std::string Write(const std::string& name, const std::string& text);
    std::string Path(const std::string& name) const { return mFolder.File(name); }

private:
    ScratchFolder mFolder;
};

// Two triangles from (left, top) to (right, bottom) at z = 0 through the current program, with the
// vertex colour packed as bytes red, green, blue, alpha.
void FillRectangle3D(float left, float top, float right, float bottom,
                     Moravel::Core::uint32 colour = 0xFFFFFFFF);

// Each channel within the tolerance.
::testing::AssertionResult PixelIs(const TestGLContext& context, int x, int y, int red, int green, int blue,
                                   int tolerance = 2);

// A test that draws through the shader manager: a graphics context, 2D drawing begun (without face
// culling) and a shader manager whose graphics context exists. By default the manager is the test's own,
// so its context count starts at 1 whatever ran before; UseGlobalShaderManager switches to
// theShaderManager (call it in the derived fixture's constructor). Shaders made through MakeShader are
// destroyed after the test, and the renderer's own program is current again.
class ShaderDrawingTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void UseGlobalShaderManager() { mManager = &Galvanor::Graphics::theShaderManager; }
    Galvanor::Graphics::ShaderManager& Manager() { return *mManager; }
    const TestGLContext& Context() { return mScope.Context(); }

    // From files written into the folder; "" for the default placing vertex stage.
    Galvanor::Graphics::ShaderHandle MakeShader(const std::string& fragmentSource,
                                                const std::string& vertexSource = "");
    // Binds, commits and fills the rectangle.
    void DrawWith(const Galvanor::Graphics::ShaderHandle& shader, float left, float top, float right,
                  float bottom);

    GraphicsContextScope mScope;
    ShaderFolder mFiles;

private:
    Galvanor::Graphics::ShaderManager mOwnManager;
    Galvanor::Graphics::ShaderManager* mManager = &mOwnManager;
    std::vector<Galvanor::Graphics::ShaderHandle> mShaders;
    int mFileCount = 0;
};

} // namespace VantorraTest
