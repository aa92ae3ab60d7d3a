/*
 * Loads and saves meshes through files and streams, choosing the reader or writer by form and
 * turning the readers' result codes into reports. LoadMeshData looks at the first four bytes, then
 * either rewinds for ReadBinaryMesh or hands the remaining text to ParseTextMesh.
 * ReadProcessedMesh, ReadMeshFile and LoadProcessedMesh skip that choice and accept only the
 * binary form. Saving goes the other way: WriteMeshData composes the whole form as one string, and
 * SaveMeshFile collects it in memory before it touches the path.
 */
#include "gvn/core/gvn_mesh_file.h"

#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_error_report.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

namespace gvnImplementation
{

using Galvanor::Core::MeshData;
using Moravel::Core::Error::ReportError;

// Takes any result, success included, so callers need not test it first.
void ReportMeshReadResult(MeshReadResult result, const std::string& source)
{
    switch (result)
    {
    case MeshReadResult::SizeMismatch:
        ReportError(__FILE__, __LINE__, "gvnDataError: Size mismatch loading processed mesh.");
        break;
    case MeshReadResult::Truncated:
        ReportError(__FILE__, __LINE__,
                    "gvnDataError: Mesh data of \"%s\" ends before the data its counts announce.",
                    source.c_str());
        break;
    case MeshReadResult::NotANumber:
        ReportError(__FILE__, __LINE__,
                    "gvnDataError: Mesh data of \"%s\" holds a value that is not a number.", source.c_str());
        break;
    case MeshReadResult::IndexOutOfRange:
        ReportError(__FILE__, __LINE__,
                    "gvnDataError: Mesh data of \"%s\" has a face index past its last vertex.",
                    source.c_str());
        break;
    case MeshReadResult::BoneValueOutOfRange:
        ReportError(__FILE__, __LINE__,
                    "gvnDataError: Mesh data of \"%s\" has a bone value outside 0 to 255.", source.c_str());
        break;
    case MeshReadResult::BonesInBinaryForm:
        ReportError(
            __FILE__, __LINE__,
            "gvnDataError: Mesh data of \"%s\" announces bone records, which the binary form cannot hold.",
            source.c_str());
        break;
    // Success, WrongTag and WrongVersion end here. A caller that wants a foreign file mentioned
    // does so itself, as ReadMeshFile does.
    default:
        break;
    }
}

// A file that does not open, is shorter than four bytes or has an unknown tag gives null without a
// report even when reportErrors is true; the flag matters only once the tag is recognised.
std::unique_ptr<MeshData> LoadMeshData(const std::string& path, bool reportErrors)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        return nullptr;
    }
    char tag[4] = {};
    if (!file.read(tag, sizeof(tag)))
    {
        return nullptr;
    }
    const std::string tagText(tag, sizeof(tag));
    if ("MSHB" == tagText)
    {
        // ReadBinaryMesh reads the header from its tag on, so the four bytes already consumed have
        // to be given back.
        file.seekg(0);
        auto mesh = std::make_unique<MeshData>();
        const MeshReadResult result = ReadBinaryMesh(file, mesh->meshType, mesh->vertices, mesh->indices);
        if (reportErrors)
        {
            ReportMeshReadResult(result, path);
        }
        return (MeshReadResult::Success == result) ? std::move(mesh) : nullptr;
    }
    if ("MSHA" == tagText)
    {
        std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // Text ends at the first zero byte: five characters with a zero at position 2 are cut to
        // two. Without a zero, find gives npos, the largest size value, and min keeps the full
        // length.
        text.resize(std::min(text.size(), text.find('\0')));
        return ParseTextMesh(text, path, reportErrors);
    }
    return nullptr;
}

} // namespace gvnImplementation

namespace Galvanor
{
namespace Core
{

using gvnImplementation::MeshReadResult;
using Moravel::Core::Error::ReportError;

std::unique_ptr<MeshData> LoadMeshDataFromFile(const std::string& path)
{
    return gvnImplementation::LoadMeshData(path, true);
}

bool ReadProcessedMesh(std::istream& input, uint8& meshType, std::vector<MeshVertex>& vertices,
                       std::vector<uint32>& indices)
{
    const MeshReadResult result = gvnImplementation::ReadBinaryMesh(input, meshType, vertices, indices);
    // A stream has no path, so this phrase fills the place of the name in the messages.
    gvnImplementation::ReportMeshReadResult(result, "a mesh stream");
    return MeshReadResult::Success == result;
}

bool ReadMeshFile(const std::string& path, uint8& meshType, std::vector<MeshVertex>& vertices,
                  std::vector<uint32>& indices)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        ReportError(__FILE__, __LINE__, "gvnError: Could not open mesh file \"%s\".", path.c_str());
        return false;
    }
    const MeshReadResult result = gvnImplementation::ReadBinaryMesh(file, meshType, vertices, indices);
    // ReportMeshReadResult stays silent on these two results, so they are reported here; the call
    // below covers the other failures.
    if (MeshReadResult::WrongTag == result || MeshReadResult::WrongVersion == result)
    {
        ReportError(__FILE__, __LINE__, "gvnDataError: \"%s\" is not a binary mesh file of version 1.",
                    path.c_str());
    }
    gvnImplementation::ReportMeshReadResult(result, path);
    return MeshReadResult::Success == result;
}

bool ReadMeshFile(const std::string& path, std::vector<MeshVertex>& vertices, std::vector<uint32>& indices)
{
    uint8 meshType = 0;
    return ReadMeshFile(path, meshType, vertices, indices);
}

bool LoadProcessedMesh(MeshData& mesh, const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A stream that did not open ends the expression before the reader runs; otherwise the
    // ifstream selects the istream overload below.
    return file && LoadProcessedMesh(mesh, file);
}

bool LoadProcessedMesh(MeshData& mesh, std::istream& input)
{
    return ReadProcessedMesh(input, mesh.meshType, mesh.vertices, mesh.indices);
}

bool WriteMeshData(const MeshData& mesh, std::ostream& output, int format)
{
    // The bone records themselves decide, not the bone bit of the mesh type. Testing before
    // composing means a refused mesh leaves the output untouched.
    if (kBinaryMeshFormat != format && !mesh.bones.empty())
    {
        ReportError(__FILE__, __LINE__, "Well this ascii writer doesn't work!");
        return false;
    }
    const std::string bytes = (kBinaryMeshFormat == format) ? gvnImplementation::FormatBinaryMesh(mesh)
                                                            : gvnImplementation::FormatTextMesh(mesh);
    // The explicit size lets the zero bytes of the binary form through. An output that had already
    // failed takes nothing and gives false below.
    output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(output);
}

bool SaveMeshFile(const MeshData& mesh, const std::string& path, int format)
{
    std::ostringstream composed;
    // A mesh refused for its bones was already reported by WriteMeshData, and the file on disk has
    // not been touched yet.
    if (!WriteMeshData(mesh, composed, format))
    {
        return false;
    }
    if (!Moravel::Core::WriteFileContents(path, composed.str()))
    {
        ReportError(__FILE__, __LINE__, "gvnError: Could not save mesh file \"%s\".", path.c_str());
        return false;
    }
    return true;
}

} // namespace Core
} // namespace Galvanor
