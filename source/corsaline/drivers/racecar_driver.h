#pragma once

// A simple computer driver for circuits: each step it aims at the racing-line point two edges ahead of the
// car's segment, steers fully toward it unless already aligned, and picks the throttle from how straight
// the course is four edges further on.

#include "moravel/math/mv_vector.h"

#include <cstddef>

namespace Corsaline
{

class RacecarControllerInterface;
class RacecarInterface;
class Racetrack;
class Transponder;

class RacecarDriver
{
public:
    RacecarDriver();
    virtual ~RacecarDriver();

    void Drive(RacecarControllerInterface& controller, const RacecarInterface& racecar,
               const Racetrack& racetrack, const Transponder& transponder);

    std::size_t GetNextTargetIndex(const Racetrack& racetrack) const;
    void AdvanceTarget(const Racetrack& racetrack);
    const Moravel::Math::Vector3& GetTargetPoint(std::size_t edgeIndex, const Racetrack& racetrack) const;
    std::size_t GetTargetIndex() const { return mTargetEdge; }

private:
    std::size_t mTargetEdge;
};

} // namespace Corsaline
