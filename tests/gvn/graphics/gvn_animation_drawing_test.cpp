#include "gvn/graphics/gvn_animation.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "support/internal_shader_drawing.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Galvanor::Core::MeshVertex;
using Galvanor::Core::VertexBoneData;
using Galvanor::Graphics::Animation;
using Galvanor::Graphics::AnimationInstance;
using Galvanor::Graphics::ApplyMaterial;
using Galvanor::Graphics::ApplyTransformUniforms;
using Galvanor::Graphics::CreateAnimationFromBones;
using Galvanor::Graphics::GetMaterial;
using Galvanor::Graphics::InvalidMaterialHandle;
using Galvanor::Graphics::kNoBone;
using Galvanor::Graphics::Matrix4;
using Galvanor::Graphics::RegisterVisualMesh;
using Galvanor::Graphics::RenderMesh;
using Galvanor::Graphics::SetViewToProjection;
using Galvanor::Graphics::SetWorldToView;
using Galvanor::Graphics::ShaderHandle;
using Galvanor::Graphics::theShaderManager;
using Galvanor::Graphics::UnregisterVisualMesh;
using Moravel::Core::uint32;

// Two root bones, both at rest at the origin; at keyframe 1 the first has moved one unit along +x.
std::unique_ptr<Animation> MakeTwoBones()
{
    const std::vector<float> times = {0.0f, 1.0f};
    const std::vector<std::string> names = {"mover", "anchor"};
    const std::vector<Moravel::Core::uint8> parents = {kNoBone, kNoBone};
    const Matrix4 identity = Matrix4::Identity();
    const std::vector<Matrix4> transforms = {
        identity, identity, Moravel::Math::CreateTranslationMatrix(1.0f, 0.0f, 0.0f), identity};
    return CreateAnimationFromBones(&times, &names, &parents, transforms);
}

// A square of side 0.2 facing +z around (x, y), all four corners with the same influences.
void AddSquare(std::vector<MeshVertex>& vertices, std::vector<uint32>& indices,
               std::vector<VertexBoneData>& bones, float x, float y, uint32 boneIndices, uint32 boneWeights)
{
    const uint32 first = static_cast<uint32>(vertices.size());
    const float corners[4][2] = {{-0.1f, -0.1f}, {0.1f, -0.1f}, {-0.1f, 0.1f}, {0.1f, 0.1f}};
    for (const auto& corner : corners)
    {
        vertices.push_back({x + corner[0], y + corner[1], 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0});
        bones.push_back({boneIndices, boneWeights});
    }
    indices.insert(indices.end(), {first, first + 1, first + 2, first + 2, first + 1, first + 3});
}

class SkinningTest : public VantorraTest::InternalShaderTest
{
protected:
    void TearDown() override
    {
        if (mMesh.IsValid())
        {
            UnregisterVisualMesh(mMesh);
            Galvanor::Core::theMeshManager.DestroyMeshReference(mMesh);
        }
        InternalShaderTest::TearDown();
    }

    // A skinned mesh: the bone records go into the mesh data before the mesh is uploaded.
    void MakeMesh(const std::vector<MeshVertex>& vertices, const std::vector<uint32>& indices,
                  const std::vector<VertexBoneData>& bones)
    {
        using namespace Galvanor::Core;
        mMesh = theMeshManager.CreateMeshFromData(vertices, indices,
                                                  MeshPositions | MeshNormals | MeshTextureUVs | MeshColors);
        MeshData* data = theMeshManager.GetMesh(mMesh);
        ASSERT_NE(nullptr, data);
        data->bones = bones;
        data->meshType |= MeshBones;
        RegisterVisualMesh(mMesh);
    }

    // Device coordinates straight onto the screen: every camera matrix is the identity.
    void DrawSkinned(AnimationInstance& instance)
    {
        const ShaderHandle& shader =
            gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::Animation);
        theShaderManager.PushShader(shader);
        SetViewToProjection(Matrix4::Identity());
        SetWorldToView(Matrix4::Identity());
        ApplyTransformUniforms(Matrix4::Identity());
        ApplyMaterial(GetMaterial(InvalidMaterialHandle()), 0);
        instance.BindTransforms(shader);
        RenderMesh(mMesh);
        instance.UnbindTransforms();
        theShaderManager.PopShader();
    }

    // Whether anything was drawn at device point (x, y).
    bool IsDrawnAt(float x, float y)
    {
        const int px = static_cast<int>((x + 1.0f) * 0.5f * static_cast<float>(Context().Width()));
        const int py = static_cast<int>((1.0f - y) * 0.5f * static_cast<float>(Context().Height()));
        const VantorraTest::Pixel pixel = Context().ReadPixel(px, py);
        return pixel.red > 30 || pixel.green > 30 || pixel.blue > 30;
    }

    Galvanor::Core::MeshHandle mMesh;
};

TEST_F(SkinningTest, VerticesFollowTheirBonesByWeight)
{
    std::unique_ptr<Animation> animation = MakeTwoBones();
    ASSERT_NE(nullptr, animation);
    std::vector<MeshVertex> vertices;
    std::vector<uint32> indices;
    std::vector<VertexBoneData> bones;
    // Only the mover, fully.
    AddSquare(vertices, indices, bones, -0.5f, 0.5f, 0xFFFFFF00u, 0x000000FFu);
    // Half the mover, half the anchor: half the way.
    AddSquare(vertices, indices, bones, -0.5f, -0.5f, 0xFFFF0100u, 0x00007F80u);
    // No bone at all: every corner collapses onto the origin.
    AddSquare(vertices, indices, bones, 0.5f, -0.5f, 0xFFFFFFFFu, 0x000000FFu);
    MakeMesh(vertices, indices, bones);

    AnimationInstance instance(animation.get());
    DrawSkinned(instance);
    // The bind pose leaves the squares where they were made.
    EXPECT_TRUE(IsDrawnAt(-0.5f, 0.5f));
    EXPECT_TRUE(IsDrawnAt(-0.5f, -0.5f));
    EXPECT_FALSE(IsDrawnAt(0.5f, -0.5f));
    EXPECT_FALSE(IsDrawnAt(0.0f, 0.0f));

    ClearDrawing();
    instance.ApplyPose(animation->GetPose(1));
    DrawSkinned(instance);
    EXPECT_FALSE(IsDrawnAt(-0.5f, 0.5f));
    EXPECT_TRUE(IsDrawnAt(0.5f, 0.5f));
    EXPECT_FALSE(IsDrawnAt(-0.5f, -0.5f));
    EXPECT_TRUE(IsDrawnAt(0.0f, -0.5f));
    EXPECT_FALSE(IsDrawnAt(0.5f, -0.5f));
}

} // namespace
