// The racetrack's and transponder's tests in the program's built-in test registry ("vantorra --test").
// Each is one static object registered at start-up, in this order.

#include "corsaline/racetrack.h"
#include "corsaline/transponder.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_unit_test.h"

#include <exception>
#include <functional>
#include <vector>

namespace Corsaline
{
namespace
{

using Moravel::Math::Vector2;
using Moravel::Math::Vector3;

// Handed to FailIf as an argument of "%s", so its text is never read as a format.
const char* const kNeverReached =
    "This code should never get reached, an Expected Failure was not triggered.";

// The two-edge test track: 20 wide from x = -10 (left) to x = 10 (right), running from z = 10 to z = -10.
void AddSimpleTrackEdges(Racetrack& racetrack)
{
    // Arguments run from far left to far right with the racing line in the middle. The track heads
    // towards negative z, so across is (x + 10) / 20 and along is (10 - z) / 20; the expected
    // values in these tests follow from that.
    racetrack.AddEdge(Vector3(-15, 0, 15), Vector3(-10, 0, 10), Vector3(0, 0, 10), Vector3(10, 0, 10),
                      Vector3(15, 0, 15));
    racetrack.AddEdge(Vector3(-15, 0, -15), Vector3(-10, 0, -10), Vector3(0, 0, -10), Vector3(10, 0, -10),
                      Vector3(15, 0, -15));
}

// One move of a car and the state the transponder should be in after it. The tables fill it by
// position, so the order of the fields matters.
struct TransponderStep
{
    Vector3 position;
    // Across the road, then segment index plus fraction.
    Vector2 trackPosition;
    // The whole part of the along coordinate.
    std::size_t segmentIndex;
    // Can differ from segmentIndex: it stays put while no segment contains the car, and also when
    // the car is found behind it.
    std::size_t lastValidSegment;
    // Whether one of the segments searched contained the car.
    bool valid;
    // Whether the across coordinate lies on the road. It is separate from valid, because a failed
    // search still stores its nearest guess.
    bool onTrack;
};

// Exercises the transponder with no racetrack at all: the values it starts with, the setters and
// getters, and the two answers it derives from its track position, the segment index and whether
// the car is on the road.
class SimpleTransponderUnitTest : public Moravel::Core::UnitTest::TestCaseInterface
{
public:
    SimpleTransponderUnitTest() : TestCaseInterface("SimpleTransponderUnitTest")
    {
        // Both borders count as road, so across 0 and 1 are on track while -0.5 and 1.5 are not.
        // The segment is the whole part of along, on the road or off it: 42.5 gives 42 although
        // that entry is off the track.
        mTrackPositions = {
            {Vector2(0.0f, 0.5f), 0, true},     {Vector2(0.5f, 0.5f), 0, true},
            {Vector2(1.0f, 0.5f), 0, true},     {Vector2(-0.5f, 0.5f), 0, false},
            {Vector2(1.5f, 0.5f), 0, false},    {Vector2(0.0f, 1.5f), 1, true},
            {Vector2(0.5f, 1.5f), 1, true},     {Vector2(1.0f, 1.5f), 1, true},
            {Vector2(-0.5f, 1.5f), 1, false},   {Vector2(1.5f, 1.5f), 1, false},
            {Vector2(-0.5f, 42.5f), 42, false}, {Vector2(0.5f, 37.5f), 37, true},
        };
        // The coordinates mix signs and are whole numbers or halves, which a float holds exactly.
        mWorldPositions = {Vector3(1.5f, 0.0f, 25.5f), Vector3(10.5f, 0.0f, 50.5f),
                           Vector3(-20.5f, 0.0f, -25.5f), Vector3(1.5f, 0.0f, 50.5f)};
    }

protected:
    bool Run() override
    {
        // The checks on starting values must come before the first setter call, or they would no
        // longer see a new transponder.
        Transponder transponder;
        ExpectEqual(transponder.IsValid(), false, "Expected transponder to be invalid upon first creation!");
        ExpectEqual(transponder.GetLastValidSegmentIndex(), std::size_t(0),
                    "Expected transponder last valid segment to be first track segment.");
        ExpectEqual(transponder.IsOnTrack(), false,
                    "Expected transponder to state the car is offtrack upon first creation!");
        transponder.SetValid(true);
        ExpectEqual(transponder.IsValid(), true,
                    "Expected transponder to be valid after setting to be valid!");

        // One transponder serves for all entries, so on-track and off-track positions follow each
        // other and a stale answer from the entry before would show.
        for (const TrackPosition& entry : mTrackPositions)
        {
            transponder.SetTrackPosition(entry.position);
            ExpectEqual(transponder.GetTrackPosition().x, entry.position.x,
                        "Expected transponder to return GetTrackPosition().x that matches.");
            ExpectEqual(transponder.GetTrackPosition().y, entry.position.y,
                        "Expected transponder to return GetTrackPosition().y that matches.");
            ExpectEqual(transponder.IsOnTrack(), entry.onTrack,
                        "Expected transponder IsOnTrack() to return proper value.");
            ExpectEqual(transponder.GetSegmentIndex(), entry.segmentIndex,
                        "Expected transponder GetSegmentIndex() to return proper value.");
        }
        for (const Vector3& position : mWorldPositions)
        {
            transponder.SetWorldPosition(position);
            ExpectEqual(transponder.GetWorldPosition().x, position.x,
                        "Expected transponder to return GetWorldPosition().x that matches.");
            ExpectEqual(transponder.GetWorldPosition().y, position.y,
                        "Expected transponder to return GetWorldPosition().y that matches.");
            ExpectEqual(transponder.GetWorldPosition().z, position.z,
                        "Expected transponder to return GetWorldPosition().z that matches.");
        }
        // There is no track here to bound the index, so values from 0 to 999 must all come back
        // unchanged.
        for (std::size_t index = 0; index < 1000; ++index)
        {
            transponder.SetLastValidSegmentIndex(index);
            ExpectEqual(transponder.GetLastValidSegmentIndex(), index,
                        "Expected transponder GetLastValidSegmentIndex() that matches index.");
        }
        return true;
    }

private:
    // A track position to store and the two answers expected from it.
    struct TrackPosition
    {
        Vector2 position;
        std::size_t segmentIndex;
        bool onTrack;
    };
    std::vector<TrackPosition> mTrackPositions;
    std::vector<Vector3> mWorldPositions;
};

// Takes one racetrack object through its life: empty, built by hand, locked, queried, cleared and
// then loaded from a file. Since the object is reused, a flag or an edge left behind by Clear
// would show in the checks that follow it.
class SimpleRaceTrackUnitTest : public Moravel::Core::UnitTest::TestCaseInterface
{
public:
    SimpleRaceTrackUnitTest() : TestCaseInterface("SimpleRaceTrackUnitTest")
    {
        // World points on the two-edge track with the expected (across, along). For z = -9 along
        // is 19 / 20 = 0.95, and for x = -15 across is -5 / 20 = -0.25. Points beside the road
        // must give values outside 0 to 1, not be clamped to the border, since that is how a car
        // off the road is recognised.
        mPoints = {
            {Vector3(0, 0, 0), Vector2(0.5f, 0.5f)},   {Vector3(0, 0, -5), Vector2(0.5f, 0.75f)},
            {Vector3(0, 0, 5), Vector2(0.5f, 0.25f)},  {Vector3(0, 0, -9), Vector2(0.5f, 0.95f)},
            {Vector3(0, 0, 9), Vector2(0.5f, 0.05f)},  {Vector3(-5, 0, 0), Vector2(0.25f, 0.5f)},
            {Vector3(5, 0, 0), Vector2(0.75f, 0.5f)},  {Vector3(-9, 0, 0), Vector2(0.05f, 0.5f)},
            {Vector3(9, 0, 0), Vector2(0.95f, 0.5f)},  {Vector3(-15, 0, 0), Vector2(-0.25f, 0.5f)},
            {Vector3(15, 0, 0), Vector2(1.25f, 0.5f)}, {Vector3(-11, 0, 0), Vector2(-0.05f, 0.5f)},
            {Vector3(11, 0, 0), Vector2(1.05f, 0.5f)}, {Vector3(-20, 0, 0), Vector2(-0.5f, 0.5f)},
            {Vector3(20, 0, 0), Vector2(1.5f, 0.5f)},
        };
    }

protected:
    bool Run() override
    {
        Racetrack racetrack;
        ExpectEqual(racetrack.GetSegmentCount(), std::size_t(0),
                    "Expected racetrack to have no segments upon creation!");
        ExpectEqual(racetrack.IsCircuit(), false,
                    "Expected racetrack to be an end-to-end upon first creation!");
        ExpectEqual(racetrack.IsLocked(), false,
                    "Expected racetrack to be unlocked for modifications upon first creation!");

        // The same edges as AddSimpleTrackEdges, added one at a time here so that the segment
        // count can be checked in between: one edge bounds nothing, two bound one segment.
        racetrack.AddEdge(Vector3(-15, 0, 15), Vector3(-10, 0, 10), Vector3(0, 0, 10), Vector3(10, 0, 10),
                          Vector3(15, 0, 15));
        ExpectEqual(racetrack.GetSegmentCount(), std::size_t(0),
                    "Expected racetrack to have no segments with single edge added.");
        racetrack.AddEdge(Vector3(-15, 0, -15), Vector3(-10, 0, -10), Vector3(0, 0, -10), Vector3(10, 0, -10),
                          Vector3(15, 0, -15));
        ExpectEqual(racetrack.GetSegmentCount(), std::size_t(1),
                    "Expected racetrack to have 1 segment after two edges added.");
        // Locks the track, and comes before the queries because a track is meant to be located
        // against only once it is complete.
        racetrack.FinalizeTrack();
        ExpectEqual(racetrack.IsLocked(), true,
                    "Expected racetrack to be locked from any modifications after FinalizeTrack().");

        for (const Point& point : mPoints)
        {
            // Needed by the call as an output; only the two returned coordinates are compared.
            float farAcross = 0.0f;
            const Vector2 computed = racetrack.ComputeTrackSpace(point.position, farAcross);
            ExpectEqual(computed.x, point.expected.x,
                        "Expected computed position to return halfway across track.");
            ExpectEqual(computed.y, point.expected.y,
                        "Expected computed position to return halfway through the track segment.");
        }

        // Must undo the lock as well as drop the edges, or the object could not be built up again.
        racetrack.Clear();
        ExpectEqual(racetrack.GetSegmentCount(), std::size_t(0),
                    "Expected racetrack to have no segments after clear.!");
        ExpectEqual(racetrack.IsCircuit(), false, "Expected racetrack to be an end-to-end after clear!");
        ExpectEqual(racetrack.IsLocked(), false,
                    "Expected racetrack to be unlocked for modifications after clear!");

        // The path is relative, so the test depends on the working directory. Loading locks the
        // track itself, with no FinalizeTrack call here, and false asks for an open track.
        racetrack.LoadFromFile("data/development/unit_test/simple_track_data.json", false);
        ExpectEqual(racetrack.IsLocked(), true,
                    "Expected racetrack to be locked for modifications after load.");
        ExpectEqual(racetrack.IsCircuit(), false,
                    "Expected simple_track_data racetrack to be an end-to-end after load.");
        // Segments are edges minus one, so 23 of them means 24 edges were read.
        ExpectEqual(racetrack.GetSegmentCount(), std::size_t(23),
                    "Expected \"simple_track_data\" racetrack to have 23 segments after load.");
        return true;
    }

private:
    // A world point and the track-space position it should map to.
    struct Point
    {
        Vector3 position;
        Vector2 expected;
    };
    std::vector<Point> mPoints;
};

// Checks how the track and the transponder work together, misuse included. The misuse checks
// recognise an error by its exception, so the whole test runs with reported errors set to throw,
// and the mode found at the start is put back afterwards.
class RaceTrackAndTransponderTest : public Moravel::Core::UnitTest::TestCaseInterface
{
public:
    RaceTrackAndTransponderTest() : TestCaseInterface("RaceTrackAndTransponderTest") {}

protected:
    bool Run() override
    {
        // Read before the mode is switched on, since afterwards the earlier setting could not be
        // told.
        const bool wasThrowing = Moravel::Core::Error::IsThrowOnErrorEnabled();
        Moravel::Core::Error::EnableThrowOnError();
        try
        {
            RunChecks();
        }
        catch (...)
        {
            // A failed check may leave RunChecks by an exception. The mode is restored on that
            // path too, so later tests don't inherit it, and the exception goes on to the caller.
            RestoreThrowMode(wasThrowing);
            throw;
        }
        RestoreThrowMode(wasThrowing);
        return true;
    }

private:
    // Acts only if throwing was off at the start; if it was already on, leaving it on is the
    // restoration.
    static void RestoreThrowMode(bool wasThrowing)
    {
        if (!wasThrowing)
        {
            Moravel::Core::Error::DisableThrowOnError();
        }
    }

    // Passes only if the action throws something derived from std::exception. Any other type goes
    // through to the handler in Run, which restores the error mode and rethrows it.
    void ExpectFailure(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const std::exception&)
        {
            // The exception is the result hoped for, so its contents are not looked at.
            return;
        }
        // Stands after the try block on purpose: inside it, an exception raised by the failure
        // itself would be caught and taken for the expected one.
        FailIf(true, "%s", kNeverReached);
    }

    // Expects an unlocked track and gives back a locked one ready for queries. In throwing mode
    // the report ends the call, so no edge is added to a track that is already finished.
    static void CreateSimpleTrack(Racetrack& racetrack)
    {
        if (racetrack.IsLocked())
        {
            Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                              "Expected an unlocked racetrack to modify.");
        }
        AddSimpleTrackEdges(racetrack);
        racetrack.FinalizeTrack();
    }

    // Compares the five coordinates one by one, so that a failure message names the one that is
    // wrong.
    void ExpectPosition(const Transponder& transponder, const Vector3& world, const Vector2& track)
    {
        ExpectEqual(transponder.GetWorldPosition().x, world.x,
                    "Expected transponder GetWorldPosition().x to return correct value.");
        ExpectEqual(transponder.GetWorldPosition().y, world.y,
                    "Expected transponder GetWorldPosition().y to return correct value.");
        ExpectEqual(transponder.GetWorldPosition().z, world.z,
                    "Expected transponder GetWorldPosition().z to return correct value.");
        ExpectEqual(transponder.GetTrackPosition().x, track.x,
                    "Expected transponder GetTrackPosition().x to return correct value.");
        ExpectEqual(transponder.GetTrackPosition().y, track.y,
                    "Expected transponder GetTrackPosition().y to return correct value.");
    }

    // The order matters: the misuse checks on an empty track come first, and only then is that
    // same track built. Each later stage gets a transponder of its own, because a restart that
    // fails has already stored the new position by the time the error is thrown.
    void RunChecks()
    {
        Racetrack racetrack;
        Transponder transponder;
        ExpectFailure([&] { racetrack.RestartTransponder(transponder, Vector3(0, 0, 0)); });
        // Fails on the check for valid track data, before the transponder is changed.
        ExpectFailure([&] { racetrack.ComputeResetTransform(transponder); });

        CreateSimpleTrack(racetrack);
        Transponder fresh;
        // x = 50 lies 40 beyond the right border, which is across (50 + 10) / 20 = 3, so the
        // restart must report a car placed off the track.
        ExpectFailure([&] { racetrack.RestartTransponder(fresh, Vector3(50, 0, 50)); });
        Transponder placed;
        ExpectEqual(placed.IsValid(), false, "Expected transponder to be invalid until restarted.");

        racetrack.RestartTransponder(placed, Vector3(5, 0, 5));
        // Across is (5 + 10) / 20 = 0.75 and along is (10 - 5) / 20 = 0.25 within segment 0.
        ExpectPosition(placed, Vector3(5, 0, 5), Vector2(0.75f, 0.25f));
        ExpectEqual(placed.IsValid(), true, "Expected transponder IsValid() to return true.");
        ExpectEqual(placed.GetLastValidSegmentIndex(), std::size_t(0),
                    "Expected transponder LastValidSegmentIndex() to return correct value.");

        for (const TransponderStep& step : mSteps)
        {
            racetrack.UpdateTransponder(placed, step.position);
            ExpectPosition(placed, step.position, step.trackPosition);
            ExpectEqual(placed.IsValid(), step.valid,
                        "Expected transponder IsValid() to return correct value.");
            ExpectEqual(placed.GetSegmentIndex(), step.segmentIndex,
                        "Expected transponder GetSegmentIndex() to return correct value.");
            ExpectEqual(placed.GetLastValidSegmentIndex(), step.lastValidSegment,
                        "Expected transponder GetLastValidSegmentIndex() to return correct value.");
        }
    }

    std::vector<TransponderStep> mSteps;
};

// Follows a car on a circuit loaded from a file: placed on the road, moved once along it, then
// moved off it. The last step must clear both flags, which means that no segment searched contains
// the car and that the nearest guess also puts it beside the road.
class TransponderOfftrackTest : public Moravel::Core::UnitTest::TestCaseInterface
{
public:
    TransponderOfftrackTest() : TestCaseInterface("TransponderOfftrackTest")
    {
        // Run compares the world position and the two flags of each step.
        mSteps = {
            {Vector3(32.117f, 0.507f, -23.647f), Vector2(), 0, 0, true, true},
            {Vector3(32.521f, 0.354f, -5.791f), Vector2(), 0, 0, false, false},
        };
    }

protected:
    bool Run() override
    {
        Racetrack racetrack;
        // Loaded as a circuit, so the search for the car's segment wraps round at the ends of the
        // edge list.
        racetrack.LoadFromFile("data/development/unit_test/mvss_track.json", true);
        Transponder transponder;
        // The start has to be on the road, as a restart elsewhere is reported as an error. It also
        // sets the segment from which the first step is searched.
        racetrack.RestartTransponder(transponder, Vector3(31.674f, 0.507f, -43.132f));
        ExpectEqual(transponder.IsValid(), true, "Expected transponder IsValid() to return true.");
        ExpectEqual(transponder.IsOnTrack(), true, "Expected transponder IsOnTrack() to return true.");
        // The steps form one drive: each search starts from the last valid segment left by the
        // step before, so they can't be reordered or run singly.
        for (const TransponderStep& step : mSteps)
        {
            racetrack.UpdateTransponder(transponder, step.position);
            ExpectEqual(transponder.GetWorldPosition().x, step.position.x,
                        "Expected transponder GetWorldPosition().x to return correct value.");
            ExpectEqual(transponder.GetWorldPosition().y, step.position.y,
                        "Expected transponder GetWorldPosition().y to return correct value.");
            ExpectEqual(transponder.GetWorldPosition().z, step.position.z,
                        "Expected transponder GetWorldPosition().z to return correct value.");
            ExpectEqual(transponder.IsValid(), step.valid,
                        "Expected transponder IsValid() to return correct value.");
            ExpectEqual(transponder.IsOnTrack(), step.onTrack,
                        "Expected transponder IsOnTrack() to return correct value.");
        }
        return true;
    }

private:
    std::vector<TransponderStep> mSteps;
};

// Objects in one source file are constructed in the order of their definitions, so moving these
// lines changes the order in which the tests are registered.
SimpleTransponderUnitTest gSimpleTransponderUnitTest;
SimpleRaceTrackUnitTest gSimpleRaceTrackUnitTest;
RaceTrackAndTransponderTest gRaceTrackAndTransponderTest;
TransponderOfftrackTest gTransponderOfftrackTest;

} // namespace
} // namespace Corsaline
