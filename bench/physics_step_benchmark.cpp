// One fixed step of the physical world holding the racecar and 300 dynamic boxes (each tagged with a
// collidable entity, so contacts are collected and dispatched), next to a bare Bullet world holding the
// same bodies and stepped directly, in the same run. The boxes drop in a grid onto the ground around the
// car and pile up, so most steps are full of contacts. Prints the median step time of each and the ratio.
//
//     build/release/bench/bench_physics_step [rounds]

#include "bench_timing.h"
#include "physics/dynamic_objects.h"
#include "physics/physical_entity.h"
#include "physics/physical_world.h"
#include "physics/static_objects.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using VantorraBench::Median;

const int kBoxCount = 300;
const int kSteps = 300;
const float kBoxSide = 0.5f;

struct Placement
{
    float x;
    float y;
    float z;
};

// Ten by ten boxes in three layers around the car, which sits at the origin in a clearing.
std::vector<Placement> BoxPlacements()
{
    std::vector<Placement> placements;
    for (int index = 0; index < kBoxCount; ++index)
    {
        const int column = index % 10;
        const int row = (index / 10) % 10;
        const int layer = index / 100;
        placements.push_back(
            {(column - 4.5f) * 0.8f + 0.1f * layer, 1.0f + layer * 0.7f, (row - 4.5f) * 0.8f + 5.0f});
    }
    return placements;
}

class Crate : public Physics::PhysicalEntity
{
public:
    explicit Crate(const char* type) : PhysicalEntity(type) { SetCollidable(true); }
    void OnCollide(Ostrel::Game::Entity& /*other*/) override { ++contacts; }
    long contacts = 0;
};

// The game's side: the physical world with its racecar, ground and managed boxes.
class GameWorld
{
public:
    GameWorld() : mCarEntity("RacecarEntity"), mGroundEntity("RacetrackEntity")
    {
        mWorld.CreateWorld(Physics::CollisionMesh());
        mGround.reset(new Physics::StaticBox(200.0f, 1.0f, 200.0f));
        mGround->SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, -0.5f, 0.0f));
        mGround->SetEntity(&mGroundEntity);
        mWorld.AddUnmanagedObject(mGround.get());
        for (const Placement& place : BoxPlacements())
        {
            mCrates.emplace_back(new Crate("Crate"));
            Physics::DynamicBox* box = new Physics::DynamicBox(5.0f, kBoxSide, kBoxSide, kBoxSide);
            box->SetTransform(Moravel::Math::CreateTranslationMatrix(place.x, place.y, place.z));
            box->SetEntity(mCrates.back().get());
            mWorld.AddManagedObject(box);
        }
        Physics::PhysicalRacecarInterface& car = mWorld.GetRacecar(0);
        car.SetAddedToWorld(true);
        car.SetEntity(&mCarEntity);
        car.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 0.3f, 0.0f));
    }
    ~GameWorld() { mWorld.DestroyWorld(); }

    void Step()
    {
        mWorld.GetRacecar(0).Simulate();
        mWorld.Simulate();
    }

    // Every OnCollide the world made, to show that the dispatch was part of the work.
    long ContactsTold() const
    {
        long told = mCarEntity.contacts + mGroundEntity.contacts;
        for (const std::unique_ptr<Crate>& crate : mCrates)
        {
            told += crate->contacts;
        }
        return told;
    }

private:
    Physics::BulletPhysicalWorld mWorld;
    Crate mCarEntity;
    Crate mGroundEntity;
    std::unique_ptr<Physics::StaticBox> mGround;
    std::vector<std::unique_ptr<Crate>> mCrates;
};

// The reference: a Bullet world made as the physical world makes its own, with the same bodies, stepped by
// hand; the car's vehicle is updated once more after the step, as the game's world does.
class BareWorld
{
public:
    BareWorld()
    {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 4096;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 4096;
        info.m_useEpaPenetrationAlgorithm = 1;
        mConfiguration.reset(new btDefaultCollisionConfiguration(info));
        mDispatcher.reset(new btCollisionDispatcher(mConfiguration.get()));
        mBroadphase.reset(new btDbvtBroadphase());
        mSolver.reset(new btSequentialImpulseConstraintSolver());
        mWorld.reset(new btDiscreteDynamicsWorld(mDispatcher.get(), mBroadphase.get(), mSolver.get(),
                                                 mConfiguration.get()));
        mWorld->setGravity(btVector3(0, -15, 0));

        mGroundShape.reset(new btBoxShape(btVector3(100.0f, 0.5f, 100.0f)));
        AddBody(0.0f, *mGroundShape, btVector3(0, -0.5f, 0));
        mBoxShape.reset(new btBoxShape(btVector3(kBoxSide / 2, kBoxSide / 2, kBoxSide / 2)));
        for (const Placement& place : BoxPlacements())
        {
            AddBody(5.0f, *mBoxShape, btVector3(place.x, place.y, place.z));
        }
        mCar.BuildVehicle(mWorld.get());
        mCar.SetAddedToWorld(true);
        mCar.SetTransform(Moravel::Math::CreateTranslationMatrix(0.0f, 0.3f, 0.0f));
    }

    ~BareWorld()
    {
        mCar.ReleaseVehicle();
        for (size_t index = mBodies.size(); index > 0; --index)
        {
            mWorld->removeRigidBody(mBodies[index - 1].get());
        }
    }

    void Step()
    {
        mWorld->stepSimulation(0.01f, 1, 0.01f);
        mCar.GetVehicle()->updateAction(mWorld.get(), 0.01f);
    }

private:
    void AddBody(float mass, btBoxShape& shape, const btVector3& position)
    {
        btVector3 inertia(0, 0, 0);
        if (mass != 0.0f)
        {
            shape.calculateLocalInertia(mass, inertia);
        }
        mStates.emplace_back(new btDefaultMotionState());
        btRigidBody::btRigidBodyConstructionInfo info(mass, mStates.back().get(), &shape, inertia);
        mBodies.emplace_back(new btRigidBody(info));
        mBodies.back()->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), position));
        mWorld->addRigidBody(mBodies.back().get());
    }

    std::unique_ptr<btDefaultCollisionConfiguration> mConfiguration;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btDbvtBroadphase> mBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
    std::unique_ptr<btDiscreteDynamicsWorld> mWorld;
    std::unique_ptr<btBoxShape> mGroundShape;
    std::unique_ptr<btBoxShape> mBoxShape;
    std::vector<std::unique_ptr<btDefaultMotionState>> mStates;
    std::vector<std::unique_ptr<btRigidBody>> mBodies;
    Physics::BulletPhysicalRacecar mCar;
};

template <typename World> double StepMicroseconds(World& world)
{
    const auto start = std::chrono::steady_clock::now();
    world.Step();
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = (argc > 1) ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<double> ours;
    std::vector<double> reference;
    long contacts = 0;
    for (int round = 0; round < rounds; ++round)
    {
        GameWorld game;
        BareWorld bare;
        // Interleaved, so both see the same load on the machine.
        for (int step = 0; step < kSteps; ++step)
        {
            ours.push_back(StepMicroseconds(game));
            reference.push_back(StepMicroseconds(bare));
        }
        contacts += game.ContactsTold();
    }
    const double oursMedian = Median(ours);
    const double referenceMedian = Median(reference);
    std::printf("physics step, racecar + %d boxes, %d steps x %d rounds\n", kBoxCount, kSteps, rounds);
    std::printf("  ours:      %8.1f us (median)\n", oursMedian);
    std::printf("  reference: %8.1f us (median)\n", referenceMedian);
    std::printf("  ratio:     %8.2f\n", oursMedian / referenceMedian);
    std::printf("  contacts told to entities: %ld per step\n",
                contacts / (static_cast<long>(rounds) * kSteps));
    return 0;
}
