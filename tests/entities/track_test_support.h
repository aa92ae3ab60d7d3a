#pragma once

// What the track tests share: a writer of small track files, byte by byte, and a scratch game folder
// holding small catalogues and meshes, entered as the working directory while a test runs (the racetrack
// reads its catalogues from fixed relative paths).

#include "gvn/core/gvn_mesh_data.h"
#include "gvn/core/gvn_mesh_file.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/system/mv_file_utilities.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace VantorraTest
{

// Writes track files the way the game's format lays them out: a tag, a 16-bit count and the records,
// little endian. Tags and counts can be set to anything to make broken files.
class TrackWriter
{
public:
    TrackWriter& Tile(std::uint16_t segment, const Moravel::Math::Matrix4& transform = Moravel::Math::Matrix4(),
                      std::uint8_t flags = 0)
    {
        Word(mTiles, segment);
        Matrix(mTiles, transform);
        mTiles.push_back(static_cast<char>(flags));
        ++mTileCount;
        return *this;
    }
    TrackWriter& Object(std::uint16_t index, const Moravel::Math::Matrix4& transform = Moravel::Math::Matrix4())
    {
        Word(mObjects, index);
        Matrix(mObjects, transform);
        ++mObjectCount;
        return *this;
    }
    TrackWriter& TileTag(const std::string& tag) { mTileTag = tag; return *this; }
    TrackWriter& ObjectTag(const std::string& tag) { mObjectTag = tag; return *this; }

    std::string Bytes() const
    {
        std::string bytes = mTileTag;
        Word(bytes, mTileCount);
        bytes += mTiles + mObjectTag;
        Word(bytes, mObjectCount);
        return bytes + mObjects;
    }

    static void Save(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    void Save(const std::string& path) const { Save(path, Bytes()); }

private:
    static void Word(std::string& out, std::uint16_t value)
    {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>(value >> 8));
    }
    static void Matrix(std::string& out, const Moravel::Math::Matrix4& transform)
    {
        for (float element : transform.m)
        {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &element, sizeof(bits));
            for (int shift = 0; shift < 32; shift += 8)
            {
                out.push_back(static_cast<char>((bits >> shift) & 0xFF));
            }
        }
    }

    std::string mTileTag = "STRK";
    std::string mObjectTag = "TOBJ";
    std::string mTiles;
    std::string mObjects;
    std::uint16_t mTileCount = 0;
    std::uint16_t mObjectCount = 0;
};

// Enters a folder as the working directory for its lifetime.
class WorkingDirectoryScope
{
public:
    explicit WorkingDirectoryScope(const std::string& folder)
    {
        char previous[4096];
        mPrevious = nullptr != getcwd(previous, sizeof(previous)) ? previous : "";
        mEntered = 0 == chdir(folder.c_str());
    }
    ~WorkingDirectoryScope()
    {
        if (mEntered && !mPrevious.empty() && 0 != chdir(mPrevious.c_str()))
        {
            ADD_FAILURE() << "cannot return to " << mPrevious;
        }
    }
    WorkingDirectoryScope(const WorkingDirectoryScope&) = delete;
    WorkingDirectoryScope& operator=(const WorkingDirectoryScope&) = delete;
    bool Entered() const { return mEntered; }

private:
    std::string mPrevious;
    bool mEntered = false;
};

// A flat piece of road 10 wide from z = 0 to z = -10 at height 0, two triangles.
inline void SaveFlatTileMesh(const std::string& path)
{
    std::vector<Galvanor::Core::MeshVertex> vertices = {
        {-5.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0xFF808080u, 0.0f, 0.0f},
        {5.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0xFF808080u, 1.0f, 0.0f},
        {5.0f, 0.0f, -10.0f, 0.0f, 1.0f, 0.0f, 0xFF808080u, 1.0f, 1.0f},
        {-5.0f, 0.0f, -10.0f, 0.0f, 1.0f, 0.0f, 0xFF808080u, 0.0f, 1.0f}};
    const std::vector<std::uint32_t> indices = {0, 1, 2, 0, 2, 3};
    auto mesh = Galvanor::Core::MeshData::CreateFromVertexData(vertices, indices, 15, nullptr);
    Galvanor::Core::SaveMeshFile(*mesh, path, Galvanor::Core::kBinaryMeshFormat);
}

// The same road as four triangles: the collision meshes of the test catalogue, told apart by their count.
inline void SaveFlatCollisionMesh(const std::string& path)
{
    std::vector<Galvanor::Core::MeshVertex> vertices;
    for (float z : {0.0f, -5.0f, -10.0f})
    {
        vertices.push_back({-5.0f, 0.0f, z, 0.0f, 1.0f, 0.0f, 0xFF808080u, 0.0f, 0.0f});
        vertices.push_back({5.0f, 0.0f, z, 0.0f, 1.0f, 0.0f, 0xFF808080u, 0.0f, 0.0f});
    }
    const std::vector<std::uint32_t> indices = {0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4};
    auto mesh = Galvanor::Core::MeshData::CreateFromVertexData(vertices, indices, 15, nullptr);
    Galvanor::Core::SaveMeshFile(*mesh, path, Galvanor::Core::kBinaryMeshFormat);
}

// A unit cube around its centre, twelve triangles.
inline void SaveCubeMesh(const std::string& path)
{
    std::vector<Galvanor::Core::MeshVertex> vertices;
    for (int corner = 0; corner < 8; ++corner)
    {
        vertices.push_back({(corner & 1) ? 0.5f : -0.5f, (corner & 2) ? 0.5f : -0.5f, (corner & 4) ? 0.5f : -0.5f,
                            0.0f, 1.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f});
    }
    const std::vector<std::uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto mesh = Galvanor::Core::MeshData::CreateFromVertexData(vertices, indices, 15, nullptr);
    Galvanor::Core::SaveMeshFile(*mesh, path, Galvanor::Core::kBinaryMeshFormat);
}

inline void SaveText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A game folder with a segment catalogue of ten flat tiles tagged "s0" to "s9" (start, final, eight plain
// ones; all with the four-triangle collision mesh but the fourth, which has none) and an object catalogue of a box, a tire stack, a single tire, a sphere, an
// object without a body and an oil spill.
class TrackGameFolder
{
public:
    TrackGameFolder()
    {
        const std::string segments = mFolder.File("data/track_segments");
        const std::string objects = mFolder.File("data/track_objects");
        for (const std::string& folder : {segments, objects + "/props", mFolder.File("data/tracks")})
        {
            EXPECT_TRUE(Moravel::System::CreateDirectory(folder)) << folder;
        }
        SaveFlatTileMesh(segments + "/flat.msh");
        SaveFlatCollisionMesh(segments + "/flat_collision.msh");
        SaveCubeMesh(objects + "/box.msh");
        SaveCubeMesh(objects + "/tire_stack_single.msh");
        SaveCubeMesh(objects + "/props/tire_stack_single.msh");
        std::string list = "{\"track_segments\": [";
        for (int index = 0; index < 10; ++index)
        {
            list += std::string(index ? "," : "") + "{\"file\": \"flat.msh\", \"tags\": [\"s" +
                    std::to_string(index) + "\"]" +
                    (3 == index ? "" : ", \"collision_mesh\": \"flat_collision.msh\"") +
                    ", \"attachment_points\": [{\"left\": [-5, 0, 0], \"right\": [5, 0, 0]},"
                    " {\"left\": [-5, 0, -10], \"right\": [5, 0, -10]}]}";
        }
        SaveText(segments + "/track_segments_list.json", list + "]}");
        SaveText(objects + "/track_objects_list.json", R"({"track_objects": [
  {"file": "box.msh", "type": "", "contact_event": "contact_barrier", "penalty": 1, "throttle_cut": 300,
   "offset_com": [0, 0.5, 0],
   "physics": {"mass": 20, "colliders": [{"shape": "box", "size": [1, 1, 1]}]}},
  {"file": "box.msh", "type": "tire_stack_triple"},
  {"file": "props/tire_stack_single.msh", "contact_event": "contact_barrier", "penalty": 2, "offset_com": [0, 0.25, 0],
   "physics": {"mass": 5, "colliders": [{"shape": "cylinder", "size": [0.5, 0.5, 0]}]}},
  {"file": "box.msh", "physics": {"mass": 3, "colliders": [{"shape": "sphere", "size": [0.5, 0, 0]}]}},
  {"file": "box.msh", "physics": {"colliders": [{"shape": "capsule", "size": [0.5, 1, 0]}]}},
  {"file": "box.msh", "type": "oil_spill", "offset_com": [0, 0.1, 0],
   "physics": {"colliders": [{"shape": "box", "size": [3, 0.2, 3]}]}}
]})");
    }

    std::string Path() const { return mFolder.Path(); }
    std::string File(const std::string& name) const { return mFolder.File(name); }

private:
    ScratchFolder mFolder;
};

} // namespace VantorraTest
