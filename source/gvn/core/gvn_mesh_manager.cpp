/*
 * Keeps meshes in a reference-counted cache and gives callers handles to them. The functions that
 * create a mesh build a MeshData first, return the invalid handle after a report if that fails,
 * and otherwise pass ownership through EnterMesh into the cache. The cache stores raw pointers, so
 * DestroyMeshReference and ReloadModifiedMeshes delete the meshes themselves. A mesh loaded from a
 * file is entered under its path, and both CreateMeshFromFile and the reload find it again by that
 * path.
 */
#include "gvn/core/gvn_mesh_manager.h"

#include "gvn/core/gvn_mesh_file.h"
#include "moravel/core/mv_error_report.h"

namespace Galvanor
{
namespace Core
{
namespace
{

using Moravel::Core::Error::ReportError;

const char* const kNoSuchMesh = "gvnError: Attempting to get a mesh that does not exist! Invalid Handle.";

} // namespace

MeshManager theMeshManager;

MeshHandle InvalidMeshHandle()
{
    return MeshHandle::InvalidHandle();
}

MeshHandle MeshManager::InvalidHandle()
{
    return MeshHandle::InvalidHandle();
}

// The mesh must not be null and must already carry its final name, because the name is read here
// as the cache key.
MeshHandle MeshManager::EnterMesh(std::unique_ptr<MeshData> mesh)
{
    const MeshHandle handle = mCache.CreateResource(mesh.get(), mesh->name);
    // The cache owns the mesh only once it holds it; a refused entry leaves it to be freed here.
    if (mCache.IsResourceLive(handle) && mCache.GetResource(handle) == mesh.get())
    {
        mesh.release();
    }
    return handle;
}

MeshHandle MeshManager::CreateMeshFromFile(const std::string& path)
{
    // The lookup compares path strings, so two spellings of one file's path load two separate
    // meshes.
    const MeshHandle cached = mCache.GetResourceHandle(path);
    if (mCache.IsResourceLive(cached))
    {
        mCache.IncrementReference(cached);
        return cached;
    }

    std::unique_ptr<MeshData> mesh = LoadMeshDataFromFile(path);
    if (nullptr == mesh)
    {
        ReportError(__FILE__, __LINE__, "gvnError: Could not create mesh from file \"%s\".", path.c_str());
        return InvalidHandle();
    }
    // The loader leaves the name empty. It has to be set before EnterMesh, or later calls and
    // reloads could not find the mesh by its path.
    mesh->name = path;
    mFileWatcher.WatchFile(path);
    return EnterMesh(std::move(mesh));
}

MeshHandle MeshManager::CreateMeshFromData(const std::vector<MeshVertex>& vertices,
                                           const std::vector<uint32>& indices, uint8 meshType)
{
    std::unique_ptr<MeshData> mesh = MeshData::CreateFromVertexData(vertices, indices, meshType, nullptr);
    if (nullptr == mesh)
    {
        ReportError(__FILE__, __LINE__, "gvnError: Could not create mesh from data.");
        return InvalidHandle();
    }
    return EnterMesh(std::move(mesh));
}

MeshHandle MeshManager::CreateMeshFromData(const std::vector<Vector3>* positions,
                                           const std::vector<Vector3>* normals,
                                           const std::vector<Vector2>* textureUVs,
                                           const std::vector<uint32>* colors,
                                           const std::vector<uint32>* faceIndices)
{
    std::unique_ptr<MeshData> mesh =
        MeshData::CreateFromArrays(positions, normals, textureUVs, colors, faceIndices);
    if (nullptr == mesh)
    {
        ReportError(__FILE__, __LINE__, "gvnError: Could not create mesh from data.");
        return InvalidHandle();
    }
    return EnterMesh(std::move(mesh));
}

MeshHandle MeshManager::CreateCopyOfMesh(const MeshHandle& meshHandle)
{
    if (!mCache.IsResourceLive(meshHandle))
    {
        ReportError(
            __FILE__, __LINE__,
            "gvnExternalError: CreateCopyOfMesh() expects the meshHandle must be a valid mesh handle.");
        return InvalidHandle();
    }
    // The copy made from this mesh has no name, so a reload of the source's file changes the
    // source and leaves the copy as it is.
    const MeshData* source = GetMesh(meshHandle);
    std::unique_ptr<MeshData> copy = (nullptr != source) ? source->CreateCopy() : nullptr;
    if (nullptr == copy)
    {
        ReportError(__FILE__, __LINE__, "gvnError: Could not CreateCopyOfMesh().");
        return InvalidHandle();
    }
    return EnterMesh(std::move(copy));
}

MeshHandle MeshManager::CreateMeshReference(const MeshHandle& meshHandle)
{
    if (!mCache.IsResourceLive(meshHandle))
    {
        ReportError(
            __FILE__, __LINE__,
            "gvnExternalError: CreateMeshReference() expects the meshHandle must be a valid mesh handle.");
        return InvalidHandle();
    }
    mCache.IncrementReference(meshHandle);
    return meshHandle;
}

void MeshManager::DestroyMeshReference(const MeshHandle& meshHandle)
{
    if (!mCache.IsResourceLive(meshHandle))
    {
        ReportError(__FILE__, __LINE__, "%s", kNoSuchMesh);
        return;
    }
    // True means that the last reference is gone. After two CreateMeshFromFile calls for one path,
    // the first destroy returns here and the second goes on to delete the mesh.
    if (!mCache.DecrementReference(meshHandle))
    {
        return;
    }
    // Taken by reference so that the slot itself is cleared after the delete and holds no dangling
    // pointer when DestroyResource runs. The file watcher is not told; ReloadModifiedMeshes skips
    // paths without a live mesh.
    MeshData*& mesh = mCache.GetResource(meshHandle);
    delete mesh;
    mesh = nullptr;
    mCache.DestroyResource(meshHandle);
}

// The pointer is good until the last reference goes or ReloadModifiedMeshes replaces the mesh, so
// keep the handle and ask again instead of storing the pointer.
const MeshData* MeshManager::GetMesh(const MeshHandle& meshHandle) const
{
    if (!mCache.IsResourceLive(meshHandle))
    {
        ReportError(__FILE__, __LINE__, "%s", kNoSuchMesh);
        return nullptr;
    }
    const MeshData* mesh = mCache.GetResource(meshHandle);
    if (nullptr == mesh)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnError: Should never have a nullptr mesh, was a mesh deleted more than once?");
    }
    return mesh;
}

MeshData* MeshManager::GetMesh(const MeshHandle& meshHandle)
{
    // The const reference selects the const overload, which holds the checks and reports; without
    // it this function would call itself forever. Casting const away is allowed because the mesh
    // was created non-const.
    const MeshManager& constant = *this;
    return const_cast<MeshData*>(constant.GetMesh(meshHandle));
}

std::set<MeshHandle> MeshManager::ReloadModifiedMeshes()
{
    std::set<MeshHandle> reloaded;
    for (const std::string& path : mFileWatcher.GetChangedFiles())
    {
        const MeshHandle handle = mCache.GetResourceHandle(path);
        // A path stays watched after its mesh was destroyed, so a changed file may have no live
        // mesh left.
        if (!mCache.IsResourceLive(handle))
        {
            continue;
        }
        // A file caught half-written must not end the game: the reload reads quietly.
        std::unique_ptr<MeshData> mesh = gvnImplementation::LoadMeshData(path, false);
        // The slot has not been touched yet, so a failed load leaves the old mesh in use.
        if (nullptr == mesh)
        {
            continue;
        }
        // Only the pointer in the slot is exchanged. The handle and its reference count stay as
        // they were, so holders of the handle see the new data without doing anything.
        MeshData*& slot = mCache.GetResource(handle);
        mesh->name = path;
        // Nothing reaches the replaced mesh any more.
        delete slot;
        // Ownership passes to the slot here; without the release the unique_ptr would free the new
        // mesh at the end of this pass.
        slot = mesh.release();
        reloaded.insert(handle);
    }
    return reloaded;
}

} // namespace Core
} // namespace Galvanor
