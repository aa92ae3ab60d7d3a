/*
 * Reads and writes the binary form of a mesh: a header, then the index records, then the vertex
 * records. ReadBinaryMesh checks the header, then the bytes left in the stream, and reads the
 * records into local vectors. The caller's vectors and mesh type change only after the last check
 * has passed, so a failed read leaves them as they were. FormatBinaryMesh builds the same layout
 * in a string.
 */
#include "gvn/core/gvn_mesh_file.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_casts.h"

#include <algorithm>

// Index and vertex records are copied between memory and file unchanged.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "mesh files are read and written as little-endian");

namespace Galvanor
{
namespace Core
{
namespace
{

using Moravel::Core::uint64;

const char* const kSizeMismatch = "gvnDataError: Size mismatch loading processed mesh.";

// Elements read per block when the stream cannot tell how much it holds.
const uint64 kBlockBytes = 1 << 20;

// Builds the word from single bytes, lowest first, so a header offset needs no alignment: 01 02 00
// 00 gives 0x0201, which is 513.
uint32 ReadWord(const unsigned char* bytes)
{
    return uint32(bytes[0]) | (uint32(bytes[1]) << 8) | (uint32(bytes[2]) << 16) | (uint32(bytes[3]) << 24);
}

// Bytes left in the stream from its position, or -1 when it cannot seek.
std::streamoff RemainingBytes(std::istream& input)
{
    std::streambuf* buffer = input.rdbuf();
    if (nullptr == buffer)
    {
        return -1;
    }
    // Seeks on the buffer rather than the stream, so a failed seek does not set the stream's error
    // state and block-wise reading can still follow. The position must be put back, because the
    // caller reads the records from there.
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    if (std::streampos(-1) == here || std::streampos(-1) == end ||
        buffer->pubseekpos(here, std::ios::in) != here)
    {
        return -1;
    }
    return end - here;
}

// Reads count records straight into the vector: one block when the size was checked beforehand, else
// block by block so a false count cannot allocate more than the stream delivers.
template <typename Record>
bool ReadRecords(std::istream& input, std::vector<Record>& records, uint64 count, bool sizeChecked)
{
    // kBlockBytes is a byte count, so 4-byte indices go 262144 to a block. The lower limit of 1
    // keeps the loop advancing even for a record larger than a block. A count of 0 never enters
    // the loop.
    const uint64 perBlock = sizeChecked ? count : std::max<uint64>(1, kBlockBytes / sizeof(Record));
    records.clear();
    uint64 done = 0;
    while (done < count)
    {
        const uint64 step = std::min(count - done, perBlock);
        records.resize(done + step);
        const auto bytes = static_cast<std::streamsize>(step * sizeof(Record));
        input.read(reinterpret_cast<char*>(records.data() + done), bytes);
        if (input.gcount() != bytes)
        {
            return false;
        }
        done += step;
    }
    return true;
}

template <typename Value> void AppendBytes(std::string& out, const Value* values, std::size_t count)
{
    out.append(reinterpret_cast<const char*>(values), count * sizeof(Value));
}

} // namespace

ProcessedMeshHeader::ProcessedMeshHeader(uint32 indexCount, uint32 vertexCount)
{
    tag = kBinaryMeshTag;
    version = kBinaryMeshVersion;
    this->indexCount = indexCount;
    indexSize = kBinaryMeshIndexSize;
    this->vertexCount = vertexCount;
    vertexSize = kBinaryMeshVertexSize;
}

// A wrong tag or version returns false silently; only a record size mismatch is also reported, and
// it is tested before the version.
bool ProcessedMeshHeader::Validate() const
{
    if (kBinaryMeshTag != tag)
    {
        return false;
    }
    if (kBinaryMeshVertexSize != vertexSize || kBinaryMeshIndexSize != indexSize)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "%s", kSizeMismatch);
        return false;
    }
    return kBinaryMeshVersion == version;
}

} // namespace Core
} // namespace Galvanor

namespace gvnImplementation
{

using Galvanor::Core::kBinaryMeshIndexSize;
using Galvanor::Core::kBinaryMeshTag;
using Galvanor::Core::kBinaryMeshVersion;
using Galvanor::Core::kBinaryMeshVertexSize;
using Galvanor::Core::MeshBones;
using Galvanor::Core::MeshData;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::ProcessedMeshHeader;
using Moravel::Core::uint32;
using Moravel::Core::uint8;
using Moravel::Core::uint64;

MeshReadResult ReadBinaryMesh(std::istream& input, uint8& meshType, std::vector<MeshVertex>& vertices,
                              std::vector<uint32>& indices)
{
    unsigned char header[sizeof(ProcessedMeshHeader)] = {};
    input.read(reinterpret_cast<char*>(header), sizeof(header));
    const std::streamsize got = input.gcount();
    // Fewer than four bytes cannot hold the tag, so they count as a wrong tag; a matching tag with
    // an incomplete header counts as truncated.
    if (got < 4 || kBinaryMeshTag != Galvanor::Core::ReadWord(header))
    {
        return MeshReadResult::WrongTag;
    }
    if (got < static_cast<std::streamsize>(sizeof(header)))
    {
        return MeshReadResult::Truncated;
    }
    const uint32 indexCount = Galvanor::Core::ReadWord(header + 8);
    const uint32 indexSize = Galvanor::Core::ReadWord(header + 12);
    const uint32 vertexCount = Galvanor::Core::ReadWord(header + 16);
    const uint32 vertexSize = Galvanor::Core::ReadWord(header + 20);
    if (kBinaryMeshVertexSize != vertexSize || kBinaryMeshIndexSize != indexSize)
    {
        return MeshReadResult::SizeMismatch;
    }
    if (kBinaryMeshVersion != header[4])
    {
        return MeshReadResult::WrongVersion;
    }

    // Checked before anything is allocated, so a false count costs nothing.
    const uint64 needed = uint64(indexCount) * indexSize + uint64(vertexCount) * vertexSize;
    // The needed size is summed in 64 bits, since a 32-bit product such as 2^30 records of 4 bytes
    // would wrap to 0. Bytes beyond the needed size are accepted and stay unread in the stream.
    const std::streamoff remaining = Galvanor::Core::RemainingBytes(input);
    const bool sizeChecked = remaining >= 0;
    if (sizeChecked && uint64(remaining) < needed)
    {
        return MeshReadResult::Truncated;
    }

    std::vector<uint32> readIndices;
    std::vector<MeshVertex> readVertices;
    if (!Galvanor::Core::ReadRecords(input, readIndices, indexCount, sizeChecked) ||
        !Galvanor::Core::ReadRecords(input, readVertices, vertexCount, sizeChecked))
    {
        return MeshReadResult::Truncated;
    }
    if (!AreIndicesInRange(readIndices, readVertices.size()))
    {
        return MeshReadResult::IndexOutOfRange;
    }
    // The bone bit promises one bone record per vertex, and this form has none to give.
    if (0 != (header[24] & MeshBones))
    {
        return MeshReadResult::BonesInBinaryForm;
    }
    meshType = header[24];
    indices.swap(readIndices);
    vertices.swap(readVertices);
    return MeshReadResult::Success;
}

std::string FormatBinaryMesh(const MeshData& mesh)
{
    ProcessedMeshHeader header(Moravel::Core::RangedCast<uint32>(mesh.indices.size()),
                               Moravel::Core::RangedCast<uint32>(mesh.vertices.size()));
    // The bone bit is cleared because no bone records are written; left set, it would make
    // ReadBinaryMesh refuse the result with BonesInBinaryForm.
    header.meshType = mesh.meshType & ~MeshBones;
    std::string bytes;
    bytes.reserve(sizeof(header) + mesh.indices.size() * sizeof(uint32) +
                  mesh.vertices.size() * sizeof(MeshVertex));
    // The header is copied as it lies in memory, so its member order and sizes are the file
    // format. Indices must come before vertices, the order in which ReadBinaryMesh takes them.
    Galvanor::Core::AppendBytes(bytes, &header, 1);
    Galvanor::Core::AppendBytes(bytes, mesh.indices.data(), mesh.indices.size());
    Galvanor::Core::AppendBytes(bytes, mesh.vertices.data(), mesh.vertices.size());
    return bytes;
}

} // namespace gvnImplementation
