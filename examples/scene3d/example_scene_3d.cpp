/*
 * Builds a fixed scene of three boxes on a ground plane with one line of text over it, and reports
 * where chosen points of that picture land on the window. The constructor makes the two meshes
 * first, because BuildWorld hands their handles to the graphics, and then adds the text. OnOpen
 * aims the camera, which the projected probes depend on. The sun direction, box sizes, camera and
 * probe points are tuned together, so moving one can put a probe on the wrong surface.
 */
#include "scene3d/example_scene_3d.h"

#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_material.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/graphics/mv_texture_manager.h"

namespace VantorraExample
{

using Galvanor::Core::MeshVertex;
using Galvanor::Core::theMeshManager;
using Galvanor::Graphics::Material;
using Moravel::Graphics::Color;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

namespace
{

const float kVerticalFieldOfView = 0.9250245f;
// From the +x side, a little behind the boxes: the shadows fall to the left and towards the camera.
const Vector3 kSunDirection(0.6f, 0.6f, -0.3f);
const Vector3 kCameraPosition(0.0f, 4.0f, 12.0f);
const Vector3 kCameraTarget(0.0f, 1.0f, 0.0f);
// Position and size are in units of a 1920 x 1080 layout, not window pixels; GetTextBox converts
// them.
const float kTextLeft = 60.0f;
const float kTextTop = 60.0f;
const float kTextSize = 64.0f;
// The line has to begin with a letter whose left edge is a solid upright stroke, since the text
// probe samples there.
const char* const kTextLine = "IIIII Vantorra";

// One face of a box: four corners clockwise as seen from outside (the winding the pipeline keeps).
void AddFace(std::vector<MeshVertex>& vertices, std::vector<Moravel::Core::uint32>& indices, const Vector3& centre,
             const Vector3& normal, const Vector3& u, const Vector3& v)
{
    // Taken before the corners are pushed, so that several faces can share one pair of lists: the
    // second face starts at 4 and gets indices 4, 5, 6 and 4, 6, 7.
    const Moravel::Core::uint32 first = static_cast<Moravel::Core::uint32>(vertices.size());
    const Vector3 corners[4] = {centre - u - v, centre - u + v, centre + u + v, centre + u - v};
    const float uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        vertices.push_back(MeshVertex{corners[i].x, corners[i].y, corners[i].z, normal.x, normal.y, normal.z,
                                      0xFFFFFFFFu, uvs[i][0], uvs[i][1]});
    }
    for (Moravel::Core::uint32 index : {0u, 1u, 2u, 0u, 2u, 3u})
    {
        indices.push_back(first + index);
    }
}

// A unit cube from -0.5 to 0.5; each face's (u, v) pair has u x v along the outward normal.
Galvanor::Core::MeshHandle MakeBoxMesh()
{
    std::vector<MeshVertex> vertices;
    std::vector<Moravel::Core::uint32> indices;
    const Vector3 x(0.5f, 0.0f, 0.0f);
    const Vector3 y(0.0f, 0.5f, 0.0f);
    const Vector3 z(0.0f, 0.0f, 0.5f);
    // The half-axis vectors serve both as face centres, half a unit from the origin, and as
    // half-edges. Swapping the last two arguments would reverse the winding.
    AddFace(vertices, indices, y, Vector3(0, 1, 0), z, x);
    AddFace(vertices, indices, -y, Vector3(0, -1, 0), x, z);
    AddFace(vertices, indices, x, Vector3(1, 0, 0), y, z);
    AddFace(vertices, indices, -x, Vector3(-1, 0, 0), z, y);
    AddFace(vertices, indices, z, Vector3(0, 0, 1), x, y);
    AddFace(vertices, indices, -z, Vector3(0, 0, -1), y, x);
    return theMeshManager.CreateMeshFromData(vertices, indices, 15);
}

// The half-edges are 30 long, so the ground spans -30 to 30 in x and z at height 0. The size is in
// the mesh itself, as BuildWorld sets no transform for the ground.
Galvanor::Core::MeshHandle MakeGroundMesh()
{
    std::vector<MeshVertex> vertices;
    std::vector<Moravel::Core::uint32> indices;
    AddFace(vertices, indices, Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 30), Vector3(30, 0, 0));
    return theMeshManager.CreateMeshFromData(vertices, indices, 15);
}

Galvanor::Graphics::MaterialHandle MakeMaterial(const std::string& name, const Color& tint)
{
    Material material(tint, Moravel::Graphics::kBlankTexture);
    material.SetMetalness(0.0f);
    material.SetRoughness(0.9f);
    return Galvanor::Graphics::AddOrReplaceMaterial(name, material);
}

Matrix4 BoxPlacement(const Vector3& size, const Vector3& bottomCentre)
{
    Matrix4 placement = Moravel::Math::CreateScaleMatrix(size.x, size.y, size.z);
    placement.m[12] = bottomCentre.x;
    // The unit cube is centred on its origin, so it is raised by half its height to stand on the
    // given point: a height of 0.75 at y = 0 puts the centre at 0.375.
    placement.m[13] = bottomCentre.y + size.y * 0.5f;
    placement.m[14] = bottomCentre.z;
    return placement;
}

} // namespace

ExampleScene3D::ExampleScene3D()
    : GameScene(Moravel::Graphics::ScreenAspectRatio() * kVerticalFieldOfView, true, 0.5f, 500.0f),
      mBoxMesh(MakeBoxMesh()), mGroundMesh(MakeGroundMesh()), mText(nullptr)
{
    GetLighting().sunDirection = kSunDirection;
    BuildWorld();
    mText = new Moravel::Graphics::Text(kTextLine, "Candal (Built In)", kTextSize);
    mText->SetPosition(kTextLeft, kTextTop);
    mText->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    // The destructor does not delete the text; the pointer is kept so that GetTextBox can measure
    // it.
    AddManagedGraphic(mText);
}

ExampleScene3D::~ExampleScene3D()
{
    // The graphics refer to the meshes, so they go first. Left to the member's own destruction,
    // they would outlive the mesh references released below.
    mGraphics.clear();
    theMeshManager.DestroyMeshReference(mBoxMesh);
    theMeshManager.DestroyMeshReference(mGroundMesh);
}

void ExampleScene3D::BuildWorld()
{
    struct Box
    {
        Vector3 size;
        Vector3 bottomCentre;
        Color tint;
        const char* material;
    };
    // Colours are given alpha first, then red, green and blue.
    const Box boxes[] = {
        {Vector3(2, 2, 2), Vector3(0, 0, 0), Color(1.0f, 0.8f, 0.15f, 0.1f), "example_red"},
        {Vector3(1, 1, 1), Vector3(4, 0, -2), Color(1.0f, 0.15f, 0.3f, 0.9f), "example_blue"},
        {Vector3(1.5f, 0.75f, 1.5f), Vector3(-4.5f, 0, -3), Color(1.0f, 0.9f, 0.9f, 0.85f), "example_white"},
    };
    std::unique_ptr<Galvanor::Graphics::Graphic> ground(new Galvanor::Graphics::Graphic);
    ground->SetMesh(mGroundMesh);
    ground->SetMaterial(MakeMaterial("example_ground", Color(1.0f, 0.35f, 0.55f, 0.3f)));
    ground->SetCastsShadows(false);
    ground->SetVisible(true);
    mGraphics.push_back(std::move(ground));
    for (const Box& box : boxes)
    {
        std::unique_ptr<Galvanor::Graphics::Graphic> graphic(new Galvanor::Graphics::Graphic);
        graphic->SetMesh(mBoxMesh);
        graphic->SetMaterial(MakeMaterial(box.material, box.tint));
        // All boxes share one mesh and differ only in material and transform.
        graphic->SetTransform(BoxPlacement(box.size, box.bottomCentre));
        graphic->SetVisible(true);
        mGraphics.push_back(std::move(graphic));
    }
}

void ExampleScene3D::OnOpen()
{
    GameScene::OnOpen();
    // The point looked at comes before the camera's position.
    GetCamera().LookAt(kCameraTarget, kCameraPosition, Vector3(0.0f, 1.0f, 0.0f));
}

void ExampleScene3D::OnRenderPerspective() { RenderSceneGraphics(); }

void ExampleScene3D::GetTextBox(int box[4]) const
{
    const float width = static_cast<float>(Moravel::Graphics::ScreenWidth());
    const float height = static_cast<float>(Moravel::Graphics::ScreenHeight());
    // The layout scales with the window's height and stays centred across its width. At 1280 x 720
    // the scale is 2/3 and left is 0, so the text starts at x = 40; at 1600 x 720 left is 160 and
    // it starts at 200.
    const float scale = height / 1080.0f;
    const float left = width * 0.5f - 960.0f * scale;
    box[0] = static_cast<int>(left + kTextLeft * scale);
    box[1] = static_cast<int>(kTextTop * scale);
    box[2] = static_cast<int>(left + (kTextLeft + mText->GetPixelWidth()) * scale);
    box[3] = static_cast<int>((kTextTop + mText->GetPixelHeight()) * scale);
}

std::vector<ScreenProbe> ExampleScene3D::GetProbes()
{
    const auto at = [this](const char* name, const Vector3& point) {
        const Vector3 screen = WorldToScreen(point);
        return ScreenProbe{name, static_cast<int>(screen.x), static_cast<int>(screen.y)};
    };
    int box[4];
    GetTextBox(box);
    // Offsets taken from the text's height on the window keep the probe inside the stroke at other
    // window sizes.
    const int textHeight = box[3] - box[1];
    // The lit face point lies on the top of the 2-unit box. From the shadowed point (-2, 0, 1),
    // the way to the sun meets that box's side at (-1, 1, 0.5); from the lit ground point it meets
    // no box.
    return {
        {"sky", static_cast<int>(Moravel::Graphics::ScreenWidth()) / 2, static_cast<int>(Moravel::Graphics::ScreenHeight()) / 40},
        at("lit face", Vector3(0.2f, 2.0f, 0.2f)),
        at("shadowed ground", Vector3(-2.0f, 0.0f, 1.0f)),
        at("lit ground", Vector3(2.5f, 0.0f, 2.5f)),
        // The middle of the first "I", a solid stroke.
        {"text", box[0] + textHeight / 12, box[1] + textHeight / 2},
    };
}

} // namespace VantorraExample
