// The bodies that hazards make for a run (rockets, cannon balls and, through the car's damage, debris)
// leave the physical world when they go, and a world destroyed while they live lets go of all of them, so
// deleting them afterwards touches no freed world.

#include "entities/cannon_entity.h"
#include "entities/explodable_entities.h"
#include "entities/explosion_entity.h"
#include "entities/flying_debris_entity.h"
#include "entities/hazard_scenario.h"
#include "entities/rocket_entity.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;

class HazardTeardown : public VantorraTest::HazardScenarioTest
{
protected:
    int BulletObjects() const { return mRace->world.GetDynamicsWorld()->getNumCollisionObjects(); }
    size_t Listed() const { return mRace->world.GetListedObjects().size(); }

    // A rocket and a cannon ball in flight, and a barrel that blew up beside the car (shedding its panels).
    void Arm()
    {
        Place<Vantorra::RocketLauncherEntity>("rocket_base", CreateTranslationMatrix(20, 0, 0));
        Place<Vantorra::CannonEntity>("cannon", CreateTranslationMatrix(-20, 1, 0)).Fire();
        Place<Vantorra::ExplodingBarrel>("exploding_barrel", CreateTranslationMatrix(0, 0, -2)).Explode();
        mRace->Step();
        ASSERT_EQ(1u, Count(Vantorra::RocketEntity::kEntityType));
        ASSERT_EQ(1u, Count(Vantorra::CannonBallEntity::kEntityType));
        ASSERT_EQ(1u, Count(Vantorra::ExplosionEntity::kEntityType));
        ASSERT_EQ(16u, mRace->DebrisCount());
    }
};

TEST_F(HazardTeardown, ProjectilesAndDebrisLeaveTheWorldWhenTheyGo)
{
    const int bulletBefore = BulletObjects();
    const size_t listedBefore = Listed();
    Arm();
    // Launcher, cannon and barrel (out of the world since it blew up), rocket, ball, sixteen panels.
    EXPECT_EQ(listedBefore + 3 + 2 + 16, Listed());
    EXPECT_EQ(bulletBefore + 2 + 2 + 16, BulletObjects());

    mTrack->ResetTrackObjects();
    EXPECT_EQ(listedBefore + 3 + 16, Listed()) << "the rocket and the ball are gone";
    EXPECT_EQ(bulletBefore + 3 + 16, BulletObjects()) << "the barrel is back";
    Car().ResetRacecar(CreateTranslationMatrix(0, 0.5f, 0));
    EXPECT_EQ(listedBefore + 3, Listed());
    EXPECT_EQ(bulletBefore + 3, BulletObjects());
}

TEST_F(HazardTeardown, AWorldDestroyedFirstLetsGoOfEveryBody)
{
    Arm();
    mRace->world.DestroyWorld();
    EXPECT_TRUE(mRace->world.GetListedObjects().empty());
    EXPECT_TRUE(mRace->world.GetListedTriggers().empty());
    for (const char* type : {Vantorra::RocketEntity::kEntityType, Vantorra::CannonBallEntity::kEntityType})
    {
        const auto* projectile = First<Vantorra::PhysicalTrackObjectEntity>(type);
        ASSERT_NE(nullptr, projectile);
        EXPECT_EQ(nullptr, projectile->GetBody()->GetMembership()) << type;
        EXPECT_EQ(nullptr, projectile->GetBody()->GetWorld()) << type;
    }
    // A restart and the removal of everything afterwards reach no world.
    mTrack->ResetTrackObjects();
    EXPECT_EQ(0u, Count(Vantorra::RocketEntity::kEntityType));
    mRace->manager->RemoveEntitiesOfType(Vantorra::FlyingDebrisEntity::kEntityType);
    mRace->manager->RemoveEntitiesOfType(Vantorra::ExplosionEntity::kEntityType);
    EXPECT_TRUE(mRace->world.GetListedObjects().empty());
}

} // namespace
