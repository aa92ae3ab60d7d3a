/*
 * Keeps what the game has put into a physical world in two kinds of list: the listed pointers,
 * which record the order of arrival, and the owning pointers, which decide what is deleted. Adding
 * fills the lists and then calls the derived world's AddPhysicalObject or AddPhysicalTrigger;
 * destroying calls the matching Remove first and deletes last. Gravity and the values of the
 * contact being dispatched live outside the class, so all worlds of the program share them.
 */
#include "physics/physical_world_interface.h"

#include "moravel/core/mv_error_report.h"

#include <algorithm>

namespace Physics
{

using Moravel::Core::Error::ReportError;
using Moravel::Math::Vector3;

namespace
{

float sGravity = 15.0f;

// One set for the program: every world's dispatch writes them just before each OnCollide.
Vector3 sCollisionNormal;
Vector3 sCollisionForce;
float sCollisionImpulse = 0.0f;

// Removes the first match only and keeps the order of the rest, on which newest-first destruction
// depends. The result tells the Destroy methods whether the item was listed.
template <typename Item> bool Erase(std::vector<Item*>& list, Item& item)
{
    const auto found = std::find(list.begin(), list.end(), &item);
    if (found == list.end())
    {
        return false;
    }
    list.erase(found);
    return true;
}

// Deletes the item when it is among the owned ones.
template <typename Item> void EraseOwned(std::vector<std::unique_ptr<Item>>& owned, Item& item)
{
    // The item is found by address. Erasing its entry runs the destructor, so the reference passed
    // in must not be used afterwards.
    const auto found =
        std::find_if(owned.begin(), owned.end(),
                     [&item](const std::unique_ptr<Item>& entry) { return entry.get() == &item; });
    if (found != owned.end())
    {
        owned.erase(found);
    }
}

} // namespace

PhysicalWorldMembershipInterface::~PhysicalWorldMembershipInterface() {}

void SetGravity(const float& magnitude)
{
    sGravity = magnitude;
}

float GetGravity()
{
    return sGravity;
}

PhysicalWorldInterface::PhysicalWorldInterface() {}

PhysicalWorldInterface::~PhysicalWorldInterface()
{
    // Owned objects go newest first; each leaves the lists as it goes.
    while (!mOwnedObjects.empty())
    {
        // The derived world is already destroyed when this destructor runs, so its
        // RemovePhysicalObject can't be called here and the object is only unlisted. Moving it
        // into a local first means the owned list no longer holds it when it is deleted at the end
        // of the pass.
        std::unique_ptr<PhysicalObject> object = std::move(mOwnedObjects.back());
        mOwnedObjects.pop_back();
        UnlistObject(*object);
    }
    while (!mOwnedTriggers.empty())
    {
        std::unique_ptr<PhysicalTrigger> trigger = std::move(mOwnedTriggers.back());
        mOwnedTriggers.pop_back();
        UnlistTrigger(*trigger);
    }
}

void PhysicalWorldInterface::DebugRender() {}

void PhysicalWorldInterface::AddManagedObject(PhysicalObject* object)
{
    if (nullptr == object)
    {
        ReportError(__FILE__, __LINE__, "Expected physicalObject to be a valid PhysicalObject.");
        return;
    }
    // The object is listed and owned before the derived world sees it. Hand over a given pointer
    // only once: each owning entry would delete it.
    mListedObjects.push_back(object);
    mOwnedObjects.emplace_back(object);
    AddPhysicalObject(*object);
}

void PhysicalWorldInterface::AddUnmanagedObject(PhysicalObject* object)
{
    if (nullptr == object)
    {
        ReportError(__FILE__, __LINE__, "Expected physicalObject to be a valid PhysicalObject.");
        return;
    }
    mListedObjects.push_back(object);
    AddPhysicalObject(*object);
}

void PhysicalWorldInterface::DestroyManagedObject(PhysicalObject* object)
{
    if (nullptr == object)
    {
        ReportError(__FILE__, __LINE__, "Expected physicalObject to be a valid PhysicalObject.");
        return;
    }
    // The object leaves the world while it still exists; deletion comes last. One that was never
    // listed is only removed from the world, and a listed one without an owning entry stays with
    // its caller.
    RemovePhysicalObject(*object);
    if (Erase(mListedObjects, *object))
    {
        EraseOwned(mOwnedObjects, *object);
    }
}

void PhysicalWorldInterface::AddManagedTrigger(PhysicalTrigger* trigger)
{
    if (nullptr == trigger)
    {
        ReportError(__FILE__, __LINE__, "Expected managed physicalTrigger to be a valid PhysicalTrigger.");
        return;
    }
    mListedTriggers.push_back(trigger);
    mOwnedTriggers.emplace_back(trigger);
    AddPhysicalTrigger(*trigger);
}

void PhysicalWorldInterface::AddUnmanagedTrigger(PhysicalTrigger* trigger)
{
    if (nullptr == trigger)
    {
        ReportError(__FILE__, __LINE__, "Expected physicalTrigger to be a valid PhysicalTrigger.");
        return;
    }
    mListedTriggers.push_back(trigger);
    AddPhysicalTrigger(*trigger);
}

void PhysicalWorldInterface::DestroyManagedTrigger(PhysicalTrigger* trigger)
{
    if (nullptr == trigger)
    {
        ReportError(__FILE__, __LINE__, "Expected physicalTrigger to be a valid PhysicalTrigger.");
        return;
    }
    RemovePhysicalTrigger(*trigger);
    if (Erase(mListedTriggers, *trigger))
    {
        EraseOwned(mOwnedTriggers, *trigger);
    }
}

void PhysicalWorldInterface::DestroyAllManagedObjects()
{
    while (!mListedObjects.empty())
    {
        // Each call erases one entry, which is what ends the loop. The pointer is passed by value,
        // so shrinking the list does not disturb it.
        DestroyManagedObject(mListedObjects.back());
    }
}

void PhysicalWorldInterface::DestroyAllManagedTriggers()
{
    while (!mListedTriggers.empty())
    {
        DestroyManagedTrigger(mListedTriggers.back());
    }
}

void PhysicalWorldInterface::UnlistObject(PhysicalObject& object)
{
    // Ownership is not touched and nothing is deleted. An object that isn't listed is ignored.
    Erase(mListedObjects, object);
}

void PhysicalWorldInterface::UnlistTrigger(PhysicalTrigger& trigger)
{
    Erase(mListedTriggers, trigger);
}

Vector3 PhysicalWorldInterface::GetCollisionNormal() const
{
    // Reads no member, so every world returns the same contact, whichever world dispatched it.
    return sCollisionNormal;
}

Vector3 PhysicalWorldInterface::GetCollisionForce() const
{
    return sCollisionForce;
}

float PhysicalWorldInterface::GetCollisionImpulse() const
{
    return sCollisionImpulse;
}

void PhysicalWorldInterface::SetDispatchValues(const Vector3& normal, const Vector3& force, float impulse)
{
    sCollisionNormal = normal;
    sCollisionForce = force;
    sCollisionImpulse = impulse;
}

} // namespace Physics
