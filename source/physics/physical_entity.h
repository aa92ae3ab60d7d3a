#pragma once

// The entity every game object with a physical presence derives from (racecar, racetrack, debris, physical
// track objects). The physical world reports contacts between tagged bodies to it as collisions.

#include "ostrel/ot_entity.h"

#include <string>

namespace Physics
{

class PhysicalEntity : public Ostrel::Game::Entity
{
public:
    explicit PhysicalEntity(const std::string& entityType);
    ~PhysicalEntity() override;

    // Tells this entity it touched the other one: its OnCollide hook.
    void DispatchCollision(Ostrel::Game::Entity& other);
};

} // namespace Physics
