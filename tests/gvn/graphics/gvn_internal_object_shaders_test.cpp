/*
 * Draws small billboards, particles and squares through four of the internal shader programs,
 * reads the pixels back and checks their place, size and colour against values worked out in the
 * test. Instance records go from a float vector into a uniform buffer that InstanceBlock keeps
 * bound while it lives. A test then calls Begin, which pushes the program and sets camera,
 * transform and material, draws, and pops the program before it reads pixels. What Begin has set
 * may be replaced between Begin and the draw.
 */
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "support/internal_shader_drawing.h"

#include <GL/glew.h>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Galvanor::Graphics::ApplyMaterial;
using Galvanor::Graphics::ApplyTransformUniforms;
using Galvanor::Graphics::GetMaterial;
using Galvanor::Graphics::InvalidMaterialHandle;
using Galvanor::Graphics::Material;
using Galvanor::Graphics::Matrix4;
using Galvanor::Graphics::MeshHandle;
using Galvanor::Graphics::RegisterVisualMesh;
using Galvanor::Graphics::RenderMesh;
using Galvanor::Graphics::RenderMeshInstanced;
using Galvanor::Graphics::SetViewToProjection;
using Galvanor::Graphics::SetWorldToView;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using Galvanor::Graphics::UnregisterVisualMesh;
using gvnImplementation::GetInternalShader;
using gvnImplementation::InternalShader;

// Binding point that joins the program's block to the buffer. It differs from 0, where a block
// sits after linking and where the destructor puts it back.
constexpr int kBlockBinding = 1;
// The buffer is filled to this many records even when one is drawn, because a buffer smaller than
// the block a program declares gives undefined results. At 16 floats a record that makes 4096
// floats, or 16384 bytes.
constexpr int kRecordsPerBlock = 256;

// Per-instance records in a std140 block of the program: the first records as given, the rest zero.
class InstanceBlock
{
public:
    // The records come as one flat list of at most floatsPerRecord times 256 floats, since the
    // copy does no bounds check. The program name is fetched here once, so the shader must already
    // be built.
    InstanceBlock(const ShaderHandle& shader, const char* blockName, size_t floatsPerRecord,
                  const std::vector<float>& records)
        : mProgram(theShaderManager.GetShaderProgram(shader))
    {
        std::vector<float> data(floatsPerRecord * kRecordsPerBlock, 0.0f);
        std::copy(records.begin(), records.end(), data.begin());
        glGenBuffers(1, &mBuffer);
        glBindBuffer(GL_UNIFORM_BUFFER, mBuffer);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        mBlock = glGetUniformBlockIndex(mProgram, blockName);
        // An unknown or inactive block name yields GL_INVALID_INDEX. This is an EXPECT because a
        // fatal assertion returns from the function, which does not compile in a constructor.
        EXPECT_NE(GL_INVALID_INDEX, mBlock) << blockName;
        // The block's binding is state of the program, not of the buffer, so it would outlast this
        // object if the destructor did not reset it.
        glUniformBlockBinding(mProgram, mBlock, kBlockBinding);
        glBindBufferBase(GL_UNIFORM_BUFFER, kBlockBinding, mBuffer);
    }
    // Frees the binding point and the block before the buffer is deleted, so that the next
    // InstanceBlock, often made for the same program one loop turn later, starts from the same
    // state.
    ~InstanceBlock()
    {
        glBindBufferBase(GL_UNIFORM_BUFFER, kBlockBinding, 0);
        glBindBuffer(GL_UNIFORM_BUFFER, 0);
        glUniformBlockBinding(mProgram, mBlock, 0);
        glDeleteBuffers(1, &mBuffer);
    }
    // A copy would delete the same buffer name a second time.
    InstanceBlock(const InstanceBlock&) = delete;
    InstanceBlock& operator=(const InstanceBlock&) = delete;

private:
    GLuint mProgram;
    GLuint mBuffer = 0;
    GLuint mBlock = GL_INVALID_INDEX;
};

// Shared camera set-up and pixel helpers. Begin leaves the program pushed, so each test calls
// PopShader once it has drawn.
class ObjectProgramTest : public VantorraTest::InternalShaderTest
{
protected:
    // A camera at the origin looking down -z: at distance 5 the screen spans x and y from -1 to 1.
    void Begin(const ShaderHandle& shader)
    {
        theShaderManager.PushShader(shader);
        SetViewToProjection(VantorraTest::NarrowPerspective());
        SetWorldToView(Matrix4::Identity());
        ApplyTransformUniforms(Matrix4::Identity());
        // Tests that need another material or transform apply it after Begin, since this call and
        // the one before it overwrite earlier choices.
        ApplyMaterial(GetMaterial(InvalidMaterialHandle()), 0);
    }

    // Pixel of device point (x, y), counted from the top-left corner.
    int PixelX(float x)
    {
        // Maps -1..1 to 0..width: on a target 256 pixels wide, 0.5 gives 1.5 * 0.5 * 256 = 192. An
        // x of 1 gives the width itself, one past the last column.
        return static_cast<int>((x + 1.0f) * 0.5f * static_cast<float>(Context().Width()));
    }
    int PixelY(float y)
    {
        // Device y points up and rows count down, hence the subtraction: with 256 rows, 0.5 lands
        // on row 64.
        return static_cast<int>((1.0f - y) * 0.5f * static_cast<float>(Context().Height()));
    }

    bool IsDrawn(int x, int y)
    {
        // Values up to 10 count as background, so a shape drawn nearly black is reported as not
        // drawn. Alpha plays no part.
        const VantorraTest::Pixel pixel = Context().ReadPixel(x, y);
        return pixel.red > 10 || pixel.green > 10 || pixel.blue > 10;
    }

    // How many pixels of the row and of the column through (x, y) were drawn.
    int DrawnInRow(int y)
    {
        // Counts over the whole row, not one connected run, so it gives a width only while a
        // single shape crosses that row.
        int count = 0;
        for (int x = 0; x < Context().Width(); ++x)
        {
            count += IsDrawn(x, y) ? 1 : 0;
        }
        return count;
    }
    int DrawnInColumn(int x)
    {
        int count = 0;
        for (int y = 0; y < Context().Height(); ++y)
        {
            count += IsDrawn(x, y) ? 1 : 0;
        }
        return count;
    }
};

// One billboard's record: position, size, uvs, colour.
std::vector<float> BillboardRecord(float z, float width, float height, bool fixedOnScreen)
{
    // Four groups of four floats: the position with w 1, then width, height and the
    // fixed-on-screen flag, then uvs from (0, 0) to (1, 1), then opaque white. The total of 16 has
    // to agree with the record size given to InstanceBlock.
    return {0.0f, 0.0f, z,    1.0f, width, height, fixedOnScreen ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f,
            1.0f, 1.0f, 1.0f, 1.0f, 1.0f,  1.0f};
}

TEST_F(ObjectProgramTest, ABillboardFixedOnScreenKeepsItsPixelSizeAtAnyDistance)
{
    const ShaderHandle& shader = GetInternalShader(InternalShader::Billboard);
    // The defaults of a load leave uViewportSize at 0 by 0, so the real size has to be supplied
    // before the draw.
    theShaderManager.SetShaderUniformVector2(shader, "uViewportSize", static_cast<float>(Context().Width()),
                                             static_cast<float>(Context().Height()));
    GLuint vertexArray = 0;
    // The array stays empty, because the corners do not come from vertex attributes. A core
    // profile context still refuses to draw unless a vertex array is bound.
    glGenVertexArrays(1, &vertexArray);
    struct Case
    {
        float z;
        bool fixedOnScreen;
        float width;
        float height;
        int expectedWidth;
        int expectedHeight;
    };
    // Half a unit out of the 2 visible at distance 5 is a quarter of the width. The heights below
    // multiply before dividing, since Height / Width alone would truncate to 0 on a wide target.
    const int quarter = Context().Width() / 4;
    const std::vector<Case> cases = {
        // 64 x 32 fixed on screen spans half of that in pixels, near or far.
        {-5.0f, true, 64.0f, 32.0f, 32, 16},
        {-10.0f, true, 64.0f, 32.0f, 32, 16},
        // Half a world unit wide is a quarter of the screen at distance 5 and half that at distance 10.
        {-5.0f, false, 0.5f, 0.5f, quarter, quarter * Context().Height() / Context().Width()},
        {-10.0f, false, 0.5f, 0.5f, quarter / 2, quarter * Context().Height() / Context().Width() / 2}};
    for (const Case& c : cases)
    {
        ClearDrawing();
        // Made anew in each turn, so its destructor restores the bindings before the next case
        // uploads its record.
        const InstanceBlock block(shader, "Billboards", 16,
                                  BillboardRecord(c.z, c.width, c.height, c.fixedOnScreen));
        Begin(shader);
        // The draw below is a plain GL call and not one of the engine's render functions, so the
        // uniforms set so far are committed by hand, after Begin has set the last of them.
        theShaderManager.CommitUniforms();
        glBindVertexArray(vertexArray);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, 1);
        glBindVertexArray(0);
        theShaderManager.PopShader();
        // The billboard is centred on the view axis, so the middle row and column cross its full
        // width and height. One pixel of slack allows for edges that fall near pixel centres.
        EXPECT_NEAR(c.expectedWidth, DrawnInRow(PixelY(0.0f)), 1) << c.z << " " << c.fixedOnScreen;
        EXPECT_NEAR(c.expectedHeight, DrawnInColumn(PixelX(0.0f)), 1) << c.z << " " << c.fixedOnScreen;
    }
    glDeleteVertexArrays(1, &vertexArray);
}

// A depth map of zeros on the shadow unit that compares like a shadow map: everything behind depth 0 is dark.
class DarkShadowMap
{
public:
    DarkShadowMap()
    {
        const std::vector<float> depths(16 * 16, 0.0f);
        glGenTextures(1, &mTexture);
        // Unit 4 is the one the default uniforms give to sShadowTexture.
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 16, 16, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     depths.data());
        // With one level in the texture, the mipmapped default filter would leave it incomplete
        // and unusable for sampling.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A lookup now returns the result of reference <= stored depth. Against a stored 0, a
        // reference of 0.5 fails and reads as shadow.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        // Unit 0 is made active again here and in the destructor, so later texture calls do not
        // land on the shadow unit.
        glActiveTexture(GL_TEXTURE0);
    }
    ~DarkShadowMap()
    {
        glActiveTexture(GL_TEXTURE4);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(1, &mTexture);
    }
    DarkShadowMap(const DarkShadowMap&) = delete;
    DarkShadowMap& operator=(const DarkShadowMap&) = delete;

private:
    GLuint mTexture = 0;
};

// position (xyz, scale), rotation (none: the square keeps facing the camera), colour.
std::vector<float> ParticleRecord(float x, float y, float red, float green, float blue, float alpha)
{
    // At z -5 world x and y equal device coordinates. A scale of 0.4 makes the unit square reach
    // 0.2 to either side, from 0.3 to 0.7 around 0.5, so particles in different quarters do not
    // overlap.
    return {x, y, -5.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, red, green, blue, alpha};
}

TEST_F(ObjectProgramTest, ParticlesInFullShadowKeepTheirColourFloorAndNearlyClearOnesAreDropped)
{
    using namespace Galvanor::Core;
    const std::vector<MeshVertex> square = {{-0.5f, -0.5f, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                            {0.5f, -0.5f, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                            {-0.5f, 0.5f, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 1},
                                            {0.5f, 0.5f, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 1}};
    // Both triangles run counter-clockwise seen from +z and share the edge between vertices 1 and
    // 2.
    const MeshHandle mesh = theMeshManager.CreateMeshFromData(square, {0, 1, 2, 2, 1, 3}, 15);
    RegisterVisualMesh(mesh);
    const ShaderHandle& shader = GetInternalShader(InternalShader::Particle);

    std::vector<float> records;
    for (const std::vector<float>& record : {ParticleRecord(-0.5f, 0.5f, 0.5f, 0.25f, 1.0f, 1.0f),
                                             ParticleRecord(0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 0.04f),
                                             ParticleRecord(0.5f, -0.5f, 1.0f, 1.0f, 1.0f, 0.06f)})
    {
        // The position of a record in this flat list is its instance number. The coloured particle
        // goes first because the shadow part below draws one instance.
        records.insert(records.end(), record.begin(), record.end());
    }
    const InstanceBlock block(shader, "Particle", 12, records);
    Begin(shader);
    RenderMeshInstanced(mesh, 3);
    theShaderManager.PopShader();

    // Lit: colour to the power 1 / 2.23333, no exposure, no tone mapping.
    const double gamma = 1.0 / 2.23333;
    // For the first particle this expects 0.5 to become 187 and 0.25 to become 137, while full
    // blue stays at 255.
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), PixelX(-0.5f), PixelY(0.5f),
                                      static_cast<int>(std::lround(std::pow(0.5, gamma) * 255)),
                                      static_cast<int>(std::lround(std::pow(0.25, gamma) * 255)), 255));
    // Alpha 0.04 is dropped; 0.06 stays, the curve on its colour and then premultiplied.
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), PixelX(0.5f), PixelY(0.5f), 0, 0, 0));
    // White stays 1 under the curve, so the result is 0.06 * 255 = 15.3, rounded to 15.
    const int faint = static_cast<int>(std::lround(std::pow(1.0, gamma) * 0.06 * 255));
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), PixelX(0.5f), PixelY(-0.5f), faint, faint, faint));

    // The first cascade now covers the particles, and its map holds them all in shadow.
    ClearDrawing();
    const DarkShadowMap shadowMap;
    Matrix4 cascade = Matrix4::Identity();
    // Scales z by -0.1 and leaves x and y alone: the particles at z -5 get depth 0.5, behind the
    // zeros in the map, and stay inside the cascade's area.
    cascade.m[10] = -0.1f;
    theShaderManager.SetShaderUniformMatrix(shader, "uSunCameraProjection[0]", cascade.m, true);
    Begin(shader);
    RenderMeshInstanced(mesh, 1);
    theShaderManager.PopShader();
    // The factor 0.225 is applied in linear light, before the curve. The expected bytes are 96, 70
    // and 131, where the lit particle had 187, 137 and 255.
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), PixelX(-0.5f), PixelY(0.5f),
                                      static_cast<int>(std::lround(std::pow(0.5 * 0.225, gamma) * 255)),
                                      static_cast<int>(std::lround(std::pow(0.25 * 0.225, gamma) * 255)),
                                      static_cast<int>(std::lround(std::pow(0.225, gamma) * 255))));

    UnregisterVisualMesh(mesh);
    theMeshManager.DestroyMeshReference(mesh);
}

// A particle's angles turn its mesh by true rotations in radians, about x, then y, then z: a small square
// at (0.4, 0.2) lands where the rotation puts it, never at a mirror image.
TEST_F(ObjectProgramTest, ParticleRotationsTurnTheMeshWithoutMirroringIt)
{
    using namespace Galvanor::Core;
    // The centre (0.4, 0.2) lies off both axes and off the diagonal, so a mirrored or swapped axis
    // moves the square to a place where the checks notice it.
    const std::vector<MeshVertex> square = {{0.35f, 0.15f, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                            {0.45f, 0.15f, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                            {0.35f, 0.25f, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 1},
                                            {0.45f, 0.25f, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 1}};
    const MeshHandle mesh = theMeshManager.CreateMeshFromData(square, {0, 1, 2, 2, 1, 3}, 15);
    RegisterVisualMesh(mesh);
    const ShaderHandle& shader = GetInternalShader(InternalShader::Particle);
    const float pi = 3.14159265f;
    struct Case
    {
        float x, y, z; // angles
        float shownX, shownY;
    };
    // The last case fixes the order: turning about z first would give (-0.2, 0.4) and then (-0.2,
    // -0.4), not (0.2, 0.4). The single half turns show the back of the square, so the program
    // must be drawn without back-face culling.
    const Case cases[] = {
        {0, 0, 0, 0.4f, 0.2f},       // no turn
        {0, 0, pi / 2, -0.2f, 0.4f}, // a quarter turn about z takes +x to +y
        {pi, 0, 0, 0.4f, -0.2f},     // a half turn about x flips y (and z)
        {0, pi, 0, -0.4f, 0.2f},     // a half turn about y flips x (and z)
        {pi, 0, pi / 2, 0.2f, 0.4f}, // x first: (0.4, -0.2), then z: (0.2, 0.4)
    };
    for (const Case& c : cases)
    {
        ClearDrawing();
        const std::vector<float> record = {0, 0, -5.0f, 1.0f, c.x, c.y, c.z, 0, 1, 1, 1, 1};
        const InstanceBlock block(shader, "Particle", 12, record);
        Begin(shader);
        RenderMeshInstanced(mesh, 1);
        theShaderManager.PopShader();
        // One read of the whole picture, four bytes a pixel. On 256 pixels the side of 0.1 is 12.8
        // pixels, whose square is the expected 164; a second copy of the square would double the
        // count.
        const std::vector<std::uint8_t> pixels = Context().ReadPixels();
        int drawn = 0;
        for (size_t index = 0; index < pixels.size(); index += 4)
        {
            drawn += (pixels[index] > 10 || pixels[index + 1] > 10 || pixels[index + 2] > 10) ? 1 : 0;
        }
        // The square alone shows: 0.1 device units a side, about 13 pixels.
        EXPECT_NEAR(164, drawn, 40) << c.x << " " << c.y << " " << c.z;
        EXPECT_TRUE(IsDrawn(PixelX(c.shownX), PixelY(c.shownY))) << c.x << " " << c.y << " " << c.z;
        EXPECT_FALSE(IsDrawn(PixelX(-c.shownX), PixelY(c.shownY))) << "mirrored in x";
        EXPECT_FALSE(IsDrawn(PixelX(c.shownX), PixelY(-c.shownY))) << "mirrored in y";
    }

    UnregisterVisualMesh(mesh);
    theMeshManager.DestroyMeshReference(mesh);
}

// A square of side 0.4 around the origin facing +z, every corner in one colour.
Galvanor::Core::MeshHandle MakeSquare(Moravel::Core::uint32 colour)
{
    using namespace Galvanor::Core;
    // The mesh is returned registered, and the caller hands it to DestroySquare when done.
    const std::vector<MeshVertex> square = {{-0.2f, -0.2f, 0, 0, 0, 1, colour, 0, 0},
                                            {0.2f, -0.2f, 0, 0, 0, 1, colour, 1, 0},
                                            {-0.2f, 0.2f, 0, 0, 0, 1, colour, 0, 1},
                                            {0.2f, 0.2f, 0, 0, 0, 1, colour, 1, 1}};
    const MeshHandle mesh = theMeshManager.CreateMeshFromData(square, {0, 1, 2, 2, 1, 3}, 15);
    RegisterVisualMesh(mesh);
    return mesh;
}

void DestroySquare(const Galvanor::Core::MeshHandle& mesh)
{
    UnregisterVisualMesh(mesh);
    Galvanor::Core::theMeshManager.DestroyMeshReference(mesh);
}

TEST_F(ObjectProgramTest, TheShadowPassDrawsThroughTheCurrentCascadeAndSkipsCutOuts)
{
    const Galvanor::Core::MeshHandle square = MakeSquare(0xFFFFFFFFu);
    const ShaderHandle& shader = GetInternalShader(InternalShader::Shadow);
    // The square lies at z 0, in the plane of the camera itself, where the perspective cannot show
    // it. It becomes visible through these matrices alone, and its side tells which one was used.
    const Matrix4 left = Moravel::Math::CreateTranslationMatrix(-0.5f, 0.0f, 0.0f);
    const Matrix4 right = Moravel::Math::CreateTranslationMatrix(0.5f, 0.0f, 0.0f);
    theShaderManager.SetShaderUniformMatrix(shader, "uShadowMatrices[0]", left.m, true);
    theShaderManager.SetShaderUniformMatrix(shader, "uShadowMatrices[1]", right.m, true);
    // Index 1 selects the right-hand matrix, so the square must cover x from 0.3 to 0.7 and leave
    // the left half empty.
    theShaderManager.SetShaderUniform(shader, "uCurrentViewportIndex", 1);

    Begin(shader);
    RenderMesh(square);
    theShaderManager.PopShader();
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), PixelX(0.5f), PixelY(0.0f), 255, 255, 255));
    EXPECT_FALSE(IsDrawn(PixelX(-0.5f), PixelY(0.0f)));

    // A material alpha of 0.2 casts no shadow.
    ClearDrawing();
    Begin(shader);
    // Replaces the material Begin applied. The top byte of the colour is alpha: 0x33 / 255 = 0.2.
    ApplyMaterial(
        Material(Moravel::Graphics::Color(0x33FFFFFFu), Moravel::Graphics::TextureHandle::InvalidHandle()),
        0);
    RenderMesh(square);
    theShaderManager.PopShader();
    EXPECT_FALSE(IsDrawn(PixelX(0.5f), PixelY(0.0f)));

    // Goes back to the default index, because uniform values stay with the shared shader after
    // this test.
    theShaderManager.SetShaderUniform(shader, "uCurrentViewportIndex", 0);
    DestroySquare(square);
}

TEST_F(ObjectProgramTest, DebugLinesTakeTheirVertexColourToLinearLight)
{
    // Bytes red 0x99, green 0x66, blue 0x33.
    const Galvanor::Core::MeshHandle square = MakeSquare(0xFF336699u);
    const ShaderHandle& shader = GetInternalShader(InternalShader::Visualization);
    Begin(shader);
    // At distance 5 the square is where its coordinates say.
    ApplyTransformUniforms(Moravel::Math::CreateTranslationMatrix(0.0f, 0.0f, -5.0f));
    RenderMesh(square);
    theShaderManager.PopShader();
    // Expected bytes by a plain power of 2.2: 0x99 gives 83, 0x66 gives 34 and 0x33 gives 7. Three
    // different channels also reveal a swapped byte order.
    const auto linear = [](int byte)
    { return static_cast<int>(std::lround(std::pow(byte / 255.0, 2.2) * 255)); };
    EXPECT_TRUE(VantorraTest::PixelIs(Context(), PixelX(0.0f), PixelY(0.0f), linear(0x99), linear(0x66),
                                      linear(0x33)));
    EXPECT_FALSE(IsDrawn(PixelX(0.0f), PixelY(0.5f)));
    DestroySquare(square);
}

} // namespace
