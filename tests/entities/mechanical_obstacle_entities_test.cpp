// Dominoes, moving blockers and plank barriers with the real racecar in a real Bullet world: a blocker
// slides 5 units either side of its rest point along its placement's x axis, a barrier bursts into three or
// four planks and footings when anything but the track touches it, and a domino knocks once per attempt.

#include "entities/domino_entity.h"
#include "entities/flying_debris_entity.h"
#include "entities/moving_blocker_entity.h"
#include "entities/plank_barrier_entity.h"
#include "entities/racecar_scenario.h"
#include "entities/template_entity.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_random_numbers.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

namespace
{

using Moravel::Math::CreateTranslationMatrix;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Vantorra::DominoEntity;
using Vantorra::MovingBlockerEntity;
using Vantorra::PlankBarrierEntity;

// Places obstacles in a running race and checks them by stepping it, by driving the car into them,
// or by calling their methods directly where exact numbers matter. Box and Place turn a size and a
// mass into an obstacle with a body that the race's manager owns. DriveUntil brings the car into
// contact, and SoundsOf then tells how many new sounds the contact started. Tests that loop over
// cases remove each obstacle before the next one takes its spot, or place them apart. The last
// test needs no race and steps its entity by hand.
Vantorra::PhysicsDefinition Box(float mass, const Vector3& size)
{
    Vantorra::PhysicsDefinition physics;
    physics.mass = mass;
    physics.collider.shape = Vantorra::ColliderShape::Box;
    physics.collider.size = size;
    return physics;
}

class MechanicalObstacles : public VantorraTest::RacecarScenarioTest
{
protected:
    void SetUp() override
    {
        RacecarScenarioTest::SetUp();
        StartAt(CreateTranslationMatrix(0, 0.5f, 0), 30);
        Car().mIsStarted = true;
    }

    // The body is created before the manager takes the obstacle, so no race step sees it without
    // one. Ownership passes to the manager, and the reference dies with RemoveEntity.
    template <typename Obstacle>
    Obstacle& Place(std::unique_ptr<Obstacle> obstacle, Vantorra::PhysicsDefinition physics)
    {
        obstacle->CreatePhysics(mRace->world, physics);
        mRace->manager->AddEntity(obstacle.get());
        return *obstacle.release();
    }

    // Full throttle towards -z until the predicate holds; the steps it took, or -1 after the limit.
    template <typename Predicate> int DriveUntil(Predicate done, int limit = 400)
    {
        // The throttle stays on for the whole drive and is cleared on both ways out, so later
        // steps run without it.
        Driver().throttle = 1.0f;
        for (int step = 1; step <= limit; ++step)
        {
            mRace->Step();
            // Asked only after a step, so success returns at least 1. Callers therefore assert
            // that the result is above 0, which the -1 of a timeout fails.
            if (done())
            {
                Driver().throttle = 0.0f;
                return step;
            }
        }
        Driver().throttle = 0.0f;
        return -1;
    }

    // How many times the sound file of an event was started since the last call.
    size_t SoundsOf(const std::string& event)
    {
        const Moravel::Audio::AudioHandle handle =
            Moravel::Audio::theAudioManager.CreateSoundFromFile("data/audio/" + event + ".wav", false);
        size_t count = 0;
        for (const auto& sound : mRace->audio->GetOneOffs())
        {
            // A channel goes into mHeard only when the handle matches, because && stops early.
            // Asking for one event therefore does not use up the sounds of another.
            count += (sound.GetHandle() == handle && mHeard.insert(sound.GetChannel()).second) ? 1 : 0;
        }
        Moravel::Audio::theAudioManager.DestroySound(handle);
        return count;
    }

    // Channels already counted. It is kept for the whole test, so a sound from one round of a loop
    // is not counted again in the next.
    std::set<Moravel::Core::uint32> mHeard;
};

TEST_F(MechanicalObstacles, BlockerSlidesFiveUnitsEitherSideAlongItsPlacementAxis)
{
    const struct
    {
        const char* placement;
        // The length of the placement's x axis, which scales the travel: 2 makes the blocker swing
        // 10 units each way instead of 5.
        float axisLength;
    } cases[] = {{"identity", 1.0f}, {"first row of length 2", 2.0f}};
    for (const auto& entry : cases)
    {
        Matrix4 placement = CreateTranslationMatrix(20.0f, 0.0f, -30.0f);
        // Elements 0 to 2 are the x axis in the world; stretching the first keeps its direction.
        placement.m[0] = entry.axisLength;
        Vantorra::PhysicsDefinition physics;
        physics.collider.shape = Vantorra::ColliderShape::Mesh;
        physics.collider.file = "data/track_objects/blocker_collision.msh";
        const Vector3 offset(0.0f, 0.7f, 0.0f);
        MovingBlockerEntity& blocker =
            Place(std::make_unique<MovingBlockerEntity>(placement, offset), physics);
        ASSERT_NE(nullptr, blocker.GetBody()) << entry.placement;

        float lowest = 1e9f;
        float highest = -1e9f;
        // The phase grows by 0.01 per step, so 700 steps reach 7.0, just over one full turn of
        // 6.28. Both ends are passed, near steps 157 and 471.
        for (int step = 1; step <= 700; ++step)
        {
            mRace->Step();
            const Matrix4 body = blocker.GetBody()->GetTransform();
            const float x = body.m[12] - 20.0f;
            lowest = std::min(lowest, x);
            highest = std::max(highest, x);
            // The travel is a sine of the phase: at step 157 it is 5 * sin(1.57), about 5, or
            // about 10 with the doubled axis.
            ASSERT_NEAR(5.0f * entry.axisLength * std::sin(0.01f * step), x, 1e-3f)
                << entry.placement << " " << step;
            ASSERT_NEAR(0.7f, body.m[13], 1e-4f) << "the offset goes along the world's y";
            ASSERT_NEAR(-30.0f, body.m[14], 1e-4f);
        }
        EXPECT_NEAR(-5.0f * entry.axisLength, lowest, 1e-3f) << entry.placement;
        EXPECT_NEAR(5.0f * entry.axisLength, highest, 1e-3f) << entry.placement;
        if (1.0f == entry.axisLength)
        {
            // The block itself moved, not only its transform: a probe finds it where it is now and not on
            // the other side of its rest point.
            const float now = blocker.GetBody()->GetTransform().m[12];
            // Sweeps a small sphere straight down from y = 3 to y = 1 at the given x, so it
            // reports a hit only where the block's collision shape stands.
            const auto probe = [&](float x) {
                return mRace->world.SweepSphereTest(
                    {Vector3(x, 3.0f, -30.0f), Vector3(x, 1.0f, -30.0f), 0.1f});
            };
            EXPECT_TRUE(probe(now));
            // 40 - now mirrors the position about the rest point at 20. After 700 steps the block
            // is near 23.3, so this probes near 16.7.
            EXPECT_FALSE(probe(40.0f - now));
        }

        blocker.Reset();
        EXPECT_EQ(0.0f, blocker.GetPhase());
        mRace->Step();
        // One step after the reset the travel is 5 * sin(0.01), about 0.05 times the axis length.
        EXPECT_NEAR(20.0f + 0.05f * entry.axisLength, blocker.GetBody()->GetTransform().m[12], 1e-3f)
            << "back at rest, one step along";
        // The second case uses the same spot, so the first blocker has to go.
        mRace->manager->RemoveEntity(&blocker);
    }
}

TEST_F(MechanicalObstacles, BlockerTurnsByRightAnglesDrawnAtLoad)
{
    std::set<std::vector<int>> orientations;
    for (Moravel::Core::uint32 seed = 1; seed <= 40; ++seed)
    {
        // A fixed seed makes each turn repeatable, and the failure messages name it.
        Moravel::Math::SeedRandom(seed);
        const Matrix4 turn = MovingBlockerEntity::CreateRandomRightAngleRotation();
        std::vector<int> rounded;
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                const float value = turn(row, column);
                // A turn by right angles has only 0, 1 and -1 as entries, so each value must
                // already be whole before it is rounded for the set.
                ASSERT_NEAR(std::round(value), value, 1e-6f) << seed;
                rounded.push_back(static_cast<int>(std::round(value)));
            }
            // Row 3 is the translation, which a pure turn leaves at zero.
            EXPECT_EQ(0.0f, turn(3, row));
        }
        // A proper rotation: determinant +1.
        const auto& r = rounded;
        // A determinant of -1 would mean that the block is mirrored.
        EXPECT_EQ(1, r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                         r[2] * (r[3] * r[7] - r[4] * r[6]))
            << seed;
        orientations.insert(rounded);
    }
    // Right angles allow 24 orientations in all. One angle shared by all three axes could give no
    // more than 4, so more than 8 rules that out.
    EXPECT_GT(orientations.size(), 8u) << "the three angles are drawn independently";

    // The turn is in the block's own frame: the position stays, the travel follows the unturned placement.
    Moravel::Math::SeedRandom(7u);
    const Matrix4 expectedTurn = MovingBlockerEntity::CreateRandomRightAngleRotation();
    // Seeding again makes the constructor draw the same numbers as the call above. Nothing else
    // may draw in between.
    Moravel::Math::SeedRandom(7u);
    const MovingBlockerEntity blocker(CreateTranslationMatrix(1.0f, 2.0f, 3.0f), Vector3());
    Matrix4 expectedSpawn = expectedTurn;
    // The position is written over the turn and not multiplied with it, just as the blocker must
    // keep its placement's position.
    expectedSpawn.m[12] = 1.0f;
    expectedSpawn.m[13] = 2.0f;
    expectedSpawn.m[14] = 3.0f;
    EXPECT_EQ(expectedSpawn, blocker.GetSpawnTransform());
    EXPECT_EQ(expectedSpawn, blocker.GetTransform());
    // The axis comes from the placement, whose x axis is (1, 0, 0), and not from the random turn.
    EXPECT_EQ(Vector3(1.0f, 0.0f, 0.0f), blocker.GetAxis());
}

TEST_F(MechanicalObstacles, BarriersBreakIntoThreeOrFourPiecesWhenTheCarHitsThem)
{
    const struct
    {
        int kind;
        size_t pieces;
    } cases[] = {{PlankBarrierEntity::kSingle, 3}, {PlankBarrierEntity::kDouble, 4}};
    for (const auto& entry : cases)
    {
        // The previous round left the car at the wreck, so each round begins with a new start.
        StartAt(CreateTranslationMatrix(0, 0.5f, 0), 30);
        Car().mIsStarted = true;
        // Half of the box height of 0.9, so the barrier's underside stands on the floor at y = 0.
        const Vector3 offset(0.0f, 0.45f, 0.0f);
        PlankBarrierEntity& barrier =
            Place(std::make_unique<PlankBarrierEntity>(CreateTranslationMatrix(0.0f, 0.0f, -8.0f), offset,
                                                       entry.kind),
                  Box(20.0f, Vector3(2.0f, 0.9f, 0.8f)));
        barrier.SetCatalogueValues("", 1, 400);
        barrier.GetGraphic().SetVisible(true);
        // Contact with the floor over these steps must not break it; only then does the car drive
        // off.
        mRace->Step(20);
        EXPECT_FALSE(barrier.IsBroken()) << "resting on the floor only";
        ASSERT_EQ(0u, mRace->DebrisCount());

        ASSERT_LT(0, DriveUntil([&] { return barrier.IsBroken(); })) << entry.kind;
        EXPECT_EQ(entry.pieces, mRace->DebrisCount()) << entry.kind;
        EXPECT_EQ(1u, SoundsOf("contact_barrier"));
        EXPECT_FALSE(barrier.GetGraphic().IsVisible());
        // The body still exists but is out of the world, so the car can no longer run into it.
        EXPECT_FALSE(barrier.GetBody()->IsAddedToWorld());
        EXPECT_FALSE(barrier.IsCollidable());
        EXPECT_TRUE(barrier.IsPenaltyApplied());
        mRace->Step(30);
        EXPECT_EQ(entry.pieces, mRace->DebrisCount()) << "broken once per attempt";

        // The restart: the car removes every piece, the track puts the barrier back.
        Car().ResetRacecar(CreateTranslationMatrix(0, 0.5f, 0));
        // Reset must undo each of the changes checked above. The step after it shows that the
        // barrier, back on the floor, does not break again by itself.
        barrier.Reset();
        mRace->Step();
        EXPECT_EQ(0u, mRace->DebrisCount());
        EXPECT_FALSE(barrier.IsBroken());
        EXPECT_TRUE(barrier.GetGraphic().IsVisible());
        EXPECT_TRUE(barrier.GetBody()->IsAddedToWorld());
        EXPECT_TRUE(barrier.IsCollidable());
        // The next kind is placed at the same spot.
        mRace->manager->RemoveEntity(&barrier);
    }
}

TEST_F(MechanicalObstacles, BarrierPiecesFlyOutwardsAndUpFromTheirPlaces)
{
    Matrix4 placement = CreateTranslationMatrix(30.0f, 0.0f, 10.0f);
    // Turned a quarter about y: the pieces stand turned, their launch ignores the turn.
    placement.m[0] = 0.0f;
    // Local x now points along world -z and local z along world x, so a local offset (x, y, z)
    // becomes (z, y, -x) in the world.
    placement.m[2] = -1.0f;
    placement.m[8] = 1.0f;
    placement.m[10] = 0.0f;
    PlankBarrierEntity& barrier =
        Place(std::make_unique<PlankBarrierEntity>(placement, Vector3(0.0f, 0.45f, 0.0f),
                                                   PlankBarrierEntity::kDouble),
              Box(30.0f, Vector3(2.0f, 0.9f, 0.8f)));
    mRace->Step();
    // Called directly and read back before the next step, so gravity has not yet changed the
    // launch velocities.
    barrier.BreakApart();
    const std::list<Ostrel::Game::Entity*> pieces = mRace->manager->GetEntitiesByType("FlyingDebrisEntity");
    ASSERT_EQ(4u, pieces.size());
    const std::vector<PlankBarrierEntity::Piece>& table =
        PlankBarrierEntity::GetPieces(PlankBarrierEntity::kDouble);
    size_t index = 0;
    for (Ostrel::Game::Entity* entity : pieces)
    {
        const auto& debris = dynamic_cast<const Vantorra::FlyingDebrisEntity&>(*entity);
        // Pairs each piece with its table row by order alone, so the pieces must be listed in the
        // order of the table. The index is already raised when it is printed, so messages count
        // from 1.
        const PlankBarrierEntity::Piece& piece = table[index++];
        const Vector3 local = piece.position;
        const float length = std::sqrt(local.x * local.x + local.y * local.y + local.z * local.z);
        // The direction from the barrier's centre is stretched to a length of 4 and then 2 is
        // added upwards: a piece at local (1, 0, 0) would start at (4, 2, 0). A table position at
        // the origin would have no direction and would divide by zero.
        const Vector3 expected = local * (4.0f / length) + Vector3(0.0f, 2.0f, 0.0f);
        const Vector3 velocity = debris.GetBody().GetLinearVelocity();
        EXPECT_NEAR(expected.x, velocity.x, 1e-4f) << index;
        EXPECT_NEAR(expected.y, velocity.y, 1e-4f) << index;
        EXPECT_NEAR(expected.z, velocity.z, 1e-4f) << index;
        // Placed at the piece's spot in the frame of the barrier's body (its centre stands 0.45 up): local x
        // runs along world -z here.
        const Matrix4& start = debris.GetStartTransform();
        EXPECT_NEAR(30.0f + local.z, start.m[12], 1e-3f) << index;
        EXPECT_NEAR(0.45f + local.y, start.m[13], 1e-3f) << index;
        EXPECT_NEAR(10.0f - local.x, start.m[14], 1e-3f) << index;
        // Element 2 is the z part of the local x axis; -1 shows that the piece took over the
        // barrier's quarter turn.
        EXPECT_NEAR(-1.0f, start.m[2], 1e-6f) << index;
    }
}

TEST_F(MechanicalObstacles, BarrierBreaksOnlyWhenPushedFasterThanHalfAUnitPerSecond)
{
    const struct
    {
        float speed;
        bool breaks;
    } cases[] = {{0.49f, false}, {0.51f, true}};
    float x = -30.0f;
    for (const auto& entry : cases)
    {
        PlankBarrierEntity& barrier = Place(
            std::make_unique<PlankBarrierEntity>(CreateTranslationMatrix(x, 0.0f, 10.0f),
                                                 Vector3(0.0f, 0.45f, 0.0f), PlankBarrierEntity::kSingle),
            Box(20.0f, Vector3(2.0f, 0.9f, 0.8f)));
        // Moves the next barrier 10 units along, since the first one stays in the world.
        x += 10.0f;
        mRace->Step(10);
        // Woken first, as a body at rest may have been put to sleep during the settling steps.
        barrier.GetBody()->SetSleeping(false);
        barrier.GetBody()->SetLinearVelocity(Vector3(0.0f, 0.0f, entry.speed));
        // The barrier is simulated without a world step, so friction cannot slow it and it judges
        // exactly the speed set above.
        barrier.Simulate();
        EXPECT_EQ(entry.breaks, barrier.IsBroken()) << entry.speed;
    }
}

TEST_F(MechanicalObstacles, BrokenBarriersLeaveNothingInTheWorld)
{
    const size_t listedBefore = mRace->world.GetListedObjects().size();
    const int bulletBefore = mRace->world.GetDynamicsWorld()->getNumCollisionObjects();
    PlankBarrierEntity& barrier =
        Place(std::make_unique<PlankBarrierEntity>(CreateTranslationMatrix(0.0f, 0.0f, 20.0f),
                                                   Vector3(0.0f, 0.45f, 0.0f), PlankBarrierEntity::kDouble),
              Box(30.0f, Vector3(2.0f, 0.9f, 0.8f)));
    barrier.BreakApart();
    // A broken barrier stays listed although its body has left Bullet: five more objects are
    // listed, but only the four pieces are added to the Bullet count.
    EXPECT_EQ(listedBefore + 1 + 4, mRace->world.GetListedObjects().size());
    EXPECT_EQ(bulletBefore + 4, mRace->world.GetDynamicsWorld()->getNumCollisionObjects())
        << "the barrier is out";
    mRace->manager->RemoveEntitiesOfType(Vantorra::FlyingDebrisEntity::kEntityType);
    mRace->manager->RemoveEntity(&barrier);
    EXPECT_EQ(listedBefore, mRace->world.GetListedObjects().size());
    EXPECT_EQ(bulletBefore, mRace->world.GetDynamicsWorld()->getNumCollisionObjects());

    // A scene that deletes its world before its entities: the pieces and the barrier must not reach back
    // into the freed world when they go.
    auto world = std::make_unique<Physics::BulletPhysicalWorld>();
    world->CreateWorld(VantorraTest::FlatFloor(50.0f));
    // Declared after the world, so if the assertion below ends the test early, the entities still
    // go before the world does.
    Ostrel::Game::EntityManager manager;
    auto single = std::make_unique<PlankBarrierEntity>(Matrix4(), Vector3(0.0f, 0.45f, 0.0f),
                                                       PlankBarrierEntity::kSingle);
    Vantorra::PhysicsDefinition physics = Box(20.0f, Vector3(2.0f, 0.9f, 0.8f));
    single->CreatePhysics(*world, physics);
    manager.AddEntity(single.release());
    manager.Simulate();
    world->Simulate();
    dynamic_cast<PlankBarrierEntity&>(*manager.GetEntitiesByType("PlankBarrierEntity").front()).BreakApart();
    // The pieces are found in this local manager, so they follow the barrier's own manager and not
    // the race's.
    ASSERT_EQ(3u, manager.GetEntitiesByType("FlyingDebrisEntity").size());
    world->Simulate();
    // The world goes while the barrier and its three pieces are alive; removing them on the next
    // line must work without it.
    world.reset();
    manager.RemoveAllEntities();
    EXPECT_TRUE(manager.GetAllEntities().empty());
}

TEST_F(MechanicalObstacles, DominoToppledByTheCarKnocksOncePerAttempt)
{
    // The offset of 0.6 is half the height of 1.2, so the domino stands upright on the floor, 7
    // units ahead of the car.
    DominoEntity& domino = Place(
        std::make_unique<DominoEntity>(CreateTranslationMatrix(0.0f, 0.0f, -7.0f), Vector3(0.0f, 0.6f, 0.0f)),
        Box(15.0f, Vector3(0.6f, 1.2f, 0.16f)));
    mRace->Step(50);
    EXPECT_EQ(0u, SoundsOf("contact_domino")) << "standing on the track makes no sound";
    EXPECT_FALSE(domino.IsKnockPlayed());

    ASSERT_LT(0, DriveUntil([&] { return domino.IsKnockPlayed(); }));
    // Gives the domino time to fall and touch the track or the car again; the count must still be
    // one.
    mRace->Step(100);
    EXPECT_EQ(1u, SoundsOf("contact_domino"));
    // Element 5 is the height of the domino's up axis: 1 when upright and the cosine of the tilt
    // otherwise, so less than 0.5 means more than 60 degrees.
    EXPECT_LT(domino.GetTransform().m[5], 0.5f) << "toppled: its up axis leans over";

    // More contacts in the same attempt stay silent; the reset lets it knock again.
    domino.OnCollide(Car());
    EXPECT_EQ(0u, SoundsOf("contact_domino"));
    domino.Reset();
    EXPECT_FALSE(domino.IsKnockPlayed());
    // A plain entity with the track's type name stands in for the track, since the domino tells it
    // apart by type. Such a contact must not use up the attempt's one knock.
    Ostrel::Game::Entity track("RacetrackEntity");
    domino.OnCollide(track);
    EXPECT_FALSE(domino.IsKnockPlayed());
    // Another domino does count, so a falling row is heard piece by piece.
    Ostrel::Game::Entity other("DominoEntity");
    domino.OnCollide(other);
    EXPECT_TRUE(domino.IsKnockPlayed());
    EXPECT_EQ(1u, SoundsOf("contact_domino"));
}

// A full turn takes 200 steps of 10 ms, which is 1.8 degrees per step, so 50 steps make a right
// angle.
TEST(TemplateEntity, TurnsOnceAboutYEveryTwoSeconds)
{
    Vantorra::TemplateEntity entity;
    entity.SetTransform(CreateTranslationMatrix(1.0f, 2.0f, 3.0f));
    for (int step = 0; step < 50; ++step)
    {
        entity.OnSimulate();
    }
    const Matrix4 quarter = entity.GetTransform();
    EXPECT_NEAR(0.0f, quarter.m[0], 1e-4f);
    EXPECT_NEAR(-1.0f, quarter.m[2], 1e-4f);
    EXPECT_NEAR(1.0f, quarter.m[8], 1e-4f);
    // The turn is about the entity's own position, which must not drift.
    EXPECT_EQ(Vector3(1.0f, 2.0f, 3.0f), entity.GetPosition());
    for (int step = 0; step < 150; ++step)
    {
        entity.OnSimulate();
    }
    // The checks below read the graphic, which gets the entity's transform in OnUpdate.
    entity.OnUpdate(0.01f);
    EXPECT_NEAR(1.0f, entity.GetGraphic().GetTransform().m[0], 1e-4f) << "a full turn after 200 steps";
    EXPECT_NEAR(0.0f, entity.GetGraphic().GetTransform().m[2], 1e-4f);
}

} // namespace
