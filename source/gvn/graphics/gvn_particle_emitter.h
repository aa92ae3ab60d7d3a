#pragma once

// Particles and the emitters that spawn them. A ParticleEmitter is a small value that a game object embeds:
// it names an emitter of a loaded particle sheet, keeps its own copy of that emitter's definition (so
// spawning needs no lookup) and, while emitting, spawns a fixed number of particles at a fixed interval
// into the global particle manager, at the transform its owner writes every frame. The emitter keeps no
// link to its particles: they live on in the manager after it stops or goes. Main thread only.

#include "gvn/graphics/gvn_mesh.h"
#include "moravel/graphics/mv_color.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <string>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::int64;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

// One kind of particle on a sheet. Each min/max pair is a range from which every spawned particle draws its
// own value; times are in milliseconds.
struct ParticleDefinition
{
    // The invalid mesh; touches nothing else.
    ParticleDefinition() = default;
    // Holds the mesh and makes the particle texture current (every particle draws with that one image).
    explicit ParticleDefinition(const MeshHandle& meshHandle);

    VisualMeshHandle mesh;
    float spawnOffsetMin = 0.0f;
    float spawnOffsetMax = 0.0f;
    float dragMin = 0.0f;
    float dragMax = 0.0f;
    float scaleMin = 1.0f;
    float scaleMax = 1.0f;
    float speedMin = 0.0f;
    float speedMax = 0.0f;
    // Half-width of the cube of jitter added to the emitter's -Z axis before the launch direction is
    // normalised, stored as (-spread, +spread).
    float launchSpreadMin = 0.0f;
    float launchSpreadMax = 0.0f;
    Vector3 accelerationMin;
    Vector3 accelerationMax;
    uint32 lifeMin = 0;
    uint32 lifeMax = 0;
    uint32 fadeInMin = 0;
    uint32 fadeInMax = 0;
    uint32 fadeOutMin = 0;
    uint32 fadeOutMax = 0;
    bool globalAcceleration = true;
    Moravel::Graphics::Color color;
};

// One emitter on a sheet: the particle kinds it picks from (in the order given, repeats allowed) and its
// timing. A life time of kEndlessEmitTime or more never runs out.
struct EmitterDefinition
{
    VisualMeshHandle mesh;
    std::vector<ParticleDefinition> particles;
    uint32 lifeTime = 0;
    uint32 spawnRate = 100;
    uint8 spawnCount = 1;
};

constexpr uint32 kEndlessEmitTime = 60000;

// One live particle: a plain record the manager owns, moves, ages, fades and draws.
struct Particle
{
    // At the origin, at rest, scale 1, fade-in 100, fade-out 1000, life 1000, opaque white, and a random
    // rotation about each axis.
    Particle();

    // One step; false once the particle has died.
    bool Update(float deltaTime);

    Vector3 position;
    // Angles in radians about x, y and z, fixed for the particle's life.
    Vector3 rotation;
    Vector3 velocity;
    Vector3 acceleration;
    float scale = 1.0f;
    float drag = 0.0f;
    uint32 fadeIn = 100;
    uint32 fadeOut = 1000;
    uint32 remainingLife = 1000;
    uint32 totalLife = 1000;
    bool globalAcceleration = true;
    VisualMeshHandle mesh;
    // The colour drawn: red, green and blue as the sheet gave them, alpha the sheet's alpha times the fade.
    Moravel::Graphics::Color color;
    // The sheet's own alpha, which the fades scale rather than replace.
    uint8 sheetAlpha = 255;
};

class ParticleEmitter
{
public:
    // Empty names and an empty definition; SetEmitter names one later.
    ParticleEmitter() = default;
    // Copies the named emitter's definition from the loaded sheet (a name that is not loaded is reported
    // there and gives an emitter that never spawns). Idle.
    ParticleEmitter(const std::string& particleSheet, const std::string& emitterName);

    // Replaces both names without looking anything up.
    void SetEmitter(const std::string& particleSheet, const std::string& emitterName);

    // (Re)starts emitting with the named emitter's current definition, so a reloaded sheet takes effect.
    void StartEmitter();
    // Particles already spawned are unaffected.
    void StopEmitter();
    bool IsEmitting() const { return 0 != mRemainingEmitTime; }

    // Counts the frame time (seconds, at least 0.00001) and spawns the particles that fall due into the
    // particle manager. Time past a due spawn carries over to the next, so the number of particles spawned
    // over a stretch of time does not depend on the frame rate.
    void Update(float deltaTime);
    // One particle from the definition, at the current transform.
    void SpawnParticle(Particle& out) const;

    const std::string& GetParticleSheetName() const { return mParticleSheet; }
    const std::string& GetEmitterName() const { return mEmitterName; }
    const EmitterDefinition& GetDefinition() const { return mDefinition; }
    uint32 GetRemainingEmitTime() const { return mRemainingEmitTime; }

    // The emitter's placement in world space (row-vector convention, translation in the last row);
    // particles launch along its -Z axis. The owner writes it before starting and before each update.
    Matrix4 transform;
    // Added to every launched particle's velocity.
    Vector3 velocity;

private:
    uint32 mRemainingEmitTime = 0;
    // Signed so that time past a due spawn can be carried into the next interval.
    int64 mSpawnCountdown = 0;
    // The part of a millisecond that the whole-millisecond count left over, kept for the next update.
    float mMillisecondRemainder = 0.0f;
    std::string mParticleSheet;
    std::string mEmitterName;
    EmitterDefinition mDefinition;
};

} // namespace Graphics
} // namespace Galvanor
