#pragma once

// The engine's registry of meshes in main memory: hands out handles to MeshData records, counts
// references, loads each mesh file once however often it is asked for (files are keyed by their exact
// path) and reloads mesh files that change on disk. It owns every mesh in a live slot; callers own
// references, each create or CreateMeshReference matched by one DestroyMeshReference. Main thread only.

#include "gvn/core/gvn_mesh_data.h"
#include "moravel/core/mv_noncopyable.h"
#include "moravel/core/mv_resource_cache.h"
#include "moravel/system/mv_file_watcher.h"

#include <set>
#include <string>
#include <vector>

namespace gvnImplementation
{

struct MeshHandleSaver
{
};

} // namespace gvnImplementation

namespace Galvanor
{
namespace Core
{

using MeshHandle = Moravel::Core::ResourceHandle<gvnImplementation::MeshHandleSaver>;

MeshHandle InvalidMeshHandle();

class MeshManager : public Moravel::Core::Noncopyable
{
public:
    static MeshHandle InvalidHandle();

    MeshManager() = default;
    // Meshes still referenced at exit stay where they are.
    ~MeshManager() = default;

    // The mesh already loaded from this exact path gains a reference; otherwise the file is loaded,
    // watched and entered under its path. A file that cannot be loaded is reported.
    MeshHandle CreateMeshFromFile(const std::string& path);
    // Built by MeshData::CreateFromVertexData without bones; each call makes a new unnamed mesh.
    MeshHandle CreateMeshFromData(const std::vector<MeshVertex>& vertices, const std::vector<uint32>& indices,
                                  uint8 meshType);
    // Built by MeshData::CreateFromArrays.
    MeshHandle CreateMeshFromData(const std::vector<Vector3>* positions, const std::vector<Vector3>* normals,
                                  const std::vector<Vector2>* textureUVs, const std::vector<uint32>* colors,
                                  const std::vector<uint32>* faceIndices);
    // A new unnamed mesh with the same data.
    MeshHandle CreateCopyOfMesh(const MeshHandle& meshHandle);
    // One more reference to a live mesh; returns the same handle.
    MeshHandle CreateMeshReference(const MeshHandle& meshHandle);
    // One reference less; the last one deletes the mesh and frees its slot and name.
    void DestroyMeshReference(const MeshHandle& meshHandle);

    // Null, after a report, for a handle that is not live.
    const MeshData* GetMesh(const MeshHandle& meshHandle) const;
    MeshData* GetMesh(const MeshHandle& meshHandle);

    // Loads every watched file that changed since the last call and whose mesh is alive into that mesh's
    // slot, so its handle shows the new data; files that no longer load keep the old mesh, silently.
    // Gives the handles whose data was replaced.
    std::set<MeshHandle> ReloadModifiedMeshes();

private:
    MeshHandle EnterMesh(std::unique_ptr<MeshData> mesh);

    Moravel::Core::ResourceCache<MeshData*, gvnImplementation::MeshHandleSaver> mCache;
    Moravel::System::FileWatcher mFileWatcher;
};

extern MeshManager theMeshManager;

} // namespace Core
} // namespace Galvanor
