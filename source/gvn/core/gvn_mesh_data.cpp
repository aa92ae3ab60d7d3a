/*
 * Keeps a mesh in memory as vertices, triangle indices and optional bone records, and builds,
 * measures, copies, transforms, joins and blends such meshes. Both factories refuse indices beyond
 * the vertex list before ComputeFlatNormals uses them to reach vertices, and they compute normals
 * when the caller supplies none. Each MeshData enters its address in a process-wide list when
 * constructed and takes it out when destroyed, which is what GetLiveMeshCount counts. The default
 * vertex color is the other state shared by the process.
 */
#include "gvn/core/gvn_mesh_data.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_casts.h"

#include <algorithm>
#include <cmath>
#include <list>

namespace Galvanor
{
namespace Core
{
namespace
{

using Moravel::Core::Error::ReportError;

// Never destroyed, so meshes that outlive static destruction can still leave it.
std::list<const MeshData*>& LiveMeshes()
{
    // Created on first use, so a mesh constructed during static initialization in another source
    // file finds the list ready.
    static auto* sLiveMeshes = new std::list<const MeshData*>();
    return *sLiveMeshes;
}

// Opaque white, which reads the same in both channel orders that SwapRedAndBlue converts between.
uint32 sDefaultVertexColor = 0xFFFFFFFF;

// Position by p x M and normal by the inverse transpose, for the vertices from first on.
void TransformVertices(std::vector<MeshVertex>& vertices, std::size_t first, const Matrix4& transform)
{
    // The inverse transpose keeps normals perpendicular under uneven scaling. With x doubled, the
    // surface direction (1, -1, 0) becomes (2, -1, 0) and the normal (1, 1, 0) becomes (0.5, 1,
    // 0), whose dot product is still 0; the plain matrix would give (2, 1, 0) and a dot product of
    // 3.
    Matrix4 inverse;
    Moravel::Math::ComputeInverse(&inverse, &transform);
    const Matrix4 normalTransform = Moravel::Math::Transpose(inverse);
    for (std::size_t index = first; index < vertices.size(); ++index)
    {
        MeshVertex& vertex = vertices[index];
        const Vector3 position = GetVertexPosition(vertex);
        const Vector3 normal = GetVertexNormal(vertex);
        Vector3 moved;
        Moravel::Math::TransformPoint(&moved, &position, &transform);
        Vector3 turned;
        Moravel::Math::TransformDirection(&turned, &normal, &normalTransform);
        SetVertexPosition(vertex, moved);
        SetVertexNormal(vertex, turned);
    }
}

// True means that an index is out of range and has been reported, so a caller can leave at once;
// an acceptable list returns false without a report.
bool ReportIndicesOutOfRange(const std::vector<uint32>& indices, std::size_t vertexCount)
{
    if (gvnImplementation::AreIndicesInRange(indices, vertexCount))
    {
        return false;
    }
    ReportError(__FILE__, __LINE__, "Expected face indices to be less than the vertex count (%zu).",
                vertexCount);
    return true;
}

// 0xAARRGGBB to the vertex layout 0xAABBGGRR.
uint32 SwapRedAndBlue(uint32 color)
{
    // Alpha and green stay in place while the outer two color bytes trade places: 0xFF112233
    // becomes 0xFF332211. Applying it twice gives the first value back.
    return (color & 0xFF00FF00u) | ((color >> 16) & 0xFFu) | ((color & 0xFFu) << 16);
}

// A null destination means that the caller does not want this data. Otherwise the converted
// elements go behind what the vector already holds; nothing is cleared first.
template <typename Element, typename Source, typename Convert>
void AppendConverted(std::vector<Element>* destination, const std::vector<Source>& source, Convert convert)
{
    if (nullptr == destination)
    {
        return;
    }
    destination->reserve(destination->size() + source.size());
    for (const Source& element : source)
    {
        destination->push_back(convert(element));
    }
}

template <typename Element>
void AppendAll(std::vector<Element>* destination, const std::vector<Element>& source)
{
    AppendConverted(destination, source, [](const Element& element) { return element; });
}

} // namespace

MeshData::MeshData() : meshType(0)
{
    LiveMeshes().push_back(this);
}

// Searches the whole list for this address, so the cost grows with the number of live meshes.
MeshData::~MeshData()
{
    LiveMeshes().remove(this);
}

// Copies the caller's vectors into a new mesh. The two count checks report but have no return of
// their own; an index out of range is what yields null.
std::unique_ptr<MeshData> MeshData::CreateFromVertexData(const std::vector<MeshVertex>& vertices,
                                                         const std::vector<uint32>& indices, uint8 meshType,
                                                         const std::vector<VertexBoneData>* bones)
{
    if (vertices.size() < 3)
    {
        ReportError(__FILE__, __LINE__, "Expected vertex data to contain at least 3 vertices.");
    }
    if (0 != indices.size() % 3)
    {
        ReportError(__FILE__, __LINE__, "Expected face indices to contain sets of 3.");
    }
    // Flat normals and every later user index the vertices with them.
    if (ReportIndicesOutOfRange(indices, vertices.size()))
    {
        return nullptr;
    }

    auto mesh = std::make_unique<MeshData>();
    mesh->meshType = meshType;
    mesh->vertices = vertices;
    mesh->indices = indices;
    if (nullptr != bones)
    {
        mesh->bones = *bones;
        mesh->meshType |= MeshBones;
    }
    // Tests the mesh type as passed in: without the normals bit, the normals of vertices used by a
    // triangle are overwritten, whatever the records held.
    if (0 == (meshType & MeshNormals))
    {
        gvnImplementation::ComputeFlatNormals(mesh->vertices, mesh->indices);
        mesh->meshType |= MeshNormals;
    }
    return mesh;
}

// Builds packed vertices from parallel arrays. Normals, texture coordinates and colors may each be
// null, which leaves their type bit clear, but one that is given must be as long as positions, or
// the result is null without a report. Null face indices are reported and then treated as an empty
// list.
std::unique_ptr<MeshData> MeshData::CreateFromArrays(const std::vector<Vector3>* positions,
                                                     const std::vector<Vector3>* normals,
                                                     const std::vector<Vector2>* textureUVs,
                                                     const std::vector<uint32>* colors,
                                                     const std::vector<uint32>* faceIndices)
{
    if (nullptr == positions || positions->size() < 3)
    {
        ReportError(__FILE__, __LINE__, "Expected vertexPosition data to contain at least 3 vertices.");
        // Only a null list has to stop here, because its size is read below; a short one is
        // reported and carried on with.
        if (nullptr == positions)
        {
            return nullptr;
        }
    }
    if (nullptr == faceIndices || 0 != faceIndices->size() % 3)
    {
        ReportError(__FILE__, __LINE__, "Expected faceIndices to contain sets of 3.");
    }
    // Gives the reference below something to bind to when no indices were passed, and spares a
    // copy when they were.
    const std::vector<uint32> noIndices;
    const std::vector<uint32>& indexList = (nullptr != faceIndices) ? *faceIndices : noIndices;
    if (ReportIndicesOutOfRange(indexList, positions->size()))
    {
        return nullptr;
    }

    const std::size_t count = positions->size();
    uint8 meshType = MeshPositions;
    if (nullptr != normals)
    {
        if (normals->size() != count)
        {
            return nullptr;
        }
        meshType |= MeshNormals;
    }
    if (nullptr != textureUVs)
    {
        if (textureUVs->size() != count)
        {
            return nullptr;
        }
        meshType |= MeshTextureUVs;
    }
    if (nullptr != colors)
    {
        if (colors->size() != count)
        {
            return nullptr;
        }
        meshType |= MeshColors;
    }

    auto mesh = std::make_unique<MeshData>();
    mesh->meshType = meshType;
    // Each record is value-initialized, so fields whose source array is null still hold a defined
    // value. The default vertex color is not applied here.
    mesh->vertices.assign(count, MeshVertex{});
    for (std::size_t index = 0; index < count; ++index)
    {
        MeshVertex& vertex = mesh->vertices[index];
        SetVertexPosition(vertex, (*positions)[index]);
        if (nullptr != normals)
        {
            SetVertexNormal(vertex, (*normals)[index]);
        }
        if (nullptr != textureUVs)
        {
            vertex.u = (*textureUVs)[index].x;
            vertex.v = (*textureUVs)[index].y;
        }
        if (nullptr != colors)
        {
            vertex.color = SwapRedAndBlue((*colors)[index]);
        }
    }
    mesh->indices = indexList;
    if (nullptr == normals)
    {
        gvnImplementation::ComputeFlatNormals(mesh->vertices, mesh->indices);
        mesh->meshType |= MeshNormals;
    }
    return mesh;
}

// Goes through the default constructor, so the copy gets its own entry in the live list, and then
// copies each data member, sharing no vector with the source.
std::unique_ptr<MeshData> MeshData::CreateCopy() const
{
    auto copy = std::make_unique<MeshData>();
    copy->meshType = meshType;
    copy->vertices = vertices;
    copy->indices = indices;
    copy->bones = bones;
    return copy;
}

// Leaves both outputs untouched when there are no vertices. Starting from the first vertex instead
// of zero keeps the box from being stretched to the origin.
void MeshData::ComputeBounds(Vector3& minimum, Vector3& maximum) const
{
    if (vertices.empty())
    {
        return;
    }
    Vector3 low = GetVertexPosition(vertices.front());
    Vector3 high = low;
    for (const MeshVertex& vertex : vertices)
    {
        low = Vector3(std::min(low.x, vertex.x), std::min(low.y, vertex.y), std::min(low.z, vertex.z));
        high = Vector3(std::max(high.x, vertex.x), std::max(high.y, vertex.y), std::max(high.z, vertex.z));
    }
    minimum = low;
    maximum = high;
}

// The sphere is centered on the bounding box and reaches its corner, so it encloses the vertices
// but need not be the smallest one that does. A box from (0, 0, 0) to (2, 4, 4) has its center at
// (1, 2, 2) and radius 3.
float MeshData::ComputeBoundingSphere(Vector3& center) const
{
    Vector3 minimum;
    Vector3 maximum;
    ComputeBounds(minimum, maximum);
    center = minimum + (maximum - minimum) * 0.5f;
    const Vector3 toCorner = maximum - center;
    return Moravel::Math::Magnitude(&toCorner);
}

// Measures from the origin of the mesh's own space, not from the box center that
// ComputeBoundingSphere uses. A mesh without vertices gives -1.
float MeshData::ComputeRadius() const
{
    float radius = -1.0f;
    for (const MeshVertex& vertex : vertices)
    {
        const Vector3 position = GetVertexPosition(vertex);
        radius = std::max(radius, Moravel::Math::Magnitude(&position));
    }
    return radius;
}

void MeshData::CopyRawData(std::vector<MeshVertex>* vertexRecords, std::vector<uint32>* indexList,
                           std::vector<VertexBoneData>* boneRecords) const
{
    AppendAll(vertexRecords, vertices);
    AppendAll(indexList, indices);
    AppendAll(boneRecords, bones);
}

void MeshData::CopyVertexData(std::vector<Vector3>* positions, std::vector<Vector3>* normals,
                              std::vector<Vector2>* textureUVs, std::vector<uint32>* colors,
                              std::vector<uint32>* indexList, std::vector<VertexBoneData>* boneRecords) const
{
    AppendConverted(positions, vertices, [](const MeshVertex& vertex) { return GetVertexPosition(vertex); });
    AppendConverted(normals, vertices, [](const MeshVertex& vertex) { return GetVertexNormal(vertex); });
    AppendConverted(textureUVs, vertices,
                    [](const MeshVertex& vertex) { return Vector2(vertex.u, vertex.v); });
    // Colors leave in the vertex layout and are not swapped back: 0xFF112233 given to
    // CreateFromArrays comes out as 0xFF332211.
    AppendConverted(colors, vertices, [](const MeshVertex& vertex) { return vertex.color; });
    AppendAll(indexList, indices);
    AppendAll(boneRecords, bones);
}

void MeshData::Transform(const Matrix4& transform)
{
    TransformVertices(vertices, 0, transform);
}

// Adds the other mesh's vertices, indices and bones behind this mesh's own. Differing mesh types
// are reported, and this mesh keeps its own type value.
void MeshData::AppendMesh(const MeshData& other, const Matrix4& transform)
{
    if (meshType != other.meshType)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnInternalError: The meshTypes must match to append the data correctly.");
    }

    // Counts first and element by element after one reserve, so appending a mesh to itself is safe.
    const std::size_t oldVertexCount = vertices.size();
    const std::size_t otherVertexCount = other.vertices.size();
    const std::size_t otherIndexCount = other.indices.size();
    const std::size_t otherBoneCount = other.bones.size();
    const uint32 offset = Moravel::Core::RangedCast<uint32>(oldVertexCount);

    vertices.reserve(oldVertexCount + otherVertexCount);
    for (std::size_t index = 0; index < otherVertexCount; ++index)
    {
        vertices.push_back(other.vertices[index]);
    }
    indices.reserve(indices.size() + otherIndexCount);
    for (std::size_t index = 0; index < otherIndexCount; ++index)
    {
        // The copied vertices start after the old ones, so their indices move up by the old vertex
        // count: with 4 vertices present, index 2 becomes 6.
        indices.push_back(other.indices[index] + offset);
    }
    // Starts at the first appended vertex, so the older ones stay where they are. It follows the
    // copying, so a mesh appended to itself supplies its untransformed vertices.
    TransformVertices(vertices, oldVertexCount, transform);
    bones.reserve(bones.size() + otherBoneCount);
    for (std::size_t index = 0; index < otherBoneCount; ++index)
    {
        bones.push_back(other.bones[index]);
    }
}

// Writes positions only; normals, colors and the rest stay as this mesh has them. From 2 to 6 with
// an amount of 0.25 gives 3. Both ends are read before the write, so start or final may be this
// mesh.
void MeshData::TweenPositions(const MeshData& start, const MeshData& final, float tweenAmount)
{
    if (vertices.size() != start.vertices.size())
    {
        ReportError(__FILE__, __LINE__, "Expected output to have same number of vertices as start.");
    }
    if (final.vertices.size() != start.vertices.size())
    {
        ReportError(__FILE__, __LINE__, "Expected output to have same number of vertices as final.");
    }
    // Written as a negated range so that NaN is reported too: it fails both comparisons, while a
    // test for below 0 or above 1 would let it pass.
    if (!(tweenAmount >= 0.0f && tweenAmount <= 1.0f))
    {
        ReportError(__FILE__, __LINE__, "Expected tweenAmount to be 0 <= tweenAmount <= 1");
    }

    // The smallest of the three counts keeps the loop inside each list even after a mismatch was
    // reported.
    const std::size_t count = std::min({vertices.size(), start.vertices.size(), final.vertices.size()});
    for (std::size_t index = 0; index < count; ++index)
    {
        const Vector3 from = GetVertexPosition(start.vertices[index]);
        const Vector3 to = GetVertexPosition(final.vertices[index]);
        SetVertexPosition(vertices[index], from + (to - from) * tweenAmount);
    }
}

void SetDefaultVertexColor(uint32 color)
{
    sDefaultVertexColor = color;
}

uint32 GetDefaultVertexColor()
{
    return sDefaultVertexColor;
}

} // namespace Core
} // namespace Galvanor

namespace gvnImplementation
{

using Galvanor::Core::MeshVertex;
using Galvanor::Core::uint32;
using Moravel::Math::Vector3;

// Gives the three vertices of each triangle that triangle's unit normal. A vertex shared by
// several triangles keeps the normal of the last one in the list, so a faceted look needs separate
// vertices per face. The indices must already have passed AreIndicesInRange, as nothing is checked
// here. An incomplete last triple is skipped: 7 indices make two triangles.
void ComputeFlatNormals(std::vector<MeshVertex>& vertices, const std::vector<uint32>& indices)
{
    for (std::size_t first = 0; first + 2 < indices.size(); first += 3)
    {
        MeshVertex& v0 = vertices[indices[first]];
        MeshVertex& v1 = vertices[indices[first + 1]];
        MeshVertex& v2 = vertices[indices[first + 2]];
        const Vector3 p0 = Galvanor::Core::GetVertexPosition(v0);
        const Vector3 toSecond = Galvanor::Core::GetVertexPosition(v1) - p0;
        const Vector3 toThird = Galvanor::Core::GetVertexPosition(v2) - p0;
        Vector3 normal;
        // The operand order decides which side the normal faces, and swapping it would flip each
        // normal. For corners at the origin, on +x and on +y, third cross second points along -z.
        Moravel::Math::CrossProduct(&normal, &toThird, &toSecond);
        Vector3 unit;
        Moravel::Math::Normalize(&unit, &normal);
        Galvanor::Core::SetVertexNormal(v0, unit);
        Galvanor::Core::SetVertexNormal(v1, unit);
        Galvanor::Core::SetVertexNormal(v2, unit);
    }
}

// The upper end is exclusive: with 4 vertices, index 3 passes and 4 does not. An empty list passes
// even when there are no vertices.
bool AreIndicesInRange(const std::vector<uint32>& indices, std::size_t vertexCount)
{
    return std::all_of(indices.begin(), indices.end(),
                       [vertexCount](uint32 index) { return index < vertexCount; });
}

std::size_t GetLiveMeshCount()
{
    return Galvanor::Core::LiveMeshes().size();
}

} // namespace gvnImplementation
