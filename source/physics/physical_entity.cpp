/*
 * Forwards a reported contact to the entity's own collision hook, passing the other entity along.
 */
#include "physics/physical_entity.h"

namespace Physics
{

PhysicalEntity::PhysicalEntity(const std::string& entityType) : Entity(entityType) {}

PhysicalEntity::~PhysicalEntity() {}

void PhysicalEntity::DispatchCollision(Ostrel::Game::Entity& other)
{
    OnCollide(other);
}

} // namespace Physics
