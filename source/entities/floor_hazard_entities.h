#pragma once

// Hazards the car drives over: sensor volumes without a solid body, whose effect the racecar applies itself
// when it touches them. An oil spill only gives the car something to slide on; a spike strip damages the
// car while it is collidable. A plain strip always is; a timed strip raises and lowers its spikes every
// 1500 ms and is collidable only while they are up.

#include "entities/track_object_entities.h"
#include "gvn/graphics/gvn_graphic.h"
#include "moravel/game/mv_game_timer.h"

namespace Vantorra
{

class OilSpillEntity : public TriggerTrackObjectEntity
{
public:
    static const char* const kEntityType;

    // The catalogue's centre-of-mass offset is not used for oil spills.
    explicit OilSpillEntity(const Moravel::Math::Matrix4& transform);
};

class SpikeStripEntity : public TriggerTrackObjectEntity
{
public:
    static const char* const kEntityType;
    static const char* const kSpikesMeshFile;
    static constexpr Moravel::Core::uint32 kToggleIntervalMs = 1500;

    SpikeStripEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom,
                     bool timed);

    // A timed strip counts down to its next raise or lower.
    void OnSimulate() override;
    // Both graphics follow the trigger.
    void OnUpdate(float deltaTime) override;
    // A timed strip starts lowered, harmless, with a full interval ahead.
    void OnReset() override;

    bool IsTimed() const { return mTimed; }
    bool AreSpikesRaised() const { return mSpikes.IsVisible(); }
    const Galvanor::Graphics::Graphic& GetSpikes() const { return mSpikes; }
    const Moravel::Game::GameTimer& GetToggleTimer() const { return mToggleTimer; }

private:
    bool mTimed;
    Galvanor::Graphics::Graphic mSpikes;
    Moravel::Game::GameTimer mToggleTimer;
};

} // namespace Vantorra
