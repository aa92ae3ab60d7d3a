/*
 * Builds oil spills and spike strips on the shared trigger base class and runs the timed strip's
 * cycle. The visibility of the spike graphic doubles as the raised state, and collidability is
 * switched along with it, so the two must change together. OnSimulate flips both when the timer
 * runs out, OnReset forces the lowered state, and OnUpdate only moves the graphics.
 */
#include "entities/floor_hazard_entities.h"

#include "renderer/racecar_audio.h"

namespace Vantorra
{

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

const char* const OilSpillEntity::kEntityType = "OilSpillEntity";
const char* const SpikeStripEntity::kEntityType = "SpikeStripEntity";
const char* const SpikeStripEntity::kSpikesMeshFile = "data/track_objects/spike_bar_spikes.msh";

OilSpillEntity::OilSpillEntity(const Matrix4& transform)
    : TriggerTrackObjectEntity(kEntityType, transform, Vector3(0.0f, 0.0f, 0.0f))
{
}

SpikeStripEntity::SpikeStripEntity(const Matrix4& transform, const Vector3& offsetCom, bool timed)
    : TriggerTrackObjectEntity(kEntityType, transform, offsetCom), mTimed(timed),
      mToggleTimer(kToggleIntervalMs)
{
    SetTransform(transform);
    if (mTimed)
    {
        mSpikes.SetMesh(kSpikesMeshFile);
        mSpikes.SetTransform(transform);
        SetCollidable(false);
    }
    else
    {
        // AreSpikesRaised therefore answers false for a plain strip, although it is collidable.
        mSpikes.SetVisible(false);
        SetCollidable(true);
    }
}

void SpikeStripEntity::OnSimulate()
{
    TriggerTrackObjectEntity::OnSimulate();
    // A plain strip stops at the first test, so its timer never counts down.
    if (!mTimed || !mToggleTimer.DecrementStep())
    {
        return;
    }
    const bool raise = !mSpikes.IsVisible();
    RacecarAudio::PlayOneOff(raise ? "spike_activate" : "spike_deactivate", GetPosition());
    mSpikes.SetVisible(raise);
    SetCollidable(raise);
    mToggleTimer = Moravel::Game::GameTimer(kToggleIntervalMs);
}

void SpikeStripEntity::OnUpdate(float deltaTime)
{
    TriggerTrackObjectEntity::OnUpdate(deltaTime);
    if (nullptr == GetTrigger())
    {
        return;
    }
    // Takes the centre-of-mass offset back out of the trigger's transform, so both meshes are
    // drawn from their own origin.
    const Matrix4 drawn = OffsetTransform(GetOffsetCom() * -1.0f, GetTrigger()->GetTransform());
    GetGraphic().SetTransform(drawn);
    mSpikes.SetTransform(drawn);
}

void SpikeStripEntity::OnReset()
{
    TriggerTrackObjectEntity::OnReset();
    if (!mTimed)
    {
        return;
    }
    mSpikes.SetVisible(false);
    SetCollidable(false);
    mToggleTimer = Moravel::Game::GameTimer(kToggleIntervalMs);
}

} // namespace Vantorra
