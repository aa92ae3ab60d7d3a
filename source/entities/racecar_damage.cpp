// The racecar's three shells: damage from hits, blasts and the upside-down rule, the panels that fly off
// with each hit, and what touching oil, spikes and the track's walls does to the car.

#include "entities/entity_math.h"
#include "entities/flying_debris_entity.h"
#include "entities/racecar_entity.h"
#include "entities/racecar_game_tuning.h"
#include "moravel/audio/mv_audio_controller.h"
#include "moravel/core/mv_random_numbers.h"
#include "ostrel/ot_entity_manager.h"
#include "physics/physical_racecar_interface.h"
#include "physics/physical_world_interface.h"
#include "renderer/camera_shake.h"
#include "renderer/racecar_audio.h"

#include <cmath>

namespace Vantorra
{

using Moravel::Audio::AudioController;
using Moravel::Audio::AudioHandle;
using Moravel::Game::GameTimer;
using Moravel::Math::Length;
using Moravel::Math::Matrix4;
using Moravel::Math::Normalized;
using Moravel::Math::Vector3;

namespace
{

const Moravel::Core::uint32 kDamageGuardMilliseconds = 500;
const float kShellScale = 0.8f;
const float kPanelSpeed = 4.0f;
const float kPanelLift = 4.0f;
const float kPanelSpin = 15.0f;
// Contact normals at least this steep are the road, not a wall.
const float kRoadNormal = 0.75f;
// 1 mph in m/s: slower wall contacts are silent.
const float kLightWallSpeed = 0.44704f;

// The light wall sound of every car of the program; it never overlaps itself.
AudioController& LightWallSound()
{
    static AudioController sound(AudioHandle::InvalidHandle());
    return sound;
}

} // namespace

const AudioController& GetLightWallSound()
{
    return LightWallSound();
}

void RacecarEntity::TakeDamage(bool resetOrientation)
{
    mIsPerfectRun = false;
    if (0 == mShells || !mDamageGuard.IsZero())
    {
        return;
    }
    for (const DebrisPanel& panel : mPanels)
    {
        EjectPanel(panel);
    }
    theCameraShake.Shake(1, -1.0f);
    --mShells;
    // The last hit keeps the size and shows the bare frame instead.
    if (mShells > 0)
    {
        mScale *= kShellScale;
    }
    RacecarAudio::PlayOneOff("racecar_eject_shell", mRacecar->GetPosition());
    ApplyScale();
    mDamageGuard = GameTimer(kDamageGuardMilliseconds);
    if (resetOrientation)
    {
        SetUpright();
    }
}

void RacecarEntity::SetUpright()
{
    const Vector3 position = mRacecar->GetPosition();
    const Vector3& velocity = mRacecar->GetLinearVelocity();
    const Matrix4& chassis = mRacecar->GetTransform();
    // Facing the direction of travel, else the former heading, else the former right axis.
    Vector3 facing(-chassis.m[8], 0.0f, -chassis.m[10]);
    const float speed = Length(velocity);
    if (speed > 0.00001f && HorizontalLength(velocity / speed) >= 0.01f)
    {
        facing = Vector3(velocity.x, 0.0f, velocity.z);
    }
    else if (HorizontalLength(facing) < 0.01f)
    {
        facing = Vector3(chassis.m[0], 0.0f, chassis.m[2]);
    }
    // Unit length, so that Bullet gets a rigid transform.
    facing = Normalized(facing);
    if (Length(facing) < 0.5f)
    {
        facing = Vector3(0.0f, 0.0f, -1.0f);
    }
    mRacecar->SetTransform(Matrix4(-facing.z, 0.0f, facing.x, 0.0f,  //
                                   0.0f, 1.0f, 0.0f, 0.0f,           //
                                   -facing.x, 0.0f, -facing.z, 0.0f, //
                                   position.x, position.y, position.z, 1.0f));
}

void RacecarEntity::TakeExplosionDamage(const Vector3& position, bool fatal, float radius)
{
    if (Length(mRacecar->GetPosition() - position) >= radius)
    {
        return;
    }
    // A fatal blast leaves one unguarded shell, which the damage below takes.
    if (fatal && mShells > 1)
    {
        mShells = 1;
        mDamageGuard = GameTimer::Zero();
    }
    TakeDamage(false);
}

void RacecarEntity::EjectPanel(const DebrisPanel& panel)
{
    Ostrel::Game::EntityManager* manager = GetEntityManager();
    // Debris lives in the car's entity manager; a car outside one has nowhere to put it.
    if (nullptr == manager)
    {
        return;
    }
    const float s = mScale;
    FlyingDebrisDefinition definition;
    definition.meshFile = GetPanelMeshFile(panel);
    definition.transform =
        Product(Product(Translation(panel.offset), UniformScale(s)), mRacecar->GetTransform());
    definition.centerOffset = panel.centerOffset;
    definition.size = panel.size;
    definition.scale = s;
    FlyingDebrisEntity* debris = new FlyingDebrisEntity(*mWorld, definition);
    manager->AddEntity(debris);
    debris->SetLinearVelocity(Normalized(panel.offset) * (kPanelSpeed * s) + Vector3(0.0f, kPanelLift, 0.0f) +
                              mRacecar->GetLinearVelocity());
    const float r1 = Moravel::Math::RandomFloat(-1.0f, 1.0f);
    const float r2 = Moravel::Math::RandomFloat(-1.0f, 1.0f);
    const float r3 = Moravel::Math::RandomFloat(-1.0f, 1.0f);
    debris->SetAngularVelocity(Vector3(kPanelSpin * r3, kPanelSpin * r2, kPanelSpin * r1));
}

void RacecarEntity::OnCollide(Ostrel::Game::Entity& other)
{
    PhysicalEntity::OnCollide(other);
    if (other.IsEntityOfType("ExplodingBarrel"))
    {
        // A barrel hurts the car through its explosion.
        return;
    }
    if (other.IsEntityOfType("OilSpillEntity"))
    {
        if (mOilTime.IsZero())
        {
            RacecarAudio::PlayOneOff("contact_oil", other.GetPosition());
        }
        mOilTime = GameTimer(
            GameTimer::SecondsToMilliseconds(GetRacecarGameTuning()[RacecarGameTuning::OilSeconds]));
        mIsPerfectRun = false;
        return;
    }
    if (other.IsEntityOfType("SpikeStripEntity"))
    {
        if (other.IsCollidable())
        {
            TakeDamage(false);
        }
        return;
    }
    if (other.IsEntityOfType("RacetrackEntity") && mWorld->GetCollisionNormal().y < kRoadNormal)
    {
        HitWall();
    }
}

void RacecarEntity::HitWall()
{
    const RacecarGameTuning& tuning = GetRacecarGameTuning();
    const float before = HorizontalLength(mLastVelocity);
    const float after = HorizontalLength(mRacecar->GetLinearVelocity());
    if (before >= tuning[RacecarGameTuning::WallHitMinimumMph] / kMph &&
        after - before < -(tuning[RacecarGameTuning::WallHitSpeedLossMph] / kMph))
    {
        RacecarAudio::PlayOneOff("contact_wall_hard");
        TakeDamage(false);
        return;
    }
    if (before <= kLightWallSpeed)
    {
        return;
    }
    AudioController& light = LightWallSound();
    // Made at the first light contact; made again if that contact came while one-offs were off and so
    // named no sound.
    if (!light.GetHandle().IsValid())
    {
        light = RacecarAudio::PlayOneOff("contact_wall_light");
    }
    else if (light.IsComplete())
    {
        light.Play(false);
    }
}

} // namespace Vantorra
