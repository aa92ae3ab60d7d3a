// The game's committed 3D content: every mesh is the output of its recipe and loads through the mesh
// manager, every material loads with its textures, the collision meshes are closed solids, the track
// object catalogue names files, shapes and sounds that exist, and the car's pieces fit the bodies the
// game gives them.

#include "physics/collision_mesh.h"
#include "gvn/core/gvn_mesh_file.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "gvn/graphics/gvn_material.h"
#include "mesh_recipe.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/system/mv_file_utilities.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/test_paths.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <tuple>

namespace
{

using Moravel::Core::DynamicStructure;
using Moravel::Math::Vector3;

// Walks the content folders and puts what it finds through the mesh builder, the engine's loaders
// and plain geometry checks. Paths travel relative to the source folder: CollectFiles yields them
// in that form, and a test either puts this root in front or makes it the working folder before it
// hands them to a loader. The root ends in a slash, and CollectFiles counts on that when it cuts
// the root off again. Catalogue and AudioEvents supply the parsed JSON tables, while Bounds and
// WeldedCorners prepare the geometry for the tests on shapes.
std::string Root()
{
    return VantorraTest::SourceDirectory() + "/";
}

bool EndsWith(const std::string& text, const std::string& ending)
{
    // The length is compared first because the sizes are unsigned: for a text shorter than the
    // ending the subtraction would wrap to a huge position and compare would throw.
    return text.size() >= ending.size() && 0 == text.compare(text.size() - ending.size(), ending.size(), ending);
}

// Paths relative to the root of every file below the folder with the ending, sorted.
void CollectFiles(const std::string& folder, const std::string& ending, std::vector<std::string>& files)
{
    std::vector<std::string> entries;
    Moravel::System::ListDirectory(Root() + folder, entries);
    // Sorting each folder's entries makes the order of the tests' messages independent of the file
    // system.
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries)
    {
        // Entries have to begin with the root for this cut to be right: with the root "/src/" (5
        // characters), "/src/data/meshes/a.msh" becomes "data/meshes/a.msh".
        const std::string relative = entry.substr(Root().size());
        if (Moravel::System::IsDirectory(entry))
        {
            CollectFiles(relative, ending, files);
        }
        else if (EndsWith(entry, ending))
        {
            // Files are appended and the list is not cleared, so the recursion and callers with
            // several folders can gather into one list.
            files.push_back(relative);
        }
    }
}

// The meshes this content owns (the track tiles come with the track tools, the particle meshes with the
// particle art tool, each checked by its own tests).
std::vector<std::string> OwnMeshes()
{
    std::vector<std::string> meshes;
    CollectFiles("data/meshes", ".msh", meshes);
    CollectFiles("data/track_objects", ".msh", meshes);
    // rfind with position 0 can match only at the start of the path, so a folder of that name
    // deeper down would not be dropped.
    meshes.erase(std::remove_if(meshes.begin(), meshes.end(),
                                [](const std::string& mesh) { return 0 == mesh.rfind("data/meshes/particles/", 0); }),
                 meshes.end());
    return meshes;
}

void Bounds(const Galvanor::Core::MeshData& mesh, Vector3& low, Vector3& high)
{
    // Callers reuse the same two vectors for several meshes; setting them to zero keeps the
    // corners of an earlier mesh from passing for those of this one.
    low = Vector3(0, 0, 0);
    high = Vector3(0, 0, 0);
    mesh.ComputeBounds(low, high);
}

TEST(GameContent, EveryCommittedMeshIsItsRecipesOutput)
{
    VantorraTest::ScratchFolder folder;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(MeshBuilder::BuildAllMeshes(Root() + "tools/mesh_builder/recipes", folder.Path(), written, error))
        << error;
    // The same relative path names the fresh mesh in the scratch folder and the committed one
    // under the root.
    for (const std::string& mesh : written)
    {
        EXPECT_EQ(VantorraTest::ReadTextFile(folder.File(mesh)), VantorraTest::ReadTextFile(Root() + mesh))
            << mesh << " differs from its recipe's output: rebuild with the \"meshes\" target";
    }
    const std::set<std::string> fromRecipes(written.begin(), written.end());
    // The loop above sees only meshes that have a recipe. This one goes the other way and finds a
    // committed mesh that was left behind when its recipe was removed or renamed.
    for (const std::string& mesh : OwnMeshes())
    {
        EXPECT_EQ(1u, fromRecipes.count(mesh)) << mesh << " has no recipe";
    }
}

TEST(GameContent, EveryMeshLoadsThroughTheMeshManagerWithoutAReport)
{
    std::vector<std::string> meshes = OwnMeshes();
    // The track tiles are not in OwnMeshes, as their recipes are not checked here, but they have
    // to load like the others.
    CollectFiles("data/track_segments", ".msh", meshes);
    ASSERT_FALSE(meshes.empty());
    const std::string previous = Moravel::System::GetWorkingDirectory();
    Moravel::System::SetWorkingDirectory(Root());
    VantorraTest::ReportRecorder reports;
    for (const std::string& path : meshes)
    {
        const Galvanor::Core::MeshHandle handle = Galvanor::Core::theMeshManager.CreateMeshFromFile(path);
        ASSERT_TRUE(handle.IsValid()) << path;
        const Galvanor::Core::MeshData* mesh = Galvanor::Core::theMeshManager.GetMesh(handle);
        ASSERT_NE(nullptr, mesh) << path;
        EXPECT_GT(mesh->GetTriangleCount(), 0u) << path;
        // Compared for equality, so a mesh with an additional vertex part fails just as one that
        // lacks a part does.
        EXPECT_EQ(15, mesh->meshType) << path << ": positions, normals, texture coordinates and colours";
        EXPECT_TRUE(gvnImplementation::AreIndicesInRange(mesh->indices, mesh->vertices.size())) << path;
        // Gives back the reference taken in this pass; the mesh pointer is not used after this.
        Galvanor::Core::theMeshManager.DestroyMeshReference(handle);
    }
    Moravel::System::SetWorkingDirectory(previous);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

TEST(GameContent, EveryMaterialLoadsWithItsTextures)
{
    std::vector<std::string> materials;
    CollectFiles("data/materials", ".json", materials);
    ASSERT_FALSE(materials.empty());
    // The graphics context is made before the first material is loaded and lasts until the test
    // ends, as loading a material brings in its textures.
    VantorraTest::GraphicsContextScope scope;
    const std::string previous = Moravel::System::GetWorkingDirectory();
    Moravel::System::SetWorkingDirectory(Root());
    VantorraTest::ReportRecorder reports;
    for (const std::string& path : materials)
    {
        const Galvanor::Graphics::MaterialHandle handle = Galvanor::Graphics::LoadMaterial(path);
        ASSERT_NE(Galvanor::Graphics::InvalidMaterialHandle(), handle) << path;
        const Galvanor::Graphics::Material& material = Galvanor::Graphics::GetMaterial(handle);
        EXPECT_TRUE(material.GetAlbedoTexture().IsValid()) << path << " names its picture";
        EXPECT_FALSE(material.IsTransparent()) << path;
    }
    Moravel::System::SetWorkingDirectory(previous);
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();
}

// The track object catalogue as the game reads it.
const DynamicStructure& Catalogue()
{
    // Loaded at the first call and kept for the rest of the process, so references into it stay
    // valid. The path starts with the root, so it does not matter which working folder a test has
    // set by then.
    static const DynamicStructure catalogue =
        Moravel::Core::LoadJsonFile(Root() + "data/track_objects/track_objects_list.json");
    return catalogue;
}

std::set<std::string> AudioEvents()
{
    const DynamicStructure table = Moravel::Core::LoadJsonFile(Root() + "data/audio/audio_events.json");
    std::set<std::string> names;
    const DynamicStructure& events = table.GetMember("audio_events");
    for (size_t index = 0; index < events.GetArraySize(); ++index)
    {
        names.insert(events.GetArrayValue(index).GetMember("name").GetString(true));
    }
    return names;
}

TEST(GameContent, TheTrackObjectCatalogueNamesFilesShapesAndSoundsThatExist)
{
    const DynamicStructure& objects = Catalogue().GetMember("track_objects");
    ASSERT_TRUE(objects.IsArray());
    const std::set<std::string> sounds = AudioEvents();
    const std::set<std::string> shapes = {"box", "sphere", "cylinder", "cone", "mesh"};
    // A multiset keeps duplicates: a type that is listed twice counts 2 and fails the check for
    // exactly one entry at the end, where a set would hide it.
    std::multiset<std::string> types;
    for (size_t index = 0; index < objects.GetArraySize(); ++index)
    {
        const DynamicStructure& entry = objects.GetArrayValue(index);
        const std::string file = entry.GetMember("file").GetString(true);
        SCOPED_TRACE(file);
        types.insert(entry.GetMember("type").GetString(true));
        EXPECT_TRUE(VantorraTest::FileExists(Root() + "data/track_objects/" + file));
        const std::string sound = entry.GetMember("contact_event").GetString(true);
        // An empty name means that the object makes no sound on contact; a name that is given must
        // be in the audio table.
        EXPECT_TRUE(sound.empty() || sounds.count(sound) == 1) << sound;
        for (const char* key : {"penalty", "throttle_cut"})
        {
            EXPECT_TRUE(entry.GetMember(key).IsInteger()) << key;
            EXPECT_GE(entry.GetMember(key).GetInteger(true), 0) << key;
            EXPECT_LE(entry.GetMember(key).GetInteger(true), 10000) << key;
        }
        const DynamicStructure& physics = entry.GetMember("physics");
        ASSERT_TRUE(physics.IsStructure());
        EXPECT_GT(physics.GetMember("mass").GetFloat(true), 0.0f);
        const DynamicStructure& colliders = physics.GetMember("colliders");
        // Other tests here read collider 0 without looking at the count, so they rely on there
        // being exactly one.
        ASSERT_EQ(1u, colliders.GetArraySize()) << "one collider per object";
        const DynamicStructure& collider = colliders.GetArrayValue(0);
        const std::string shape = collider.GetMember("shape").GetString(true);
        ASSERT_EQ(1u, shapes.count(shape)) << shape;
        const DynamicStructure& size = collider.GetMember("size");
        ASSERT_EQ(3u, size.GetArraySize());
        if ("mesh" == shape)
        {
            // A collider's file is given from the source root, whereas the entry's own file is
            // given from data/track_objects.
            EXPECT_TRUE(VantorraTest::FileExists(Root() + collider.GetMember("file").GetString(true)));
        }
        else
        {
            // Box: width, height, depth; the round shapes: radius and (but a sphere) height.
            const size_t used = ("box" == shape) ? 3 : ("sphere" == shape) ? 1 : 2;
            // The list has three numbers for every shape, but those a shape does not use are not
            // checked: a cylinder of size 0.3, 1, 0 passes.
            for (size_t axis = 0; axis < used; ++axis)
            {
                EXPECT_GT(size.GetArrayValue(axis).GetFloat(true), 0.0f) << shape << " axis " << axis;
            }
        }
    }
    // One entry for each kind of object a track can place, and the single tyre the stacks are built from.
    for (const char* type :
         {"exploding_barrel", "stick_of_tnt", "nuclear_bomb", "cannon", "rocket_base", "proximity_mine", "oil_spill",
          "spike_strip", "timed_spike_strip", "domino", "blocker", "plank_barrier_single", "plank_barrier_double",
          "tire_stack_triple"})
    {
        EXPECT_EQ(1u, types.count(type)) << type;
    }
}

// Welded corners of a triangle list: positions that are equal count as one corner.
std::vector<size_t> WeldedCorners(const Physics::CollisionMesh& mesh)
{
    std::map<std::tuple<float, float, float>, size_t> corners;
    std::vector<size_t> welded;
    for (const Vector3& vertex : mesh.vertices)
    {
        // emplace leaves a known position as it is and gives a new one the next free number, so
        // both cases end at the right entry: the positions A, B, A, C give 0, 1, 0, 2. Only
        // exactly equal coordinates are welded.
        welded.push_back(corners.emplace(std::make_tuple(vertex.x, vertex.y, vertex.z), corners.size()).first->second);
    }
    return welded;
}

TEST(GameContent, CollisionMeshesAreClosedSolidsFacingOut)
{
    const DynamicStructure& objects = Catalogue().GetMember("track_objects");
    int checked = 0;
    for (size_t index = 0; index < objects.GetArraySize(); ++index)
    {
        const DynamicStructure& collider =
            objects.GetArrayValue(index).GetMember("physics").GetMember("colliders").GetArrayValue(0);
        if ("mesh" != collider.GetMember("shape").GetString(true))
        {
            continue;
        }
        const std::string path = collider.GetMember("file").GetString(true);
        SCOPED_TRACE(path);
        const Physics::CollisionMesh mesh(Root() + path);
        ASSERT_FALSE(mesh.indices.empty());
        // These checks stop the test before the loops below, which read three indices at a time
        // and use them to look up corners and vertices unchecked.
        ASSERT_EQ(0u, mesh.indices.size() % 3);
        for (const auto index : mesh.indices)
        {
            ASSERT_LT(index, mesh.vertices.size());
        }
        // Closed and consistently wound: every edge is walked once each way, over all triangles.
        const std::vector<size_t> corner = WeldedCorners(mesh);
        std::map<std::pair<size_t, size_t>, int> edges;
        double volume = 0.0;
        for (size_t first = 0; first < mesh.indices.size(); first += 3)
        {
            for (size_t side = 0; side < 3; ++side)
            {
                const size_t from = corner[mesh.indices[first + side]];
                // The remainder leads the third side back to the first corner: for side 2, (2 + 1)
                // % 3 is 0.
                const size_t to = corner[mesh.indices[first + (side + 1) % 3]];
                // A side adds 1 to its own direction and takes 1 from the opposite one. If
                // triangle 0, 1, 2 meets its neighbour 1, 0, 3, the side from 0 to 1 and the side
                // from 1 to 0 cancel and both entries end at 0. Without the neighbour they stay at
                // 1 and -1; with a neighbour wound the wrong way they reach 2 and -2.
                ++edges[{from, to}];
                --edges[{to, from}];
            }
            // The engine's facing of a triangle is (p2 - p0) x (p1 - p0).
            const Vector3& p0 = mesh.vertices[mesh.indices[first]];
            const Vector3& p1 = mesh.vertices[mesh.indices[first + 1]];
            const Vector3& p2 = mesh.vertices[mesh.indices[first + 2]];
            Vector3 facing;
            const Vector3 a = p2 - p0;
            const Vector3 b = p1 - p0;
            Moravel::Math::CrossProduct(&facing, &a, &b);
            // Adds the signed volume of the tetrahedron between the triangle and the origin. Over
            // a closed mesh these sum to the enclosed volume wherever the origin lies, positive if
            // the faces point outward and negative if the mesh is inside out. For a corner
            // tetrahedron with legs of length 1, the three faces through the origin add 0 and the
            // slanted one adds 1 / 6.
            volume += Moravel::Math::DotProduct(p0, facing) / 6.0;
        }
        for (const auto& edge : edges)
        {
            EXPECT_EQ(0, edge.second) << "an open or inconsistently wound edge";
        }
        EXPECT_GT(volume, 0.01) << "encloses a volume with its faces outward";
        ++checked;
    }
    // Without this count the test would pass without checking anything if no entry had the shape
    // "mesh".
    EXPECT_GE(checked, 3) << "the cannon, the rocket base and the blocker collide with meshes";
}

// A body panel of the car: mesh name, centre offset and size of its debris box.
struct PanelBody
{
    // The file name in data/meshes/racecar, without its ending.
    const char* name;
    Vector3 centre;
    // Full edge lengths, not half ones: they are compared with high - low.
    Vector3 size;
};

TEST(GameContent, CarAndDebrisPiecesFitTheBodiesTheGameGivesThem)
{
    const std::string previous = Moravel::System::GetWorkingDirectory();
    Moravel::System::SetWorkingDirectory(Root());
    // ASSERT_TRUE needs a function that returns void, so the corners come back through the
    // references. A failure leaves only the lambda, not the test.
    const auto bounds = [](const std::string& path, Vector3& low, Vector3& high)
    {
        const Galvanor::Core::MeshHandle handle = Galvanor::Core::theMeshManager.CreateMeshFromFile(path);
        ASSERT_TRUE(handle.IsValid()) << path;
        Bounds(*Galvanor::Core::theMeshManager.GetMesh(handle), low, high);
        Galvanor::Core::theMeshManager.DestroyMeshReference(handle);
    };
    // Each panel is drawn around its debris box, about the box's size.
    const PanelBody panels[] = {
        {"debris_hood", {0, 0, 0}, {0.6f, 0.15f, 0.35f}},
        {"debris_roof", {0, 0, 0}, {0.6f, 0.2f, 0.3f}},
        {"debris_trunk", {0, 0, 0}, {0.55f, 0.2f, 0.3f}},
        {"debris_front_bumper", {0, 0, 0}, {0.6f, 0.2f, 0.2f}},
        {"debris_rear_bumper", {0, 0.15f, 0}, {0.55f, 0.4f, 0.3f}},
        {"debris_skirt_left", {0, 0, 0}, {0.15f, 0.2f, 1.3f}},
        {"debris_door_left", {-0.337493f, 0.45f, -0.2f}, {0.2f, 0.5f, 0.5f}},
        {"debris_rear_quarter_left", {0, 0, 0}, {0.3f, 0.2f, 0.3f}},
        {"debris_skirt_right", {0, 0, 0}, {0.15f, 0.2f, 1.3f}},
        {"debris_door_right", {0.337493f, 0.45f, -0.2f}, {0.2f, 0.5f, 0.5f}},
        {"debris_rear_quarter_right", {0, 0, 0}, {0.3f, 0.2f, 0.3f}},
        {"debris_diffuser", {0, 0, 0}, {0.6f, 0.2f, 0.3f}},
        {"debris_grill", {0, 0, 0}, {0.5f, 0.2f, 0.3f}},
        {"debris_wing", {0, 0, 0}, {0.6f, 0.2f, 0.3f}},
        {"debris_headlights", {0, 0, 0}, {0.3f, 0.2f, 0.3f}},
    };
    for (const PanelBody& panel : panels)
    {
        SCOPED_TRACE(panel.name);
        Vector3 low;
        Vector3 high;
        bounds(std::string("data/meshes/racecar/") + panel.name + ".msh", low, high);
        const Vector3 middle = (low + high) * 0.5f;
        const Vector3 extent = high - low;
        // One row for each axis: the mesh's centre, the body's centre, the mesh's extent and the
        // body's size.
        const float coordinates[3][4] = {{middle.x, panel.centre.x, extent.x, panel.size.x},
                                         {middle.y, panel.centre.y, extent.y, panel.size.y},
                                         {middle.z, panel.centre.z, extent.z, panel.size.z}};
        for (const auto& axis : coordinates)
        {
            EXPECT_NEAR(axis[1], axis[0], 0.1f) << "the mesh sits around its body";
            // Only an upper limit. The fixed part gives thin bodies more room in proportion: a
            // size of 0.2 allows an extent below 0.44, a size of 0.6 one below 1.08.
            EXPECT_LT(axis[2], 1.6f * axis[3] + 0.12f) << "the mesh is about the body's size";
        }
    }

    // The wheel turns about x with the radius of the car's tuning.
    Vector3 low;
    Vector3 high;
    bounds("data/meshes/racecar/wheel.msh", low, high);
    // With the axle through the mesh's origin, the highest y and the highest z are both the
    // radius.
    EXPECT_NEAR(0.15805f, high.y, 1e-3f);
    EXPECT_NEAR(0.15805f, high.z, 1e-3f);
    EXPECT_LT(high.x, 0.08f);

    // The barrier pieces are the boxes they fly as.
    bounds("data/meshes/debris/plank_wide.msh", low, high);
    EXPECT_NEAR(2.0f, high.x - low.x, 1e-4f);
    EXPECT_NEAR(0.23f, high.y - low.y, 1e-4f);
    EXPECT_NEAR(0.11f, high.z - low.z, 1e-4f);
    bounds("data/meshes/debris/plank.msh", low, high);
    EXPECT_NEAR(0.15f, high.z - low.z, 1e-4f);

    // Three single tyres stack exactly: the catalogue's collider height is the tyre's.
    bounds("data/track_objects/tire_stack_single.msh", low, high);
    const DynamicStructure& objects = Catalogue().GetMember("track_objects");
    bool found = false;
    for (size_t index = 0; index < objects.GetArraySize(); ++index)
    {
        const DynamicStructure& entry = objects.GetArrayValue(index);
        // The entry's file may have a folder in front, hence the search within it. Only the first
        // match is compared.
        if (std::string::npos != entry.GetMember("file").GetString(true).find("tire_stack_single.msh") && !found)
        {
            found = true;
            const DynamicStructure& size =
                entry.GetMember("physics").GetMember("colliders").GetArrayValue(0).GetMember("size");
            // Number 1 of a size is the height, for a box as for a cylinder or cone. If it equals
            // the mesh's height h, tyres placed at 0, h and 2h touch without gap or overlap.
            EXPECT_NEAR(high.y - low.y, size.GetArrayValue(1).GetFloat(true), 1e-4f);
            EXPECT_NEAR(0.0f, low.y, 1e-5f) << "objects stand on their origin";
        }
    }
    // If the catalogue no longer named this mesh, the loop would skip both checks above without a
    // word.
    EXPECT_TRUE(found);
    // The working folder belongs to the whole process, so the tests that run after this one would
    // otherwise start in the source root.
    Moravel::System::SetWorkingDirectory(previous);
}

} // namespace
