// Barrels, sticks of TNT and nuclear bombs with the real car in a real Bullet world: what sets them off,
// the damage within 4 units, the barrel chain within 3.5 units half a second later, the wreck of an
// upright object, the pin that holds them in place, and the restart that puts them back.

#include "entities/explodable_entities.h"
#include "entities/explosion_entity.h"
#include "entities/flying_debris_entity.h"
#include "entities/hazard_scenario.h"
#include "moravel/math/mv_matrix.h"
#include "physics/physical_object.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::ExplodableEntity;
using Vantorra::ExplodingBarrel;

// The tests set objects off by three routes: driving the car into them, calling Explode directly,
// or handing OnCollide a chosen partner. Tests that run a table of cases move each case along x,
// so that what an earlier case left behind is beyond the reach of the next blast or chain.
class Explodables : public VantorraTest::HazardScenarioTest
{
protected:
    // Drives the car straight ahead until the object goes off; false when it never does.
    bool DriveInto(const ExplodableEntity& object)
    {
        Car().mIsStarted = true;
        Driver().throttle = 1.0f;
        // The loop ends on the very step the object goes off, so the caller sees the car as that
        // step left it. At 10 ms a step, 400 steps give the car 4 s to arrive.
        for (int step = 0; step < 400 && !object.IsExploded(); ++step)
        {
            mRace->Step();
        }
        Driver().throttle = 0.0f;
        return object.IsExploded();
    }

    // A race started at x with an object of the type placed there and resting after one step, and the car
    // exactly the distance away from the object's centre along x, at the height of the centre.
    ExplodableEntity& PlaceWithCarAway(const char* type, float x, float distance)
    {
        // The car first starts 20 units off in z, outside the blast. Starting anew also refills
        // its shells, which is why each case can count down from 3 even after one that ended at 0.
        StartAt(CreateTranslationMatrix(x, 0.5f, 20.0f), 1);
        ExplodableEntity& object = Place<ExplodableEntity>(type, CreateTranslationMatrix(x, 0, 0));
        mRace->Step();
        // The centre is read after the step instead of being assumed equal to the placement. With
        // y and z shared, the gap lies wholly along x: for 3.9 the car stands at centre.x - 3.9.
        const Vector3 centre = object.GetPosition();
        PutCarAt(Vector3(centre.x - distance, centre.y, centre.z));
        return object;
    }
};

TEST_F(Explodables, ABarrelSetsOffExplodablesCloserThan3_5UnitsHalfASecondLater)
{
    // The pair brackets the limit and shows it to be exclusive: a barrel 3.4 units away is
    // chained, one at exactly 3.5 is not.
    const struct
    {
        float apart;
        bool chained;
    } cases[] = {{3.4f, true}, {3.5f, false}};
    float x = 0.0f;
    for (const auto& entry : cases)
    {
        x += 40.0f;
        StartAt(CreateTranslationMatrix(x, 0.5f, 20.0f), 1);
        ExplodingBarrel& first =
            Place<ExplodingBarrel>("exploding_barrel", CreateTranslationMatrix(x, 0, -4));
        ExplodingBarrel& second =
            Place<ExplodingBarrel>("exploding_barrel", CreateTranslationMatrix(x + entry.apart, 0, -4));
        // Set off as a rocket or a chain would, both barrels resting where they stand.
        mRace->Step();
        first.Explode();
        EXPECT_EQ(500u, first.GetChainTimer().GetMilliseconds());
        // Steps last 10 ms, so 49 of them use up 490 ms of the 500 ms timer and nothing may have
        // happened yet. The single step that follows brings it to zero and sets off the neighbour.
        mRace->Step(49);
        EXPECT_FALSE(second.IsExploded()) << entry.apart;
        mRace->Step(1);
        EXPECT_EQ(entry.chained, second.IsExploded()) << entry.apart;
        EXPECT_EQ(entry.chained, !second.GetChainTimer().IsZero()) << "each link starts its own";
        // Another 600 ms outlasts the second barrel's own 500 ms timer as well, so a late chain to
        // the barrel at 3.5 units would show up here.
        mRace->Step(60);
        EXPECT_EQ(entry.chained, second.IsExploded()) << entry.apart;
    }
}

TEST_F(Explodables, ABlastCostsAShellWithin4UnitsAndANuclearOneTakesThemAll)
{
    // Distances of 3.9 and 4.0 bracket the blast limit, which is exclusive too. Inside it an
    // ordinary blast takes the car from 3 shells to 2, a nuclear one from 3 to 0.
    const struct
    {
        const char* type;
        float distance;
        int shellsLeft;
    } cases[] = {{"nuclear_bomb", 3.9f, 0},
                 {"nuclear_bomb", 4.0f, 3},
                 {"stick_of_tnt", 3.9f, 2},
                 {"stick_of_tnt", 4.0f, 3},
                 {"exploding_barrel", 3.9f, 2}};
    float x = 0.0f;
    for (const auto& entry : cases)
    {
        x += 20.0f;
        ExplodableEntity& object = PlaceWithCarAway(entry.type, x, entry.distance);
        object.Explode();
        EXPECT_EQ(entry.shellsLeft, Car().mShells) << entry.type << " at " << entry.distance;
        object.Explode();
        EXPECT_EQ(entry.shellsLeft, Car().mShells) << "a second blast of the same object does nothing";
    }
}

// A hit starts the 500 ms damage guard, which swallows an ordinary blast; a nuclear one still wrecks the car.
TEST_F(Explodables, ANuclearBlastWrecksAGuardedCarAtOnce)
{
    const struct
    {
        const char* type;
        int shellsLeft;
    } cases[] = {{"stick_of_tnt", 2}, {"nuclear_bomb", 0}};
    float x = 0.0f;
    for (const auto& entry : cases)
    {
        x += 20.0f;
        ExplodableEntity& object = PlaceWithCarAway(entry.type, x, 2.0f);
        // This hit takes the car from 3 shells to 2 and starts the guard. No step runs before the
        // blast, so the guard is still active: the TNT leaves 2 shells, the bomb 0.
        Car().TakeDamage();
        ASSERT_EQ(2, Car().mShells);
        ASSERT_FALSE(Car().GetDamageGuard().IsZero()) << "the guard runs";
        object.Explode();
        EXPECT_EQ(entry.shellsLeft, Car().mShells) << entry.type;
    }
}

TEST_F(Explodables, TheCarSetsOneOffOnceAndItLeavesItsWreckWhereItStood)
{
    ExplodableEntity& tnt = Place<ExplodableEntity>("stick_of_tnt", CreateTranslationMatrix(0, 0, -4));
    // Taken before the car hits the object, so that the comparison at the end also covers any push
    // from the impact itself.
    const Matrix4 placed = tnt.GetBody()->GetTransform();
    ASSERT_TRUE(DriveInto(tnt));
    EXPECT_EQ(2, Car().mShells);
    ASSERT_EQ(1u, Count(Vantorra::ExplosionEntity::kEntityType));
    EXPECT_EQ(Vantorra::ExplosionKind::ExplosiveCrate,
              First<Vantorra::ExplosionEntity>(Vantorra::ExplosionEntity::kEntityType)->GetKind());
    EXPECT_FALSE(tnt.GetGraphic().IsVisible());
    EXPECT_TRUE(tnt.GetBrokenModel().IsVisible());
    EXPECT_TRUE(tnt.GetBrokenModel().GetMesh().IsValid());
    EXPECT_FALSE(tnt.GetBody()->IsAddedToWorld());
    EXPECT_FALSE(tnt.IsCollidable());
    mRace->Step(30);
    EXPECT_EQ(1u, Count(Vantorra::ExplosionEntity::kEntityType)) << "no second explosion";
    // The elements are compared exactly, without a tolerance, so even a tiny drift from the car's
    // push or the 30 later steps fails the test.
    for (int element = 0; element < 16; ++element)
    {
        EXPECT_EQ(placed.m[element], tnt.GetBody()->GetTransform().m[element]) << element;
    }

    // Tilted by 10 degrees it leaves no wreck.
    const float angle = 0.1745329f;
    // Rows hold the axes and the last row the position, so this is a turn about Z placed at x =
    // 30, clear of the first wreck. The object's Y axis becomes (-0.17, 0.98, 0), which already
    // counts as not upright.
    const Matrix4 tilted(std::cos(angle), std::sin(angle), 0, 0, -std::sin(angle), std::cos(angle), 0, 0, 0,
                         0, 1, 0, 30, 0, 0, 1);
    ExplodableEntity& leaning = Place<ExplodableEntity>("stick_of_tnt", tilted);
    mRace->Step();
    leaning.Explode();
    EXPECT_TRUE(leaning.IsExploded());
    EXPECT_FALSE(leaning.GetBrokenModel().IsVisible());
}

// OnCollide is called directly with each partner, so the outcome depends on the partner's type and
// speed alone and not on how a real impact would turn out.
TEST_F(Explodables, OnlyTheCarAndFastTrackObjectsSetThemOff)
{
    // The mover needs a real body because its speed is read from there. It stands at z = 50, 40
    // units from the row of barrels, so it never touches them by itself.
    Vantorra::PhysicsDefinition crate;
    crate.collider.shape = Vantorra::ColliderShape::Box;
    crate.collider.size = Vector3(1, 1, 1);
    Vantorra::PhysicalTrackObjectEntity mover(CreateTranslationMatrix(50, 0.5f, 50), Vector3());
    mover.CreatePhysics(mRace->world, crate);
    Ostrel::Game::Entity oil("OilSpillEntity");
    ExplodingBarrel& other = Place<ExplodingBarrel>("exploding_barrel", CreateTranslationMatrix(-10, 0, 10));

    // The last two rows bracket the speed limit, which is inclusive: 0.49 leaves the barrel intact
    // and 0.5 sets it off.
    const struct
    {
        const char* what;
        Ostrel::Game::Entity* other;
        float speed;
        bool explodes;
    } cases[] = {{"the track", mTrack.get(), 0.0f, false},
                 {"another barrel", &other, 0.0f, false},
                 {"an oil spill", &oil, 0.0f, false},
                 {"a track object at 0.49", &mover, 0.49f, false},
                 {"a track object at 0.5", &mover, 0.5f, true}};
    float x = 0.0f;
    for (const auto& entry : cases)
    {
        x += 10.0f;
        ExplodingBarrel& barrel =
            Place<ExplodingBarrel>("exploding_barrel", CreateTranslationMatrix(x, 0, 10));
        // No step runs between setting the speed and the collision, so friction and damping cannot
        // lower 0.5 below the limit.
        mover.GetBody()->SetLinearVelocity(Vector3(entry.speed, 0, 0));
        barrel.OnCollide(*entry.other);
        EXPECT_EQ(entry.explodes, barrel.IsExploded()) << entry.what;
    }
    mover.GetBody()->SetLinearVelocity(Vector3());
}

TEST_F(Explodables, DebrisFlyingIntoABarrelNeitherMovesNorSetsItOff)
{
    ExplodingBarrel& barrel = Place<ExplodingBarrel>("exploding_barrel", CreateTranslationMatrix(0, 0, -10));
    mRace->Step();
    const Matrix4 placed = barrel.GetBody()->GetTransform();
    Vantorra::FlyingDebrisDefinition piece;
    piece.transform = CreateTranslationMatrix(-3, 0.45f, -10);
    piece.size = Vector3(0.5f, 0.5f, 0.5f);
    auto* debris = new Vantorra::FlyingDebrisEntity(mRace->world, piece);
    mRace->manager->AddEntity(debris);
    debris->SetLinearVelocity(Vector3(30, 0, 0));
    // The entity step, the physics step and the update are called separately here so that the
    // checks can sit between the first two. After the physics step the barrel may be displaced for
    // a moment, and checking there could fail although the pin works.
    for (int step = 0; step < 30; ++step)
    {
        // The world may push the barrel within a step; its own step puts it back before the next one.
        mRace->manager->Simulate();
        for (int element = 0; element < 16; ++element)
        {
            ASSERT_EQ(placed.m[element], barrel.GetBody()->GetTransform().m[element]) << step;
        }
        ASSERT_EQ(0.0f, Moravel::Math::Length(barrel.GetLinearVelocity())) << step;
        mRace->world.Simulate();
        mRace->manager->Update(0.01f);
    }
    EXPECT_FALSE(barrel.IsExploded());
    // Element 12 is the x position. Unhindered, 30 steps of 10 ms at 30 units/s would carry the
    // debris 9 units, from -3 to 6, so a negative x proves that it met the barrel.
    EXPECT_LT(debris->GetBody().GetTransform().m[12], 0.0f) << "the debris bounced off the barrel";
}

TEST_F(Explodables, TheRestartPutsEveryExplodableBackIntact)
{
    ExplodingBarrel& barrel = Place<ExplodingBarrel>("exploding_barrel", CreateTranslationMatrix(0, 0, -4));
    ExplodableEntity& tnt = Place<ExplodableEntity>("stick_of_tnt", CreateTranslationMatrix(20, 0, 0));
    ExplodableEntity& bomb = Place<ExplodableEntity>("nuclear_bomb", CreateTranslationMatrix(-20, 0, 0));
    // The barrel is set off by the car and the other two by a direct call. They stand 20 units to
    // either side, so neither the barrel's chain nor its blast can reach them first.
    ASSERT_TRUE(DriveInto(barrel));
    tnt.Explode();
    bomb.Explode();
    EXPECT_EQ(3u, Count(Vantorra::ExplosionEntity::kEntityType));

    mTrack->ResetTrackObjects();
    EXPECT_EQ(0u, Count(Vantorra::ExplosionEntity::kEntityType));
    // The cast gives the braced list a single element type; without it the mix of ExplodingBarrel
    // and ExplodableEntity pointers would not compile.
    for (const ExplodableEntity* object : {static_cast<ExplodableEntity*>(&barrel), &tnt, &bomb})
    {
        EXPECT_FALSE(object->IsExploded());
        EXPECT_TRUE(object->GetGraphic().IsVisible());
        EXPECT_FALSE(object->GetBrokenModel().IsVisible());
        EXPECT_TRUE(object->IsCollidable());
        EXPECT_TRUE(object->GetBody()->IsAddedToWorld());
    }
    // The barrel went off on the last step of DriveInto, so its 500 ms timer was still running at
    // the restart. Zero shows that the pending chain is cancelled and cannot carry over into the
    // next attempt.
    EXPECT_TRUE(barrel.GetChainTimer().IsZero());
}

} // namespace
