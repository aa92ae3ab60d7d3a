#pragma once

// How the explosive and shooting track objects find the one racecar of the race: by its type name in the
// entity manager they live in.

namespace Ostrel
{
namespace Game
{
class Entity;
}
} // namespace Ostrel

namespace Vantorra
{

class RacecarEntity;

// The racecar in the seeker's entity manager. Anything but exactly one entity of the type "RacecarEntity"
// is reported (the first is used); without a real RacecarEntity that is reported too and null is returned,
// so the caller applies no damage.
RacecarEntity* FindSingleRacecar(const Ostrel::Game::Entity& seeker);

} // namespace Vantorra
