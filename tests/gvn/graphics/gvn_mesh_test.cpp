/*
 * Draws meshes and measures what their graphics side keeps. Mesh data lives with the process-wide
 * mesh manager; registering a mesh builds its GL buffers and bounds, and a VisualMeshHandle holds
 * both the mesh and one registration. The usual order is to make a mesh, give it to a handle and
 * then drop the creator's reference, so that the handle's end frees everything. Buffers and
 * measurements show the data as it stood at registration and follow later edits after a rebuild or
 * a new record.
 */
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "gvn/graphics/implementation/gvy_uniform_buffer.h"
#include "support/instanced_colour_shader.h"
#include "support/report_recorder.h"
#include "support/shader_drawing.h"

#include <GL/glew.h>
#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Core::MeshData;
using Galvanor::Core::MeshHandle;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::GetVisualMesh;
using Galvanor::Graphics::IsVisualMeshRegistered;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using Galvanor::Graphics::VisualMesh;
using Galvanor::Graphics::VisualMeshHandle;
using Moravel::Math::Matrix4;
using VantorraTest::kGreen;
using VantorraTest::PixelIs;
using VantorraTest::ReportRecorder;
namespace Graphics = Galvanor::Graphics;

// A square from -1 to 1 in x and y.
MeshHandle MakeSquareMesh(Moravel::Core::uint32 colour = kGreen)
{
    const std::vector<MeshVertex> vertices = {{-1, -1, 0, 0, 0, 1, colour, 0, 0},
                                              {1, -1, 0, 0, 0, 1, colour, 1, 0},
                                              {-1, 1, 0, 0, 0, 1, colour, 0, 1},
                                              {1, 1, 0, 0, 0, 1, colour, 1, 1}};
    // The new mesh comes with a reference that belongs to the caller, who has to give it back with
    // DestroyMeshReference once a handle holds the mesh.
    return theMeshManager.CreateMeshFromData(vertices, {0, 2, 1, 2, 3, 1}, 15);
}

// The square scaled to half size 10 around (x, y) in pixels.
Matrix4 PlaceAt(float x, float y)
{
    // Elements 12 and 13 carry the shift, which the scale does not touch. At (50, 40) the corner
    // (-1, -1) lands on (40, 30) and (1, 1) on (60, 50).
    Matrix4 placement = Moravel::Math::CreateScaleMatrix(10, 10, 1);
    placement.m[12] = x;
    placement.m[13] = y;
    return placement;
}

// Reads the vertex array that is bound at the time, so the mesh asked about has to be bound first.
GLint AttributeState(GLuint location, GLenum state)
{
    GLint value = 0;
    glGetVertexAttribiv(location, state, &value);
    return value;
}

// Shows bone bytes as colour: bytes 0 and 3 of the indices go to red and green, byte 1 of the
// weights to blue. Dividing by 255 lets the pixel read back as the byte itself. The inputs are
// uint, so the attributes must be fed as integers.
const char* const kBoneVertex = R"glsl(#version 150
#include "gvn_shader_api.vert"
in vec3 vsPosition;
in uint vsBoneIndices;
in uint vsBoneWeights;
out vec4 colour;
void main()
{
    gl_Position = vec4(vsPosition, 1.0) * uObjectToProjection;
    colour = vec4(float(vsBoneIndices & 255u), float((vsBoneIndices >> 24) & 255u), float(vsBoneWeights >> 8 & 255u),
                  255.0) / 255.0;
}
)glsl";

// Meshes draw with the process-wide manager's bound shader.
class VisualMeshTest : public VantorraTest::ShaderDrawingTest
{
protected:
    VisualMeshTest() { UseGlobalShaderManager(); }

    void SetUp() override
    {
        VantorraTest::ShaderDrawingTest::SetUp();
        Graphics::CreateMeshGraphicsContext();
        // Counted before a test asks for a built-in mesh. Those are made on first request, so the
        // same number has to come back once the context has gone.
        mLiveMeshes = gvnImplementation::GetLiveMeshCount();
    }

    void TearDown() override
    {
        Graphics::DestroyMeshGraphicsContext();
        // Every mesh a test made went with its last holder, the built-in ones with the context.
        EXPECT_EQ(mLiveMeshes, gvnImplementation::GetLiveMeshCount());
        VantorraTest::ShaderDrawingTest::TearDown();
    }

    ShaderHandle MakeWhiteShader(const std::string& vertex = "")
    {
        const ShaderHandle shader = MakeShader(VantorraTest::kMaterialColorFragmentShader, vertex);
        theShaderManager.SetShaderUniformVector4(shader, "uMaterialColor", 1, 1, 1, 1);
        return shader;
    }

    // The caller has to have pushed a shader. Push and pop keep the placement to this one draw, so
    // placements do not add up.
    void DrawAt(const MeshHandle& mesh, float x, float y)
    {
        Graphics::PushMatrix();
        Graphics::MultiplyMatrix(PlaceAt(x, y));
        Graphics::RenderMesh(mesh);
        Graphics::PopMatrix();
    }

    size_t mLiveMeshes = 0;
};

TEST_F(VisualMeshTest, AMeshDrawsWithAShaderFromFiles)
{
    VisualMeshHandle square(MakeSquareMesh());
    theMeshManager.DestroyMeshReference(square);
    theShaderManager.PushShader(MakeWhiteShader());
    DrawAt(square, 50, 40);
    theShaderManager.PopShader();
    // The square covers x 40 to 60 and y 30 to 50. Two points lie just inside opposite corners,
    // the other two lie 2 pixels past an edge.
    EXPECT_TRUE(PixelIs(Context(), 42, 32, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 57, 47, 0, 255, 0));
    EXPECT_TRUE(PixelIs(Context(), 62, 40, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 50, 28, 0, 0, 0));
}

TEST_F(VisualMeshTest, HoldersOfOneMeshShareOneUpload)
{
    const MeshHandle mesh = MakeSquareMesh();
    GLuint vertexArray = 0;
    {
        VisualMeshHandle first(mesh);
        theMeshManager.DestroyMeshReference(mesh);
        {
            // A second handle adds a registration but no second upload. The end of its scope takes
            // the registration back and must not delete the array.
            VisualMeshHandle second(first);
            ASSERT_NE(nullptr, GetVisualMesh(mesh));
            EXPECT_EQ(2, GetVisualMesh(mesh)->GetRegistrationCount());
            vertexArray = GetVisualMesh(mesh)->GetVertexArray();
            EXPECT_TRUE(glIsVertexArray(vertexArray));
        }
        EXPECT_EQ(1, GetVisualMesh(mesh)->GetRegistrationCount());
        EXPECT_TRUE(glIsVertexArray(vertexArray));
        // Assigning the mesh already held changes nothing.
        first.Assign(mesh);
        EXPECT_EQ(1, GetVisualMesh(mesh)->GetRegistrationCount());
    }
    EXPECT_FALSE(IsVisualMeshRegistered(mesh));
    EXPECT_FALSE(glIsVertexArray(vertexArray));
}

TEST_F(VisualMeshTest, RegisteringAgainRebuildsFromTheCurrentDataOnlyForANewRecord)
{
    VisualMeshHandle held(MakeSquareMesh());
    theMeshManager.DestroyMeshReference(held);
    // Reads the first float of the vertex buffer back from GL, which is the x of vertex 0 as
    // uploaded, whatever the mesh data says by now.
    auto firstUploadedX = [&]
    {
        float x = 0;
        glBindBuffer(GL_ARRAY_BUFFER, GetVisualMesh(held)->GetVertexBuffer());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(float), &x);
        return x;
    };
    theMeshManager.GetMesh(held)->vertices[0].x = -0.5f;
    // The registrations go from the handle's 1 to 2, 1 and 2 again. They do not reach 0, so the
    // record lives on with its old buffers and -1.
    Graphics::RegisterVisualMesh(held);
    Graphics::UnregisterVisualMesh(held);
    Graphics::RegisterVisualMesh(held);
    EXPECT_EQ(-1.0f, firstUploadedX()) << "a second registration kept the old buffers";
    Graphics::UnregisterVisualMesh(held);

    // This gives up the handle's own registration, and the record goes at 0. The mesh data stays,
    // so the next call builds new buffers from it and restores the registration that the handle
    // gives back at its end.
    Graphics::UnregisterVisualMesh(held);
    Graphics::RegisterVisualMesh(held);
    EXPECT_EQ(-0.5f, firstUploadedX());
}

// The smallest vertex alpha, kept from the registration as the bounds are, follows a rebuild from changed
// data; a mesh that is not registered has none to give.
TEST_F(VisualMeshTest, TheSmallestVertexAlphaIsMeasuredAtRegistrationAndRebuild)
{
    VisualMeshHandle held(MakeSquareMesh());
    theMeshManager.DestroyMeshReference(held);
    EXPECT_FLOAT_EQ(1.0f, Graphics::GetVisualMeshMinimumVertexAlpha(held));

    MeshData* data = theMeshManager.GetMesh(held);
    // The top byte is alpha: 0x40 is 64, so the rebuild has to give 64/255.
    data->vertices[2].color = 0x4000FF00u;
    data->vertices[3].x = 3.0f;
    EXPECT_FLOAT_EQ(1.0f, Graphics::GetVisualMeshMinimumVertexAlpha(held)) << "measured when registered";
    Graphics::RebuildVisualMesh(held);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, Graphics::GetVisualMeshMinimumVertexAlpha(held));
    // The bounding sphere follows the rebuild too: it reaches the moved corner.
    Moravel::Math::Vector3 centre;
    float radius = 0.0f;
    ASSERT_TRUE(Graphics::GetVisualMeshBounds(held, centre, radius));
    EXPECT_GE(radius + 1e-4f, std::hypot(3.0f - centre.x, 1.0f - centre.y));

    const MeshHandle unregistered = MakeSquareMesh();
    EXPECT_FLOAT_EQ(0.0f, Graphics::GetVisualMeshMinimumVertexAlpha(unregistered));
    theMeshManager.DestroyMeshReference(unregistered);
}

// Two triangles to a part, in drawing order; the last part may be a single triangle. Measured at registration
// and again at a rebuild; an index that names no vertex leaves the parts unknown.
TEST_F(VisualMeshTest, ThePartBoundsHoldEveryTwoTrianglesInDrawingOrder)
{
    std::vector<MeshVertex> vertices;
    for (int index = 0; index < 8; ++index)
    {
        // Vertex i lies at (i, 2i, -i), so a box tells directly which vertices went into it: its
        // smallest and largest x are the lowest and highest index in the part.
        const float x = static_cast<float>(index);
        vertices.push_back(MeshVertex{x, x * 2.0f, -x, 0, 0, 1, kGreen, 0, 0});
    }
    // Five triangles: (0 1 2) (3 4 5) | (6 7 0) (1 1 1) | (7 6 7).
    VisualMeshHandle held(
        theMeshManager.CreateMeshFromData(vertices, {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 1, 1, 7, 6, 7}, 15));
    theMeshManager.DestroyMeshReference(held);
    ASSERT_EQ(2u, VisualMesh::kTrianglesPerPart);
    const std::vector<Graphics::AxisAlignedBox>* parts = Graphics::GetVisualMeshPartBounds(held);
    ASSERT_NE(nullptr, parts);
    // The lowest and highest index for each part. The second pairs (6 7 0) with (1 1 1) and spans
    // 0 to 7; the third has (7 6 7) alone and spans 6 to 7.
    const float expected[3][2] = {{0.0f, 5.0f}, {0.0f, 7.0f}, {6.0f, 7.0f}};
    ASSERT_EQ(3u, parts->size());
    for (size_t part = 0; part < parts->size(); ++part)
    {
        const Graphics::AxisAlignedBox& box = (*parts)[part];
        EXPECT_EQ(expected[part][0], box.minimum[0]) << "part " << part;
        EXPECT_EQ(expected[part][1], box.maximum[0]) << "part " << part;
        EXPECT_EQ(expected[part][1] * 2.0f, box.maximum[1]) << "part " << part;
        EXPECT_EQ(-expected[part][1], box.minimum[2]) << "part " << part;
    }

    MeshData* data = theMeshManager.GetMesh(held);
    // Vertex 5 belongs to the second triangle and so to the first part, whose largest x goes from
    // 5 to 40.
    data->vertices[5].x = 40.0f;
    Graphics::RebuildVisualMesh(held);
    EXPECT_EQ(40.0f, (*Graphics::GetVisualMeshPartBounds(held))[0].maximum[0]) << "measured again";
    data->indices[4] = 8;
    Graphics::RebuildVisualMesh(held);
    EXPECT_EQ(nullptr, Graphics::GetVisualMeshPartBounds(held)) << "an index beyond the vertices";
    const MeshHandle unregistered = MakeSquareMesh();
    EXPECT_EQ(nullptr, Graphics::GetVisualMeshPartBounds(unregistered));
    theMeshManager.DestroyMeshReference(unregistered);
}

TEST_F(VisualMeshTest, MisusedHandlesAreReportedAndTheInvalidHandleDrawsNothing)
{
    const MeshHandle unregistered = MakeSquareMesh();
    ReportRecorder recorder;
    Graphics::RenderMesh(MeshHandle());
    Graphics::RenderMeshInstanced(MeshHandle(), 4);
    EXPECT_TRUE(recorder.Messages().empty());
    Graphics::RenderMesh(unregistered);
    Graphics::RegisterVisualMesh(MeshHandle());
    Graphics::UnregisterVisualMesh(MeshHandle());
    Graphics::UnregisterVisualMesh(unregistered);
    EXPECT_EQ(nullptr, GetVisualMesh(MeshHandle()));
    // One message for each of the five calls since the empty check, in call order. The calls
    // report and return, so the test goes on after them.
    const std::vector<std::string> expected = {
        "gvnInternalError: Expected to find a registered visual mesh for GetVisualMesh()",
        "gvnInternalError: Expected valid meshHandle to register with.",
        "gvnInternalError: Expected valid meshHandle to unregister.",
        "gvnInternalError: Expected to find a registered visual mesh.",
        "gvnInternalError: Expected a valid meshHandle to access visual mesh.",
    };
    EXPECT_EQ(expected, recorder.Messages());
    theMeshManager.DestroyMeshReference(unregistered);
}

TEST_F(VisualMeshTest, BoneRecordsFollowTheVerticesAsIntegerAttributes)
{
    VisualMeshHandle plain(MakeSquareMesh());
    theMeshManager.DestroyMeshReference(plain);
    EXPECT_EQ(4u * 36u, GetVisualMesh(plain)->GetUploadSize());
    GetVisualMesh(plain)->Bind();
    EXPECT_EQ(GL_TRUE, AttributeState(3, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
    EXPECT_EQ(GL_FALSE, AttributeState(4, GL_VERTEX_ATTRIB_ARRAY_ENABLED));

    const MeshHandle mesh = MakeSquareMesh();
    MeshData* data = theMeshManager.GetMesh(mesh);
    // Indices 64 and 192 in bytes 0 and 3, weight 128 in byte 1.
    data->bones.assign(4, Galvanor::Core::VertexBoneData{0xC0FFFF40u, 0x00008000u});
    // The records and the flag are both set before the handle is made, as its registration uploads
    // what is there at that moment.
    data->meshType |= Galvanor::Core::MeshBones;
    VisualMeshHandle skinned(mesh);
    theMeshManager.DestroyMeshReference(mesh);
    EXPECT_EQ(4u * 44u, GetVisualMesh(skinned)->GetUploadSize());
    GetVisualMesh(skinned)->Bind();
    // Stride 8 is one bone record of two 32-bit words, so the records are packed by themselves and
    // not mixed into the 36-byte vertices. They add 8 bytes to each vertex's share, hence 44.
    for (GLuint location : {4u, 5u})
    {
        EXPECT_EQ(GL_TRUE, AttributeState(location, GL_VERTEX_ATTRIB_ARRAY_ENABLED));
        EXPECT_EQ(GL_TRUE, AttributeState(location, GL_VERTEX_ATTRIB_ARRAY_INTEGER));
        EXPECT_EQ(8, AttributeState(location, GL_VERTEX_ATTRIB_ARRAY_STRIDE));
    }

    theShaderManager.PushShader(MakeWhiteShader(kBoneVertex));
    DrawAt(skinned, 30, 30);
    theShaderManager.PopShader();
    EXPECT_TRUE(PixelIs(Context(), 30, 30, 64, 192, 128));
}

TEST_F(VisualMeshTest, InstancesTakeTheirTransformsFromTheBlock)
{
    const ShaderHandle shader = MakeWhiteShader(VantorraTest::kInstancedColourVertexShader);
    Galvanor::Graphics::UniformBuffer transforms;
    for (int instance = 0; instance < 3; ++instance)
    {
        // Written column by column, as instanced drawing expects.
        transforms.AddMatrix(Moravel::Math::Transpose(PlaceAt(30.0f + 40.0f * instance, 30)));
    }
    theShaderManager.PushShader(shader);
    // This call names no shader and so goes to the pushed one: the flag has to be set after the
    // push and cleared before the pop.
    theShaderManager.SetShaderUniform("uInstancedRendering", 1);
    transforms.Bind(shader, "ubInstancedObjectTransforms");
    Graphics::RenderMeshInstanced(Graphics::GetUnitQuadMesh(), 3);
    transforms.Unbind();
    theShaderManager.SetShaderUniform("uInstancedRendering", 0);
    theShaderManager.PopShader();
    for (int x : {30, 70, 110})
    {
        EXPECT_TRUE(PixelIs(Context(), x, 30, 255, 255, 255)) << x;
    }
    // x = 50 lies in the gap between the first two squares, and 150 is where a fourth would stand,
    // at 30 + 40 * 3.
    EXPECT_TRUE(PixelIs(Context(), 50, 30, 0, 0, 0));
    EXPECT_TRUE(PixelIs(Context(), 150, 30, 0, 0, 0));
}

TEST_F(VisualMeshTest, BuiltInMeshesAreMadeAgainAfterTheContextGoes)
{
    const MeshHandle quad = Graphics::GetUnitQuadMesh();
    EXPECT_EQ(quad, Graphics::GetUnitQuadMesh());
    EXPECT_EQ((std::vector<Moravel::Core::uint32>{0, 2, 1, 2, 3, 1}), theMeshManager.GetMesh(quad)->indices);
    const MeshData* box = theMeshManager.GetMesh(Graphics::GetDecalBoxMesh());
    ASSERT_NE(nullptr, box);
    Moravel::Math::Vector3 low;
    Moravel::Math::Vector3 high;
    box->ComputeBounds(low, high);
    EXPECT_EQ(0.0f, low.z);
    EXPECT_EQ(0.5f, high.z);
    EXPECT_EQ(-0.5f, low.x);
    EXPECT_EQ(36u, box->indices.size());
    const size_t withBuiltIns = gvnImplementation::GetLiveMeshCount();

    Graphics::DestroyMeshGraphicsContext();
    // The quad and the decal box are the two built-in meshes asked for above, and both go with the
    // context.
    EXPECT_EQ(withBuiltIns - 2, gvnImplementation::GetLiveMeshCount());
    // TearDown destroys the mesh context once more, so there has to be one again. The quad is
    // asked for anew, as the old handle's mesh went with the first context.
    Graphics::CreateMeshGraphicsContext();
    const MeshHandle remade = Graphics::GetUnitQuadMesh();
    ASSERT_TRUE(IsVisualMeshRegistered(remade));
    EXPECT_TRUE(GetVisualMesh(remade)->IsBuilt());
    EXPECT_EQ(6u, GetVisualMesh(remade)->GetIndexCount());
}

} // namespace
