/*
 * Steers a car round a circuit by setting throttle and steering on its controller once per Drive
 * call. Drive picks a target edge, from the transponder when that is valid and otherwise from the
 * stored index, then compares directions by dot product to choose a steering side and a throttle.
 * The target index is the only state kept between calls. Tracks that are not circuits are
 * reported, but the calculation still goes on.
 */
#include "corsaline/drivers/racecar_driver.h"

#include "corsaline/racecar_controller_interface.h"
#include "corsaline/racecar_interface.h"
#include "corsaline/racetrack.h"
#include "corsaline/transponder.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_matrix.h"

#include <cmath>

namespace Corsaline
{

using Moravel::Math::Length;
using Moravel::Math::Normalized;
using Moravel::Math::Row;
using Moravel::Math::Vector3;

namespace
{

const std::size_t kTargetLookAhead = 2;
const std::size_t kThrottleLookAhead = 4;
const float kArrivalRadius = 5.0f;
// The cosine of about 0.8 degrees; within that angle the steering stays at 0.
const float kAligned = 0.9999f;
const float kDefaultThrottle = 0.6f;
const float kBendStart = 0.9f;
const float kStraight = 0.99f;
// This is kStraight minus kBendStart, so the three must be changed together or the throttle will
// jump at the ends of the blend.
const float kCurveSpan = 0.09000003f;
const float kBendThrottle = 0.5f;
const float kStraightThrottle = 1.0f;

void ReportIfNotCircuit(const Racetrack& racetrack, const char* message)
{
    if (!racetrack.IsCircuit())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "%s", message);
    }
}

} // namespace

RacecarDriver::RacecarDriver() : mTargetEdge(0) {}

RacecarDriver::~RacecarDriver() = default;

std::size_t RacecarDriver::GetNextTargetIndex(const Racetrack& racetrack) const
{
    ReportIfNotCircuit(racetrack, "Error: This is not yet implemented for section based racing.");
    return mTargetEdge + 1 < racetrack.GetEdgeCount() ? mTargetEdge + 1 : 0;
}

void RacecarDriver::AdvanceTarget(const Racetrack& racetrack)
{
    mTargetEdge = GetNextTargetIndex(racetrack);
}

const Vector3& RacecarDriver::GetTargetPoint(std::size_t edgeIndex, const Racetrack& racetrack) const
{
    return racetrack.GetEdgePosition(edgeIndex, Racetrack::kRacingLine);
}

void RacecarDriver::Drive(RacecarControllerInterface& controller, const RacecarInterface& racecar,
                          const Racetrack& racetrack, const Transponder& transponder)
{
    // Set first because the early returns below leave these values as the result of the step.
    controller.SetThrottle(kDefaultThrottle);
    controller.SetSteering(0.0f);
    const std::size_t edgeCount = racetrack.GetEdgeCount();
    if (0 == edgeCount)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected to have valid track data.");
        return;
    }
    // The modulo wraps past the finish: with 10 edges, segment 9 gives edge 1. Without a valid
    // transponder the target moves on by arrival instead.
    if (transponder.IsValid())
    {
        mTargetEdge = (transponder.GetSegmentIndex() + kTargetLookAhead) % edgeCount;
    }

    const Moravel::Math::Matrix4& transform = racecar.GetTransform();
    const Vector3 position = Row(transform, 3);
    const Vector3 back = Row(transform, 2);
    const Vector3 target = GetTargetPoint(mTargetEdge, racetrack);
    const Vector3 toTarget = Normalized(target - position);
    if (Length(target - position) < kArrivalRadius)
    {
        AdvanceTarget(racetrack);
        return;
    }

    // Subtracting back adds the nose direction, so the heading lies midway between where the car
    // moves and where it points.
    const Vector3 heading = Normalized(Normalized(racecar.GetLinearVelocity()) - back);
    if (Moravel::Math::DotProduct(toTarget, heading) < kAligned)
    {
        // The horizontal perpendicular of the heading: (0, 0, -1) gives (1, 0, 0). The sign of the
        // dot product with it tells which side the target is on.
        const Vector3 right = Normalized(Vector3(-heading.z, 0.0f, heading.x));
        controller.SetSteering(Moravel::Math::DotProduct(toTarget, right) > 0.0f ? 1.0f : -1.0f);
    }

    ReportIfNotCircuit(racetrack, "Error: Implementation assumes full circuit.");
    const Vector3 ahead = GetTargetPoint((mTargetEdge + kThrottleLookAhead) % edgeCount, racetrack);
    const float straightness = Moravel::Math::DotProduct(-back, Normalized(ahead - position));
    // A straightness of 0.945 is halfway along the blend and gives 0.5 + 0.5 * 0.5 = 0.75; the
    // branches below hold values outside it to 0.5 or 1.
    float throttle =
        kBendThrottle + (straightness - kBendStart) / kCurveSpan * (kStraightThrottle - kBendThrottle);
    if (straightness < kBendStart)
    {
        throttle = kBendThrottle;
    }
    else if (straightness > kStraight)
    {
        throttle = kStraightThrottle;
    }
    controller.SetThrottle(throttle);
}

} // namespace Corsaline
