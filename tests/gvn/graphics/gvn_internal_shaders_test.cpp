/*
 * Checks the engine's set of internal shader programs in two ways. The first tests look at the set
 * itself: build logs, source titles, default uniforms, and how loading, unloading, a new graphics
 * context and step-by-step building change the handles. The later ones draw a sphere with the lit
 * programs and compare pixels with ExpectedSurface, a model computed on the CPU from a
 * LightingInputs that must describe the same material, environment and switches as the draw. The
 * set and theShaderManager are shared by the tests, so a test that unloads the set also has it
 * built again before it ends.
 */
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "support/internal_shader_drawing.h"
#include "support/shader_drawing.h"
#include "support/sprite_drawing.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;
using gvnImplementation::kInternalShaderCount;
using VantorraTest::ExpectedSurface;
using VantorraTest::InternalShaderTest;
using VantorraTest::LightingInputs;
using VantorraTest::Vec3;

// The loops rely on the enumerators running from 0 to kInternalShaderCount - 1 without gaps.
InternalShader ShaderAt(int index)
{
    return static_cast<InternalShader>(index);
}

// Returns the log of a program or of a single shader stage, or an empty string when there is none.
// The flag must fit the object, as GL keeps separate queries for the two kinds.
std::string InfoLog(GLuint object, bool isProgram)
{
    GLint length = 0;
    isProgram ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length)
              : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing zero in the length, so a message of 5 characters reports 6, and no log
    // reports 0. At least one character is allocated so that &log[0] has something to point at.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    isProgram ? glGetProgramInfoLog(object, length, nullptr, &log[0])
              : glGetShaderInfoLog(object, length, nullptr, &log[0]);
    // Cuts the string at the first zero; otherwise the terminator would stay in it and an empty
    // log would not equal "".
    log.resize(std::strlen(log.c_str()));
    return log;
}

TEST_F(InternalShaderTest, EveryProgramBuildsWithoutACompilerOrLinkerMessage)
{
    // Fatal, because without a loaded set the loop would report the same cause once for each
    // program.
    ASSERT_TRUE(gvnImplementation::AreInternalShadersLoaded());
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        const GLuint program = theShaderManager.GetShaderProgram(GetInternalShader(ShaderAt(index)));
        ASSERT_NE(0u, program) << "program " << index;
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(GL_TRUE, linked) << "program " << index;
        // Stricter than the link status: a driver's warning about a program that links well also
        // fails the test.
        EXPECT_EQ("", InfoLog(program, true)) << "program " << index;
        GLuint shaders[3] = {0, 0, 0};
        GLsizei count = 0;
        // There is room for three names though two are expected, so an extra attached stage shows
        // up in the count and is not cut off unseen.
        glGetAttachedShaders(program, 3, &count, shaders);
        ASSERT_EQ(2, count) << "program " << index;
        for (GLsizei stage = 0; stage < count; ++stage)
        {
            EXPECT_EQ("", InfoLog(shaders[stage], false)) << "program " << index << " stage " << stage;
        }
    }
}

TEST_F(InternalShaderTest, EverySourceNamesItselfOnItsSecondLine)
{
    // Listed in the order of the InternalShader values, since the index of a pair is the number of
    // its program. A new program needs its pair at the matching place.
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"Sky Vertex Shader", "Sky Fragment Shader"},
        {"Grid Vertex Shader", "Grid Fragment Shader"},
        {"No Detail Vertex Shader", "No Detail Fragment Shader"},
        {"Low Detail Vertex Shader", "Low Detail Fragment Shader"},
        {"High Detail Vertex Shader", "High Detail Fragment Shader"},
        {"High Detail Vertex Shader", "High Detail Ambient Occlusion Fragment Shader"},
        {"Bloom Filter Vertex Shader", "Bloom Filter Fragment Shader"},
        {"Bloom Down Vertex Shader", "Bloom Down Fragment Shader"},
        {"Bloom Up Vertex Shader", "Bloom Up Fragment Shader"},
        {"Bloom Combine Vertex Shader", "Bloom Combine Fragment Shader"},
        {"Decal Shader", "Decal Shader"},
        {"Simple Copy Vertex Shader", "Simple Copy Fragment Shader"},
        {"Post Effects Vertex Shader", "Post Effects Fragment Shader"},
        {"Unstable/Test Animation Vertex Shader", "Unstable/Test Animation Fragment Shader"},
        {"Shadow Vertex Shader", "Shadow Fragment Shader"},
        {"Ambient Occlusion Vertex Shader", "Ambient Occlusion Fragment Shader"},
        {"Ambient Combine Vertex Shader", "Ambient Combine Fragment Shader"},
        {"Ambient Blur Vertex Shader", "Ambient Blur Fragment Shader"},
        {"Billboard Vertex Shader", "Billboard Fragment Shader"},
        {"Particle Vertex Shader", "Particle Fragment Shader"},
        {"Visualization Vertex", "Visualization Fragment"},
        {"Solid Shadow Vertex Shader", "Solid Shadow Fragment Shader"},
        {"Bloom Tile Rows Vertex Shader", "Bloom Tile Rows Fragment Shader"},
        {"Bloom Tile Mask Vertex Shader", "Bloom Tile Mask Fragment Shader"},
        {"Bloom Tile Runs Vertex Shader", "Bloom Tile Runs Fragment Shader"},
        {"Bloom Tile Buffer Rows Vertex Shader", "Bloom Tile Buffer Rows Fragment Shader"},
        {"Bloom Tile Pair Mask Vertex Shader", "Bloom Tile Pair Mask Fragment Shader"},
        {"Bloom Down Tiles Vertex Shader", "Bloom Down Tiles Fragment Shader"},
        {"Bloom Tile Black Vertex Shader", "Bloom Tile Black Fragment Shader"},
        {"Bloom Up Doubling Vertex Shader", "Bloom Up Doubling Fragment Shader"}};
    // Fatal, because the loop below indexes the titles by program number and a shorter list would
    // be read past its end.
    ASSERT_EQ(static_cast<size_t>(kInternalShaderCount), titles.size());
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        const gvnImplementation::InternalShaderTexts texts =
            gvnImplementation::MakeInternalShaderTexts(ShaderAt(index));
        // A find result of 0 means the text starts with these two lines. The title comes second
        // because the #version directive stands first.
        EXPECT_EQ(0u, texts.vertex.find("#version 150\n//GVN Internal " + titles[index].first + "\n"))
            << index;
        EXPECT_EQ(0u, texts.fragment.find("#version 150\n//GVN Internal " + titles[index].second + "\n"))
            << index;
    }
}

// The kind and values every live shader holds after a load.
struct DefaultUniform
{
    const char* name;
    std::vector<float> floats; // empty: an integer
    // Compared when floats is empty; in the float entries the 0 is a filler.
    int integer;
};

const float kI[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Has to stand between kI and kDefaults: objects at namespace scope in one file are built from top
// to bottom, and the table copies this vector.
const std::vector<float> kIdentity(kI, kI + 16);

// The floats are compared exactly, so a changed default in the loader needs the same literal here.
// For the sampler names the integer is a texture unit, for example 4 for sShadowTexture and 8 for
// sEnvironmentCubeTexture.
const std::vector<DefaultUniform> kDefaults = {
    {"uObjectToWorld", kIdentity, 0},
    {"uWorldToView", kIdentity, 0},
    {"uViewToProjection", kIdentity, 0},
    {"uObjectToProjection", kIdentity, 0},
    {"uObjectToView", kIdentity, 0},
    {"uIsHighDynamicRange", {}, 1},
    {"uIsAmbientOcclusionEnabled", {}, 1},
    {"uIsUsingTonemap", {}, 1},
    {"uCameraWhiteAndExposure", {4.0f, 4.25f, 4.5f, 1.5f}, 0},
    {"uSkyLuminance", {1.05f}, 0},
    {"uSkyTurbidity", {8.0f}, 0},
    {"uSkyReileigh", {1.25f}, 0},
    {"uInstancedRendering", {}, 0},
    {"uTotalViewportCount", {}, 1},
    {"uCurrentViewportIndex", {}, 0},
    {"sDepthTexture", {}, 0},
    {"sAmbientColorTexture", {}, 1},
    {"uMipLevel", {}, 0},
    {"uSurfaceMaps", {}, 1},
    {"uBlurDirection", {0.0f, 0.0f}, 0},
    {"uViewportSize", {0.0f, 0.0f}, 0},
    {"sEnvironmentCubeTexture", {}, 8},
    {"sShadowTexture", {}, 4},
    {"uShadowPoissonSamples", {}, 8},
    {"uShadowPoissonScales", {1500.0f, 2000.0f, 2250.0f, 2500.0f}, 0},
    {"uShadowNormalOffset", {0.05f, 0.05f, 0.05f, 0.05f}, 0},
    {"uShadowBias", {0.000137f, 0.000074f, 0.000305f, 0.001905f}, 0},
    {"uSunCameraView", kIdentity, 0},
    {"uSunLightDirection", {-0.447766751f, 0.373415232f, 0.812444329f, 0.422158539f}, 0},
    {"uSunLightColor", {1.0f, 1.0f, 1.0f, 1.0f}, 0},
    {"uAmbientLightColor", {1.0f, 1.0f, 1.0f, 1.0f}, 0},
    {"uMaterialColor", {1.0f, 1.0f, 1.0f, 1.0f}, 0},
    {"uMetalness", {1.0f}, 0},
    {"uRoughness", {1.0f}, 0},
    {"uNormalStrength", {1.0f}, 0},
    {"sAlbedoTexture", {}, 0},
    {"sMetalnessTexture", {}, 1},
    {"sRoughnessTexture", {}, 2},
    {"sNormalTexture", {}, 3}};

// The full list is expected of whatever shader is passed, bloom programs and a game's own shader
// included. A failed ASSERT leaves this helper but not the calling test, which goes on with its
// next shader; the label says which one failed.
void ExpectDefaults(const ShaderHandle& shader, const std::string& label)
{
    gvnImplementation::ShaderUniformTable* table = theShaderManager.GetUniformTable(shader);
    ASSERT_NE(nullptr, table) << label;
    for (const DefaultUniform& expected : kDefaults)
    {
        const gvnImplementation::UniformObject* object = table->Find(expected.name);
        ASSERT_NE(nullptr, object) << label << " " << expected.name;
        // An integer uniform is expected to report a count of 0, which is the size of its empty
        // floats vector.
        EXPECT_EQ(expected.floats.size(), object->GetCount()) << label << " " << expected.name;
        if (expected.floats.empty())
        {
            EXPECT_EQ(expected.integer, object->GetIntegerValue()) << label << " " << expected.name;
            continue;
        }
        // Copies the stored values so that the vectors can be compared as a whole, with no
        // tolerance.
        const std::vector<float> values(object->GetFloatValues(),
                                        object->GetFloatValues() + expected.floats.size());
        EXPECT_EQ(expected.floats, values) << label << " " << expected.name;
    }
}

TEST_F(InternalShaderTest, ALoadGivesEveryLiveShaderTheDefaultUniforms)
{
    // A shader of the game's own, made before the load, gets the values as well.
    const ShaderHandle own = MakeShader(VantorraTest::kMaterialColorFragmentShader);
    // Holds copies of the handles, so the load below can replace the set's own entries without
    // changing what is compared.
    std::vector<ShaderHandle> before;
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        before.push_back(GetInternalShader(ShaderAt(index)));
    }

    // Called on a set that is already loaded, which must lead to a full rebuild and not be
    // skipped.
    Galvanor::Graphics::LoadInternalShaders();
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        const ShaderHandle& handle = GetInternalShader(ShaderAt(index));
        ExpectDefaults(handle, "program " + std::to_string(index));
        // Every load builds new programs; the earlier ones stay in the cache.
        for (const ShaderHandle& earlier : before)
        {
            // Compared with the whole earlier set, not just the same slot, so a handle that moved
            // from one program to another is caught too.
            EXPECT_NE(earlier, handle) << index;
        }
        // The old handle still has to lead to a program, which shows that a reload does not delete
        // what earlier holders use.
        EXPECT_NE(0u, theShaderManager.GetShaderProgram(before[static_cast<size_t>(index)])) << index;
    }
    ExpectDefaults(own, "own shader");
}

TEST_F(InternalShaderTest, OnlyNineProgramsCountAsGraphicShaders)
{
    const InternalShader graphicShaders[] = {
        InternalShader::Sky,        InternalShader::NoDetail,      InternalShader::LowDetail,
        InternalShader::HighDetail, InternalShader::Shadow,        InternalShader::Billboard,
        InternalShader::Particle,   InternalShader::Visualization, InternalShader::Animation};
    int count = 0;
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        // True when the search finds the program in the list, since std::find returns the end for
        // a miss.
        const bool expected =
            std::end(graphicShaders) !=
            std::find(std::begin(graphicShaders), std::end(graphicShaders), ShaderAt(index));
        EXPECT_EQ(expected, gvnImplementation::IsInternalShader(GetInternalShader(ShaderAt(index)))) << index;
        count += expected ? 1 : 0;
    }
    // The count goes up once per program found in the list, so a name written twice there would
    // give 8 here.
    EXPECT_EQ(9, count);
    // Neither an invalid handle nor a working shader from outside the set may be taken for an
    // internal one.
    EXPECT_FALSE(gvnImplementation::IsInternalShader(Galvanor::Graphics::InvalidShaderHandle()));
    EXPECT_FALSE(gvnImplementation::IsInternalShader(MakeShader(VantorraTest::kMaterialColorFragmentShader)));
}

TEST_F(InternalShaderTest, AnUnloadGivesUpEightProgramsAndANewContextBuildsTheSetAgain)
{
    // Copied before the unload, because the set's own entry becomes invalid. The copy lets the
    // test ask afterwards whether the program itself is gone.
    const ShaderHandle sky = GetInternalShader(InternalShader::Sky);
    Galvanor::Graphics::UnloadInternalShaders();
    EXPECT_FALSE(gvnImplementation::AreInternalShadersLoaded());
    // These are the nine graphic shaders without Animation, whose program is expected to survive
    // the unload like that of BloomFilter.
    const InternalShader released[] = {InternalShader::Sky,       InternalShader::NoDetail,
                                       InternalShader::LowDetail, InternalShader::HighDetail,
                                       InternalShader::Shadow,    InternalShader::Billboard,
                                       InternalShader::Particle,  InternalShader::Visualization};
    for (InternalShader which : released)
    {
        EXPECT_FALSE(GetInternalShader(which).IsValid()) << static_cast<int>(which);
    }
    // A handle whose program has been released gives 0, so the unload must have freed the program
    // and not merely forgotten the handle.
    EXPECT_EQ(0u, theShaderManager.GetShaderProgram(sky));
    EXPECT_NE(0u, theShaderManager.GetShaderProgram(GetInternalShader(InternalShader::BloomFilter)));
    EXPECT_NE(0u, theShaderManager.GetShaderProgram(GetInternalShader(InternalShader::Animation)));

    // The new context is expected to build the set by itself, with no load call from here. This
    // also leaves the set complete for the tests that follow.
    theShaderManager.DestroyGraphicsContext();
    theShaderManager.CreateGraphicsContext();
    EXPECT_TRUE(gvnImplementation::AreInternalShadersLoaded());
    EXPECT_NE(0u, theShaderManager.GetShaderProgram(GetInternalShader(InternalShader::Sky)));
}

// A start-up that spreads its loading over frames: a new context leaves the set to it, and each call builds
// one program, the last with the defaults on every live shader (one made before included), as a load does.
TEST_F(InternalShaderTest, ASetLeftToTheCallerIsBuiltAProgramACallWithTheDefaultsAtTheEnd)
{
    // Sets the switch for the length of the test and resets it however the test ends; left on, it
    // would keep later contexts from building their set.
    struct LeftToCaller
    {
        LeftToCaller() { Galvanor::Graphics::LeaveInternalShadersToCaller(true); }
        ~LeftToCaller() { Galvanor::Graphics::LeaveInternalShadersToCaller(false); }
    } left;
    // The guard above must be in place before the context is created, since creation is the moment
    // when the set would be built.
    Galvanor::Graphics::UnloadInternalShaders();
    theShaderManager.DestroyGraphicsContext();
    theShaderManager.CreateGraphicsContext();
    EXPECT_FALSE(gvnImplementation::AreInternalShadersLoaded()) << "the new context built the set";
    EXPECT_FALSE(GetInternalShader(InternalShader::Sky).IsValid());

    const ShaderHandle own = MakeShader(VantorraTest::kMaterialColorFragmentShader);
    // A mixture: the slots freed by the unload hold invalid handles, the others still hold those
    // of the earlier build. Every newly built handle must differ from both kinds.
    std::vector<ShaderHandle> before;
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        before.push_back(GetInternalShader(ShaderAt(index)));
    }
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        const bool done = Galvanor::Graphics::BuildNextInternalShader();
        // True is due on the last call alone: with the 30 programs of the title list, calls 0 to
        // 28 return false and call 29 returns true.
        EXPECT_EQ(index + 1 == kInternalShaderCount, done) << "call " << index;
        EXPECT_EQ(done, gvnImplementation::AreInternalShadersLoaded()) << "call " << index;
        const ShaderHandle& built = GetInternalShader(ShaderAt(index));
        EXPECT_NE(0u, theShaderManager.GetShaderProgram(built)) << "call " << index;
        EXPECT_NE(before[static_cast<size_t>(index)], built) << "call " << index << " built nothing new";
        // The next slot must still hold its old handle, which proves that a call stops after one
        // program. The last call has no next slot to look at.
        if (index + 1 < kInternalShaderCount)
        {
            EXPECT_EQ(before[static_cast<size_t>(index + 1)], GetInternalShader(ShaderAt(index + 1)))
                << "call " << index << " built more than one program";
        }
    }
    // Checked after the loop, because the defaults come with the final call.
    for (int index = 0; index < kInternalShaderCount; ++index)
    {
        ExpectDefaults(GetInternalShader(ShaderAt(index)), "program " + std::to_string(index));
    }
    ExpectDefaults(own, "own shader");

    const ShaderHandle sky = GetInternalShader(InternalShader::Sky);
    // A further call on a finished set reports true again and must not rebuild; the unchanged Sky
    // handle shows that it did not.
    EXPECT_TRUE(Galvanor::Graphics::BuildNextInternalShader()) << "a loaded set has nothing left to build";
    EXPECT_EQ(sky, GetInternalShader(InternalShader::Sky));
}

// A sphere of radius 1 seen from +z, lit by the default sun, with an albedo map and a tint.
TEST_F(InternalShaderTest, HighDetailLightsASphereAsTheLightingModelSays)
{
    // The same value at each level makes the environment independent of roughness, so this test
    // does not depend on the choice of level. The model below uses the same 102 / 255 = 0.4.
    const VantorraTest::EnvironmentCube environment([](int) { return 102; });
    const Moravel::Graphics::TextureHandle albedo =
        VantorraTest::MakeTexture(4, 4, [](int, int) { return 0xFFC08040u; });
    // Colour values read alpha, red, green, blue from the top byte down, so this tint is red 0xFF,
    // green 0xD8, blue 0xB0. Vertex colours in meshes have red in the lowest byte instead.
    Galvanor::Graphics::Material material(Moravel::Graphics::Color(0xFFFFD8B0u), albedo);
    material.SetMetalness(0.3f);
    material.SetRoughness(0.6f);

    LightingInputs inputs;
    // The tint multiplies the map channel by channel: green is 0xD8 / 255 * 0x80 / 255, about
    // 0.425. The model takes the product because it knows nothing of the texture.
    inputs.albedo =
        Vec3{0xFF / 255.0 * 0xC0 / 255.0, 0xD8 / 255.0 * 0x80 / 255.0, 0xB0 / 255.0 * 0x40 / 255.0};
    inputs.metalness = 0.3;
    inputs.roughness = 0.6;
    inputs.environment = [](double) { return 102.0 / 255.0; };
    inputs.ambientOcclusion = false;
    inputs.highDynamicRange = false;

    // The switches must reach the programs before the sphere is drawn, and from the same inputs
    // that the model gets, or picture and expectation would describe different settings.
    SetLightingSwitches(inputs);
    DrawSphere(GetInternalShader(InternalShader::HighDetail), material);
    // The centre and four places around it, so that light, view and normal meet at different
    // angles.
    const int pixels[][2] = {{128, 128}, {96, 84}, {170, 150}, {60, 140}, {150, 200}};
    for (const auto& pixel : pixels)
    {
        const Vec3 expected = ExpectedSurface(inputs, pixel[0], pixel[1]);
        // Two steps of 255 are allowed for rounding and for the difference between the GPU's
        // floats and the model's doubles.
        EXPECT_TRUE(PixelMatches(pixel[0], pixel[1], expected, 2));
    }
    // Outside the sphere nothing is drawn.
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), 5, 5, 0, 0, 0, 0));
    Moravel::Graphics::theTextureManager.DestroyTexture(albedo);
}

// A floating-point scene target with the colour and the ambient light side by side, as the lit programs
// write them, and a depth buffer; bound while it lives.
class SceneTarget
{
public:
    SceneTarget(int width, int height) : mHeight(height)
    {
        // Made on a unit the texture manager leaves alone, so its record of bound textures stays true.
        glActiveTexture(GL_TEXTURE20);
        glGenTextures(2, mColours);
        for (GLuint texture : mColours)
        {
            glBindTexture(GL_TEXTURE_2D, texture);
            // Floating point keeps light values above 1 and finer steps than a byte. No filters
            // are set, because the textures are drawn into and read back but not sampled.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glGenRenderbuffers(1, &mDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &mFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, mFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColours[0], 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, mColours[1], 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, mDepth);
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        // A new framebuffer writes to its first attachment alone; without this call the ambient
        // output would be dropped.
        glDrawBuffers(2, buffers);
        // The framebuffer can be judged complete only after its attachments are in place. A
        // failure is reported without leaving the constructor, which cannot use a fatal assertion.
        EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        Moravel::Graphics::GLViewport::Set(0, 0, width, height);
        glClearColor(0, 0, 0, 0);
        // Clears both colour attachments, as the draw buffers are already chosen, so pixels
        // outside the sphere read as zero.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // Returns drawing to the default framebuffer first, then deletes the framebuffer before the
    // attachments it refers to.
    ~SceneTarget()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &mFramebuffer);
        glDeleteRenderbuffers(1, &mDepth);
        glDeleteTextures(2, mColours);
    }
    // A copy would delete the same GL names twice.
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;

    // The ambient light at pixel (x, y), counted from the top-left corner.
    Vec3 AmbientAt(int x, int y) const
    {
        // Reads from the bound framebuffer, so it has to be called while this target is still the
        // current one.
        float texel[4] = {0, 0, 0, 0};
        glReadBuffer(GL_COLOR_ATTACHMENT1);
        // GL counts rows from the bottom: in a target 256 high, row 84 from the top is row 171.
        // The read buffer goes back to the first attachment afterwards.
        glReadPixels(x, mHeight - 1 - y, 1, 1, GL_RGBA, GL_FLOAT, texel);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        return Vec3{texel[0], texel[1], texel[2]};
    }

private:
    // The first texture takes the colour, the second the ambient light.
    GLuint mColours[2] = {0, 0};
    GLuint mDepth = 0;
    GLuint mFramebuffer = 0;
    // Kept for turning a row counted from the top into GL's row.
    int mHeight;
};

// The environment's diffuse light goes to the second output whether or not ambient occlusion will darken it.
TEST_F(InternalShaderTest, HighDetailWritesTheEnvironmentDiffuseLightAsAmbient)
{
    // The brightness rises by 20 a level, from 80 at level 0 to 160 at level 4, so reading the
    // wrong level changes the result.
    const VantorraTest::EnvironmentCube environment([](int level) { return 80 + level * 20; });
    Galvanor::Graphics::Material material(Moravel::Graphics::Color(0xFFC08040u),
                                          Moravel::Graphics::TextureHandle::InvalidHandle());
    material.SetMetalness(0.2f);
    material.SetRoughness(0.8f);
    LightingInputs inputs;
    inputs.albedo = Vec3{0xC0 / 255.0, 0x80 / 255.0, 0x40 / 255.0};
    inputs.metalness = 0.2;
    inputs.roughness = 0.8;
    // Since the levels rise evenly, one formula covers the blend between two of them: level 1.5
    // gives 110 / 255. The clamp stands for the first and last level of the cube.
    inputs.environment = [](double level) { return (80 + std::min(std::max(level, 0.0), 4.0) * 20) / 255.0; };

    const int pixels[][2] = {{128, 128}, {96, 84}, {170, 150}};
    // The model is told of the switch as well, so both passes compare the ambient output with an
    // expectation made for that setting.
    for (bool occlusion : {true, false})
    {
        inputs.ambientOcclusion = occlusion;
        SetLightingSwitches(inputs);
        // Created before the draw, which then goes into it, and destroyed at the end of each pass,
        // so the second pass starts from cleared textures.
        const SceneTarget target(Context().Width(), Context().Height());
        DrawSphere(GetInternalShader(InternalShader::HighDetail), material);
        for (const auto& pixel : pixels)
        {
            Vec3 expected{0, 0, 0};
            // The ambient part comes back through the last argument; the returned surface colour
            // is not needed here.
            ExpectedSurface(inputs, pixel[0], pixel[1], &expected);
            const Vec3 actual = target.AmbientAt(pixel[0], pixel[1]);
            // The tolerance is about half a byte step (1 / 255 is 0.0039), which the
            // floating-point target makes possible.
            EXPECT_NEAR(expected.x, actual.x, 2e-3) << occlusion << " at " << pixel[0] << ", " << pixel[1];
            EXPECT_NEAR(expected.y, actual.y, 2e-3) << occlusion << " at " << pixel[0] << ", " << pixel[1];
            EXPECT_NEAR(expected.z, actual.z, 2e-3) << occlusion << " at " << pixel[0] << ", " << pixel[1];
            // Guards against an empty success, in which both the model and the program give black.
            EXPECT_GT(expected.x, 0.05);
        }
    }
}

// The cheaper programs: no normal map, a soft terminator for shadow, a fixed camera; Low Detail reads the
// environment map and No Detail does without.
TEST_F(InternalShaderTest, LowAndNoDetailLightASphereWithoutShadowMaps)
{
    const VantorraTest::EnvironmentCube environment([](int level) { return 60 + level * 30; });
    const Moravel::Graphics::TextureHandle albedo =
        VantorraTest::MakeTexture(4, 4, [](int, int) { return 0xFFC08040u; });
    Galvanor::Graphics::Material material(Moravel::Graphics::Color(0xFFFFD8B0u), albedo);
    material.SetMetalness(0.4f);
    material.SetRoughness(0.7f);

    LightingInputs inputs;
    inputs.albedo =
        Vec3{0xFF / 255.0 * 0xC0 / 255.0, 0xD8 / 255.0 * 0x80 / 255.0, 0xB0 / 255.0 * 0x40 / 255.0};
    inputs.metalness = 0.4;
    inputs.roughness = 0.7;
    inputs.environment = [](double level)
    {
        // Blends linearly between the two nearest levels, as trilinear filtering does: level 1.25
        // mixes 90 and 120 to 97.5 and returns 97.5 / 255. The minimum on the upper level keeps it
        // at 4 when the lower one is already 4.
        const double clamped = std::min(std::max(level, 0.0), 4.0);
        const int below = static_cast<int>(std::floor(clamped));
        const int above = std::min(below + 1, 4);
        const double fraction = clamped - below;
        return ((60 + below * 30) * (1.0 - fraction) + (60 + above * 30) * fraction) / 255.0;
    };
    // Neither program looks at these; they keep their own camera.
    inputs.exposure = 0.0;
    inputs.highDynamicRange = true;
    SetLightingSwitches(inputs);

    // Pairs each program with the branch of the model that predicts it.
    const std::pair<InternalShader, VantorraTest::LitProgram> programs[] = {
        {InternalShader::LowDetail, VantorraTest::LitProgram::LowDetail},
        {InternalShader::NoDetail, VantorraTest::LitProgram::NoDetail}};
    // The centre, lit places, the soft terminator (202, 160) and the shade beyond it.
    const int pixels[][2] = {{128, 128}, {96, 84}, {60, 140}, {202, 160}, {215, 175}};
    for (const auto& program : programs)
    {
        // Has to be set before ExpectedSurface is called, or the second program would be judged by
        // the first one's rules.
        inputs.program = program.second;
        // Removes the first program's sphere, so a second draw that failed could not pass on old
        // pixels.
        ClearDrawing();
        DrawSphere(GetInternalShader(program.first), material);
        for (const auto& pixel : pixels)
        {
            const Vec3 expected = ExpectedSurface(inputs, pixel[0], pixel[1]);
            EXPECT_TRUE(PixelMatches(pixel[0], pixel[1], expected, 3))
                << static_cast<int>(program.first) << " at " << pixel[0] << ", " << pixel[1];
        }
    }
    Moravel::Graphics::theTextureManager.DestroyTexture(albedo);
}

// Surfaces whose albedo alpha is below a quarter are cut out; the rest are drawn premultiplied.
TEST_F(InternalShaderTest, HighDetailCutsOutNearlyClearSurfaces)
{
    LightingInputs inputs;
    inputs.metalness = 0.0;
    inputs.roughness = 0.5;
    inputs.ambientOcclusion = true;
    inputs.highDynamicRange = false;
    SetLightingSwitches(inputs);

    // Alpha 0x33 is 51 / 255 = 0.2, below the limit of a quarter, so the centre must keep the
    // cleared value, alpha included.
    Galvanor::Graphics::Material clear(Moravel::Graphics::Color(0x33FFFFFFu),
                                       Moravel::Graphics::TextureHandle::InvalidHandle());
    clear.SetMetalness(0.0f);
    clear.SetRoughness(0.5f);
    DrawSphere(GetInternalShader(InternalShader::HighDetail), clear);
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), 128, 128, 0, 0, 0, 0));

    // The copy keeps metalness and roughness, so alpha is the one thing that differs between the
    // two draws.
    Galvanor::Graphics::Material faint = clear;
    // Alpha 0x4D is 77 / 255, about 0.302, just above the limit. No clear is needed before this
    // draw, because discarded fragments write neither colour nor depth.
    faint.SetTintColor(Moravel::Graphics::Color(0x4DFFFFFFu));
    DrawSphere(GetInternalShader(InternalShader::HighDetail), faint);
    // The model needs the alpha to give premultiplied colour.
    inputs.alpha = 0x4D / 255.0;
    EXPECT_TRUE(PixelMatches(128, 128, ExpectedSurface(inputs, 128, 128), 2));
}

// A material without maps of its own is lit with the stand-ins' texels (white and the flat normal) from a
// build of the program that reads none of the three maps; the same texels in maps of its own give the same
// picture from the build that reads them, and other texels another picture.
TEST_F(InternalShaderTest, WithoutMapsOfItsOwnAMaterialIsLitWithoutReadingTheStandIns)
{
    const VantorraTest::EnvironmentCube environment([](int) { return 102; });
    LightingInputs inputs;
    inputs.metalness = 0.3;
    inputs.roughness = 0.6;
    inputs.ambientOcclusion = false;
    inputs.highDynamicRange = false;
    SetLightingSwitches(inputs);
    // One handle serves all three draws, while the program behind it depends on the material drawn
    // last. That is why the program name is asked for again after a draw.
    const ShaderHandle& shader = GetInternalShader(InternalShader::HighDetail);
    Galvanor::Graphics::Material bare(Moravel::Graphics::Color(0xFFC08040u),
                                      Moravel::Graphics::TextureHandle::InvalidHandle());
    bare.SetMetalness(0.3f);
    bare.SetRoughness(0.6f);
    // In order: plain white, the flat normal, and a tilted normal. In the usual decoding 2c - 1,
    // red 0xC0 gives about 0.51 where the flat map's 0x7F gives nearly 0.
    const std::vector<Moravel::Graphics::TextureHandle> textures = {
        VantorraTest::MakeTexture(4, 4, [](int, int) { return 0xFFFFFFFFu; }),
        VantorraTest::MakeTexture(4, 4, [](int, int) { return 0xFF7F7FFFu; }),
        VantorraTest::MakeTexture(4, 4, [](int, int) { return 0xFFC07FA0u; })};

    DrawSphere(shader, bare);
    const std::vector<std::uint8_t> standIns = Context().ReadPixels();
    // Taken right after the bare draw, before another material can bring in the build that reads
    // the maps.
    const GLuint bareBuild = theShaderManager.GetShaderProgram(shader);
    for (const char* map : {"sMetalnessTexture", "sRoughnessTexture", "sNormalTexture"})
    {
        // GL returns -1 for a uniform that is not active, so this shows that the linked program
        // does not read the map.
        EXPECT_EQ(-1, glGetUniformLocation(bareBuild, map)) << map << " is read";
    }

    Galvanor::Graphics::Material same = bare;
    same.SetMetalnessTexture(textures[0]);
    same.SetRoughnessTexture(textures[0]);
    same.SetNormalTexture(textures[1]);
    ClearDrawing();
    DrawSphere(shader, same);
    const std::vector<std::uint8_t> ownMaps = Context().ReadPixels();
    // The same handle must now lead to a build that does read the normal map.
    EXPECT_NE(-1, glGetUniformLocation(theShaderManager.GetShaderProgram(shader), "sNormalTexture"));
    // Fatal, because the loop below uses one index for both pictures.
    ASSERT_EQ(standIns.size(), ownMaps.size());
    int lit = 0;
    int largest = 0;
    for (size_t at = 0; at < standIns.size(); ++at)
    {
        // Looks at the red byte of each pixel, so lit counts pixels, while largest takes in all
        // four bytes. The lit count keeps two blank pictures from passing as equal.
        lit += (at % 4 == 0 && standIns[at] > 0) ? 1 : 0;
        largest = std::max(largest, std::abs(static_cast<int>(standIns[at]) - static_cast<int>(ownMaps[at])));
    }
    EXPECT_GT(lit, 10000) << "the sphere is drawn";
    EXPECT_LE(largest, 1) << "the stand-ins' texels, known or read";

    Galvanor::Graphics::Material tilted = same;
    tilted.SetNormalTexture(textures[2]);
    ClearDrawing();
    DrawSphere(shader, tilted);
    const std::vector<std::uint8_t> tiltedPixels = Context().ReadPixels();
    int differing = 0;
    for (size_t at = 0; at < standIns.size(); ++at)
    {
        // Counts bytes, not pixels, so one pixel may add up to four. A step of more than 8 is well
        // beyond the rounding difference allowed above.
        differing += std::abs(static_cast<int>(standIns[at]) - static_cast<int>(tiltedPixels[at])) > 8 ? 1 : 0;
    }
    EXPECT_GT(differing, 1000) << "a normal map of its own tilts the light";
    for (const Moravel::Graphics::TextureHandle& texture : textures)
    {
        Moravel::Graphics::theTextureManager.DestroyTexture(texture);
    }
}

// The environment map's level of detail grows with roughness up to its last level, floor(log2(size)): a
// cube of 16 texels reads level 0.5 for a mirror, 0.5 + 4 (0.95 u)^2 for roughness u and level 4 beyond.
TEST_F(InternalShaderTest, RoughnessPicksTheEnvironmentLevelUpToTheLastOne)
{
    // Level L holds L / 4 in every channel, so the read value shows the level.
    const VantorraTest::EnvironmentCube environment([](int level) { return level * 255 / 4; });
    LightingInputs inputs;
    // A white metal has no diffuse part and the sun is black, so what remains is the reflected
    // environment.
    inputs.albedo = Vec3{1.0, 1.0, 1.0};
    inputs.metalness = 1.0;
    inputs.sunColor = Vec3{0.0, 0.0, 0.0};
    inputs.exposure = 2.0;
    inputs.ambientOcclusion = true;
    inputs.highDynamicRange = true;
    inputs.environment = [](double level)
    {
        // Uses the same truncated level values as the cube, so both sides agree exactly at whole
        // levels. Level 0.5 gives 31.5 / 255, halfway between 0 and 63.
        const double clamped = std::min(std::max(level, 0.0), 4.0);
        const int below = static_cast<int>(std::floor(clamped));
        const int above = std::min(below + 1, 4);
        const double fraction = clamped - below;
        return ((below * 255 / 4) * (1.0 - fraction) + (above * 255 / 4) * fraction) / 255.0;
    };
    SetLightingSwitches(inputs);

    // The three cases of the level rule: roughness 0 reads level 0.5; 0.7443 reads 0.5 + 4 *
    // 0.707^2 = 2.5; 1.0 would read 4.11 and is held at level 4.
    const double roughnesses[] = {0.0, 0.7443, 1.0};
    // Below what a colour can be, so the first roughness passes the comparison for growing
    // brightness.
    double previous = -1.0;
    for (double roughness : roughnesses)
    {
        inputs.roughness = roughness;
        Galvanor::Graphics::Material material(Moravel::Graphics::Color(0xFFFFFFFFu),
                                              Moravel::Graphics::TextureHandle::InvalidHandle());
        material.SetMetalness(1.0f);
        material.SetRoughness(static_cast<float>(roughness));
        ClearDrawing();
        DrawSphere(GetInternalShader(InternalShader::HighDetail), material);
        const Vec3 expected = ExpectedSurface(inputs, 128, 128);
        EXPECT_TRUE(PixelMatches(128, 128, expected, 2)) << "roughness " << roughness;
        // Rougher surfaces read higher, brighter levels here, so the change is visible.
        EXPECT_GT(expected.x, previous + 0.05) << "roughness " << roughness;
        // Each step has to be brighter than the one before by more than 0.05, which a program
        // stuck on one level could not match.
        previous = expected.x;
    }
}

} // namespace
