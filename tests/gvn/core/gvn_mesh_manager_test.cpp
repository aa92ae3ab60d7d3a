/*
 * Exercises the process-wide mesh manager through its handles: creating meshes from files, from
 * data and as copies, counting references, reusing freed slots and reloading changed files. Tests
 * write small triangles to a scratch folder and tell meshes apart by the x of their first vertex.
 * Because the manager outlives each test, a test has to destroy one reference for each one it
 * obtained, and the fixture compares the number of live meshes before and after to catch a leak.
 * Failures are checked by the exact text of the reports.
 */
#include "gvn/core/gvn_mesh_file.h"
#include "gvn/core/gvn_mesh_manager.h"
#include "support/log_capture.h"
#include "support/mesh_fixtures.h"
#include "support/report_recorder.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{

using Galvanor::Core::InvalidMeshHandle;
using Galvanor::Core::MeshHandle;
using Galvanor::Core::MeshManager;
using Galvanor::Core::MeshNormals;
using Galvanor::Core::MeshPositions;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::theMeshManager;
using Galvanor::Core::uint32;
using Galvanor::Core::Vector3;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;
using VantorraTest::TriangleMeshBytes;

// GetMesh and DestroyMeshReference share this message for a handle that leads to no mesh.
const char* const kNoSuchMesh = "gvnError: Attempting to get a mesh that does not exist! Invalid Handle.";

// Every test gives back what it takes: the manager is one object for the whole process.
class MeshManagerTest : public testing::Test
{
protected:
    // Remembers the count instead of expecting zero, so the check in TearDown measures what this
    // test left behind and not what was alive before it.
    void SetUp() override { mLiveMeshesBefore = gvnImplementation::GetLiveMeshCount(); }
    void TearDown() override { EXPECT_EQ(mLiveMeshesBefore, gvnImplementation::GetLiveMeshCount()); }

    // A binary triangle whose first vertex sits at x; its write time moves ahead so a watcher sees it.
    std::string WriteTriangle(const std::string& name, float x)
    {
        VantorraTest::BinaryMeshBytes triangle = TriangleMeshBytes();
        // The x value marks which version of a file was loaded, and FirstX reads it back through
        // the handle.
        triangle.vertices[0].x = x;
        const std::string path = mFolder.File(name);
        VantorraTest::WriteBytes(path, triangle.Bytes());
        // Setting the time after the write matters, since writing the bytes would replace it with
        // the current time.
        Touch(path);
        return path;
    }

    void Touch(const std::string& path)
    {
        // The offset grows by two seconds a call, so a later write gets a later time even when
        // both happen within one tick of the file system's clock.
        mSecondsAhead += 2;
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() +
                                                   std::chrono::seconds(mSecondsAhead));
    }

    // Needs a handle to a live mesh, because GetMesh gives null for other handles and the result
    // is dereferenced unchecked.
    float FirstX(const MeshHandle& handle) { return theMeshManager.GetMesh(handle)->vertices[0].x; }

    VantorraTest::ScratchFolder mFolder;
    std::size_t mLiveMeshesBefore = 0;
    int mSecondsAhead = 0;
};

} // namespace

// Two requests for one path share a mesh and a handle and add up to two references, so the mesh
// lives until both are given back.
TEST_F(MeshManagerTest, OneLoadPerPathAndReferencesCounted)
{
    const std::string path = WriteTriangle("shared.msh", 5.0f);
    const MeshHandle first = theMeshManager.CreateMeshFromFile(path);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(path, theMeshManager.GetMesh(first)->name);

    // The second request never reads the file: it is gone, and the handle still comes back.
    std::filesystem::remove(path);
    const MeshHandle second = theMeshManager.CreateMeshFromFile(path);
    EXPECT_EQ(first, second);

    // Takes the count from two to one, and the data stays readable. The second call below takes it
    // to zero and frees the mesh, after which either copy of the handle is refused.
    theMeshManager.DestroyMeshReference(first);
    EXPECT_EQ(5.0f, FirstX(first));
    theMeshManager.DestroyMeshReference(second);
    EXPECT_EQ(kNoSuchMesh, FirstReportOf([&] { theMeshManager.GetMesh(first); }));
}

// A freed slot is handed out again with an equal handle. An old handle kept after its last
// reference is gone can therefore lead to a different mesh without any report.
TEST_F(MeshManagerTest, FreedSlotIsReusedAndItsPathForgotten)
{
    const std::string pathA = WriteTriangle("a.msh", 1.0f);
    const std::string pathB = WriteTriangle("b.msh", 2.0f);
    const MeshHandle a = theMeshManager.CreateMeshFromFile(pathA);
    theMeshManager.DestroyMeshReference(a);

    const MeshHandle b = theMeshManager.CreateMeshFromFile(pathB);
    // The old handle now equals the new one although they came from different files.
    EXPECT_EQ(a, b);
    EXPECT_EQ(2.0f, FirstX(b));

    // Loading the first path again reads the file anew.
    WriteTriangle("a.msh", 3.0f);
    // Had the path still been tied to its old slot, this would have returned b's handle with x =
    // 2. Instead it gets another slot, as the first is taken, and the new x = 3.
    const MeshHandle again = theMeshManager.CreateMeshFromFile(pathA);
    EXPECT_NE(b, again);
    EXPECT_EQ(3.0f, FirstX(again));
    theMeshManager.DestroyMeshReference(b);
    theMeshManager.DestroyMeshReference(again);
}

TEST_F(MeshManagerTest, PathsAreComparedAsExactStrings)
{
    const std::string path = WriteTriangle("spelled.msh", 1.0f);
    const MeshHandle plain = theMeshManager.CreateMeshFromFile(path);
    // The operating system sees the same file, but the manager compares the text of the path, so
    // the file is loaded a second time under its own handle.
    const MeshHandle dotted = theMeshManager.CreateMeshFromFile(mFolder.Path() + "/./spelled.msh");
    EXPECT_NE(plain, dotted);
    theMeshManager.DestroyMeshReference(plain);
    theMeshManager.DestroyMeshReference(dotted);
}

TEST_F(MeshManagerTest, MeshesFromDataAndCopies)
{
    const auto& vertices = TriangleMeshBytes().vertices;
    const MeshHandle first = theMeshManager.CreateMeshFromData(vertices, {0, 1, 2}, 15);
    // Identical data is not shared as paths are: each call makes a mesh of its own, without a
    // name.
    const MeshHandle second = theMeshManager.CreateMeshFromData(vertices, {0, 1, 2}, 15);
    ASSERT_TRUE(first.IsValid());
    EXPECT_NE(first, second);
    EXPECT_TRUE(theMeshManager.GetMesh(first)->name.empty());

    const std::string path = WriteTriangle("source.msh", 4.0f);
    const MeshHandle source = theMeshManager.CreateMeshFromFile(path);
    // A copy has no name, unlike its source, which carries its path.
    const MeshHandle copy = theMeshManager.CreateCopyOfMesh(source);
    ASSERT_TRUE(copy.IsValid());
    EXPECT_NE(source, copy);
    EXPECT_TRUE(theMeshManager.GetMesh(copy)->name.empty());
    // Writing to the copy and then reading the source shows that they do not share vertex data.
    theMeshManager.GetMesh(copy)->vertices[0].x = 9.0f;
    EXPECT_EQ(4.0f, FirstX(source));

    const std::vector<Vector3> positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)};
    const std::vector<uint32> faces = {0, 1, 2};
    // The second pointer takes normals and is null here, yet the mesh ends up with normals as well
    // as positions.
    const MeshHandle fromArrays =
        theMeshManager.CreateMeshFromData(&positions, nullptr, nullptr, nullptr, &faces);
    EXPECT_EQ(MeshPositions | MeshNormals, theMeshManager.GetMesh(fromArrays)->meshType);

    // Five handles were obtained, so five references go back. Missing one would fail the count in
    // TearDown.
    for (const MeshHandle& handle : {first, second, source, copy, fromArrays})
    {
        theMeshManager.DestroyMeshReference(handle);
    }
}

TEST_F(MeshManagerTest, FailedCreationsAreReported)
{
    const std::string missing = mFolder.File("missing.msh");
    ReportRecorder reports;
    EXPECT_FALSE(theMeshManager.CreateMeshFromFile(missing).IsValid());
    // The exact list shows that the manager's message is the only one: the loader adds none for a
    // missing file.
    EXPECT_EQ(std::vector<std::string>{"gvnError: Could not create mesh from file \"" + missing + "\"."},
              reports.Messages());

    reports.Clear();
    // Two vertices cannot serve a face that uses index 2.
    const std::vector<MeshVertex> two = {VantorraTest::MakeVertex(0, 0, 0),
                                         VantorraTest::MakeVertex(1, 0, 0)};
    EXPECT_FALSE(theMeshManager.CreateMeshFromData(two, {0, 1, 2}, 1).IsValid());
    ASSERT_FALSE(reports.Messages().empty());
    // Looks at the last message alone, since more specific reports may come before it.
    EXPECT_EQ("gvnError: Could not create mesh from data.", reports.Messages().back());

    reports.Clear();
    const std::vector<Vector3> positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 0, 1)};
    // One normal for three positions, so the arrays do not match in length. This case gives just
    // the manager's own message.
    const std::vector<Vector3> oneNormal = {Vector3(0, 1, 0)};
    const std::vector<uint32> faces = {0, 1, 2};
    EXPECT_FALSE(
        theMeshManager.CreateMeshFromData(&positions, &oneNormal, nullptr, nullptr, &faces).IsValid());
    EXPECT_EQ(std::vector<std::string>{"gvnError: Could not create mesh from data."}, reports.Messages());
}

TEST_F(MeshManagerTest, InvalidAndFreedHandlesAreReported)
{
    // Stays dead for the rest of the test because nothing is created afterwards. A new mesh could
    // take over its slot and make the handle valid again.
    const MeshHandle freed = theMeshManager.CreateMeshFromData(TriangleMeshBytes().vertices, {0, 1, 2}, 15);
    theMeshManager.DestroyMeshReference(freed);
    const MeshHandle beyond(0x00FFFFFFu);

    // Four ways a handle can be bad: the two spellings of the invalid handle, one already freed,
    // and one that was never handed out. All must be refused alike by the four calls below.
    for (const MeshHandle& handle : {InvalidMeshHandle(), MeshManager::InvalidHandle(), freed, beyond})
    {
        EXPECT_EQ(kNoSuchMesh, FirstReportOf([&] { theMeshManager.GetMesh(handle); }));
        EXPECT_EQ(kNoSuchMesh, FirstReportOf([&] { theMeshManager.DestroyMeshReference(handle); }));
        EXPECT_EQ(
            "gvnExternalError: CreateMeshReference() expects the meshHandle must be a valid mesh handle.",
            FirstReportOf([&] { theMeshManager.CreateMeshReference(handle); }));
        EXPECT_EQ("gvnExternalError: CreateCopyOfMesh() expects the meshHandle must be a valid mesh handle.",
                  FirstReportOf([&] { theMeshManager.CreateCopyOfMesh(handle); }));

        // A new recorder for each handle, so the four calls below must leave exactly four reports,
        // one apiece.
        ReportRecorder reports;
        EXPECT_EQ(nullptr, theMeshManager.GetMesh(handle));
        EXPECT_FALSE(theMeshManager.CreateMeshReference(handle).IsValid());
        EXPECT_FALSE(theMeshManager.CreateCopyOfMesh(handle).IsValid());
        theMeshManager.DestroyMeshReference(handle);
        EXPECT_EQ(4u, reports.Messages().size());
    }
}

// Follows files being rewritten under live handles: a good new version replaces the data in place,
// a bad one changes nothing, and the handle and its references stay as they were.
TEST_F(MeshManagerTest, ChangedFilesReloadIntoTheirHandles)
{
    const std::string path = WriteTriangle("reloaded.msh", 1.0f);
    const std::string gonePath = WriteTriangle("gone.msh", 1.0f);
    const MeshHandle handle = theMeshManager.CreateMeshFromFile(path);
    // A second reference to the same mesh, returned as an equal handle. It is used at the end to
    // show that reloading leaves the count at two.
    const MeshHandle extra = theMeshManager.CreateMeshReference(handle);
    EXPECT_EQ(handle, extra);
    // Loads the file and releases it in one step, so the manager knew this path once but holds no
    // mesh for it when the file changes.
    theMeshManager.DestroyMeshReference(theMeshManager.CreateMeshFromFile(gonePath));
    // Its result is ignored. It settles anything pending, so the next call answers for the two
    // writes below alone.
    theMeshManager.ReloadModifiedMeshes();

    WriteTriangle("reloaded.msh", 7.0f);
    WriteTriangle("gone.msh", 7.0f);
    // Both files changed, but just the one still in use is reloaded and returned.
    EXPECT_EQ(std::set<MeshHandle>{handle}, theMeshManager.ReloadModifiedMeshes());
    EXPECT_EQ(7.0f, FirstX(handle));
    EXPECT_EQ(path, theMeshManager.GetMesh(handle)->name);
    // A change is reported once: with no further write, the second call finds nothing.
    EXPECT_TRUE(theMeshManager.ReloadModifiedMeshes().empty());

    // A file caught half-written, then one that is not a mesh: both are skipped without a report, and the
    // handle keeps its data.
    ReportRecorder reports;
    const std::string whole = TriangleMeshBytes().Bytes();
    // Without its last 10 bytes the file ends inside the last vertex record. The new write time
    // still makes it count as changed.
    VantorraTest::WriteBytes(path, whole.substr(0, whole.size() - 10));
    Touch(path);
    EXPECT_TRUE(theMeshManager.ReloadModifiedMeshes().empty());
    // The text announces three vertices and one face and then stops. An ordinary load would report
    // this, but a reload keeps silent.
    VantorraTest::WriteBytes(path, "MSHA 1\n3 1\n");
    Touch(path);
    EXPECT_TRUE(theMeshManager.ReloadModifiedMeshes().empty());
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(7.0f, FirstX(handle));

    // The reference count went through the reload untouched.
    theMeshManager.DestroyMeshReference(handle);
    // One of the two references is gone and the mesh is still there. Had the reload reset the
    // count to one, the handle would be dead by now.
    EXPECT_EQ(7.0f, FirstX(handle));
    theMeshManager.DestroyMeshReference(extra);
}
