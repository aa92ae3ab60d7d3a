// Explosions beside the real car: the sound and camera shake of each kind by the car's distance, the
// barrels' own fire, smoke and ring of sixteen emitters, and an explosion's life until its emitters end.

#include "entities/explosion_entity.h"
#include "entities/hazard_scenario.h"
#include "moravel/math/mv_matrix.h"
#include "renderer/camera_shake.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Math::Matrix4;
using Moravel::Math::Row;
using Moravel::Math::Vector3;
using Vantorra::ExplosionEntity;
using Vantorra::ExplosionKind;

class Explosions : public VantorraTest::HazardScenarioTest
{
protected:
    // The manager holds the explosion from here on and removes it when it ends, so the returned
    // reference must not be used after that.
    ExplosionEntity& Explode(const Vector3& position, int kind)
    {
        auto* explosion = new ExplosionEntity(position, kind);
        mRace->manager->AddEntity(explosion);
        return *explosion;
    }

    // Only addresses are compared and the pointer is never dereferenced, so this can be asked
    // about an explosion the manager has already removed.
    bool IsAlive(const ExplosionEntity* explosion) const
    {
        for (Ostrel::Game::Entity* entity : mRace->manager->GetEntitiesByType(ExplosionEntity::kEntityType))
        {
            if (entity == explosion)
            {
                return true;
            }
        }
        return false;
    }
};

// Rows 0 to 2 are the matrix's X, Y and Z axes and row 3 is its position, so one helper checks
// both directions and places.
void ExpectRow(const Vector3& expected, const Matrix4& matrix, int row, const char* what)
{
    const Vector3 actual = Row(matrix, row);
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
}

TEST_F(Explosions, EachKindSoundsAndShakesByTheCarsDistance)
{
    // The pairs at 9.9 and 10.0 bracket the shake's reach for barrels and crates, which is
    // exclusive: level 2 inside, none at 10. The nuclear bomb shakes at level 3 even from 200
    // units.
    const struct
    {
        int kind;
        float distance;
        int level;
        const char* sound;
    } cases[] = {{ExplosionKind::Barrel, 9.9f, 2, "contact_explosive_barrel.ogg"},
                 {ExplosionKind::Barrel, 10.0f, 0, "contact_explosive_barrel.ogg"},
                 {ExplosionKind::NuclearBomb, 200.0f, 3, "contact_nuclear_bomb.ogg"},
                 {ExplosionKind::ProximityMine, 5.0f, 1, "contact_proximity_mine.ogg"},
                 {ExplosionKind::Rocket, 5.0f, 1, "rocket_explode.ogg"},
                 {ExplosionKind::ExplosiveCrate, 9.9f, 2, "contact_explosive_crate.ogg"},
                 {ExplosionKind::ExplosiveCrate, 10.0f, 0, "contact_explosive_crate.ogg"}};
    const Vector3 car(0.0f, 0.5f, 0.0f);
    PutCarAt(car);
    for (const auto& entry : cases)
    {
        // The shake is global and would carry over from the previous case, so it is cleared first;
        // otherwise the cases expecting level 0 could still see the level 2 before them.
        Vantorra::theCameraShake.Shake(0, -1.0f);
        const size_t sounds = OneOffCount();
        Explode(car + Vector3(entry.distance, 0.0f, 0.0f), entry.kind);
        // A separate shake with the same intensity setting is given the expected level, so the
        // test compares levels without fixing the magnitudes and durations behind them.
        Vantorra::CameraShake expected;
        expected.SetShakeIntensity(Vantorra::theCameraShake.GetShakeIntensity());
        expected.Shake(static_cast<Moravel::Core::uint32>(entry.level), -1.0f);
        EXPECT_FLOAT_EQ(expected.GetMagnitude(), Vantorra::theCameraShake.GetMagnitude())
            << entry.kind << " at " << entry.distance;
        if (entry.level > 0)
        {
            EXPECT_FLOAT_EQ(expected.GetDuration(), Vantorra::theCameraShake.GetDuration()) << entry.kind;
        }
        // The nuclear blast is out of earshot at 200 units; the others are heard.
        EXPECT_EQ(entry.distance < 50.0f ? 1u : 0u, Played(entry.sound, sounds)) << entry.kind;
    }
    // Clears the global shake again, since it outlives this test and others read it.
    Vantorra::theCameraShake.Shake(0, -1.0f);
}

TEST_F(Explosions, OnlyBarrelsThrowTheirOwnFireAndSmokeAndARingOfSmoke)
{
    // The loop relies on the kinds being consecutive values from Barrel to NuclearBomb; a kind
    // added outside that range would go unchecked.
    for (int kind = ExplosionKind::Barrel; kind <= ExplosionKind::NuclearBomb; ++kind)
    {
        const ExplosionEntity& explosion = Explode(Vector3(30.0f, 0.5f, 0.0f), kind);
        const bool barrel = ExplosionKind::Barrel == kind;
        EXPECT_EQ(barrel ? "barrel_explosion" : "explosion", explosion.GetFireEmitter().GetEmitterName())
            << kind;
        EXPECT_EQ(barrel ? "barrel_smoke" : "dark_smoke", explosion.GetSmokeEmitter().GetEmitterName())
            << kind;
        EXPECT_TRUE(explosion.GetFireEmitter().IsEmitting()) << kind;
        EXPECT_TRUE(explosion.GetSmokeEmitter().IsEmitting()) << kind;
        // GetRing returns null for every kind but the barrel, so a caller must know the kind or
        // test the pointer before using it.
        EXPECT_EQ(barrel, nullptr != explosion.GetRing()) << kind;
    }
}

TEST_F(Explosions, TheRingFansSixteenEmittersAroundTheUpwardBlast)
{
    const ExplosionEntity& explosion = Explode(Vector3(3.0f, 0.5f, -2.0f), ExplosionKind::Barrel);
    // The blast's local -Z points up.
    ExpectRow(Vector3(1, 0, 0), explosion.GetTransform(), 0, "blast X");
    // The axes stay right-handed: X (1, 0, 0) cross Y (0, 0, 1) gives Z (0, -1, 0), whose opposite
    // is straight up.
    ExpectRow(Vector3(0, 0, 1), explosion.GetTransform(), 1, "blast Y");
    ExpectRow(Vector3(0, -1, 0), explosion.GetTransform(), 2, "blast Z");
    mRace->Step();
    const Vantorra::ParticleEmitterRing& ring = *explosion.GetRing();
    ASSERT_EQ("barrel_ring_of_smoke", ring.GetEmitter(0).GetEmitterName());
    EXPECT_TRUE(ring.GetEmitter(15).IsEmitting());
    const Matrix4& first = ring.GetEmitter(0).transform;
    // The ring lies flat around the blast: its Y axis is vertical, so its emitters launch sideways.
    ExpectRow(Vector3(0, -1, 0), first, 1, "ring Y");
    ExpectRow(Vector3(3.0f, 0.5f, -2.0f), first, 3, "ring centre");
    // The expected directions come from emitter 0 itself, so the test fixes the spacing and
    // turning sense of the ring but not the angle at which it begins.
    const Vector3 ringX = Row(first, 0);
    const Vector3 ringZ = Row(first, 2);
    const struct
    {
        // Sixteen emitters on a full circle are 22.5 degrees apart, so every fourth one is a
        // quarter turn on: index 4 faces the first one's X, 8 its -Z and 12 its -X.
        size_t emitter;
        Vector3 facing;
    } quarters[] = {{0, ringZ}, {4, ringX}, {8, ringZ * -1.0f}, {12, ringX * -1.0f}};
    for (const auto& quarter : quarters)
    {
        const Matrix4& emitter = ring.GetEmitter(quarter.emitter).transform;
        ExpectRow(quarter.facing, emitter, 2, "facing");
        // A shared Y axis and centre mean the emitters differ only by a turn about that axis.
        ExpectRow(Row(first, 1), emitter, 1, "same Y");
        ExpectRow(Row(first, 3), emitter, 3, "same centre");
    }
}

TEST_F(Explosions, AnExplosionLivesUntilItsEmittersEndAndASecondHasPassed)
{
    for (int kind : {int(ExplosionKind::Rocket), int(ExplosionKind::Barrel)})
    {
        const ExplosionEntity* explosion = &Explode(Vector3(-30.0f, 0.5f, 0.0f), kind);
        int step = 0;
        bool emitting = true;
        for (; step < 1000 && IsAlive(explosion); ++step)
        {
            // Sampled before the step, because the step may remove the explosion and leave the
            // pointer dangling. After the loop the flag therefore tells the state just before the
            // removing step.
            emitting = explosion->GetFireEmitter().IsEmitting() || explosion->GetSmokeEmitter().IsEmitting();
            mRace->Step();
        }
        EXPECT_FALSE(emitting) << "removed only once neither emitter emits";
        // One second is 100 steps of 10 ms, the least an explosion may live however short its
        // emitters are.
        EXPECT_LE(100, step) << kind;
        // The longer smoke of each kind (1200 and 1500 ms of 10 ms frames) decides the step.
        EXPECT_EQ(ExplosionKind::Barrel == kind ? 151 : 121, step) << kind;
    }
}

} // namespace
