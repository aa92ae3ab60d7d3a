/*
 * Turns frame time into particle spawns and steps a single particle through its motion, ageing and
 * fading. StartEmitter has to run before Update can spawn, because it takes a fresh copy of the
 * definition and sets the timers that Update counts down. Update works out how many spawn
 * intervals have ended, has SpawnParticle fill a record from the definition's random ranges, and
 * hands that record to the global particle manager. After that the particle changes only through
 * its own Update, which reports when its life is used up.
 */
#include "gvn/graphics/gvn_particle_emitter.h"

#include "gvn/graphics/gvn_particle_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_random_numbers.h"
#include "moravel/math/mv_math.h"

#include <algorithm>
#include <cmath>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::RandomFloat;
using Moravel::Math::RandomInt;

// Serves both as the shortest step accepted without a report and as the length above which
// SpawnParticle normalises a launch direction, so a change affects both.
const float kMinimumDeltaTime = 0.00001f;
const float kEmitterDegreesToRadians = 3.14159265358979f / 180.0f;
// A long stall would otherwise release a flood of spawns at once; beyond this many the rest is dropped.
const int64 kMaximumSpawnRoundsPerUpdate = 64;

uint32 RandomMilliseconds(uint32 minimum, uint32 maximum)
{
    return static_cast<uint32>(RandomInt(static_cast<int>(minimum), static_cast<int>(maximum)));
}

} // namespace

Particle::Particle()
{
    // Drawn z first, then y, then x, in degrees, and kept as radians: the shader turns by radians.
    rotation.z = RandomFloat(-180.0f, 180.0f) * kEmitterDegreesToRadians;
    rotation.y = RandomFloat(-180.0f, 180.0f) * kEmitterDegreesToRadians;
    rotation.x = RandomFloat(-180.0f, 180.0f) * kEmitterDegreesToRadians;
}

bool Particle::Update(float deltaTime)
{
    if (deltaTime < kMinimumDeltaTime)
    {
        ReportError(__FILE__, __LINE__, "Unexpected value for parameter deltaTime, expected greater than 0.");
    }
    const uint32 ms = static_cast<uint32>(std::max(0.0f, deltaTime) * 1000.0f);
    const Vector3 gravity = globalAcceleration ? theParticleManager.GetGlobalAcceleration() : Vector3();
    // Velocity is stepped first and the position then uses the new value. With velocity 10, drag
    // 0.5, no other acceleration and a step of 0.1 s, velocity falls to 9.5 and the particle moves
    // 0.95.
    velocity += (acceleration - velocity * drag + gravity) * deltaTime;
    position += velocity * deltaTime;

    // The clamp keeps the unsigned count from wrapping: 16 ms taken from a remaining 10 leaves 0.
    remainingLife -= std::min(ms, remainingLife);
    const uint32 elapsed = totalLife - remainingLife;
    // The fades scale the sheet's alpha; outside them the sheet's alpha shows unchanged.
    float fade = 1.0f;
    if (elapsed < fadeIn)
    {
        fade = static_cast<float>(elapsed) / static_cast<float>(fadeIn);
    }
    // Tested second, so fading out wins where the two fades overlap: with life 1000, fade-in 100
    // and fade-out 1000, the fade at 50 ms is 0.95, not 0.5. Neither division can be by zero,
    // since an unsigned value below a fade time means that time is at least 1.
    if (remainingLife < fadeOut)
    {
        fade = static_cast<float>(remainingLife) / static_cast<float>(fadeOut);
    }
    const uint32 alpha = static_cast<uint32>(fade * static_cast<float>(sheetAlpha));
    color.SetColor((alpha << 24) | (color.GetColorARGB() & 0x00FFFFFFu));
    return 0 != remainingLife;
}

ParticleEmitter::ParticleEmitter(const std::string& particleSheet, const std::string& emitterName)
    : mParticleSheet(particleSheet), mEmitterName(emitterName),
      mDefinition(theParticleManager.GetEmitterDefinition(particleSheet, emitterName))
{
}

// The definition held so far stays in use, even while emitting, until StartEmitter looks up the
// new names.
void ParticleEmitter::SetEmitter(const std::string& particleSheet, const std::string& emitterName)
{
    mParticleSheet = particleSheet;
    mEmitterName = emitterName;
}

void ParticleEmitter::StartEmitter()
{
    if (mParticleSheet.empty() || mEmitterName.empty())
    {
        Moravel::Core::LogInternal(2, "Attempted to StartEmitter without a particleSheet or emitterName.");
        return;
    }
    mDefinition = theParticleManager.GetEmitterDefinition(mParticleSheet, mEmitterName);
    mRemainingEmitTime = mDefinition.lifeTime;
    // The first spawn falls due one full interval after the start, not at once.
    mSpawnCountdown = mDefinition.spawnRate;
    mMillisecondRemainder = 0.0f;
}

void ParticleEmitter::StopEmitter()
{
    mRemainingEmitTime = 0;
}

void ParticleEmitter::Update(float deltaTime)
{
    if (!AreParticlesRunning())
    {
        return;
    }
    if (deltaTime < kMinimumDeltaTime)
    {
        ReportError(__FILE__, __LINE__, "Unexpected value for parameter deltaTime, expected greater than 0.");
    }
    // Steps of 16.6 ms count as 16, then 17 (16.6 + 0.6 = 17.2), so short frames do not lose time.
    const float exact = std::max(0.0f, deltaTime) * 1000.0f + mMillisecondRemainder;
    const uint32 ms = static_cast<uint32>(exact);
    mMillisecondRemainder = exact - static_cast<float>(ms);
    // An idle emitter leaves here too, its remaining time being 0. The step that uses up the emit
    // time returns before the spawn code and releases nothing.
    if (ms >= mRemainingEmitTime)
    {
        mRemainingEmitTime = 0;
        return;
    }
    if (mRemainingEmitTime < kEndlessEmitTime)
    {
        mRemainingEmitTime -= ms;
    }

    mSpawnCountdown -= ms;
    if (mSpawnCountdown > 0)
    {
        return;
    }
    // Every interval that ended in this update spawns once; the time past the last one carries over.
    const int64 rate = mDefinition.spawnRate;
    int64 rounds = 1;
    if (rate > 0)
    {
        // With a rate of 100 and a countdown of -250, two more intervals have passed, which makes
        // 3 rounds; adding 300 below leaves 50 ms to the next spawn.
        rounds += (-mSpawnCountdown) / rate;
    }
    if (rounds > kMaximumSpawnRoundsPerUpdate)
    {
        rounds = kMaximumSpawnRoundsPerUpdate;
        mSpawnCountdown = rate;
    }
    else
    {
        mSpawnCountdown += rounds * rate;
        // A positive rate always leaves 1 to rate here. A rate of 0 gives one round per update,
        // and this stops its countdown from sinking further each time.
        if (mSpawnCountdown <= 0)
        {
            mSpawnCountdown = rate;
        }
    }
    // Without this test the loop would add default particles, because SpawnParticle leaves its
    // record untouched when there are no kinds to pick from.
    if (mDefinition.particles.empty())
    {
        return;
    }
    for (int64 round = 0; round < rounds; ++round)
    {
        for (int index = 0; index < mDefinition.spawnCount; ++index)
        {
            Particle particle;
            SpawnParticle(particle);
            theParticleManager.AddParticle(particle);
        }
    }
}

void ParticleEmitter::SpawnParticle(Particle& out) const
{
    if (mDefinition.particles.empty())
    {
        return;
    }
    const size_t count = mDefinition.particles.size();
    const ParticleDefinition& definition =
        (1 == count) ? mDefinition.particles.front()
                     : mDefinition.particles[static_cast<size_t>(RandomInt(0, static_cast<int>(count) - 1))];
    out = Particle();

    const float* m = transform.m;
    const Vector3 axisZ(m[8], m[9], m[10]);
    const Vector3 translation(m[12], m[13], m[14]);
    Vector3 direction;
    // Jitter is added to each component of the reversed axis: with axis (0, 0, 1) and a spread of
    // 0.5, z falls between -1.5 and -0.5.
    direction.z = RandomFloat(definition.launchSpreadMin, definition.launchSpreadMax) - axisZ.z;
    direction.y = RandomFloat(definition.launchSpreadMin, definition.launchSpreadMax) - axisZ.y;
    direction.x = RandomFloat(definition.launchSpreadMin, definition.launchSpreadMax) - axisZ.x;
    const float length =
        std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Normalising keeps the launch speed equal to the drawn speed whatever the jitter; the test
    // avoids dividing by a length near zero.
    if (length > kMinimumDeltaTime)
    {
        direction /= length;
    }

    out.mesh = definition.mesh;
    const float offset = RandomFloat(definition.spawnOffsetMin, definition.spawnOffsetMax);
    // The axis is used at its own length here, so a scaled transform stretches the offset too.
    out.position = translation - axisZ * offset;
    const float speed = RandomFloat(definition.speedMin, definition.speedMax);
    out.velocity = direction * speed + velocity;
    out.acceleration.x = RandomFloat(definition.accelerationMin.x, definition.accelerationMax.x);
    out.acceleration.y = RandomFloat(definition.accelerationMin.y, definition.accelerationMax.y);
    out.acceleration.z = RandomFloat(definition.accelerationMin.z, definition.accelerationMax.z);
    out.drag = RandomFloat(definition.dragMin, definition.dragMax);
    out.fadeIn = RandomMilliseconds(definition.fadeInMin, definition.fadeInMax);
    out.fadeOut = RandomMilliseconds(definition.fadeOutMin, definition.fadeOutMax);
    out.remainingLife = RandomMilliseconds(definition.lifeMin, definition.lifeMax);
    // Both must start equal, as Particle::Update takes their difference as the elapsed time for
    // the fade-in.
    out.totalLife = out.remainingLife;
    out.scale = RandomFloat(definition.scaleMin, definition.scaleMax);
    out.color = definition.color;
    out.sheetAlpha = definition.color.GetAlphaByte();
    if (0 != out.fadeIn)
    {
        // Drawn before its first step, a particle that fades in starts clear rather than at full alpha.
        out.color.SetColor(definition.color.GetColorARGB() & 0x00FFFFFFu);
    }
    out.globalAcceleration = definition.globalAcceleration;
}

} // namespace Graphics
} // namespace Galvanor
