/*
 * Owns a Bullet world with the parts it needs, steps it in fixed time and looks up contacts
 * between two objects. The world keeps plain pointers to the other parts, so it is created last
 * and, by member order, destroyed first.
 */
#include "support/bullet_test_world.h"

#include <gtest/gtest.h>

namespace VantorraTest
{

BulletTestWorld::BulletTestWorld()
    : mConfiguration(new btDefaultCollisionConfiguration()),
      mDispatcher(new btCollisionDispatcher(mConfiguration.get())), mBroadphase(new btDbvtBroadphase()),
      mSolver(new btSequentialImpulseConstraintSolver()),
      mWorld(new btDiscreteDynamicsWorld(mDispatcher.get(), mBroadphase.get(), mSolver.get(),
                                         mConfiguration.get()))
{
    mWorld->setGravity(btVector3(0.0f, -15.0f, 0.0f));
}

BulletTestWorld::~BulletTestWorld()
{
    EXPECT_EQ(0, mWorld->getNumCollisionObjects()) << "objects were left in the Bullet world";
    // Whatever was left is taken out, so the world is torn down without touching it.
    while (mWorld->getNumCollisionObjects() > 0)
    {
        // Takes the front object until none is left, as each removal shrinks the array; the object
        // itself is not deleted.
        mWorld->removeCollisionObject(mWorld->getCollisionObjectArray()[0]);
    }
}

void BulletTestWorld::Step(int steps)
{
    for (int step = 0; step < steps; ++step)
    {
        // Time passed equals the fixed step, with at most one substep, so Step(100) simulates 1 s.
        mWorld->stepSimulation(0.01f, 1, 0.01f);
    }
}

int BulletTestWorld::ContactPoints(const btCollisionObject* first, const btCollisionObject* second) const
{
    for (int index = 0; index < mDispatcher->getNumManifolds(); ++index)
    {
        const btPersistentManifold* manifold = mDispatcher->getManifoldByIndexInternal(index);
        // Either object may be body 0. A manifold without points gives 0, unlike the -1 for no
        // manifold.
        if ((manifold->getBody0() == first && manifold->getBody1() == second) ||
            (manifold->getBody0() == second && manifold->getBody1() == first))
        {
            return manifold->getNumContacts();
        }
    }
    return -1;
}

} // namespace VantorraTest
