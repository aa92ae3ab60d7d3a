/*
 * Drives a fixed ring of particle emitters as if they were one. Update, start and stop go to each
 * emitter alike, while SetTransform works out a separate orientation for each from the ring's
 * transform and must be called again whenever the ring moves.
 */
#include "entities/particle_emitter_ring.h"

#include <cmath>

namespace Vantorra
{

using Moravel::Math::Matrix4;

namespace
{

// A sixteenth of a turn in single precision.
const float kRingStep = 0.3926991f;

} // namespace

ParticleEmitterRing::ParticleEmitterRing(const std::string& particleSheet, const std::string& emitterName)
{
    for (Galvanor::Graphics::ParticleEmitter& emitter : mEmitters)
    {
        emitter = Galvanor::Graphics::ParticleEmitter(particleSheet, emitterName);
    }
}

void ParticleEmitterRing::Update(float deltaTime)
{
    for (Galvanor::Graphics::ParticleEmitter& emitter : mEmitters)
    {
        emitter.Update(deltaTime);
    }
}

void ParticleEmitterRing::StartEmitter()
{
    for (Galvanor::Graphics::ParticleEmitter& emitter : mEmitters)
    {
        emitter.StartEmitter();
    }
}

void ParticleEmitterRing::StopEmitter()
{
    for (Galvanor::Graphics::ParticleEmitter& emitter : mEmitters)
    {
        emitter.StopEmitter();
    }
}

void ParticleEmitterRing::SetTransform(const Matrix4& transform)
{
    mEmitters[0].transform = transform;
    for (size_t index = 1; index < kEmitterCount; ++index)
    {
        const float angle = static_cast<float>(index) * kRingStep;
        const float s = std::sin(angle);
        const float c = std::cos(angle);
        Matrix4 turned = transform;
        for (int column = 0; column < 3; ++column)
        {
            // Mixes only the X and Z rows, so the Y axis and the position in row 3 stay the ring's
            // own. Both lines read from the untouched transform, because the first one has already
            // overwritten row 0 of the copy. For index 4 the angle is a quarter turn: row 0
            // becomes minus the old row 2, and row 2 the old row 0.
            turned(0, column) = c * transform(0, column) - s * transform(2, column);
            turned(2, column) = s * transform(0, column) + c * transform(2, column);
        }
        mEmitters[index].transform = turned;
    }
}

} // namespace Vantorra
