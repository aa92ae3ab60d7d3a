#pragma once

// A real Bullet dynamics world for physics tests, built as the game's physical world builds its own (DBVT
// broadphase, default configuration, sequential impulse solver, gravity (0, -15, 0)) and stepped by one
// fixed step of 0.01 s at a time. At the end it checks that every body and ghost was taken out again: a
// test that leaves one behind fails.

#include <btBulletDynamicsCommon.h>
#include <memory>

namespace VantorraTest
{

class BulletTestWorld
{
public:
    BulletTestWorld();
    ~BulletTestWorld();
    BulletTestWorld(const BulletTestWorld&) = delete;
    BulletTestWorld& operator=(const BulletTestWorld&) = delete;

    btDiscreteDynamicsWorld& World() { return *mWorld; }
    int ObjectCount() const { return mWorld->getNumCollisionObjects(); }
    void Step(int steps = 1);
    // Contact points of the manifold between the two objects after the last step; -1 without a manifold.
    int ContactPoints(const btCollisionObject* first, const btCollisionObject* second) const;

private:
    std::unique_ptr<btDefaultCollisionConfiguration> mConfiguration;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btDbvtBroadphase> mBroadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> mSolver;
    std::unique_ptr<btDiscreteDynamicsWorld> mWorld;
};

} // namespace VantorraTest
