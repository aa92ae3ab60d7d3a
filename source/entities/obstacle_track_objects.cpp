/*
 * Turns a catalogue type name into the matching obstacle entity, returned through the common base
 * class. The names are tested one after another, and each branch passes on the placement and,
 * except for oil spills, the centre-of-mass offset.
 */
#include "entities/obstacle_track_objects.h"

#include "entities/domino_entity.h"
#include "entities/floor_hazard_entities.h"
#include "entities/moving_blocker_entity.h"
#include "entities/plank_barrier_entity.h"

namespace Vantorra
{

std::shared_ptr<BaseTrackObjectEntity> MakeObstacleTrackObject(const std::string& type,
                                                               const Moravel::Math::Matrix4& transform,
                                                               const Moravel::Math::Vector3& offsetCom)
{
    if ("oil_spill" == type)
    {
        // An oil spill lies exactly at its placement: the catalogue's offset is not used.
        return std::make_shared<OilSpillEntity>(transform);
    }
    if ("spike_strip" == type || "timed_spike_strip" == type)
    {
        // One class serves both names; the comparison supplies the timed flag, true only for
        // "timed_spike_strip".
        return std::make_shared<SpikeStripEntity>(transform, offsetCom, "timed_spike_strip" == type);
    }
    if ("domino" == type)
    {
        return std::make_shared<DominoEntity>(transform, offsetCom);
    }
    if ("blocker" == type)
    {
        return std::make_shared<MovingBlockerEntity>(transform, offsetCom);
    }
    // Both barrier names build the same class; the kind decides which set of pieces it breaks
    // into.
    if ("plank_barrier_single" == type)
    {
        return std::make_shared<PlankBarrierEntity>(transform, offsetCom, PlankBarrierEntity::kSingle);
    }
    if ("plank_barrier_double" == type)
    {
        return std::make_shared<PlankBarrierEntity>(transform, offsetCom, PlankBarrierEntity::kDouble);
    }
    // An unknown name is signalled by the null result alone, with no error report here.
    return nullptr;
}

} // namespace Vantorra
