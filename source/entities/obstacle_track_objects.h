#pragma once

// The track objects that block, topple, break or hurt from below, made from their catalogue type: oil
// spills, plain and timed spike strips, dominoes, moving blockers and single and double plank barriers.

#include "entities/base_track_object_entity.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <memory>
#include <string>

namespace Vantorra
{

// Null for any other type (compared exactly).
std::shared_ptr<BaseTrackObjectEntity> MakeObstacleTrackObject(const std::string& type,
                                                               const Moravel::Math::Matrix4& transform,
                                                               const Moravel::Math::Vector3& offsetCom);

} // namespace Vantorra
