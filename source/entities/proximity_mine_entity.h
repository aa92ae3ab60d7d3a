#pragma once

// A proximity mine lies on the track as a trigger. When the racecar comes within 8 units it arms with a
// sound and a 2000 ms fuse, beeps once when less than a second is left and then explodes wherever the car
// is by then; driving onto it sets it off at once. The blast costs the car a shell within 2 units. One
// detonation per attempt; a restart shows the mine again, idle. The racetrack owns it.

#include "entities/track_object_entities.h"
#include "moravel/game/mv_game_timer.h"

namespace Vantorra
{

class ProximityMineEntity : public TriggerTrackObjectEntity
{
public:
    static constexpr Moravel::Core::uint32 kFuseMs = 2000;
    // The beep sounds when the fuse falls below this.
    static constexpr Moravel::Core::uint32 kBeepMs = 1000;
    static constexpr float kArmingDistance = 8.0f;
    static constexpr float kDamageRadius = 2.0f;

    ProximityMineEntity(const Moravel::Math::Matrix4& transform, const Moravel::Math::Vector3& offsetCom);

    // Once per attempt: the explosion, the mine hidden and inert, and damage to a car within 2 units.
    void Detonate();

    void OnSimulate() override;
    void OnCollide(Ostrel::Game::Entity& other) override;
    void OnReset() override;

    // Zero while idle.
    const Moravel::Game::GameTimer& GetFuse() const { return mFuse; }
    bool IsArmed() const { return !mFuse.IsZero(); }
    bool IsDetonated() const { return mIsDetonated; }

private:
    void ArmWhenRacecarIsNear(const Moravel::Math::Vector3& position);

    Moravel::Game::GameTimer mFuse;
    bool mIsDetonated;
};

} // namespace Vantorra
