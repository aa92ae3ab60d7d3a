/*
 * Maps a catalogue type name to a newly built hazard by comparing it with one literal after
 * another and stopping at the first match. CreatePhysics is not called here, so the caller
 * receives an entity that has merely been constructed.
 */
#include "entities/armed_track_objects.h"

#include "entities/cannon_entity.h"
#include "entities/explodable_entities.h"
#include "entities/proximity_mine_entity.h"
#include "entities/rocket_entity.h"

namespace Vantorra
{

std::shared_ptr<BaseTrackObjectEntity> MakeArmedTrackObject(const std::string& type,
                                                            const Moravel::Math::Matrix4& transform,
                                                            const Moravel::Math::Vector3& offsetCom)
{
    if ("exploding_barrel" == type)
    {
        return std::make_shared<ExplodingBarrel>(transform, offsetCom);
    }
    if ("stick_of_tnt" == type)
    {
        return std::make_shared<StickOfTntEntity>(transform, offsetCom);
    }
    if ("nuclear_bomb" == type)
    {
        return std::make_shared<NuclearBombEntity>(transform, offsetCom);
    }
    if ("cannon" == type)
    {
        return std::make_shared<CannonEntity>(transform, offsetCom);
    }
    // The type name and the class name differ here. Changing the literal would make catalogue
    // entries of this type fall through to null.
    if ("rocket_base" == type)
    {
        return std::make_shared<RocketLauncherEntity>(transform, offsetCom);
    }
    if ("proximity_mine" == type)
    {
        return std::make_shared<ProximityMineEntity>(transform, offsetCom);
    }
    return nullptr;
}

} // namespace Vantorra
