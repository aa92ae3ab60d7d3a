/*
 * Turns the text form of a mesh into MeshData and writes MeshData back out as text. ParseTextMesh
 * expects the version number as the first token, so the MSHA tag that FormatTextMesh writes has to
 * be taken off before the call. One TokenReader passes through the header, vertex and index steps
 * and remembers the first failure, which lets helpers return early and leave the reporting to
 * ParseTextMesh. The header comes first because its version and mesh type decide which tokens
 * follow.
 */
#include "gvn/core/gvn_mesh_file.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_casts.h"

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>

namespace gvnImplementation
{
namespace
{

using Galvanor::Core::MeshBones;
using Galvanor::Core::MeshColors;
using Galvanor::Core::MeshData;
using Galvanor::Core::MeshNormals;
using Galvanor::Core::MeshPositions;
using Galvanor::Core::MeshTextureUVs;
using Galvanor::Core::MeshVertex;
using Galvanor::Core::VertexBoneData;
using Moravel::Core::uint32;
using Moravel::Core::uint8;
using Moravel::Math::Vector3;
using Moravel::Core::int64;
using Moravel::Core::uint64;
using Moravel::Core::Error::ReportError;

const uint8 kGvnCoordinateSystem = 11;
// Versions up to 2 carry positions, normals, texture coordinates and colours.
const uint8 kOldTextMeshType = MeshPositions | MeshNormals | MeshTextureUVs | MeshColors;

// Whitespace-separated tokens of the text form. The first token that cannot be read ends the parse:
// numbers are never made up for missing or broken ones.
class TokenReader
{
public:
    explicit TokenReader(const std::string& text) : mText(text), mStream(text)
    {
        // The classic locale fixes the decimal point, so 1.5 reads the same whatever global locale
        // the program has set.
        mStream.imbue(std::locale::classic());
    }

    template <typename Value> bool Read(Value& value)
    {
        if (mResult == MeshReadResult::Success && !(mStream >> value))
        {
            // Running out of text sets eof and counts as Truncated; a word where a number belongs,
            // such as abc, stops short of the end and counts as NotANumber.
            mResult = mStream.eof() ? MeshReadResult::Truncated : MeshReadResult::NotANumber;
        }
        return mResult == MeshReadResult::Success;
    }

    bool SkipWord()
    {
        std::string word;
        return Read(word);
    }

    // Bytes not read yet; asked through the buffer so a stream at its end still answers.
    uint64 Remaining()
    {
        const std::streampos here = mStream.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        return (std::streampos(-1) == here) ? 0 : mText.size() - static_cast<uint64>(here);
    }

    // Keeps the first failure, so a later and more general one cannot hide the real cause.
    void Fail(MeshReadResult result)
    {
        if (mResult == MeshReadResult::Success)
        {
            mResult = result;
        }
    }
    MeshReadResult Result() const { return mResult; }

private:
    // Used for its length, while the stream reads its own copy; being a reference, it needs a
    // string that outlives the reader.
    const std::string& mText;
    std::istringstream mStream;
    MeshReadResult mResult = MeshReadResult::Success;
};

// The defaults matter: versions up to 2 do not state a mesh type or coordinate system and keep the
// ones set here.
struct TextMeshHeader
{
    uint32 version = 0;
    uint8 meshType = kOldTextMeshType;
    uint8 coordinateSystem = kGvnCoordinateSystem;
    std::vector<std::string> names;
    uint64 sectionCount = 0;
    uint32 vertexCount = 0;
    uint32 faceCount = 0;
};

// The low 8 bits of a signed value; a negative one is a casting error when reports are on.
uint8 LowByte(int64 value, bool reportErrors)
{
    return reportErrors ? Moravel::Core::UnsignedCast<uint8>(value) : static_cast<uint8>(value);
}

void ReadVersionThreeBlock(TokenReader& tokens, TextMeshHeader& header, bool reportErrors)
{
    // Read as wide integers because the stream would take a uint8 as a single character, turning
    // the text 11 into the code of the digit 1.
    int64 coordinateSystem = 0;
    int64 meshType = 0;
    uint64 nameCount = 0;
    if (!tokens.SkipWord() || !tokens.Read(coordinateSystem) || !tokens.SkipWord() ||
        !tokens.Read(meshType) || !tokens.SkipWord() || !tokens.Read(nameCount))
    {
        return;
    }
    header.coordinateSystem = LowByte(coordinateSystem, reportErrors);
    header.meshType = LowByte(meshType, reportErrors);
    // One by one: a false count runs out of tokens long before it could exhaust memory.
    for (uint64 index = 0; index < nameCount; ++index)
    {
        std::string name;
        if (!tokens.Read(name) || !tokens.SkipWord())
        {
            return;
        }
        header.names.push_back(name);
    }
}

// Sections are read in full and dropped.
void ReadSections(TokenReader& tokens, TextMeshHeader& header)
{
    // The vertex and face counts come after the sections, so each section has to be consumed to
    // reach them: a word, four numbers, the child indices, then sixteen floats.
    if (!tokens.Read(header.sectionCount))
    {
        return;
    }
    for (uint64 section = 0; section < header.sectionCount; ++section)
    {
        uint32 first = 0;
        uint32 second = 0;
        uint64 parent = 0;
        uint64 childCount = 0;
        if (!tokens.SkipWord() || !tokens.Read(first) || !tokens.Read(second) || !tokens.Read(parent) ||
            !tokens.Read(childCount))
        {
            return;
        }
        for (uint64 child = 0; child < childCount; ++child)
        {
            uint64 childIndex = 0;
            if (!tokens.Read(childIndex))
            {
                return;
            }
        }
        for (int element = 0; element < 16; ++element)
        {
            float value = 0.0f;
            if (!tokens.Read(value))
            {
                return;
            }
        }
    }
}

// Must agree with what ReadVertex consumes, or CountsFitText would refuse good text or let
// oversized counts through. The old mesh type gives 3 + 3 + 4 + 2 = 12.
unsigned TokensPerVertex(uint8 meshType)
{
    return ((meshType & MeshPositions) ? 3 : 0) + ((meshType & MeshNormals) ? 3 : 0) +
           ((meshType & MeshColors) ? 4 : 0) + ((meshType & MeshTextureUVs) ? 2 : 0) +
           ((meshType & MeshBones) ? 8 : 0);
}

// Every token takes at least one character and one separator (the last may lack it), and every vertex at
// least one character: so counts the text cannot hold are refused before anything is allocated.
bool CountsFitText(const TextMeshHeader& header, uint64 remaining)
{
    // For 3 vertices of 12 tokens and 1 face this is 39 tokens, which need at least 2 * 39 - 1 =
    // 77 characters. The 64-bit sum cannot overflow, as both counts are 32-bit and a vertex has at
    // most 20 tokens.
    const uint64 tokens =
        uint64(header.vertexCount) * TokensPerVertex(header.meshType) + 3 * uint64(header.faceCount);
    return header.vertexCount <= remaining && (0 == tokens || 2 * tokens - 1 <= remaining);
}

// value x 255 rounded to the nearest byte. The writer stores byte / 255 with six decimals, a hair below
// the byte for most values, so rounding (not truncation) brings every written colour back exactly. A value
// outside 0 to 1 is held at the nearer end rather than wrapping to an unrelated colour.
uint8 ColorByte(float value)
{
    // Byte 2 is written as 0.007843, which scales to 1.999965: rounding gives 2 where truncation
    // would give 1.
    const double scaled = static_cast<double>(value) * 255.0;
    // Written as a negated test so that a NaN also ends up as 0.
    if (!(scaled > 0.0))
    {
        return 0;
    }
    return (scaled >= 255.0) ? 255 : static_cast<uint8>(std::lround(scaled));
}

bool ReadBoneData(TokenReader& tokens, VertexBoneData& bone)
{
    bone = VertexBoneData{0, 0};
    for (unsigned influence = 0; influence < 4; ++influence)
    {
        int64 boneIndex = 0;
        int64 weight = 0;
        if (!tokens.Read(boneIndex) || !tokens.Read(weight))
        {
            return false;
        }
        // A value that does not fit its byte would spill into the next influence.
        if (boneIndex < 0 || boneIndex > 255 || weight < 0 || weight > 255)
        {
            tokens.Fail(MeshReadResult::BoneValueOutOfRange);
            return false;
        }
        // Influence 0 takes the lowest byte: bone indices 1, 2, 0, 0 pack to 0x00000201, and the
        // weights use the same layout.
        bone.boneIndices |= uint32(boneIndex) << (8 * influence);
        bone.boneWeights |= uint32(weight) << (8 * influence);
    }
    return true;
}

// The blocks run in the order of the tokens in the text: position, normal, colour, texture
// coordinates, bones. A block missing from meshType takes no tokens. The bone pointer must not be
// null when meshType has MeshBones.
bool ReadVertex(TokenReader& tokens, uint8 meshType, MeshVertex& vertex, VertexBoneData* bone)
{
    if ((meshType & MeshPositions) &&
        !(tokens.Read(vertex.x) && tokens.Read(vertex.y) && tokens.Read(vertex.z)))
    {
        return false;
    }
    if (meshType & MeshNormals)
    {
        if (!(tokens.Read(vertex.nx) && tokens.Read(vertex.ny) && tokens.Read(vertex.nz)))
        {
            return false;
        }
        const Vector3 normal = Galvanor::Core::GetVertexNormal(vertex);
        const float length = std::sqrt(Moravel::Math::DotProduct(normal, normal));
        // Six decimals leave a written normal slightly off unit length, so it is scaled back; one
        // near zero is kept as read, since its length is no usable divisor.
        if (length > 0.00001f)
        {
            Galvanor::Core::SetVertexNormal(vertex, normal / length);
        }
    }
    if (meshType & MeshColors)
    {
        float alpha = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
        if (!(tokens.Read(alpha) && tokens.Read(red) && tokens.Read(green) && tokens.Read(blue)))
        {
            return false;
        }
        vertex.color = uint32(ColorByte(red)) | (uint32(ColorByte(green)) << 8) |
                       (uint32(ColorByte(blue)) << 16) | (uint32(ColorByte(alpha)) << 24);
    }
    else
    {
        vertex.color = Galvanor::Core::GetDefaultVertexColor();
    }
    if ((meshType & MeshTextureUVs) && !(tokens.Read(vertex.u) && tokens.Read(vertex.v)))
    {
        return false;
    }
    return !(meshType & MeshBones) || ReadBoneData(tokens, *bone);
}

// Version 2 puts sections before the counts, versions above 2 the labelled block, and versions
// below 2 nothing. The helpers return no result: a failure inside them makes the last two reads
// fail as well.
bool ReadHeader(TokenReader& tokens, TextMeshHeader& header, bool reportErrors)
{
    if (!tokens.Read(header.version))
    {
        return false;
    }
    if (header.version > 2)
    {
        ReadVersionThreeBlock(tokens, header, reportErrors);
    }
    else if (2 == header.version)
    {
        ReadSections(tokens, header);
    }
    return tokens.Read(header.vertexCount) && tokens.Read(header.faceCount);
}

void WarnAboutCoordinateSystem(const TextMeshHeader& header, const std::string& path)
{
    if (header.version > 2 && kGvnCoordinateSystem != header.coordinateSystem)
    {
        Moravel::Core::LogInternal(2, "Mesh coordinate system may not match GVN coordinates.\n\tFile: %s",
                                   path.c_str());
    }
}

std::string FormatFloat(float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.6f", static_cast<double>(value));
    return text;
}

} // namespace

std::unique_ptr<MeshData> ParseTextMesh(const std::string& text, const std::string& path, bool reportErrors)
{
    TokenReader tokens(text);
    TextMeshHeader header;
    // Records the result unless the reader already holds an earlier one, then reports what the
    // reader holds. With reportErrors off the caller sees just the null.
    const auto fail = [&](MeshReadResult result)
    {
        tokens.Fail(result);
        if (reportErrors)
        {
            ReportMeshReadResult(tokens.Result(), path);
        }
        return nullptr;
    };
    if (!ReadHeader(tokens, header, reportErrors))
    {
        return fail(tokens.Result());
    }
    WarnAboutCoordinateSystem(header, path);
    if (!CountsFitText(header, tokens.Remaining()))
    {
        return fail(MeshReadResult::Truncated);
    }

    const bool hasBones = 0 != (header.meshType & MeshBones);
    std::vector<MeshVertex> vertices(header.vertexCount, MeshVertex{});
    std::vector<VertexBoneData> bones(hasBones ? header.vertexCount : 0, VertexBoneData{0, 0});
    for (uint32 index = 0; index < header.vertexCount; ++index)
    {
        if (!ReadVertex(tokens, header.meshType, vertices[index], hasBones ? &bones[index] : nullptr))
        {
            return fail(tokens.Result());
        }
    }
    // Widened before multiplying, since three times a 32-bit face count can pass the 32-bit limit.
    std::vector<uint32> indices(3 * uint64(header.faceCount), 0);
    for (uint32& index : indices)
    {
        if (!tokens.Read(index))
        {
            return fail(tokens.Result());
        }
    }
    if (!AreIndicesInRange(indices, vertices.size()))
    {
        return fail(MeshReadResult::IndexOutOfRange);
    }
    // With reports off, fewer than three vertices end the parse with a silent null; with reports
    // on, such a mesh goes on to CreateFromVertexData.
    if (!reportErrors && vertices.size() < 3)
    {
        return nullptr;
    }

    std::unique_ptr<MeshData> mesh =
        MeshData::CreateFromVertexData(vertices, indices, header.meshType, hasBones ? &bones : nullptr);
    if (nullptr != mesh)
    {
        mesh->names = header.names;
    }
    // The sections were dropped while reading, so this tells of the loss; the mesh is still
    // returned.
    if (reportErrors && 0 != header.sectionCount)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnError: Mesh Sections were actually being used, and need reimplementation.");
    }
    return mesh;
}

// Writes version 2 with a section count of 0, and 12 numbers per vertex whatever the mesh's own
// type, because the reader assumes the old mesh type for this version. Bone data and names are not
// written. The index count should be a multiple of three: 7 indices would announce 2 faces yet
// write 7 numbers.
std::string FormatTextMesh(const MeshData& mesh)
{
    std::string text = "MSHA 2\n0\n" + std::to_string(mesh.vertices.size()) + " " +
                       std::to_string(mesh.indices.size() / 3) + "\n";
    const std::string gap = "       ";
    for (const MeshVertex& vertex : mesh.vertices)
    {
        // The inverse of ColorByte. The shifts 24, 0, 8 and 16 used below pick alpha, red, green
        // and blue, the order ReadVertex expects.
        const auto channel = [&vertex](unsigned shift)
        { return FormatFloat(static_cast<float>((vertex.color >> shift) & 0xFF) / 255.0f); };
        text += FormatFloat(vertex.x) + " " + FormatFloat(vertex.y) + " " + FormatFloat(vertex.z) + gap;
        text += FormatFloat(vertex.nx) + " " + FormatFloat(vertex.ny) + " " + FormatFloat(vertex.nz) + gap;
        text += channel(24) + " " + channel(0) + " " + channel(8) + " " + channel(16) + gap;
        text += FormatFloat(vertex.u) + " " + FormatFloat(vertex.v) + "\n";
    }
    text += "\n";
    for (std::size_t index = 0; index < mesh.indices.size(); ++index)
    {
        text += std::to_string(mesh.indices[index]) + ((2 == index % 3) ? "\n" : " ");
    }
    return text;
}

} // namespace gvnImplementation
