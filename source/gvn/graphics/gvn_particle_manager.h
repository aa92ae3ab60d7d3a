#pragma once

// The particle system: one global ParticleManager loads particle sheets (JSON files of particle kinds and
// emitters), answers emitter lookups, owns every live particle of the program, moves them once per frame
// and draws them with instanced draws of up to 256 from one uniform buffer, grouped by mesh. Sheet files
// that change on disk can be reloaded. The GPU side follows the graphics context. Main thread only.
//
// Particle sheet format (one JSON object):
//   "particle_meshes" (optional): [{ "name": "puff", "source": "data/meshes/particles/puff.msh" }, ...]
//   "particles": [{ "name", "mesh" (a particle_meshes name or a mesh file), "scale", "speed", "drag",
//                   "acceleration_x"/"_y"/"_z", "global_acceleration", "color", "launch_spread" (degrees,
//                   0..180), "life_time" (0..60000 ms), "fade_out", "fade_in" (0..5000 ms) }, ...]
//       where each number but launch_spread may instead be a range: "min_speed" and "max_speed", ...
//   "emitters": [{ "name", "particles": [particle names], "life_time" (60000 = until stopped),
//                  "spawn_rate" (ms between spawns), "spawn_count" (1..255 per spawn) }, ...]

#include "gvn/graphics/gvn_instance_ring.h"
#include "gvn/graphics/gvn_particle_emitter.h"
#include "moravel/core/mv_noncopyable.h"
#include "moravel/graphics/mv_texture_manager.h"
#include "moravel/system/mv_file_watcher.h"

#include <list>
#include <map>
#include <memory>
#include <string>

namespace Galvanor
{
namespace Graphics
{

// Every particle is drawn with this one image.
extern const char* const kParticleTextureFile;

struct ParticleSheet
{
    std::map<std::string, ParticleDefinition> particles;
    std::map<std::string, EmitterDefinition> emitters;
};

// The GPU side: the ring of uniform data whose 12288-byte blocks of 256 instance records feed the particle
// program, and that program.
struct ParticleGraphicsContext
{
    ParticleGraphicsContext(int32 blockBytes, int32 ringBytes);
    int32 blockSize = 0;
    InstanceRing ring;
    unsigned program = 0;
};

class ParticleManager : public Moravel::Core::Noncopyable
{
public:
    static constexpr int32 kBlockBytes = 12288;
    static constexpr int32 kRecordBytes = 48;

    ParticleManager();
    ~ParticleManager();

    // Registers the file's particles and emitters under the sheet name; false after any error, keeping
    // nothing of the file.
    bool LoadParticleSheet(const std::string& sheetName, const std::string& file);
    // The definition as loaded; a name that is not loaded is reported and gives an empty definition that
    // never spawns.
    const EmitterDefinition& GetEmitterDefinition(const std::string& sheetName,
                                                  const std::string& emitterName) const;
    const ParticleSheet* FindSheet(const std::string& sheetName) const;
    // Loads every changed sheet file again; a file that no longer loads keeps its old tables, silently.
    void ReloadModifiedParticleSheets();

    // Copies the particle to the end of its mesh's list.
    void AddParticle(const Particle& particle);
    // Moves and ages every particle, dropping the dead ones; nothing happens while particles are paused.
    void UpdateParticles(float deltaTime);
    // Draws every particle with the bound particle program, blended, without writing depth. The caller has
    // set the camera, sun and shadow uniforms, depth testing and the blend function.
    void RenderParticles();
    void ClearParticles();
    size_t GetParticleCount() const;
    // The live particles of one mesh in drawing order; null when the mesh never had any.
    const std::list<Particle>* GetParticles(const MeshHandle& mesh) const;

    void SetGlobalAcceleration(const Vector3& acceleration);
    const Vector3& GetGlobalAcceleration() const;

    void CreateGraphicsContext();
    void DestroyGraphicsContext();
    const ParticleGraphicsContext* GetGraphicsContext() const { return mGraphicsContext.get(); }

private:
    bool LoadSheetTables(const std::string& file, ParticleSheet& sheet) const;
    void RegisterSheetFile(const std::string& sheetName, const std::string& file);
    void ReleaseParticle(std::list<Particle>& list, std::list<Particle>::iterator particle);

    std::unique_ptr<ParticleGraphicsContext> mGraphicsContext;
    // Keyed by the mesh handle's value; lists are made on first use and kept when they empty.
    std::map<uint32, std::list<Particle>> mLiveParticles;
    // Nodes of dead particles, spliced back into a live list by the next spawn, so that steady spawning
    // and dying allocate nothing.
    std::list<Particle> mFreeParticles;
    std::map<std::string, ParticleSheet> mSheets;
    std::map<std::string, std::string> mSheetFiles;
    Moravel::System::FileWatcher mFileWatcher;
};

// The program's particle system. It lives until the process ends and is never destroyed: its particles and
// definitions hold meshes of the mesh manager, which static destruction may already have taken down.
extern ParticleManager& theParticleManager;

// While paused, emitters neither count down nor spawn and particles neither move nor age (they are still
// drawn).
void SetParticlesPaused(bool paused);
bool AreParticlesRunning();

// The texture every particle is drawn with; invalid until a sheet has been loaded.
const Moravel::Graphics::TextureHandle& GetParticleTexture();

} // namespace Graphics
} // namespace Galvanor
