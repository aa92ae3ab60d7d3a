#pragma once

// Properties every input must keep when it goes through the mesh readers, shared by the fuzz targets and
// the regression test that replays the committed mesh fixtures. Each check returns an empty text when
// the properties hold, else what went wrong. Reports made on the way return to the reader, as they do
// in the game before its error handler is registered, so the readers' paths after a report are run too.

#include "gvn/core/gvn_mesh_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace VantorraTest
{

inline bool SameRecords(const std::vector<Galvanor::Core::MeshVertex>& left,
                        const std::vector<Galvanor::Core::MeshVertex>& right)
{
    return left.size() == right.size() &&
           (left.empty() || 0 == std::memcmp(left.data(), right.data(), left.size() * sizeof(left[0])));
}

inline std::string CheckMeshIndices(const Galvanor::Core::MeshData& mesh)
{
    for (const auto index : mesh.indices)
    {
        if (index >= mesh.vertices.size())
        {
            return "a mesh was read with an index past its vertices";
        }
    }
    if ((mesh.meshType & Galvanor::Core::MeshBones) ? mesh.bones.size() != mesh.vertices.size()
                                                    : !mesh.bones.empty())
    {
        return "a mesh was read with bone records that do not match its vertices";
    }
    return std::string();
}

// Whatever the binary reader accepts has indices that name vertices and writes back to a form that
// reads back to the same records.
inline std::string CheckBinaryMeshReader(const std::uint8_t* data, std::size_t size)
{
    using namespace Galvanor::Core;
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    MeshData mesh;
    if (!LoadProcessedMesh(mesh, input))
    {
        return (mesh.vertices.empty() && mesh.indices.empty()) ? std::string()
                                                               : "a failed binary read left data behind";
    }
    const std::string indices = CheckMeshIndices(mesh);
    if (!indices.empty())
    {
        return indices;
    }
    std::ostringstream written;
    WriteMeshData(mesh, written, kBinaryMeshFormat);
    std::istringstream again(written.str());
    MeshData reread;
    if (!LoadProcessedMesh(reread, again) || reread.meshType != mesh.meshType ||
        reread.indices != mesh.indices || !SameRecords(reread.vertices, mesh.vertices))
    {
        return "a binary mesh written from a read mesh did not read back the same";
    }
    return std::string();
}

// Whatever the text reader makes of the bytes (with reports and without) has indices that name
// vertices; without bones it writes as text that reads back with the same counts and indices. The
// bytes may start with the tag; like the loader, the reader sees them up to the first zero byte.
inline std::string CheckTextMeshReader(const std::uint8_t* data, std::size_t size)
{
    using namespace Galvanor::Core;
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    if (0 == text.compare(0, 4, "MSHA"))
    {
        text.erase(0, 4);
    }
    for (const bool reportErrors : {false, true})
    {
        const auto mesh = gvnImplementation::ParseTextMesh(text, "fuzzed text", reportErrors);
        if (nullptr == mesh)
        {
            continue;
        }
        const std::string indices = CheckMeshIndices(*mesh);
        if (!indices.empty())
        {
            return indices;
        }
        // The text writer refuses bone records.
        if (!mesh->bones.empty())
        {
            continue;
        }
        std::ostringstream written;
        WriteMeshData(*mesh, written, kTextMeshFormat);
        const auto reread = gvnImplementation::ParseTextMesh(written.str().substr(4), "written text", false);
        if (mesh->vertices.size() >= 3 &&
            (nullptr == reread || reread->vertices.size() != mesh->vertices.size() ||
             reread->indices != mesh->indices))
        {
            return "a text mesh written from a read mesh did not read back with the same counts and indices";
        }
    }
    return std::string();
}

} // namespace VantorraTest
