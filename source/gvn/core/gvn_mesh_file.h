#pragma once

// Mesh files (".msh") in their two forms, told apart by the first four bytes: the binary form "MSHB"
// that the game's data uses (a 28-byte header, then the indices, then the 36-byte vertex records, all
// little-endian), and the text form "MSHA" (whitespace-separated numbers with optional attributes, a
// coordinate-system marker, a name list and bone data). Readers check every count against the data that
// is really there and every index against the vertex count before anything is built.

#include "gvn/core/gvn_mesh_data.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Galvanor
{
namespace Core
{

// "MSHB" and "MSHA" read as little-endian 32-bit values.
constexpr uint32 kBinaryMeshTag = 0x4248534D;
constexpr uint32 kTextMeshTag = 0x4148534D;
constexpr uint8 kBinaryMeshVersion = 1;
constexpr uint32 kBinaryMeshIndexSize = 4;
constexpr uint32 kBinaryMeshVertexSize = 36;

// Formats of WriteMeshData and SaveMeshFile: 1 is binary, any other value text.
constexpr int kBinaryMeshFormat = 1;
constexpr int kTextMeshFormat = 0;

// The 28 bytes that start a binary mesh file, as laid out on disk.
struct ProcessedMeshHeader
{
    uint32 tag = 0;
    uint8 version = 0;
    uint8 padding[3] = {};
    uint32 indexCount = 0;
    uint32 indexSize = 0;
    uint32 vertexCount = 0;
    uint32 vertexSize = 0;
    uint8 meshType = 0;
    uint8 reserved = 0;
    uint8 morePadding[2] = {};

    ProcessedMeshHeader() = default;
    // Tag, version 1, index size 4 and vertex size 36; mesh type 0.
    ProcessedMeshHeader(uint32 indexCount, uint32 vertexCount);

    // False for a wrong tag or version; a wrong index or vertex size is reported as well.
    bool Validate() const;
};
static_assert(sizeof(ProcessedMeshHeader) == 28, "ProcessedMeshHeader is the file layout");

// A new mesh from either form, or null when the file is missing, of another kind or broken (broken data
// is reported). The name is left empty.
std::unique_ptr<MeshData> LoadMeshDataFromFile(const std::string& path);

// One binary mesh from the stream's position. Outputs change only on success. A wrong tag or version
// fails quietly; a wrong record size, data shorter than the header announces, an index past the
// vertices and a mesh type announcing bone records (which the form cannot hold) are reported as
// "gvnDataError:" and fail.
bool ReadProcessedMesh(std::istream& input, uint8& meshType, std::vector<MeshVertex>& vertices,
                       std::vector<uint32>& indices);
// A binary mesh file; every failure is reported, a missing file and a file of another kind included.
bool ReadMeshFile(const std::string& path, uint8& meshType, std::vector<MeshVertex>& vertices,
                  std::vector<uint32>& indices);
bool ReadMeshFile(const std::string& path, std::vector<MeshVertex>& vertices, std::vector<uint32>& indices);
// ReadProcessedMesh into the mesh's type, vertices and indices; a file that does not open fails quietly.
bool LoadProcessedMesh(MeshData& mesh, const std::string& path);
bool LoadProcessedMesh(MeshData& mesh, std::istream& input);

// Binary (bone records are not part of that form: the bone bit is cleared) or text version 2. A mesh with
// bone records cannot be written as text: that is reported and nothing is written. The whole form is composed
// before the first byte goes out; true when it was written completely.
bool WriteMeshData(const MeshData& mesh, std::ostream& output, int format);
// Replaces the file only once the whole mesh is on disk; a failure is reported and leaves any old file.
bool SaveMeshFile(const MeshData& mesh, const std::string& path, int format);

} // namespace Core
} // namespace Galvanor

namespace gvnImplementation
{

enum class MeshReadResult
{
    Success,
    WrongTag,
    WrongVersion,
    SizeMismatch,
    Truncated,
    NotANumber,
    IndexOutOfRange,
    BoneValueOutOfRange,
    BonesInBinaryForm,
};

// Reports a failed read of the named file or stream; says nothing for the quiet results (success, a
// wrong tag or version).
void ReportMeshReadResult(MeshReadResult result, const std::string& source);

MeshReadResult ReadBinaryMesh(std::istream& input, Galvanor::Core::uint8& meshType,
                              std::vector<Galvanor::Core::MeshVertex>& vertices,
                              std::vector<Galvanor::Core::uint32>& indices);
// The text form after its tag. Without reportErrors nothing is reported: anything that would be, or
// that CreateFromVertexData would report, gives null instead.
std::unique_ptr<Galvanor::Core::MeshData> ParseTextMesh(const std::string& text, const std::string& path,
                                                        bool reportErrors);

std::string FormatBinaryMesh(const Galvanor::Core::MeshData& mesh);
std::string FormatTextMesh(const Galvanor::Core::MeshData& mesh);

// LoadMeshDataFromFile with or without reports; hot reload loads quietly.
std::unique_ptr<Galvanor::Core::MeshData> LoadMeshData(const std::string& path, bool reportErrors);

} // namespace gvnImplementation
