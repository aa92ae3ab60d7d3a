#pragma once

// Small meshes and mesh files for the engine's mesh tests.

#include "gvn/core/gvn_mesh_data.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace VantorraTest
{

// A vertex at the position with no normal, opaque white and texture coordinates (0, 0).
inline Galvanor::Core::MeshVertex MakeVertex(float x, float y, float z)
{
    return Galvanor::Core::MeshVertex{x, y, z, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

inline void AppendWord(std::string& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// A binary mesh file laid out byte by byte: the 28-byte header (padding and reserved bytes 0xEE, which
// the reader must ignore), then the given indices and vertex records.
struct BinaryMeshBytes
{
    std::uint32_t tag = 0x4248534D;
    std::uint8_t version = 1;
    std::uint32_t indexCount = 0;
    std::uint32_t indexSize = 4;
    std::uint32_t vertexCount = 0;
    std::uint32_t vertexSize = 36;
    std::uint8_t meshType = 15;
    std::vector<std::uint32_t> indices;
    std::vector<Galvanor::Core::MeshVertex> vertices;

    std::string Header() const
    {
        std::string bytes;
        AppendWord(bytes, tag);
        bytes += static_cast<char>(version);
        bytes += std::string(3, '\xEE');
        AppendWord(bytes, indexCount);
        AppendWord(bytes, indexSize);
        AppendWord(bytes, vertexCount);
        AppendWord(bytes, vertexSize);
        bytes += static_cast<char>(meshType);
        bytes += std::string(3, '\xEE');
        return bytes;
    }

    std::string Bytes() const
    {
        std::string bytes = Header();
        for (std::uint32_t index : indices)
        {
            AppendWord(bytes, index);
        }
        bytes.append(reinterpret_cast<const char*>(vertices.data()), vertices.size() * sizeof(vertices[0]));
        return bytes;
    }
};

// One triangle of distinct, fully filled vertex records: indices 0 1 2 and mesh type 15.
inline BinaryMeshBytes TriangleMeshBytes()
{
    BinaryMeshBytes mesh;
    mesh.indexCount = 3;
    mesh.vertexCount = 3;
    mesh.indices = {0, 1, 2};
    mesh.vertices = {{0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0xFF0000FFu, 0.0f, 0.0f},
                     {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0xFF00FF00u, 1.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0x80FF0000u, 0.0f, 1.0f}};
    return mesh;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace VantorraTest
