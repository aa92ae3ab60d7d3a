/*
 * Calls RacecarDriver::Drive by hand on small made-up tracks and checks the steering, throttle and
 * target index it leaves behind. Each case poses a car with Place, builds a track from a racing
 * line through Circuit, calls Drive and reads the result back from the controller. A valid
 * transponder makes the driver pick its target from the track position, while an invalid one makes
 * it chase the target it has stored, so that index carries over from call to call.
 */
#include "corsaline/drivers/racecar_driver.h"
#include "corsaline/racecar_controller_interface.h"
#include "corsaline/racecar_interface.h"
#include "corsaline/racetrack.h"
#include "corsaline/transponder.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Corsaline::RacecarDriver;
using Corsaline::Racetrack;
using Corsaline::Transponder;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

// Simulate does nothing, so the car's pose changes only through Place.
class StillCar : public Corsaline::RacecarInterface
{
public:
    StillCar() : RacecarInterface(Vector3()) {}
    void Simulate() override {}
};

// A car at (x, 0, z) facing along the horizontal direction (dx, dz).
void Place(StillCar& car, float x, float z, float dx, float dz)
{
    // The direction may have any length except zero, as both components are divided by it.
    const float length = std::sqrt(dx * dx + dz * dz);
    const Vector3 back(-dx / length, 0.0f, -dz / length);
    const Vector3 right(-back.z, 0.0f, back.x);
    car.SetTransform(Matrix4(right.x, 0, right.z, 0, 0, 1, 0, 0, back.x, 0, back.z, 0, x, 0, z, 1));
}

// A circuit whose racing line points are given; the borders sit 5 to either side across +-x.
Racetrack Circuit(const std::vector<Vector3>& line)
{
    Racetrack track;
    for (const Vector3& point : line)
    {
        // The offsets run along x whichever way the line heads, so this suits lines that run
        // mainly along z.
        track.AddEdge(point + Vector3(-9, 0, 0), point + Vector3(-5, 0, 0), point, point + Vector3(5, 0, 0),
                      point + Vector3(9, 0, 0));
    }
    track.MakeCircuit();
    track.FinalizeTrack();
    return track;
}

// Racing line straight down -z every 20 units; edge 6 (four past the target 2) sits at lateral offset
// `sideways`, so the throttle reads the bend.
std::vector<Vector3> LineWithBend(float sideways)
{
    std::vector<Vector3> line;
    for (int i = 0; i < 8; ++i)
    {
        line.push_back(Vector3(i == 6 ? sideways : 0.0f, 0.0f, -20.0f * static_cast<float>(i)));
    }
    return line;
}

TEST(RacecarDriver, SteersTowardTheTargetTwoEdgesAhead)
{
    const Racetrack track = Circuit(LineWithBend(0.0f));
    Transponder transponder;
    transponder.SetValid(true);
    transponder.SetTrackPosition(Moravel::Math::Vector2(0.5f, 0.5f));
    StillCar car;
    Corsaline::NullRacecarController controller;
    RacecarDriver driver;

    Place(car, 0.0f, 0.0f, 0.0f, -1.0f);
    driver.Drive(controller, car, track, transponder);
    EXPECT_EQ(2u, driver.GetTargetIndex());
    // The raw value is compared because centred steering does not read back as exactly 0.
    EXPECT_EQ(32767, controller.GetSteeringValue()) << "straight at the target";
    EXPECT_FLOAT_EQ(1.0f, controller.GetThrottle()) << "a straight course ahead";

    // The target at (0, 0, -40) is only atan(2 / 40), about 2.9 degrees, off the heading, yet full
    // lock is expected.
    Place(car, -2.0f, 0.0f, 0.0f, -1.0f);
    driver.Drive(controller, car, track, transponder);
    EXPECT_FLOAT_EQ(1.0f, controller.GetSteering()) << "target slightly to the right";
    Place(car, 2.0f, 0.0f, 0.0f, -1.0f);
    driver.Drive(controller, car, track, transponder);
    EXPECT_FLOAT_EQ(-1.0f, controller.GetSteering());
}

TEST(RacecarDriver, ThrottleFollowsTheBendFourEdgesFurther)
{
    Transponder transponder;
    transponder.SetValid(true);
    transponder.SetTrackPosition(Moravel::Math::Vector2(0.5f, 0.5f));
    StillCar car;
    Place(car, 0.0f, 0.0f, 0.0f, -1.0f);
    // The point of edge 6 is 120 ahead; c = 120 / sqrt(120^2 + s^2).
    const struct
    {
        float c;
        float throttle;
    } cases[] = {{0.945f, 0.75f}, {0.85f, 0.5f}, {0.995f, 1.0f}};
    for (const auto& entry : cases)
    {
        // Solves the formula above for s: c = 0.85 gives 120 * 0.527 / 0.85, about 74.4 units
        // sideways.
        const float sideways = 120.0f * std::sqrt(1.0f - entry.c * entry.c) / entry.c;
        const Racetrack track = Circuit(LineWithBend(sideways));
        // A new controller and driver for each case keep one bend's result out of the next.
        Corsaline::NullRacecarController controller;
        RacecarDriver driver;
        driver.Drive(controller, car, track, transponder);
        EXPECT_NEAR(entry.throttle, controller.GetThrottle(), 0.01f) << entry.c;
    }
}

TEST(RacecarDriver, ArrivingAdvancesTheTargetAndKeepsDefaults)
{
    const Racetrack track = Circuit(LineWithBend(0.0f));
    Transponder invalid;
    StillCar car;
    Corsaline::NullRacecarController controller;
    RacecarDriver driver;

    // With an invalid transponder the stored target (edge 0, at the origin) is chased; within 5 of it the
    // driver only moves on to the next edge.
    Place(car, 3.0f, 0.0f, 1.0f, 0.0f);
    driver.Drive(controller, car, track, invalid);
    EXPECT_EQ(1u, driver.GetTargetIndex());
    EXPECT_EQ(32767, controller.GetSteeringValue());
    // The tolerance covers one step of the stored byte, 1 / 255 or about 0.004.
    EXPECT_NEAR(0.6f, controller.GetThrottle(), 0.005f);

    Place(car, 0.0f, 0.0f, 0.0f, -1.0f);
    driver.Drive(controller, car, track, invalid);
    EXPECT_EQ(1u, driver.GetTargetIndex()) << "keeps chasing edge 1 20 units away";

    // Without MakeCircuit the track stays open. The driver still holds target 1 from the calls
    // above, the last of these two edges, so AdvanceTarget has no next edge and reports an error.
    Racetrack open;
    open.AddEdge(Vector3(-9, 0, 0), Vector3(-5, 0, 0), Vector3(), Vector3(5, 0, 0), Vector3(9, 0, 0));
    open.AddEdge(Vector3(-9, 0, -20), Vector3(-5, 0, -20), Vector3(0, 0, -20), Vector3(5, 0, -20),
                 Vector3(9, 0, -20));
    open.FinalizeTrack();
    EXPECT_EQ("Error: This is not yet implemented for section based racing.",
              VantorraTest::FirstReportOf([&] { driver.AdvanceTarget(open); }));
}

} // namespace
