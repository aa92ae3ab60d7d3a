#pragma once

// Sixteen emitters of one kind set in a ring: emitter 0 at the ring's transform, emitter i turned by
// i x 22.5 degrees about the ring's Y axis. Barrel explosions throw a ring of smoke out with it.

#include "gvn/graphics/gvn_particle_emitter.h"
#include "moravel/math/mv_matrix.h"

#include <array>
#include <string>

namespace Vantorra
{

class ParticleEmitterRing
{
public:
    static constexpr size_t kEmitterCount = 16;

    ParticleEmitterRing(const std::string& particleSheet, const std::string& emitterName);

    void Update(float deltaTime);
    void StartEmitter();
    void StopEmitter();
    // Emitter i gets R(i x 22.5 degrees) x transform, R a turn about Y.
    void SetTransform(const Moravel::Math::Matrix4& transform);

    const Galvanor::Graphics::ParticleEmitter& GetEmitter(size_t index) const { return mEmitters[index]; }

private:
    std::array<Galvanor::Graphics::ParticleEmitter, kEmitterCount> mEmitters;
};

} // namespace Vantorra
