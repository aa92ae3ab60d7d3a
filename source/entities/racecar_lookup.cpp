/*
 * Fetches the entities with the racecar's type name from the seeker's manager, then confirms the
 * real class of the front one with a cast before handing it out.
 */
#include "entities/racecar_lookup.h"

#include "entities/racecar_entity.h"
#include "moravel/core/mv_error_report.h"
#include "ostrel/ot_entity_manager.h"

#include <list>

namespace Vantorra
{

RacecarEntity* FindSingleRacecar(const Ostrel::Game::Entity& seeker)
{
    std::list<Ostrel::Game::Entity*> racecars;
    if (nullptr != seeker.GetEntityManager())
    {
        racecars = seeker.GetEntityManager()->GetEntitiesByType(RacecarEntity::kEntityType);
    }
    if (1 != racecars.size())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected exactly 1 racecar entity.");
    }
    // The empty test comes first because front() on an empty list is undefined.
    RacecarEntity* racecar = racecars.empty() ? nullptr : dynamic_cast<RacecarEntity*>(racecars.front());
    if (nullptr == racecar)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Expected RacecarEntity to be a RacecarEntity.");
    }
    return racecar;
}

} // namespace Vantorra
