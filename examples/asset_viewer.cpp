// Shows the game's 3D content through the engine: every mesh under data/meshes, data/track_objects and
// data/track_segments is loaded by the mesh manager, placed on a Graphic node and drawn by the render
// queue with the engine's lit program, the scene lighting and a 3D camera; the surface materials are
// shown on a tile each. A few extra views show the car as the game puts it together: body and wheels
// from the chase camera, the bare frame, and the sixteen body panels pulled apart.
//   asset_viewer <repository root> [--only <text>[,<text>...]]
//       one asset at a time, turning; Right / Left step, Escape closes (every 3 s the next one)
//   asset_viewer <repository root> --sheet <screenshot.png> [--only <text>]
//       every asset in a grid; saves the window as a PNG and closes. Fails (exit status 1) when an
//       asset leaves its cell empty; a mesh or material that does not load ends it with its report.

#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_camera.h"
#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_material.h"
#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_scene_lighting.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "gvn/graphics/gvn_transform_uniforms.h"
#include "gvn/graphics/implementation/gvy_uniform_buffer.h"
#include "moravel/application/mv_input.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "moravel/game/mv_game_application.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/system/mv_file_utilities.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

namespace
{

using Node3D = Galvanor::Graphics::Graphic;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
namespace Graphics = Galvanor::Graphics;

// The sheet's window has this size, and the same numbers lay out the cells and size the buffer
// that TakeScreenshot reads back, so the three agree only while they share these constants. At
// eleven columns a cell is 232 x 130 pixels, and the 8 columns and 10 rows left over by the
// integer division stay unused.
const int kSheetWidth = 2560;
const int kSheetHeight = 1440;
// The sheet is a square grid of cells of the window's shape, at most this many on a side.
const int kMostColumns = 11;
const int kViewWidth = 1280;
const int kViewHeight = 720;
const float kVerticalView = 0.75f; // radians
const float kSecondsPerAsset = 3.0f;
const int kFramesBeforeShot = 4;
// RenderSheet shortens each picture by this strip, and CellShowsSomething starts below it so that
// a label's pixels never count as a drawn asset.
const int kLabelStrip = 24; // pixels at the top of each sheet cell for its name
const char* const kLabelFont = "data/courier-prime-bold-italic.ttf";
// Draw clears with this colour and CellShowsSomething compares pixels with it, so both must keep
// reading the same constant.
const float kBackground[3] = {0.30f, 0.36f, 0.44f};

// The folders whose meshes are shown, in this order.
const char* const kMeshFolders[] = {"data/meshes", "data/track_objects", "data/track_segments"};
// Surface materials shown on a tile each.
const char* const kSurfaceMaterials[] = {"data/materials/asphalt.json", "data/materials/kerb.json",
                                         "data/materials/wood.json",    "data/materials/metal.json",
                                         "data/materials/hazard_stripes.json",
                                         "data/materials/water_plane.json"};

// The car's wheel centres in its physics space (where the body hangs 0.2 lower).
const Vector3 kWheelPlaces[] = {
    {-0.36623f, -0.06f, -0.45f}, {0.36623f, -0.06f, -0.45f}, {-0.36623f, -0.06f, 0.45f}, {0.36623f, -0.06f, 0.45f}};

// The body panels: mesh name, where the panel's own origin sits on the body.
struct Panel
{
    const char* name;
    Vector3 place;
};
const Panel kPanels[] = {
    {"debris_hood", {0, 0.424245f, -0.532537f}},
    {"debris_roof", {0, 0.68088f, -0.023185f}},
    {"debris_trunk", {0, 0.446519f, 0.630635f}},
    {"debris_front_bumper", {0, 0.138876f, -0.765735f}},
    {"debris_rear_bumper", {0, 0.114582f, 0.721801f}},
    {"debris_skirt_left", {-0.401879f, 0.20301f, -0.011536f}},
    {"debris_door_left", {0, -0.006354f, 0.065377f}},
    {"debris_rear_quarter_left", {-0.33805f, 0.474314f, 0.182959f}},
    {"debris_skirt_right", {0.401879f, 0.20301f, -0.011536f}},
    {"debris_door_right", {0, -0.006354f, 0.065377f}},
    {"debris_rear_quarter_right", {0.33805f, 0.474314f, 0.182959f}},
    {"debris_diffuser", {0, 0.12731f, 0.672806f}},
    {"debris_grill", {0, 0.278262f, -0.727548f}},
    {"debris_wing", {0, 0.63112f, 0.625871f}},
    {"debris_headlights", {-0.113617f, 0.289248f, -0.78409f}},
    {"debris_headlights", {0.113617f, 0.289248f, -0.78409f}},
};
// Where each door's panel would be without its centre offset, to push it out sideways.
const Vector3 kDoorCentres[] = {{-0.337493f, 0.45f, -0.2f}, {0.337493f, 0.45f, -0.2f}};

bool EndsWith(const std::string& text, const std::string& ending)
{
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= ending.size() && 0 == text.compare(text.size() - ending.size(), ending.size(), ending);
}

std::string Stem(const std::string& path)
{
    // Without a slash find_last_of gives npos, and adding 1 wraps it to 0, so the whole text is
    // the name. A name without a dot is likewise kept whole. "data/meshes/racecar/wheel.msh"
    // becomes "wheel".
    const std::string name = path.substr(path.find_last_of('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// Every mesh file below the folder, sorted.
void CollectMeshes(const std::string& folder, std::vector<std::string>& meshes)
{
    std::vector<std::string> entries;
    Moravel::System::ListDirectory(folder, entries);
    // Sorting gives the views the same order on every run, whatever order the file system lists
    // the entries in. The entries are used as paths as they come, without the folder being put in
    // front.
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
    {
        if (Moravel::System::IsDirectory(entry))
        {
            // The recursion appends to the same list, so a subfolder's meshes stand where the
            // subfolder itself sorts among its neighbours.
            CollectMeshes(entry, meshes);
        }
        else if (EndsWith(entry, ".msh"))
        {
            meshes.push_back(entry);
        }
    }
}

Matrix4 Placement(const Vector3& position, float scale = 1.0f)
{
    Matrix4 placement = Moravel::Math::CreateScaleMatrix(scale, scale, scale);
    // The translation goes straight into the finished scale matrix, so the position is not scaled
    // along with the mesh. Callers that shrink a whole arrangement must scale the positions
    // themselves, as the wrecked car's wheels do.
    placement.m[12] = position.x;
    placement.m[13] = position.y;
    placement.m[14] = position.z;
    return placement;
}

// One picture of the sheet: the nodes it draws and where the camera looks from.
struct View
{
    // The label is the caption, the text that --only is matched against and, with the font size,
    // the key of the cached caption.
    std::string label;
    std::vector<std::unique_ptr<Node3D>> nodes;
    Vector3 target;
    // Frame stores this at unit length, and Draw relies on that when it multiplies it by the
    // distance.
    Vector3 direction; // from the target towards the camera
    float distance = 1.0f;
};

// Creates and releases the engine's graphics contexts with the window's.
class EngineContexts : public Moravel::Application::ApplicationHandlerInterface
{
public:
    // The shader manager gets its context before the internal shaders are loaded. OnWindowClose
    // undoes the steps in reverse, so the shaders are unloaded while the manager still has its
    // context, and a later opening finds them unloaded and loads them again.
    void OnWindowOpen() override
    {
        Graphics::theShaderManager.CreateGraphicsContext();
        Graphics::UniformBuffer::CreateGraphicsContext();
        Graphics::CreateMeshGraphicsContext();
        Graphics::GetRenderQueue().CreateGraphicsContext();
        if (!gvnImplementation::AreInternalShadersLoaded())
        {
            Graphics::LoadInternalShaders();
        }
    }
    void OnWindowClose() override
    {
        Graphics::UnloadInternalShaders();
        Graphics::GetRenderQueue().DestroyGraphicsContext();
        Graphics::DestroyMeshGraphicsContext();
        Graphics::UniformBuffer::DestroyGraphicsContext();
        Graphics::theShaderManager.DestroyGraphicsContext();
    }
};

class AssetViewerScene : public Moravel::Game::GameScene
{
public:
    // An empty screenshot path selects the mode that shows one asset at a time, and an empty
    // filter keeps all views.
    AssetViewerScene(const std::string& screenshot, const std::string& only)
        : mScreenshot(screenshot), mOnly(only)
    {
    }

    void OnOpen() override
    {
        GameScene::OnOpen();
        Graphics::Material plain(Moravel::Graphics::Color(0xFFFFFFFFu), Moravel::Graphics::TextureHandle());
        plain.SetMetalness(0.0f);
        plain.SetRoughness(0.75f);
        // This has to be set before any view is built, because the nodes copy the handle as they
        // are made and are not given another material later.
        mPlain = Graphics::AddOrReplaceMaterial("asset_viewer_plain", plain);
        mLighting.sunDirection = Vector3(0.45f, 0.8f, 0.55f);
        mLighting.sunColor = Moravel::Graphics::Color(0xFFFFF6E0u);
        mLighting.ambientColor = Moravel::Graphics::Color(0xFF606870u);
        AddCarViews();
        for (const char* folder : kMeshFolders)
        {
            std::vector<std::string> meshes;
            CollectMeshes(folder, meshes);
            for (const std::string& mesh : meshes)
            {
                // The tiles' collision meshes follow their visual ones closely; they are left out.
                if (0 != std::strcmp(folder, "data/track_segments") || !EndsWith(mesh, "_collision.msh"))
                {
                    AddMeshView(mesh);
                }
            }
        }
        for (const char* material : kSurfaceMaterials)
        {
            AddSurfaceView(material);
        }
        if (!mOnly.empty())
        {
            // A comma-separated list of texts: a view stays when its name holds any of them.
            const auto wanted = [&](const std::string& label)
            {
                // Each turn takes the text up to the next comma, or to the end, where npos is
                // clamped to the length. For "car,,wood" the turns start at 0, 4 and 5: "car" is
                // tried, the empty piece is skipped because the comma sits at its start, and
                // "wood" is tried before the next start, 10, passes the length 9. Without the skip
                // an empty piece would match every label. Matching is case-sensitive.
                for (size_t from = 0; from <= mOnly.size();)
                {
                    const size_t comma = std::min(mOnly.find(',', from), mOnly.size());
                    if (comma > from && std::string::npos != label.find(mOnly.substr(from, comma - from)))
                    {
                        return true;
                    }
                    from = comma + 1;
                }
                return false;
            };
            mViews.erase(std::remove_if(mViews.begin(), mViews.end(),
                                        [&](const std::unique_ptr<View>& view) { return !wanted(view->label); }),
                         mViews.end());
        }
        for (const auto& view : mViews)
        {
            // The render queue is shared by the nodes of all views, so they start hidden and Draw
            // makes one view visible at a time. A view left visible would turn up in every other
            // picture.
            Show(*view, false);
        }
        std::printf("asset_viewer: %zu views\n", mViews.size());
    }

    void OnClose() override
    {
        // The nodes go first because the material tiles use the swatch mesh, whose reference is
        // given back below. Resetting the handle afterwards makes AddSurfaceView create the mesh
        // anew if the scene is opened again.
        mViews.clear();
        mLabels.clear();
        if (mSwatch.IsValid())
        {
            Galvanor::Core::theMeshManager.DestroyMeshReference(mSwatch);
            mSwatch = Galvanor::Core::MeshHandle();
        }
        GameScene::OnClose();
    }

    void OnUpdate(float deltaTime) override
    {
        GameScene::OnUpdate(deltaTime);
        mTime += deltaTime;
        using Moravel::Application::Key;
        using Moravel::Application::Input::IsKeyPressed;
        // Rendering sets these flags, so the close is asked for in the update after the frame that
        // finished or failed.
        if (mDone || mFailed || IsKeyPressed(Key::Escape))
        {
            Moravel::Game::GameApplication::MarkForClose();
        }
        // The sheet has nothing to step through. The empty case must also leave here, since the
        // step below takes a remainder by the number of views.
        if (!mScreenshot.empty() || mViews.empty())
        {
            return;
        }
        const bool next = IsKeyPressed(Key::RightArrow) || mTime > kSecondsPerAsset;
        const bool previous = IsKeyPressed(Key::LeftArrow);
        if (next || previous)
        {
            const size_t count = mViews.size();
            // Stepping back adds count - 1 instead of subtracting 1, which would wrap the unsigned
            // index below zero. With 5 views, going back from 0 gives (0 + 4) % 5 = 4. When both
            // directions apply, forward wins.
            mCurrent = (mCurrent + (next ? 1 : count - 1)) % count;
            // The clock also drives the turning, so a reset gives the new asset its full time and
            // starts it from the angle it was framed at.
            mTime = 0.0f;
        }
    }

    void OnRender() override
    {
        GameScene::OnRender();
        if (mViews.empty())
        {
            // A missing data folder or a filter that matches nothing ends up here. The next update
            // closes the window and main returns 1.
            mFailed = true;
            return;
        }
        if (mScreenshot.empty())
        {
            RenderSingle();
        }
        else
        {
            RenderSheet();
        }
    }

    bool Failed() const { return mFailed; }

private:
    std::unique_ptr<Node3D> MakeNode(const std::string& mesh, const Matrix4& placement,
                                      const Graphics::MaterialHandle& material)
    {
        auto node = std::make_unique<Node3D>();
        node->SetMesh(mesh);
        node->SetMaterial(material);
        node->SetTransform(placement);
        return node;
    }

    // Frames the nodes' bounding spheres from the given direction.
    void Frame(View& view, const Vector3& direction)
    {
        // The bounds start inside out so that the first vertex sets both of them. Vertices are
        // taken through their node's transform, so one box encloses all the parts of a view, such
        // as the body and its four wheels.
        Vector3 low(1e9f, 1e9f, 1e9f);
        Vector3 high(-1e9f, -1e9f, -1e9f);
        for (const auto& node : view.nodes)
        {
            const Galvanor::Core::MeshData* mesh = Galvanor::Core::theMeshManager.GetMesh(node->GetMesh());
            if (nullptr == mesh)
            {
                continue;
            }
            for (const auto& vertex : mesh->vertices)
            {
                const Vector3 local(vertex.x, vertex.y, vertex.z);
                Vector3 point;
                Moravel::Math::TransformPoint(&point, &local, &node->GetTransform());
                low = Vector3(std::min(low.x, point.x), std::min(low.y, point.y), std::min(low.z, point.z));
                high = Vector3(std::max(high.x, point.x), std::max(high.y, point.y), std::max(high.z, point.z));
            }
        }
        view.target = (low + high) * 0.5f;
        const Vector3 half = (high - low) * 0.5f;
        // Half the box's diagonal is the radius of a sphere round the whole box, so the asset
        // stays in frame however it is turned. The lower limit keeps the camera off the target
        // when the mesh has almost no extent.
        const float radius = std::max(0.05f, std::sqrt(Moravel::Math::DotProduct(half, half)));
        // The division makes the direction unit length, so callers may pass any vector except
        // zero.
        view.direction = direction / std::sqrt(Moravel::Math::DotProduct(direction, direction));
        // At radius / sin(half angle) the sphere just touches the edges of the view cone, and 1.05
        // adds a small margin. A radius of 1 gives 1 / sin(0.375) * 1.05, about 2.87.
        view.distance = radius / std::sin(0.5f * kVerticalView) * 1.05f;
    }

    void AddCarViews()
    {
        const std::string folder = "data/meshes/racecar/";
        // Without the body mesh all the car views are left out and the rest of the assets are
        // still shown. Only this file is tested; the wheel, frame and panel meshes are taken to be
        // there with it.
        if (!Moravel::System::DoesFileExist(folder + "racecar.msh"))
        {
            return;
        }
        const Graphics::MaterialHandle plain = mPlain;
        // Body and wheels as the racecar entity places them, seen from behind and above like the chase
        // camera sees the car.
        auto driven = std::make_unique<View>();
        driven->label = "car from the chase camera";
        driven->nodes.push_back(MakeNode(folder + "racecar.msh", Placement(Vector3(0, -0.2f, 0)), plain));
        for (const Vector3& wheel : kWheelPlaces)
        {
            driven->nodes.push_back(MakeNode(folder + "wheel.msh", Placement(wheel), plain));
        }
        Frame(*driven, Vector3(0, 0.45f, 1));
        // This must follow Frame, which overwrites the distance. It comes on top of Frame's own
        // margin, about 1.21 times the tight distance in all.
        driven->distance *= 1.15f;
        mViews.push_back(std::move(driven));

        auto front = std::make_unique<View>();
        front->label = "car, front";
        front->nodes.push_back(MakeNode(folder + "racecar.msh", Placement(Vector3(0, -0.2f, 0)), plain));
        for (const Vector3& wheel : kWheelPlaces)
        {
            front->nodes.push_back(MakeNode(folder + "wheel.msh", Placement(wheel), plain));
        }
        Frame(*front, Vector3(-0.9f, 0.5f, -1.1f));
        mViews.push_back(std::move(front));

        // The bare frame at the size of a wrecked car.
        auto frame = std::make_unique<View>();
        frame->label = "wrecked car: frame";
        // The body's drop of 0.2 is not applied to the bare frame. The wheels below follow the
        // 0.64 scale in x and z, from 0.36623 to about 0.234 and from 0.45 to 0.288, but take a
        // fixed height instead of a scaled one.
        frame->nodes.push_back(MakeNode(folder + "racecar_frame.msh", Placement(Vector3(0, 0, 0), 0.64f), plain));
        for (const Vector3& wheel : kWheelPlaces)
        {
            frame->nodes.push_back(MakeNode(folder + "wheel.msh",
                                            Placement(Vector3(wheel.x * 0.64f, -0.075f, wheel.z * 0.64f), 0.64f),
                                            plain));
        }
        Frame(*frame, Vector3(0.9f, 0.6f, -1.0f));
        mViews.push_back(std::move(frame));

        // The panels where they sit on the body, each pulled out from the car's middle.
        auto panels = std::make_unique<View>();
        panels->label = "body panels pulled apart";
        for (size_t index = 0; index < sizeof(kPanels) / sizeof(kPanels[0]); ++index)
        {
            const Panel& panel = kPanels[index];
            Vector3 centre = panel.place;
            // A door's place has x = 0 on both sides, so the direction taken from it would send
            // both doors the same way, mostly down. The separate centres are used only for the
            // direction; the mesh is still placed from panel.place.
            if (0 == std::strcmp(panel.name, "debris_door_left"))
            {
                centre = kDoorCentres[0];
            }
            else if (0 == std::strcmp(panel.name, "debris_door_right"))
            {
                centre = kDoorCentres[1];
            }
            // Each panel moves 0.25 away from the point 0.3 above the origin. For the left door
            // the difference is (-0.337, 0.15, -0.2) with length 0.42, so it moves by about
            // (-0.201, 0.089, -0.119) and lands at (-0.201, 0.083, -0.054).
            Vector3 out = centre - Vector3(0, 0.3f, 0);
            const float length = std::sqrt(Moravel::Math::DotProduct(out, out));
            // A panel that sits on that middle point has no direction to move in, and dividing by
            // its length would break down, so it goes straight up.
            out = (length > 1e-5f) ? out * (0.25f / length) : Vector3(0, 0.25f, 0);
            panels->nodes.push_back(
                MakeNode(folder + panel.name + ".msh", Placement(panel.place + out), plain));
        }
        Frame(*panels, Vector3(0.9f, 0.7f, -1.0f));
        mViews.push_back(std::move(panels));
    }

    void AddMeshView(const std::string& mesh)
    {
        auto view = std::make_unique<View>();
        view->label = Stem(mesh);
        const bool isCar = std::string::npos != mesh.find("/racecar/");
        const bool isWater = std::string::npos != mesh.find("water_plane");
        const Graphics::MaterialHandle material =
            isWater ? Graphics::LoadMaterial("data/materials/water_plane.json") : mPlain;
        // The scale has to be in the transform before Frame runs, because Frame measures the
        // transformed vertices and moves the camera back to suit.
        view->nodes.push_back(MakeNode(mesh, isWater ? Placement(Vector3(0, 0, 0), 4.0f) : Matrix4::Identity(),
                                       material));
        Frame(*view, isCar ? Vector3(-0.9f, 0.6f, -1.1f) : Vector3(0.9f, 0.75f, 1.1f));
        mViews.push_back(std::move(view));
    }

    // A tile of the surface material, its texture repeated twice across.
    void AddSurfaceView(const std::string& materialFile)
    {
        // A missing material file just leaves its tile out, so the number of views depends on what
        // is on disk.
        if (!Moravel::System::DoesFileExist(materialFile))
        {
            return;
        }
        // The first tile creates the mesh and the others share it; OnClose gives the one reference
        // back.
        if (!mSwatch.IsValid())
        {
            using Galvanor::Core::MeshVertex;
            const std::vector<MeshVertex> corners = {{-1, 0, -1, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                                                     {1, 0, -1, 0, 1, 0, 0xFFFFFFFF, 2, 0},
                                                     {1, 0, 1, 0, 1, 0, 0xFFFFFFFF, 2, 2},
                                                     {-1, 0, 1, 0, 1, 0, 0xFFFFFFFF, 0, 2}};
            // Draw culls back faces, so the order of these indices decides from which side the
            // tile can be seen.
            mSwatch = Galvanor::Core::theMeshManager.CreateMeshFromData(corners, {0, 1, 2, 0, 2, 3}, 15);
        }
        auto view = std::make_unique<View>();
        view->label = "material " + Stem(materialFile);
        auto node = std::make_unique<Node3D>();
        node->SetMesh(mSwatch);
        node->SetMaterial(materialFile);
        view->nodes.push_back(std::move(node));
        Frame(*view, Vector3(0.15f, 1.0f, 0.6f));
        mViews.push_back(std::move(view));
    }

    static void Show(View& view, bool visible)
    {
        for (const auto& node : view.nodes)
        {
            node->SetVisible(visible);
        }
    }

    // Draws one view into the viewport through the render queue. The 2D renderer's program, vertex
    // array, buffer and blending are put back afterwards.
    void Draw(View& view, int left, int bottom, int width, int height, float turn)
    {
        // Text and pictures take turns within a frame, so the bindings are read at the start of
        // each call and are not assumed from an earlier one.
        GLint program = 0;
        GLint vertexArray = 0;
        GLint arrayBuffer = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        const GLboolean blend = glIsEnabled(GL_BLEND);
        glViewport(left, bottom, width, height);
        glScissor(left, bottom, width, height);
        // glClear ignores the viewport and is limited only by the scissor box. Without the test
        // each picture's clear would wipe the labels and the cells drawn before it.
        glEnable(GL_SCISSOR_TEST);
        glClearColor(kBackground[0], kBackground[1], kBackground[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);

        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        Graphics::Camera camera(kVerticalView * aspect, 0.02f, 400.0f);
        const float c = std::cos(turn);
        const float s = std::sin(turn);
        // The camera circles the target about the vertical axis while the asset and the light stay
        // still. The rotation keeps the vector's length and height: a quarter turn takes x, z of
        // (0, 1) to (-1, 0).
        const Vector3 direction(view.direction.x * c - view.direction.z * s, view.direction.y,
                                view.direction.x * s + view.direction.z * c);
        camera.LookAt(view.target, view.target + direction * view.distance, Vector3(0, 1, 0));

        const Graphics::ShaderHandle& shader =
            gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::NoDetail);
        Graphics::theShaderManager.PushShader(shader);
        mLighting.Apply();
        Graphics::SetViewToProjection(camera.GetViewToProjection());
        // Visible only for the length of this one Render call, which keeps the rule that all views
        // are hidden between draws.
        Show(view, true);
        Graphics::GetRenderQueue().Render(camera.GetWorldToView(), nullptr, 0, 1);
        Show(view, false);
        Graphics::theShaderManager.PopShader();

        // These three are switched off whatever they were before, unlike the state read at the
        // top, so a caller that wants them on must enable them again.
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glUseProgram(static_cast<GLuint>(program));
        glBindVertexArray(static_cast<GLuint>(vertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
        (blend ? glEnable : glDisable)(GL_BLEND);
    }

    void RenderSingle()
    {
        const int width = Moravel::Graphics::ScreenWidth();
        const int height = Moravel::Graphics::ScreenHeight();
        View& view = *mViews[mCurrent];
        DrawLabel(view.label, 16.0f, 8.0f, 28.0f);
        // The picture stops 44 pixels below the top edge, which leaves the label drawn before it
        // untouched: Draw clears only its own rectangle. At 0.6 radians a second an asset turns
        // 1.8 radians, about 103 degrees, in its three seconds.
        Draw(view, 0, 0, width, height - 44, 0.6f * mTime);
        // Draw leaves its smaller viewport behind, and the next frame's label would be squeezed
        // into it.
        glViewport(0, 0, width, height);
    }

    void RenderSheet()
    {
        const int columns = Columns();
        const int cellWidth = kSheetWidth / columns;
        const int cellHeight = kSheetHeight / columns;
        // At most 121 views fit. Any beyond that are not drawn, and the block after the pictures
        // reports them and marks the run as failed.
        const size_t cells = std::min(mViews.size(), static_cast<size_t>(columns * columns));
        // The labels first, on the strip at the top of each cell that the pictures leave alone.
        for (size_t index = 0; index < cells; ++index)
        {
            DrawLabel(mViews[index]->label, static_cast<float>(static_cast<int>(index) % columns * cellWidth + 6),
                      static_cast<float>(static_cast<int>(index) / columns * cellHeight + 3), columns > 8 ? 14.0f : 17.0f);
        }
        for (size_t index = 0; index < cells; ++index)
        {
            // With 3 columns a cell is 853 x 480. Index 4 is column 1, row 1, so its picture
            // starts at x = 854, y = 1440 - 960 + 1 = 481 and is 455 high. It ends at 936, which
            // leaves the 24 pixels up to the cell's top edge at 960 for the label.
            const int column = static_cast<int>(index) % columns;
            const int row = static_cast<int>(index) / columns;
            // Rows count down from the top; OpenGL's viewport counts from the bottom.
            Draw(*mViews[index], column * cellWidth + 1, kSheetHeight - (row + 1) * cellHeight + 1, cellWidth - 2,
                 cellHeight - kLabelStrip - 1, 0.0f);
        }
        glViewport(0, 0, kSheetWidth, kSheetHeight);
        if (mViews.size() > cells)
        {
            std::fprintf(stderr, "asset_viewer: %zu views do not fit the sheet\n", mViews.size() - cells);
            mFailed = true;
        }
        // The test is for equality, so the picture is taken once, on the fourth rendered frame. It
        // is read inside the frame's own rendering, after all cells are drawn.
        if (++mFrames == kFramesBeforeShot)
        {
            TakeScreenshot(cells);
        }
    }

    int Columns() const
    {
        int columns = 1;
        // Finds the smallest square that holds all views: 30 views need 6 columns, since 25 is too
        // few and 36 is enough. The check of the screenshot calls this again, so the list of views
        // must not change between drawing and checking.
        while (columns < kMostColumns && static_cast<size_t>(columns * columns) < mViews.size())
        {
            ++columns;
        }
        return columns;
    }

    void DrawLabel(const std::string& text, float x, float y, float size)
    {
        // The size is part of the key because a Text gets it when it is made. The position is not,
        // since it is set on each call, so views with equal labels share one object. The lookup
        // itself inserts an empty pointer for a new key, which the test below fills.
        auto& label = mLabels[text + std::to_string(size)];
        if (nullptr == label)
        {
            label = std::make_unique<Moravel::Graphics::Text>(text, kLabelFont, size);
            label->SetOrigin(Moravel::Graphics::TopLeft, {0, 0});
            label->SetColor(Moravel::Graphics::Color(0xFFFFF4E0u));
        }
        label->SetPosition(x, y);
        label->Render();
    }

    void TakeScreenshot(size_t cells)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(kSheetWidth) * kSheetHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSheetWidth, kSheetHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::vector<unsigned char> rows(pixels.size());
        const size_t stride = static_cast<size_t>(kSheetWidth) * 4;
        for (int y = 0; y < kSheetHeight; ++y)
        {
            // OpenGL returns the bottom row first, while the PNG and CellShowsSomething count rows
            // from the top, so row 0 is copied from row 1439.
            std::copy_n(&pixels[(kSheetHeight - 1 - y) * stride], stride, &rows[y * stride]);
        }
        for (size_t i = 3; i < rows.size(); i += 4)
        {
            // The alpha left in the framebuffer is a by-product of drawing and would make parts of
            // the saved picture transparent.
            rows[i] = 255;
        }
        for (size_t index = 0; index < cells; ++index)
        {
            // Every cell is checked even after one has failed, so a single run names all the empty
            // ones, and the picture is still written for looking at.
            if (!CellShowsSomething(rows, static_cast<int>(index), Columns()))
            {
                std::fprintf(stderr, "asset_viewer: %s left its cell empty\n", mViews[index]->label.c_str());
                mFailed = true;
            }
        }
        if (!stbi_write_png(mScreenshot.c_str(), kSheetWidth, kSheetHeight, 4, rows.data(),
                            static_cast<int>(stride)))
        {
            std::fprintf(stderr, "asset_viewer: cannot write %s\n", mScreenshot.c_str());
            mFailed = true;
        }
        std::printf("asset_viewer: %zu views, screenshot %s\n", cells, mScreenshot.c_str());
        // Set after a failure as well, so the window closes either way; mFailed alone decides the
        // exit status.
        mDone = true;
    }

    // Whether enough pixels of the cell (below its label) differ from the background.
    static bool CellShowsSomething(const std::vector<unsigned char>& rows, int index, int columns)
    {
        const int cellWidth = kSheetWidth / columns;
        const int cellHeight = kSheetHeight / columns;
        const int left = index % columns * cellWidth;
        // Rows count from the top here, so this matches only the flipped copy of the pixels. For
        // index 4 of 3 columns the scan covers x from 853 to 1705 and y from 506 to 959.
        const int top = index / columns * cellHeight + kLabelStrip + 2;
        int drawn = 0;
        for (int y = top; y < (index / columns + 1) * cellHeight; ++y)
        {
            for (int x = left; x < left + cellWidth; ++x)
            {
                const unsigned char* pixel = &rows[(static_cast<size_t>(y) * kSheetWidth + x) * 4];
                bool differs = false;
                for (int channel = 0; channel < 3; ++channel)
                {
                    // One channel more than 12 steps off is enough. The background's red is 76 of
                    // 255, so 64 to 88 still passes as background, which absorbs rounding.
                    differs = differs || std::abs(pixel[channel] - static_cast<int>(kBackground[channel] * 255)) > 12;
                }
                drawn += differs ? 1 : 0;
            }
        }
        // A handful of stray pixels is not taken for an asset: at least 201 must differ.
        return drawn > 200;
    }

    std::string mScreenshot;
    std::string mOnly;
    Graphics::MaterialHandle mPlain = Graphics::InvalidMaterialHandle();
    Graphics::SceneLighting mLighting;
    Galvanor::Core::MeshHandle mSwatch;
    std::vector<std::unique_ptr<View>> mViews;
    std::map<std::string, std::unique_ptr<Moravel::Graphics::Text>> mLabels;
    size_t mCurrent = 0;
    float mTime = 0.0f;
    int mFrames = 0;
    bool mDone = false;
    bool mFailed = false;
};

} // namespace

int main(int argc, char** argv)
{
    std::string screenshot;
    std::string only;
    // Options come in pairs after the repository root. The bound keeps the value's index inside
    // argv, so this loop can run before the argument count is checked. A pair with an unknown name
    // is skipped.
    for (int index = 2; index + 1 < argc; index += 2)
    {
        if (0 == std::strcmp(argv[index], "--sheet"))
        {
            screenshot = argv[index + 1];
        }
        else if (0 == std::strcmp(argv[index], "--only"))
        {
            only = argv[index + 1];
        }
    }
    // The program, the root and whole pairs make an even count, so an odd one means an option
    // lacks its value.
    if (argc < 2 || argc % 2 != 0)
    {
        std::fprintf(stderr, "usage: asset_viewer <repository root> [--sheet <screenshot.png>] [--only <text>]\n");
        return 2;
    }
    // Must happen before the working directory changes below, or a relative name would end up
    // under the repository root. The two parts are joined as they are, which relies on the
    // directory ending in a slash.
    if (!screenshot.empty() && screenshot[0] != '/')
    {
        screenshot = Moravel::System::GetWorkingDirectory() + screenshot;
    }
    // A file name of its own: the contact sheet's check writes into the same folder, at the same time in CI.
    const std::string settings = screenshot.empty() ? std::string("/tmp/") : screenshot.substr(0, screenshot.rfind('/') + 1);
    Moravel::Game::Diagnostics::SetDiagnosticSettingsPath(settings + "asset_viewer_diagnostics.txt");
    // The data paths in this program are relative to the repository root, so this comes before the
    // application and the scene are made.
    Moravel::System::SetWorkingDirectory(argv[1]);
    // Declared before the application, which is given its address, so that it is destroyed after
    // it.
    EngineContexts contexts;
    const bool sheet = !screenshot.empty();
    Moravel::Game::GameApplication application(0, sheet ? kSheetWidth : kViewWidth, sheet ? kSheetHeight : kViewHeight,
                                               0, false, &contexts);
    AssetViewerScene scene(screenshot, only);
    application.RunGame(scene);
    return scene.Failed() ? 1 : 0;
}
