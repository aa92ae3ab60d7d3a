/*
 * Checks that mesh data survives reading and writing in the binary "MSH" form and the text "MSHA"
 * form, and that damaged input is turned away with the expected report. Most tests build bytes or
 * text, put them in a scratch folder through the fixture, load them back, and compare both the
 * mesh and the recorded error messages. The report constants hold the exact wording, with the path
 * filled in just before comparing, so a changed message in the loader fails here. Other tests work
 * on streams without a file, or save a mesh and load it again to compare the two.
 */
#include "gvn/core/gvn_mesh_file.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/mesh_fixtures.h"
#include "support/report_recorder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <streambuf>

namespace
{

using Galvanor::Core::GetDefaultVertexColor;
using Galvanor::Core::kBinaryMeshFormat;
using Galvanor::Core::kTextMeshFormat;
using Galvanor::Core::LoadMeshDataFromFile;
using Galvanor::Core::LoadProcessedMesh;
using Galvanor::Core::MeshBones;
using Galvanor::Core::MeshData;
using Galvanor::Core::MeshNormals;
using Galvanor::Core::MeshPositions;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::ReadMeshFile;
using Galvanor::Core::ReadProcessedMesh;
using Galvanor::Core::SaveMeshFile;
using Galvanor::Core::SetDefaultVertexColor;
using Galvanor::Core::uint32;
using Galvanor::Core::uint8;
using Galvanor::Core::VertexBoneData;
using Galvanor::Core::WriteMeshData;
using VantorraTest::BinaryMeshBytes;
using VantorraTest::ReportRecorder;
using VantorraTest::ScratchFolder;
using VantorraTest::TriangleMeshBytes;
using VantorraTest::WriteBytes;

// Expected reports name the file where "@" stands.
const char* const kSizeMismatch = "gvnDataError: Size mismatch loading processed mesh.";
// Covers binary files cut short, text that runs out of numbers, and counts far larger than the
// input. For a stream, which has no path, the words "a mesh stream" take the place of "@".
const char* const kEndsEarly = "gvnDataError: Mesh data of \"@\" ends before the data its counts announce.";
const char* const kNotANumber = "gvnDataError: Mesh data of \"@\" holds a value that is not a number.";
// Valid indices run from 0 to the vertex count minus 1, so index 3 in a mesh of three vertices is
// the smallest that draws this. A negative index in a text file is reported the same way.
const char* const kIndexPastVertices =
    "gvnDataError: Mesh data of \"@\" has a face index past its last vertex.";
const char* const kBoneValue = "gvnDataError: Mesh data of \"@\" has a bone value outside 0 to 255.";
const char* const kBonesInBinary =
    "gvnDataError: Mesh data of \"@\" announces bone records, which the binary form cannot hold.";
// Names no file, so NamingFile passes it through unchanged.
const char* const kNegativeCast = "mvCastingError: Signed value is less than 0 going to unsigned-value.";
const char* const kSections = "gvnError: Mesh Sections were actually being used, and need reimplementation.";

// Fills the path into an expected report. Just the first "@" is replaced, and a message without
// one comes back as it is, so the tables below can mix both kinds.
std::string NamingFile(const std::string& message, const std::string& path)
{
    const std::size_t at = message.find('@');
    return (std::string::npos == at) ? message : message.substr(0, at) + path + message.substr(at + 1);
}

// A stream that cannot seek, so the reader cannot learn its size in advance.
class OneWayBuffer : public std::streambuf
{
public:
    // The bytes are moved into the member first, and the get area is then set on the member,
    // because the parameter is empty or unspecified after the move.
    explicit OneWayBuffer(std::string bytes) : mBytes(std::move(bytes))
    {
        // These pointers lead into the object's own string. The buffer must therefore outlive the
        // istream built on it and must not be copied, since a copy would keep pointing at the
        // first object's bytes. No seek or underflow is overridden, so seeking fails by the
        // std::streambuf defaults and reading past the last byte gives end of file.
        setg(mBytes.data(), mBytes.data(), mBytes.data() + mBytes.size());
    }

private:
    std::string mBytes;
};

// Twelve numbers a vertex for text versions up to 2: position, normal, colour (a r g b), uv.
const char* const kVersionOneTriangle = "MSHA 1\n"
                                        "3 1\n"
                                        "0 0 0   0 2 0   1 1 1 1   0 0\n"
                                        "1 0 0   0 1 0   1.0 0.5 0.25 0.0   1 0\n"
                                        "0 0 1   0 1 0   1 1 1 1   0 1\n"
                                        "0 1 2";

// Gives a test its scratch folder and the two helpers that write and load files in it. GoogleTest
// builds a new fixture object for each test, so no member carries over from one test to the next.
class MeshFileTest : public testing::Test
{
protected:
    // Returns the full path so the call can be nested inside a load, and so a test can put the
    // same path into the report it expects.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = mFolder.File(name);
        WriteBytes(path, bytes);
        return path;
    }

    // Loads with reports and then quietly, as the hot reload does: both agree on whether a mesh comes
    // out, and the quiet load never reports. Gives the reported load's result and its reports.
    std::unique_ptr<MeshData> LoadBoth(const std::string& path, std::vector<std::string>& reports)
    {
        // Must exist before the first load, or that load's reports would be missed. The messages
        // are then copied out and cleared, so whatever is recorded afterwards can come from the
        // quiet load alone.
        ReportRecorder recorder;
        auto mesh = LoadMeshDataFromFile(path);
        reports = recorder.Messages();
        recorder.Clear();
        // The second argument, false, asks for no reports. The mesh itself is dropped at once, as
        // just its presence matters.
        const bool quietLoaded = nullptr != gvnImplementation::LoadMeshData(path, false);
        EXPECT_TRUE(recorder.Messages().empty()) << "the quiet load of " << path << " reported";
        // The two outcomes are compared only if the first load reported nothing. After a report,
        // the caller checks the reported load's result itself, and the quiet load is held to its
        // silence alone.
        if (reports.empty())
        {
            EXPECT_EQ(nullptr != mesh, quietLoaded) << path;
        }
        return mesh;
    }

    ScratchFolder mFolder;
};

} // namespace

TEST_F(MeshFileTest, BinaryTriangleLoadsRecordForRecord)
{
    const BinaryMeshBytes triangle = TriangleMeshBytes();
    const std::string bytes = triangle.Bytes();
    // A 28-byte header, three indices of 4 bytes (12) and three vertices of 36 bytes (108), 148 in
    // all. A vertex is nine 4-byte values: position, normal, colour and uv.
    ASSERT_EQ(28u + 12u + 108u, bytes.size());

    const auto mesh = LoadMeshDataFromFile(Write("triangle.msh", bytes));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(15, mesh->meshType);
    EXPECT_EQ((std::vector<uint32>{0, 1, 2}), mesh->indices);
    ASSERT_EQ(3u, mesh->vertices.size());
    // Compares raw bytes rather than floats, so even a change in the last bit of a value would
    // show.
    EXPECT_EQ(0, std::memcmp(triangle.vertices.data(), mesh->vertices.data(), 108));
    EXPECT_TRUE(mesh->name.empty());

    // The writer lays out the same bytes, with zero padding.
    std::ostringstream written;
    ASSERT_TRUE(WriteMeshData(*mesh, written, kBinaryMeshFormat));
    std::string expected = bytes;
    // Offsets 5 to 7 and 25 to 27 fill the header up to the 4-byte boundaries at 8 and 28. The
    // fixture may hold other values there, so they are set to zero in the expectation before the
    // whole output is compared.
    for (std::size_t padding : {5, 6, 7, 25, 26, 27})
    {
        expected[padding] = '\0';
    }
    EXPECT_EQ(expected, written.str());
}

// Runs a table of damaged files through both loads. A null report means the file is declined
// without a message: the tag or version is not one the loader takes, as opposed to a mesh that
// starts properly and then breaks its own rules.
TEST_F(MeshFileTest, BrokenBinaryFilesLoadAsNothing)
{
    BinaryMeshBytes version2 = TriangleMeshBytes();
    version2.version = 2;
    BinaryMeshBytes wideVertices = TriangleMeshBytes();
    // The header states the size of a vertex record. 32 disagrees with the 36 bytes a vertex
    // takes, which is refused as a size mismatch.
    wideVertices.vertexSize = 32;
    BinaryMeshBytes badIndex = TriangleMeshBytes();
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    badIndex.indices[1] = 3;
    BinaryMeshBytes boneBit = TriangleMeshBytes();
    // 31 is the usual 15 with bit 16 added, the bit that announces bones.
    boneBit.meshType = 31;
    // Counts far beyond the file: refused before anything is allocated.
    BinaryMeshBytes hugeCounts = TriangleMeshBytes();
    // Together these counts announce 4294967295 * (4 + 36) bytes, about 172 billion, for a file
    // that holds three indices and three vertices.
    hugeCounts.indexCount = 0xFFFFFFFFu;
    hugeCounts.vertexCount = 0xFFFFFFFFu;
    // The undamaged 148 bytes, from which the cut cases are made: 20 bytes end inside the 28-byte
    // header, and one byte less than the whole ends inside the last vertex.
    const std::string full = TriangleMeshBytes().Bytes();

    const struct
    {
        const char* name;
        std::string bytes;
        const char* report;
    } cases[] = {
        {"version2.msh", version2.Bytes(), nullptr},
        {"other_tag.msh", "MSHX" + full.substr(4), nullptr},
        {"three_bytes.msh", "MSH", nullptr},
        {"wide_vertices.msh", wideVertices.Bytes(), kSizeMismatch},
        {"short_header.msh", full.substr(0, 20), kEndsEarly},
        {"short_vertices.msh", full.substr(0, full.size() - 1), kEndsEarly},
        {"bad_index.msh", badIndex.Bytes(), kIndexPastVertices},
        {"bone_bit.msh", boneBit.Bytes(), kBonesInBinary},
        {"huge_counts.msh", hugeCounts.Bytes(), kEndsEarly},
    };
    for (const auto& test : cases)
    {
        // The path is kept because the expected report quotes it.
        const std::string path = Write(test.name, test.bytes);
        std::vector<std::string> reports;
        EXPECT_EQ(nullptr, LoadBoth(path, reports)) << test.name;
        // Comparing whole lists checks the number of reports too: exactly one where a message is
        // given, none where the entry is null.
        const std::vector<std::string> expected =
            test.report ? std::vector<std::string>{NamingFile(test.report, path)}
                        : std::vector<std::string>{};
        EXPECT_EQ(expected, reports) << test.name;
    }
    // Loading a file that does not exist gives null as well. Its reports are not looked at here.
    EXPECT_EQ(nullptr, LoadMeshDataFromFile(mFolder.File("missing.msh")));
}

// Drives the stream reader directly, without a file, and uses the same output variables for all
// its reads, so that a failed read which touched them would show.
TEST_F(MeshFileTest, StreamReadsOneMeshAndLeavesOutputsAloneOnFailure)
{
    // Two meshes back to back: each read starts where the last one ended.
    BinaryMeshBytes second = TriangleMeshBytes();
    // A type different from the first mesh's 15 tells which of the two meshes a read delivered.
    second.meshType = 3;
    std::istringstream input(TriangleMeshBytes().Bytes() + second.Bytes());
    uint8 meshType = 0;
    std::vector<MeshVertex> vertices;
    std::vector<uint32> indices;
    ASSERT_TRUE(ReadProcessedMesh(input, meshType, vertices, indices));
    EXPECT_EQ(15, meshType);
    ASSERT_TRUE(ReadProcessedMesh(input, meshType, vertices, indices));
    EXPECT_EQ(3, meshType);
    EXPECT_EQ(3u, vertices.size());

    // Both meshes are used up, so this third read meets the end of the stream. It returns false
    // without a report, and the outputs keep what the second read put there: type 3, three
    // vertices, three indices.
    ReportRecorder reports;
    EXPECT_FALSE(ReadProcessedMesh(input, meshType, vertices, indices));
    EXPECT_EQ(3, meshType);
    EXPECT_EQ(3u, vertices.size());
    EXPECT_EQ(3u, indices.size());
    EXPECT_TRUE(reports.Messages().empty());

    // Without a size to check against, a false count fails when the data runs out.
    BinaryMeshBytes hugeCounts = TriangleMeshBytes();
    // 2147483647 vertices of 36 bytes would be about 77 billion bytes, while the stream ends after
    // three.
    hugeCounts.vertexCount = 0x7FFFFFFFu;
    OneWayBuffer oneWay(hugeCounts.Bytes());
    std::istream unseekable(&oneWay);
    EXPECT_FALSE(ReadProcessedMesh(unseekable, meshType, vertices, indices));
    // The recorder has been running since before the read at the end of the stream, so a single
    // message here also shows that the earlier read stayed silent.
    EXPECT_EQ(std::vector<std::string>{NamingFile(kEndsEarly, "a mesh stream")}, reports.Messages());

    // The same kind of stream with honest counts loads, which shows that the lack of seeking was
    // not the cause of the failure above.
    OneWayBuffer whole(TriangleMeshBytes().Bytes());
    std::istream wholeStream(&whole);
    EXPECT_TRUE(ReadProcessedMesh(wholeStream, meshType, vertices, indices));
}

// ReadMeshFile takes just the binary form and gives its own messages for a missing file and for a
// file of another kind, where the general loader would go on to try the text form.
TEST_F(MeshFileTest, ReadMeshFileReportsEveryFailure)
{
    std::vector<MeshVertex> vertices;
    std::vector<uint32> indices;
    const std::string binary = Write("triangle.msh", TriangleMeshBytes().Bytes());
    ASSERT_TRUE(ReadMeshFile(binary, vertices, indices));
    EXPECT_EQ(3u, vertices.size());
    EXPECT_EQ(1.0f, vertices[1].x);

    const std::string missing = mFolder.File("missing.msh");
    EXPECT_EQ("gvnError: Could not open mesh file \"" + missing + "\".",
              VantorraTest::FirstReportOf([&] { ReadMeshFile(missing, vertices, indices); }));
    // This text is a valid mesh for LoadMeshDataFromFile, as the next test shows, and is still
    // refused here for not being binary.
    const std::string text = Write("text.msh", kVersionOneTriangle);
    EXPECT_EQ("gvnDataError: \"" + text + "\" is not a binary mesh file of version 1.",
              VantorraTest::FirstReportOf([&] { ReadMeshFile(text, vertices, indices); }));
}

// Reads the oldest text layout: a version line, the vertex and face counts, twelve numbers a
// vertex, then the indices. The first vertex has the normal 0 2 0, whose length of 2 shows whether
// the loader normalises.
TEST_F(MeshFileTest, TextVersionOneWithNormalsAndColours)
{
    const auto mesh = LoadMeshDataFromFile(Write("v1.msh", kVersionOneTriangle));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(15, mesh->meshType);
    EXPECT_EQ((std::vector<uint32>{0, 1, 2}), mesh->indices);
    // Normals are normalised; the last index, without a line break after it, is read as it stands.
    EXPECT_EQ(1.0f, mesh->vertices[0].ny);
    EXPECT_EQ(1.0f, mesh->vertices[2].v);
    // Alpha 1.0, red 0.5, green 0.25, blue 0.0: the nearest bytes, red 128, green 64, blue 0, alpha 255.
    unsigned char bytes[4];
    // Copies the packed colour out as bytes, in memory order red, green, blue, alpha. The file
    // lists alpha first, so this also checks the reordering. 0.5 * 255 is 127.5 and rounds up to
    // 128, and 0.25 * 255 is 63.75 and rounds to 64.
    std::memcpy(bytes, &mesh->vertices[1].color, 4);
    EXPECT_EQ(128, bytes[0]);
    EXPECT_EQ(64, bytes[1]);
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(255, bytes[3]);
}

TEST_F(MeshFileTest, TextVersionThreeMarkerTypeAndNames)
{
    // Type 1 announces positions alone, so a vertex line has three numbers instead of twelve.
    const std::string positionsOnly = "3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n";
    // Names come in pairs, and the first word of a pair is the one kept: "wheel x body y" gives
    // wheel and body. Other tests write the labels as c, t and n, so their exact spelling does not
    // decide whether the header is accepted.
    const std::string gvn =
        Write("gvn.msh", "MSHA 3\ncoordinates 11\ntype 1\nnames 2 wheel x body y\n" + positionsOnly);
    // The same mesh with the marker 0 instead of 11, which draws the coordinate system notice
    // checked further down. The mesh still loads.
    const std::string other = Write("other.msh", "MSHA 3\ncoordinates 0\ntype 1\nnames 0\n" + positionsOnly);

    // The notice goes to standard output and not to the error reports, so it is captured there.
    // The capture has to start before the load.
    VantorraTest::StandardOutputCapture quietCapture;
    const auto mesh = LoadMeshDataFromFile(gvn);
    EXPECT_EQ(std::string::npos, quietCapture.Finish().find("coordinate system"));
    ASSERT_NE(nullptr, mesh);
    // The file holds no normals, yet the loaded mesh has them. For this triangle the cross product
    // of (0,0,1) and (1,0,0) is (0,1,0), which agrees with the ny of 1 checked next.
    EXPECT_EQ(MeshPositions | MeshNormals, mesh->meshType);
    EXPECT_EQ(1.0f, mesh->vertices[0].ny);
    EXPECT_EQ(GetDefaultVertexColor(), mesh->vertices[2].color);
    EXPECT_EQ((std::vector<std::string>{"wheel", "body"}), mesh->names);

    // The default colour is shared state outside the fixture, so it is saved here and put back
    // afterwards.
    const uint32 oldDefault = GetDefaultVertexColor();
    SetDefaultVertexColor(0xFF336699u);
    VantorraTest::StandardOutputCapture capture;
    const auto otherMesh = LoadMeshDataFromFile(other);
    const std::string log = capture.Finish();
    // Restored before the assertions below, because a failing ASSERT leaves the test at once and
    // later tests would then load with the changed colour.
    SetDefaultVertexColor(oldDefault);
    EXPECT_NE(std::string::npos,
              log.find("Mesh coordinate system may not match GVN coordinates.\n\tFile: " + other));
    ASSERT_NE(nullptr, otherMesh);
    EXPECT_EQ(0xFF336699u, otherMesh->vertices[0].color);
}

// Type 17 is 1 for positions plus 16 for bones. The four pairs of a vertex are packed into two
// 32-bit values, one for indices and one for weights, with the first pair in the lowest byte.
TEST_F(MeshFileTest, TextBonesFillTheirBytes)
{
    // Positions and bones: four (index, weight) pairs a vertex.
    const auto mesh = LoadMeshDataFromFile(Write("bones.msh", "MSHA 3 c 11 t 17 n 0\n3 1\n"
                                                              "0 0 0  1 255  255 0  255 0  255 0\n"
                                                              "1 0 0  2 128  3 127  255 0  255 0\n"
                                                              "0 0 1  0 0  0 0  0 0  4 255\n"
                                                              "0 1 2\n"));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(MeshPositions | MeshNormals | MeshBones, mesh->meshType);
    ASSERT_EQ(3u, mesh->bones.size());
    // Indices 1, 255, 255, 255 from the low byte upwards give 0xFFFFFF01, and weights 255, 0, 0, 0
    // give 0x000000FF.
    EXPECT_EQ(0xFFFFFF01u, mesh->bones[0].boneIndices);
    EXPECT_EQ(0x000000FFu, mesh->bones[0].boneWeights);
    // Indices 2, 3, 255, 255 become 0xFFFF0302. Weights 128 (0x80) and 127 (0x7F) become
    // 0x00007F80.
    EXPECT_EQ(0xFFFF0302u, mesh->bones[1].boneIndices);
    EXPECT_EQ(0x00007F80u, mesh->bones[1].boneWeights);
    // The fourth pair lands in the highest byte: index 4 gives 0x04000000.
    EXPECT_EQ(0x04000000u, mesh->bones[2].boneIndices);
}

// Version 2 puts a section count between the version line and the mesh counts. A count of 0 loads
// silently, while a file with a section still yields its mesh but reports that sections were used.
TEST_F(MeshFileTest, TextVersionTwoSections)
{
    const std::string body =
        "3 1\n0 0 0 0 1 0 1 1 1 1 0 0\n1 0 0 0 1 0 1 1 1 1 0 0\n0 0 1 0 1 0 1 1 1 1 0 0\n0 1 2\n";
    std::vector<std::string> reports;
    EXPECT_NE(nullptr, LoadBoth(Write("none.msh", "MSHA 2\n0\n" + body), reports));
    EXPECT_TRUE(reports.empty());

    // A section: name, two numbers, parent (the count means none), children, a 4 x 4 matrix.
    const std::string section = "1\nbody 0 0 1 2 7 8 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
    EXPECT_NE(nullptr, LoadBoth(Write("one.msh", "MSHA 2\n" + section + body), reports));
    EXPECT_EQ(std::vector<std::string>{kSections}, reports);
}

// Checks that each damaged text gives no mesh and exactly one report. The two largest counts,
// 4294967295 and 18446744073709551615, are the highest 32-bit and 64-bit values, where adding to
// or multiplying a count could wrap round to something small.
TEST_F(MeshFileTest, BrokenTextFilesLoadAsNothing)
{
    const std::string vertex = "0 0 0 0 1 0 1 1 1 1 0 0\n";
    const std::string threeVertices = vertex + vertex + vertex;
    // Three position numbers and four (index, weight) pairs, eleven numbers in all, as type 17
    // expects.
    const std::string boneVertex = "0 0 0 0 0 0 0 0 0 0 0\n";
    // In missing_index the 40 spaces lengthen the text without adding a number, so its length
    // alone must not satisfy the counts. 1e999 is well formed but lies far beyond the largest
    // float, about 3.4e38, and counts as not a number. The bone cases announce three vertices and
    // no faces, so no index list follows.
    const struct
    {
        const char* name;
        std::string text;
        const char* report;
    } cases[] = {
        {"counts_beyond_text.msh", "MSHA 1\n3 1\n0 0 0", kEndsEarly},
        {"huge_counts.msh", "MSHA 1\n4294967295 4294967295\n", kEndsEarly},
        {"missing_index.msh", "MSHA 1\n3 1\n" + threeVertices + "0 1" + std::string(40, ' '), kEndsEarly},
        {"huge_name_count.msh", "MSHA 3 c 11 t 1 n 18446744073709551615 a b c d\n3 1\n", kEndsEarly},
        {"huge_section_count.msh", "MSHA 2 18446744073709551615 body 0 0 0 0\n", kEndsEarly},
        {"not_a_number.msh", "MSHA 1\n3 1\n0 0 x" + threeVertices + "0 1 2\n", kNotANumber},
        {"float_overflow.msh", "MSHA 1\n3 1\n1e999 " + threeVertices + "0 1 2\n", kNotANumber},
        {"index_past_vertices.msh", "MSHA 1\n3 1\n" + threeVertices + "0 1 3\n", kIndexPastVertices},
        {"negative_index.msh", "MSHA 1\n3 1\n" + threeVertices + "0 -1 2\n", kIndexPastVertices},
        {"bone_index_256.msh",
         "MSHA 3 c 11 t 17 n 0 3 0\n0 0 0 256 0 0 0 0 0 0 0\n" + boneVertex + boneVertex, kBoneValue},
        {"bone_weight_negative.msh",
         "MSHA 3 c 11 t 17 n 0 3 0\n" + boneVertex + "0 0 0 0 -1 0 0 0 0 0 0\n" + boneVertex, kBoneValue},
    };
    for (const auto& test : cases)
    {
        const std::string path = Write(test.name, test.text);
        std::vector<std::string> reports;
        EXPECT_EQ(nullptr, LoadBoth(path, reports)) << test.name;
        EXPECT_EQ(std::vector<std::string>{NamingFile(test.report, path)}, reports) << test.name;
    }
}

TEST_F(MeshFileTest, NegativeTextMeshTypeIsACastingErrorAndLoadingGoesOn)
{
    // -255 keeps its low 8 bits: positions only.
    std::vector<std::string> reports;
    // In two's complement -255 is 0xFFFFFF01, whose lowest byte is 1, so three numbers a vertex
    // are read. The cast is reported, but it does not stop the load.
    const auto mesh =
        LoadBoth(Write("negative.msh", "MSHA 3 c 11 t -255 n 0\n3 1\n0 0 0\n1 0 0\n0 0 1\n0 1 2\n"), reports);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(MeshPositions | MeshNormals, mesh->meshType);
    EXPECT_EQ(std::vector<std::string>{kNegativeCast}, reports);
}

TEST_F(MeshFileTest, TextIsReadUpToTheFirstZeroByte)
{
    std::string text = kVersionOneTriangle;
    // The zero is appended as a single char to a std::string. Inside a plain literal it would end
    // the text early, and the garbage after it would never reach the file.
    text += std::string("\n", 1) + '\0' + "garbage that is never parsed";
    const auto mesh = LoadMeshDataFromFile(Write("zero.msh", text));
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(3u, mesh->indices.size());
}

// Pins the text output character by character: version 2, no sections, the counts, one line a
// vertex with six decimals, an empty line, then the face. The alpha of the third vertex, byte 128,
// is written as 128 / 255 = 0.501961.
TEST_F(MeshFileTest, TextWriterLayout)
{
    const auto mesh = MeshData::CreateFromVertexData(TriangleMeshBytes().vertices, {0, 1, 2}, 15, nullptr);
    std::ostringstream written;
    ASSERT_TRUE(WriteMeshData(*mesh, written, kTextMeshFormat));
    // Position, normal, colour (alpha, red, green, blue) and uv, seven spaces apart.
    const auto line = [](const char* position, const char* normal, const char* color, const char* uv)
    {
        const std::string gap = "       ";
        return position + gap + normal + gap + color + gap + uv + "\n";
    };
    const std::string normal = "0.000000 1.000000 0.000000";
    EXPECT_EQ("MSHA 2\n0\n3 1\n" +
                  line("0.000000 0.000000 0.000000", normal.c_str(), "1.000000 1.000000 0.000000 0.000000",
                       "0.000000 0.000000") +
                  line("1.000000 0.000000 0.000000", normal.c_str(), "1.000000 0.000000 1.000000 0.000000",
                       "1.000000 0.000000") +
                  line("0.000000 0.000000 1.000000", normal.c_str(), "0.501961 0.000000 0.000000 1.000000",
                       "0.000000 1.000000") +
                  "\n0 1 2\n",
              written.str());
}

// Saves one mesh in both forms and loads it back. The binary form must return identical bytes,
// while the text form may lose what six decimals cannot hold.
TEST_F(MeshFileTest, BothFormsRoundTrip)
{
    std::vector<MeshVertex> vertices;
    std::vector<uint32> indices;
    for (int index = 0; index < 6; ++index)
    {
        const float f = static_cast<float>(index);
        // Gives the channels different values so that a swap would show. For index 5 they are 249,
        // 200, 85 and 255, from the low byte upwards, and none overflows its byte.
        const uint32 bytes =
            uint32(254 - index) | (uint32(index * 40) << 8) | (uint32(17 * index) << 16) | (255u << 24);
        // The normal (0, 0.6, 0.8) already has length 1, so normalising it on the way back in does
        // not move it beyond the tolerance used below.
        vertices.push_back(
            {f * 1.5f, -f * 0.25f, 100.0f + f, 0.0f, 0.6f, 0.8f, bytes, f / 8.0f, 1.0f - f / 4.0f});
    }
    indices = {0, 1, 2, 3, 4, 5, 5, 4, 0};
    const auto mesh = MeshData::CreateFromVertexData(vertices, indices, 15, nullptr);

    const std::string binary = mFolder.File("round.mshb");
    ASSERT_TRUE(SaveMeshFile(*mesh, binary, kBinaryMeshFormat));
    const auto fromBinary = LoadMeshDataFromFile(binary);
    ASSERT_NE(nullptr, fromBinary);
    EXPECT_EQ(mesh->meshType, fromBinary->meshType);
    EXPECT_EQ(mesh->indices, fromBinary->indices);
    EXPECT_EQ(0, std::memcmp(mesh->vertices.data(), fromBinary->vertices.data(), vertices.size() * 36));

    const std::string text = mFolder.File("round.msha");
    ASSERT_TRUE(SaveMeshFile(*mesh, text, kTextMeshFormat));
    const auto fromText = LoadMeshDataFromFile(text);
    ASSERT_NE(nullptr, fromText);
    EXPECT_EQ(mesh->meshType, fromText->meshType);
    EXPECT_EQ(mesh->indices, fromText->indices);
    ASSERT_EQ(mesh->vertices.size(), fromText->vertices.size());
    for (std::size_t index = 0; index < vertices.size(); ++index)
    {
        const MeshVertex& before = mesh->vertices[index];
        const MeshVertex& after = fromText->vertices[index];
        // The first entry names std::pair and so fixes the element type for the bare braces after
        // it.
        for (const auto& [left, right] : {std::pair{before.x, after.x},
                                          {before.y, after.y},
                                          {before.z, after.z},
                                          {before.nx, after.nx},
                                          {before.ny, after.ny},
                                          {before.nz, after.nz},
                                          {before.u, after.u},
                                          {before.v, after.v}})
        {
            // Rounding to six decimals moves a value by up to 0.0000005, which stays within this
            // tolerance.
            EXPECT_NEAR(left, right, 1e-6f) << "vertex " << index;
        }
        // Colours must match exactly even in the text form. That relies on rounding to the nearest
        // byte: 0.996078 * 255 is about 253.9999, which cutting off the fraction would turn into
        // 253.
        EXPECT_EQ(before.color, after.color) << "vertex " << index;
    }
    // 254 is written as 0.996078 and reads back as 254.
    EXPECT_EQ(254u, fromText->vertices[0].color & 0xFF);
}

TEST_F(MeshFileTest, EveryColourByteSurvivesTheTextForm)
{
    // One vertex per byte value, spread over the four channels so each channel sees all 256.
    std::vector<MeshVertex> vertices;
    // Values 256 and 257 wrap round to the bytes 0 and 1 again, so the last two vertices repeat
    // the first two colours.
    for (uint32 value = 0; value < 258; ++value)
    {
        const uint32 byte = value & 0xFF;
        // The channels are the byte itself, the byte shifted by 85 and by 170 with wrap-round, and
        // its mirror image. Value 200 gives 200, 29, 114 and 55.
        const uint32 color = byte | (((byte + 85) & 0xFF) << 8) | (((byte + 170) & 0xFF) << 16) |
                             (((255 - byte) & 0xFF) << 24);
        vertices.push_back({static_cast<float>(value), 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, color, 0.0f, 0.0f});
    }
    // The one triangle uses vertices 0 to 2 and leaves the others unreferenced. They must still be
    // written and read back, as the size check after loading demands.
    const auto mesh = MeshData::CreateFromVertexData(vertices, {0, 1, 2}, 15, nullptr);
    const std::string text = mFolder.File("colours.msha");
    ASSERT_TRUE(SaveMeshFile(*mesh, text, kTextMeshFormat));
    const auto fromText = LoadMeshDataFromFile(text);
    ASSERT_NE(nullptr, fromText);
    ASSERT_EQ(vertices.size(), fromText->vertices.size());
    for (std::size_t index = 0; index < vertices.size(); ++index)
    {
        EXPECT_EQ(vertices[index].color, fromText->vertices[index].color) << "vertex " << index;
    }
}

TEST_F(MeshFileTest, ColoursOutsideZeroToOneAreHeldAtTheEnds)
{
    // Alpha, red, green, blue per vertex: above 1, below 0, and just inside the ends.
    const std::string file = "MSHA 1\n3 1\n"
                             "0 0 0  0 1 0  1.5 -0.2 2 0  0 0\n"
                             "1 0 0  0 1 0  1 300 -7 0.001  0 0\n"
                             "0 0 1  0 1 0  0.999 0.998 0.002 0  0 0\n"
                             "0 1 2\n";
    const auto mesh = LoadMeshDataFromFile(Write("clamped.msh", file));
    ASSERT_NE(nullptr, mesh);
    // Alpha 1.5 and green 2 are held at 255 and red -0.2 at 0. In the packed value alpha is the
    // highest byte and red the lowest.
    EXPECT_EQ(0xFF00FF00u, mesh->vertices[0].color);
    // Red 300 is held at 255 and green -7 at 0, while blue 0.001 * 255 is 0.255 and rounds to 0.
    EXPECT_EQ(0xFF0000FFu, mesh->vertices[1].color);
    // Alpha 0.999 gives 254.7 and becomes 255, red 0.998 gives 254.49 and becomes 254 (FE), green
    // 0.002 gives 0.51 and becomes 1.
    EXPECT_EQ(0xFF0001FEu, mesh->vertices[2].color);
}

// Makes two saves to the same path fail, one refused for its contents and one cut off by a size
// limit, and checks at the end that the earlier file is still there unchanged.
TEST_F(MeshFileTest, FailedSavesKeepTheOldFile)
{
    const std::string path = Write("kept.msh", "old contents");
    auto mesh = MeshData::CreateFromVertexData(TriangleMeshBytes().vertices, {0, 1, 2}, 15, nullptr);

    // Bone records have no text form: reported, nothing written. The binary form drops them, and the
    // bone bit with them.
    mesh->bones.assign(3, VertexBoneData{0, 0});
    mesh->meshType |= MeshBones;
    // The lambda runs on the spot and hands its output to the stream, so the binary form can be
    // read back without touching the file under test.
    std::istringstream binary(
        [&]
        {
            std::ostringstream out;
            WriteMeshData(*mesh, out, kBinaryMeshFormat);
            return out.str();
        }());
    MeshData fromBinary;
    ASSERT_TRUE(LoadProcessedMesh(fromBinary, binary));
    EXPECT_EQ(15, fromBinary.meshType);
    EXPECT_EQ("Well this ascii writer doesn't work!",
              VantorraTest::FirstReportOf([&] { SaveMeshFile(*mesh, path, kTextMeshFormat); }));
    std::ostringstream stream;
    {
        // Catches the report of this write in its own scope, apart from the recorder used for the
        // disk test below.
        ReportRecorder reports;
        EXPECT_FALSE(WriteMeshData(*mesh, stream, kTextMeshFormat));
    }
    // The refusal comes before the first character, so the caller's stream holds no half-written
    // header.
    EXPECT_TRUE(stream.str().empty());

    // A disk that fills up halfway through the binary form.
    mesh->bones.clear();
    // 200 vertices of 36 bytes take 7200 bytes, well past the limit of 1000, so the save starts
    // and then fails partway.
    mesh->vertices.resize(200, mesh->vertices[0]);
    ReportRecorder reports;
    {
        // The limit covers just the save. It ends with this block, before the file is read back.
        VantorraTest::FileSizeLimitScope limit(1000);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(SaveMeshFile(*mesh, path, kBinaryMeshFormat));
    }
    EXPECT_EQ(std::vector<std::string>{"gvnError: Could not save mesh file \"" + path + "\"."},
              reports.Messages());
    EXPECT_EQ("old contents", VantorraTest::ReadTextFile(path));
}
