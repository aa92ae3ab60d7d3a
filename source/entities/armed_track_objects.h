#pragma once

// The track objects that blow up or shoot, made from their catalogue type: exploding barrels, sticks of
// TNT, nuclear bombs, cannons, rocket launchers and proximity mines.

#include "entities/base_track_object_entity.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <memory>
#include <string>

namespace Vantorra
{

// Null for any other type (compared exactly).
std::shared_ptr<BaseTrackObjectEntity> MakeArmedTrackObject(const std::string& type,
                                                            const Moravel::Math::Matrix4& transform,
                                                            const Moravel::Math::Vector3& offsetCom);

} // namespace Vantorra
