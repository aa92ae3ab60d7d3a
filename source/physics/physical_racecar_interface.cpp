/*
 * Gives the racecar interface its plain defaults: simulating updates the wheels, while debug
 * drawing and taking an entity do nothing until overridden.
 */
#include "physics/physical_racecar_interface.h"

namespace Physics
{

PhysicalRacecarInterface::PhysicalRacecarInterface()
    : RacecarInterface(Moravel::Math::Vector3(0.0f, 0.0f, 0.0f))
{
}

PhysicalRacecarInterface::~PhysicalRacecarInterface() {}

void PhysicalRacecarInterface::Simulate()
{
    UpdateWheels();
}

void PhysicalRacecarInterface::DebugRender() {}

void PhysicalRacecarInterface::SetEntity(Ostrel::Game::Entity* /*entity*/) {}

} // namespace Physics
