/*
 * Keeps the graphics-card side of meshes: for each registered mesh index, one record with its
 * buffers, bounds and registration count. Registering measures the mesh and uploads it when a
 * context exists; otherwise the upload waits until CreateMeshGraphicsContext walks the registry.
 * Each further registration raises the count, and the record goes when unregistering brings it
 * down to zero. VisualMeshHandle ties a mesh reference and a registration to the life of an
 * object. Binding through BindVisualMesh remembers the last handle to skip repeats, so code that
 * replaces or removes a vertex array has to clear that memory.
 */
#include "gvn/graphics/gvn_mesh.h"

#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <utility>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Core::MeshVertex;
using Core::theMeshManager;
using Core::VertexBoneData;
using Moravel::Core::LogInternal;
using Moravel::Core::Error::ReportError;
namespace Renderer = mvImplementation::Renderer;

using Registry = std::unordered_map<uint32, std::unique_ptr<VisualMesh>>;

// Never destroyed: holders that outlive everything else may still unregister at exit.
Registry& TheRegistry()
{
    static Registry* registry = new Registry();
    return *registry;
}

// The built-in meshes, never destroyed for the same reason.
struct BuiltInMeshes
{
    VisualMeshHandle unitQuad;
    VisualMeshHandle decalBox;
};

BuiltInMeshes& TheBuiltInMeshes()
{
    static BuiltInMeshes* meshes = new BuiltInMeshes();
    return *meshes;
}

// The handle BindVisualMesh last bound; the invalid handle stands for no mesh.
MeshHandle sLastBoundMesh;

const uint32 kWhite = 0xFFFFFFFF;
const uint8 kBuiltInMeshType = 15;

// With a buffer bound, OpenGL takes the pointer argument of an attribute call as a byte offset
// into that buffer; this makes the cast.
const void* ByteOffset(size_t bytes)
{
    return reinterpret_cast<const void*>(bytes);
}


// Bone records follow all the vertex records; the shader reads them as unsigned integers.
void DescribeBoneRecords(size_t vertexCount)
{
    const GLsizei stride = sizeof(VertexBoneData);
    const size_t start = vertexCount * sizeof(MeshVertex);
    glVertexAttribIPointer(4, 1, GL_UNSIGNED_INT, stride,
                           ByteOffset(start + offsetof(VertexBoneData, boneIndices)));
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(5, 1, GL_UNSIGNED_INT, stride,
                           ByteOffset(start + offsetof(VertexBoneData, boneWeights)));
    glEnableVertexAttribArray(5);
}

bool HasBones(uint8 meshType)
{
    return 0 != (meshType & Core::MeshBones);
}

// Creates the mesh on first request and again after DestroyMeshGraphicsContext has emptied the
// holder. If creation fails, the holder stays empty, the invalid handle is returned, and the next
// request tries again.
const MeshHandle& HeldBuiltInMesh(VisualMeshHandle& holder, const std::vector<MeshVertex>& vertices,
                                  const std::vector<uint32>& indices)
{
    if (!holder.GetMeshHandle().IsValid())
    {
        const MeshHandle created = theMeshManager.CreateMeshFromData(vertices, indices, kBuiltInMeshType);
        if (created.IsValid())
        {
            // Assign has to take its own reference before the creation's reference is dropped; in
            // the other order the count could reach zero and the mesh would be gone before it is
            // held.
            holder.Assign(created);
            // The holder's reference is the only one, so emptying the holder frees the mesh.
            theMeshManager.DestroyMeshReference(created);
        }
    }
    return holder.GetMeshHandle();
}

} // namespace

// Needs the target vertex array and vertex buffer bound beforehand, since the calls record the
// currently bound buffer in the current array. Locations 0 to 3 are position, normal, colour and
// texture coordinates.
void DescribeMeshVertexRecords()
{
    const GLsizei stride = sizeof(MeshVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(MeshVertex, x)));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(1);
    // The colour is four bytes with normalising on, so the shader receives 255 as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, ByteOffset(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(offsetof(MeshVertex, u)));
    glEnableVertexAttribArray(3);
}

VisualMesh::~VisualMesh()
{
    DestroyBuffers();
}

void VisualMesh::BuildBuffers(const Core::MeshData& mesh)
{
    // Must come before mMeshType is overwritten: the old type tells DestroyBuffers how many
    // attribute locations to switch off. It does not empty mBones, hence the separate clear.
    DestroyBuffers();
    mBones.clear();
    mesh.CopyRawData(&mVertices, &mIndices, &mBones);
    mMeshType = mesh.meshType;
    const size_t vertexCount = mesh.GetVertexCount();

    glGenVertexArrays(1, &mVertexArray);
    // Stays bound through the whole upload, so that the attribute layout and the index buffer
    // binding below become part of this array.
    glBindVertexArray(mVertexArray);

    const size_t vertexBytes = vertexCount * sizeof(MeshVertex);
    const bool bones = HasBones(mMeshType);
    // Layout is all vertex records, then all bone records. The buffer is sized by the vertex count
    // and filled with zeros, so a mesh with fewer bone records than vertices gets zero bone data
    // for the rest instead of a read past the end.
    mUploadBuffer.assign(vertexBytes + (bones ? vertexCount * sizeof(VertexBoneData) : 0), 0);
    std::memcpy(mUploadBuffer.data(), mVertices.data(),
                std::min(vertexBytes, mVertices.size() * sizeof(MeshVertex)));
    if (bones)
    {
        const size_t boneBytes = std::min(vertexCount, mBones.size()) * sizeof(VertexBoneData);
        std::memcpy(mUploadBuffer.data() + vertexBytes, mBones.data(), boneBytes);
    }

    glGenBuffers(1, &mVertexBuffer);
    LogInternal(5, "mviTrace: gvn Generating Vertex Buffer: %d\n", mVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, mVertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mUploadBuffer.size()), mUploadBuffer.data(),
                 GL_STATIC_DRAW);
    DescribeMeshVertexRecords();
    if (bones)
    {
        DescribeBoneRecords(vertexCount);
    }

    glGenBuffers(1, &mIndexBuffer);
    LogInternal(5, "mviTrace: gvn Generating Index Buffer: %d\n", mIndexBuffer);
    // The element buffer binding is stored in the vertex array, so drawing later needs no more
    // than binding the array.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mIndices.size() * sizeof(uint32)),
                 mIndices.data(), GL_STATIC_DRAW);
    mBuilt = true;
}

// Reads just the mesh data and makes no OpenGL calls, so bounds and alpha are known even without a
// graphics context.
void VisualMesh::MeasureMesh(const Core::MeshData& mesh)
{
    mBoundingRadius = mesh.ComputeBoundingSphere(mBoundingCentre);
    unsigned smallest = 255;
    for (const MeshVertex& vertex : mesh.vertices)
    {
        // Alpha is the top byte of the packed colour: 0x80FFFFFF gives 128, and 128 / 255 is about
        // 0.502. A mesh without vertices reports 0.
        smallest = std::min(smallest, static_cast<unsigned>(vertex.color >> 24));
    }
    mMinimumVertexAlpha = mesh.vertices.empty() ? 0.0f : static_cast<float>(smallest) / 255.0f;
    MeasureParts(mesh);
}

// Computes one box for each run of kTrianglesPerPart triangles in index order. The boxes are in
// the mesh's own space, and box n belongs to the indices from n * 3 * kTrianglesPerPart on.
void VisualMesh::MeasureParts(const Core::MeshData& mesh)
{
    mPartBounds.clear();
    mPartBoundsKnown = true;
    const size_t indicesPerPart = 3 * kTrianglesPerPart;
    // Drops a trailing incomplete triangle: 7 indices count as 6.
    const size_t usedIndices = mesh.indices.size() - mesh.indices.size() % 3;
    // Division rounded up, so a last part with fewer triangles than the others still has its
    // place.
    mPartBounds.reserve((usedIndices + indicesPerPart - 1) / indicesPerPart);
    for (size_t first = 0; first < usedIndices; first += indicesPerPart)
    {
        // Starts inside out, so the first position sets both the minimum and the maximum on each
        // axis.
        AxisAlignedBox box{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
        for (size_t index = first; index < std::min(usedIndices, first + indicesPerPart); ++index)
        {
            // One index beyond the vertices makes the whole result unknown, and
            // GetVisualMeshPartBounds then returns null. An empty list with the known flag set
            // means something else: a mesh without a full triangle.
            if (mesh.indices[index] >= mesh.vertices.size())
            {
                mPartBounds.clear();
                mPartBoundsKnown = false;
                return;
            }
            const MeshVertex& vertex = mesh.vertices[mesh.indices[index]];
            const float position[3] = {vertex.x, vertex.y, vertex.z};
            for (int axis = 0; axis < 3; ++axis)
            {
                box.minimum[axis] = std::min(box.minimum[axis], position[axis]);
                box.maximum[axis] = std::max(box.maximum[axis], position[axis]);
            }
        }
        mPartBounds.push_back(box);
    }
}

// May be called repeatedly and on a mesh that was never built: mBuilt guards the OpenGL calls, and
// the rest only resets members.
void VisualMesh::DestroyBuffers()
{
    if (mBuilt && Renderer::HasGraphicsContext())
    {
        glBindVertexArray(mVertexArray);
        // Must mirror the locations BuildBuffers enabled: 0 to 3 for any mesh, and 4 and 5 as well
        // for one with bones.
        const GLuint lastLocation = HasBones(mMeshType) ? 5 : 3;
        for (GLuint location = 0; location <= lastLocation; ++location)
        {
            glDisableVertexAttribArray(location);
        }
        // Done while the mesh's array is still bound, which takes the index buffer out of that
        // array before it is deleted.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &mIndexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &mVertexBuffer);
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &mVertexArray);
    }
    // Without a context the names died with it; they must not be deleted in the next one.
    mBuilt = false;
    mVertexArray = mVertexBuffer = mIndexBuffer = 0;
    mVertices.clear();
    mIndices.clear();
}

void VisualMesh::Render()
{
    RenderInstanced(1);
}

// Does not test mBuilt; RenderIfBuilt is the entry that does. Needs the intended shader program to
// be bound already.
void VisualMesh::RenderInstanced(uint32 count)
{
    glBindVertexArray(mVertexArray);
    // Comes before the draw because a draw uses the uniform values the program holds at that
    // moment.
    theShaderManager.CommitUniforms();
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mIndices.size()), GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(count));
}

// Draws several stretches of the index buffer in one call. counts are numbers of indices, while
// offsets are in bytes: with 4-byte indices, a run starting at index 6 has offset 24. Both arrays
// must hold at least runs entries.
void VisualMesh::RenderIndexRuns(const int32* counts, const void* const* offsets, size_t runs)
{
    if (!mBuilt || 0 == runs)
    {
        return;
    }
    glBindVertexArray(mVertexArray);
    theShaderManager.CommitUniforms();
    glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_INT, offsets, static_cast<GLsizei>(runs));
}

void VisualMesh::RenderIfBuilt(uint32 count)
{
    if (mBuilt)
    {
        RenderInstanced(count);
    }
}

void VisualMesh::Bind() const
{
    if (mBuilt)
    {
        glBindVertexArray(mVertexArray);
    }
}

// The vertex array goes first: an element buffer bound while a mesh's array is bound would become part of it.
void VisualMesh::Unbind() const
{
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void RegisterVisualMesh(const MeshHandle& meshHandle)
{
    if (!meshHandle.IsValid())
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: Expected valid meshHandle to register with.");
        return;
    }
    Registry& registry = TheRegistry();
    const auto found = registry.find(meshHandle.GetIndex());
    // A mesh already registered gains a registration and is neither measured nor uploaded again.
    // Changed mesh data needs RebuildVisualMesh.
    if (registry.end() != found)
    {
        ++found->second->mRegistrationCount;
        return;
    }
    const Core::MeshData* mesh = theMeshManager.GetMesh(meshHandle);
    if (nullptr == mesh)
    {
        return;
    }
    auto record = std::make_unique<VisualMesh>();
    record->MeasureMesh(*mesh);
    // Without a context the record is still stored, measured but not built, and RenderIfBuilt
    // draws nothing for it until CreateMeshGraphicsContext runs.
    if (Renderer::HasGraphicsContext())
    {
        record->BuildBuffers(*mesh);
    }
    registry.emplace(meshHandle.GetIndex(), std::move(record));
}

// Balances one RegisterVisualMesh. Pointers from GetVisualMesh and GetVisualMeshPartBounds end
// with the last registration.
void UnregisterVisualMesh(const MeshHandle& meshHandle)
{
    if (!meshHandle.IsValid())
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: Expected valid meshHandle to unregister.");
        return;
    }
    Registry& registry = TheRegistry();
    const auto found = registry.find(meshHandle.GetIndex());
    if (registry.end() == found)
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: Expected to find a registered visual mesh.");
        return;
    }
    if (--found->second->mRegistrationCount <= 0)
    {
        // Cleared before the record goes, because its vertex array is deleted with it; a later
        // mesh under an equal handle would otherwise be skipped as already bound.
        if (sLastBoundMesh == meshHandle)
        {
            sLastBoundMesh = MeshHandle();
        }
        registry.erase(found);
    }
}

bool IsVisualMeshRegistered(const MeshHandle& meshHandle)
{
    return TheRegistry().count(meshHandle.GetIndex()) > 0;
}

// For a mesh whose data changed: measures and uploads again while keeping the record, its address
// and its registration count. An unregistered mesh is passed over without a report.
void RebuildVisualMesh(const MeshHandle& meshHandle)
{
    Registry& registry = TheRegistry();
    const auto found = registry.find(meshHandle.GetIndex());
    if (registry.end() == found)
    {
        return;
    }
    const Core::MeshData* mesh = theMeshManager.GetMesh(meshHandle);
    if (nullptr == mesh)
    {
        return;
    }
    found->second->MeasureMesh(*mesh);
    // The mesh gets a new vertex array: a bind of the same handle must not be skipped as a repeat.
    if (sLastBoundMesh == meshHandle)
    {
        sLastBoundMesh = MeshHandle();
    }
    if (Renderer::HasGraphicsContext())
    {
        found->second->BuildBuffers(*mesh);
        // BuildBuffers leaves the new array bound; unbinding keeps later buffer calls from
        // altering it.
        found->second->Unbind();
    }
}

// Reports an error for an invalid or unregistered handle, unlike the bounds queries below, which
// treat an unregistered mesh as an ordinary answer.
VisualMesh* GetVisualMesh(const MeshHandle& meshHandle)
{
    if (!meshHandle.IsValid())
    {
        ReportError(__FILE__, __LINE__,
                    "gvnInternalError: Expected a valid meshHandle to access visual mesh.");
        return nullptr;
    }
    Registry& registry = TheRegistry();
    const auto found = registry.find(meshHandle.GetIndex());
    if (registry.end() == found)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnInternalError: Expected to find a registered visual mesh for GetVisualMesh()");
        return nullptr;
    }
    return found->second.get();
}

// On false, centre and radius are left untouched.
bool GetVisualMeshBounds(const MeshHandle& meshHandle, Moravel::Math::Vector3& centre, float& radius)
{
    const Registry& registry = TheRegistry();
    const auto found = registry.find(meshHandle.GetIndex());
    if (registry.end() == found)
    {
        return false;
    }
    centre = found->second->GetBoundingCentre();
    radius = found->second->GetBoundingRadius();
    return true;
}

// An unregistered mesh answers 0, the same as a mesh without vertices, so callers see it as
// possibly transparent rather than opaque.
float GetVisualMeshMinimumVertexAlpha(const MeshHandle& meshHandle)
{
    const Registry& registry = TheRegistry();
    const auto found = registry.find(meshHandle.GetIndex());
    return (registry.end() == found) ? 0.0f : found->second->GetMinimumVertexAlpha();
}

// Null means unregistered or unknown bounds. The pointer leads into the record: a rebuild refills
// the list, and the last unregistering ends it.
const std::vector<AxisAlignedBox>* GetVisualMeshPartBounds(const MeshHandle& meshHandle)
{
    const Registry& registry = TheRegistry();
    const auto found = registry.find(meshHandle.GetIndex());
    if (registry.end() == found || !found->second->ArePartBoundsKnown())
    {
        return nullptr;
    }
    return &found->second->GetPartBounds();
}

// Uploads the registered meshes into a new context, including those registered while there was
// none. The bounds are left alone, since they do not depend on the context.
void CreateMeshGraphicsContext()
{
    for (auto& entry : TheRegistry())
    {
        if (const Core::MeshData* mesh = theMeshManager.GetMesh(MeshHandle(entry.first)))
        {
            entry.second->BuildBuffers(*mesh);
        }
    }
}

// Registrations survive with their buffers released, ready for CreateMeshGraphicsContext. The two
// built-in meshes are let go instead and made again on request.
void DestroyMeshGraphicsContext()
{
    for (auto& entry : TheRegistry())
    {
        entry.second->DestroyBuffers();
    }
    sLastBoundMesh = MeshHandle();
    BuiltInMeshes& builtIn = TheBuiltInMeshes();
    // Kept outside the loop above because Assign may erase a registry entry, which would
    // invalidate the iterator the loop stands on.
    builtIn.unitQuad.Assign(MeshHandle());
    builtIn.decalBox.Assign(MeshHandle());
}

void RenderMesh(const MeshHandle& meshHandle)
{
    RenderMeshInstanced(meshHandle, 1);
}

void RenderMeshInstanced(const MeshHandle& meshHandle, uint32 count)
{
    // Tested here so that drawing an invalid handle is silent; GetVisualMesh would report it as an
    // error.
    if (!meshHandle.IsValid())
    {
        return;
    }
    if (VisualMesh* mesh = GetVisualMesh(meshHandle))
    {
        mesh->RenderIfBuilt(count);
    }
}

// A repeated handle costs no OpenGL call. An invalid handle unbinds, with the array released
// before the element buffer for the reason given at VisualMesh::Unbind.
void BindVisualMesh(const MeshHandle& meshHandle)
{
    if (meshHandle == sLastBoundMesh)
    {
        return;
    }
    sLastBoundMesh = meshHandle;
    if (!meshHandle.IsValid())
    {
        glBindVertexArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        return;
    }
    if (VisualMesh* mesh = GetVisualMesh(meshHandle))
    {
        mesh->Bind();
    }
}

// Unbinds regardless of the remembered handle and then forgets it, so the next BindVisualMesh with
// a valid handle binds for real.
void UnbindVisualMesh()
{
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    sLastBoundMesh = MeshHandle();
}

VisualMeshHandle::VisualMeshHandle(const MeshHandle& meshHandle)
{
    Assign(meshHandle);
}

// A copy takes its own mesh reference and registration, so each holder releases exactly what it
// took.
VisualMeshHandle::VisualMeshHandle(const VisualMeshHandle& other)
{
    Assign(other.mMeshHandle);
}

VisualMeshHandle& VisualMeshHandle::operator=(const VisualMeshHandle& other)
{
    Assign(other.mMeshHandle);
    return *this;
}

VisualMeshHandle::~VisualMeshHandle()
{
    Assign(MeshHandle());
}

// The single place where a holder takes or releases its mesh reference and registration, always as
// a pair.
void VisualMeshHandle::Assign(const MeshHandle& meshHandle)
{
    // Also covers self-assignment. Without it, assigning the held mesh again could release the
    // last reference and then try to take a new one on a mesh already gone.
    if (meshHandle == mMeshHandle)
    {
        return;
    }
    if (mMeshHandle.IsValid())
    {
        // Unregisters while the mesh reference is still held, so the mesh outlasts its visual
        // record. Taking a mesh goes the other way round: reference first, since registering reads
        // the mesh data.
        UnregisterVisualMesh(mMeshHandle);
        theMeshManager.DestroyMeshReference(mMeshHandle);
        mMeshHandle = MeshHandle();
    }
    if (meshHandle.IsValid())
    {
        mMeshHandle = meshHandle;
        theMeshManager.CreateMeshReference(meshHandle);
        RegisterVisualMesh(meshHandle);
    }
}

// Empties the holder without releasing anything. The mesh reference and the registration pass to
// the caller, who must give up both.
MeshHandle VisualMeshHandle::Detach()
{
    const MeshHandle held = mMeshHandle;
    mMeshHandle = MeshHandle();
    return held;
}

// Exchanges the handles alone; the counts stay right because each reference and registration
// simply changes holder.
void VisualMeshHandle::Swap(VisualMeshHandle& other)
{
    std::swap(mMeshHandle, other.mMeshHandle);
}

// The registration made here belongs to the caller and needs a matching UnregisterVisualMesh. On
// failure the invalid handle comes back with nothing registered.
MeshHandle LoadVisualMesh(const std::string& file)
{
    const MeshHandle meshHandle = theMeshManager.CreateMeshFromFile(file);
    if (meshHandle.IsValid())
    {
        RegisterVisualMesh(meshHandle);
    }
    return meshHandle;
}

// A square from -1 to 1 in x and y at z = 0, which matches the extent of clip space, with texture
// coordinates from 0 to 1. Both triangles run clockwise when seen from positive z, the side the
// normals face.
const MeshHandle& GetUnitQuadMesh()
{
    static const std::vector<MeshVertex> vertices = {
        {-1, -1, 0, 0, 0, 1, kWhite, 0, 0},
        {1, -1, 0, 0, 0, 1, kWhite, 1, 0},
        {-1, 1, 0, 0, 0, 1, kWhite, 0, 1},
        {1, 1, 0, 0, 0, 1, kWhite, 1, 1},
    };
    static const std::vector<uint32> indices = {0, 2, 1, 2, 3, 1};
    return HeldBuiltInMesh(TheBuiltInMeshes().unitQuad, vertices, indices);
}

// A box one unit wide and high but half a unit deep, from z = 0 to z = 0.5. Its 8 corners are
// shared by 12 triangles, so the side faces have no normals of their own: corners point along
// negative z at the bottom and positive z at the top.
const MeshHandle& GetDecalBoxMesh()
{
    static const std::vector<MeshVertex> vertices = {
        {-0.5f, -0.5f, 0, 0, 0, -1, kWhite, 0, 0},   {0.5f, -0.5f, 0, 0, 0, -1, kWhite, 1, 0},
        {-0.5f, 0.5f, 0, 0, 0, -1, kWhite, 0, 1},    {0.5f, 0.5f, 0, 0, 0, -1, kWhite, 1, 1},
        {-0.5f, -0.5f, 0.5f, 0, 0, 1, kWhite, 0, 0}, {0.5f, -0.5f, 0.5f, 0, 0, 1, kWhite, 1, 0},
        {-0.5f, 0.5f, 0.5f, 0, 0, 1, kWhite, 0, 1},  {0.5f, 0.5f, 0.5f, 0, 0, 1, kWhite, 1, 1},
    };
    // Two triangles per face, 36 indices in all, each running clockwise when seen from outside the
    // box, like the unit quad seen from its front.
    static const std::vector<uint32> indices = {0, 1, 2, 2, 1, 3, 4, 6, 5, 6, 7, 5, 0, 2, 4, 4, 2, 6,
                                                1, 5, 3, 5, 7, 3, 0, 4, 1, 4, 5, 1, 2, 3, 6, 6, 3, 7};
    return HeldBuiltInMesh(TheBuiltInMeshes().decalBox, vertices, indices);
}

} // namespace Graphics
} // namespace Galvanor
