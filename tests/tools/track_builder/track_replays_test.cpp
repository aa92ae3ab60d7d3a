// Every track can be finished: a recorded controller file drives the real car over each track, loaded by
// the real racetrack into a real physical world, from the start tile over the finish plane within the
// track's bronze time. The recordings were made by a driver that follows each track's road around its
// objects; set VANTORRA_RECORD_REPLAYS=1 to record them again into tests/fixtures/replays/.

#include "corsaline/controllers/recorded_controller.h"
#include "corsaline/corsaline_core.h"
#include "entities/racecar_scenario.h"
#include "entities/racetrack_entity.h"
#include "moravel/system/mv_path_utilities.h"
#include "track_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{

using Moravel::Math::Vector3;
using MeshBuilder::RoadPoint;

struct TrackTarget
{
    const char* file;
    Moravel::Core::uint32 bronze;
};

const TrackTarget kTracks[] = {{"demo_steady_state_driving", 25000}, {"demo_conetastic", 15000},
                               {"demo_slaboom", 8000},               {"demo_leaking_oil", 12000},
                               {"demo_merry_go_round", 18250},       {"demo_loopy_boomer", 19250},
                               {"demo_cone_spiracy", 26500},         {"demo_high_speed_hill", 19250},
                               {"demo_ramp_rally", 10500},           {"demo_the_hot_box", 22000}};

const int kStepLimit = 6000;
const double kSideways = 9.0;

// One point of the line the recording driver follows.
struct PathPoint
{
    RoadPoint centre;
    RoadPoint right;
    double halfWidth;
    double offset = 0.0;
    RoadPoint Target() const
    {
        return {centre.x + right.x * offset, centre.y + right.y * offset, centre.z + right.z * offset};
    }
};

double Horizontal(const RoadPoint& a, const RoadPoint& b)
{
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The road of the loaded track, a point about every metre, moved aside where track objects stand: at least
// `clearance` metres across from each object's middle.
std::vector<PathPoint> BuildPath(const Vantorra::RacetrackEntity& track, const std::vector<TrackBuilder::Tile>& tiles,
                                 double clearance)
{
    std::vector<PathPoint> path;
    for (const Vantorra::PlacedTile& placed : track.GetTiles())
    {
        const std::string name = Moravel::System::GetFilename(placed.segment.file, false);
        const TrackBuilder::Tile* tile = nullptr;
        for (const TrackBuilder::Tile& candidate : tiles)
        {
            tile = candidate.name == name ? &candidate : tile;
        }
        const TrackBuilder::Transform world = TrackBuilder::Transform::FromMatrix4(placed.graphic->GetTransform());
        for (size_t road = 0; nullptr != tile && road < tile->roads.size(); ++road)
        {
            const int samples = static_cast<int>(std::ceil(MeshBuilder::RoadSegments(tile->roads[road].shape) * 2.0));
            for (int sample = 0; sample <= samples; ++sample)
            {
                const double u = static_cast<double>(sample) / samples;
                const TrackBuilder::Transform frame = tile->FrameAt(road, u).Then(world);
                PathPoint point;
                point.centre = {frame.m[12], frame.m[13], frame.m[14]};
                point.right = {frame.m[0], frame.m[1], frame.m[2]};
                point.halfWidth = MeshBuilder::RoadFrameAt(tile->roads[road].shape, u).width / 2.0;
                // Where two tiles meet, the first one's end is the next one's start.
                if (path.empty() || Horizontal(path.back().centre, point.centre) > 0.2)
                {
                    path.push_back(point);
                }
            }
        }
    }
    // Each object blocks a band across the road for some metres either side of it.
    std::vector<std::vector<std::pair<double, double>>> blocked(path.size());
    for (const auto& object : track.GetTrackObjects())
    {
        const Vector3 at = object->GetPosition();
        const RoadPoint position = {at.x, at.y, at.z};
        size_t nearest = 0;
        for (size_t index = 1; index < path.size(); ++index)
        {
            if (Horizontal(path[index].centre, position) < Horizontal(path[nearest].centre, position))
            {
                nearest = index;
            }
        }
        const PathPoint& point = path[nearest];
        const double across = (position.x - point.centre.x) * point.right.x + (position.z - point.centre.z) * point.right.z;
        for (size_t index = nearest > 24 ? nearest - 24 : 0; index < std::min(path.size(), nearest + 16); ++index)
        {
            blocked[index].push_back({across - clearance, across + clearance});
        }
    }
    for (size_t index = 0; index < path.size(); ++index)
    {
        const double limit = path[index].halfWidth - 1.8;
        double best = 0.0;
        bool found = false;
        for (double offset = 0.0; offset <= limit && !found; offset += 0.1)
        {
            for (double candidate : {offset, -offset})
            {
                bool free = true;
                for (const auto& band : blocked[index])
                {
                    free = free && !(candidate > band.first && candidate < band.second);
                }
                if (free && !found)
                {
                    best = candidate;
                    found = true;
                }
            }
        }
        path[index].offset = best;
    }
    // Smoothed, so the car changes lanes gently.
    std::vector<double> smooth(path.size());
    for (size_t index = 0; index < path.size(); ++index)
    {
        double sum = 0.0;
        int count = 0;
        for (size_t other = index > 6 ? index - 6 : 0; other < std::min(path.size(), index + 7); ++other, ++count)
        {
            sum += path[other].offset;
        }
        smooth[index] = sum / count;
    }
    for (size_t index = 0; index < path.size(); ++index)
    {
        path[index].offset = smooth[index];
    }
    return path;
}

// Follows the path: pure pursuit for the steering, and off the throttle before bends too tight for its speed.
class PathDriver : public Corsaline::RacecarControllerInterface
{
public:
    // sideways: the sideways acceleration (m/s^2) the driver allows in bends; top: its top speed (m/s).
    PathDriver(const std::vector<PathPoint>& path, const Physics::PhysicalRacecarInterface& racecar,
               double sideways = kSideways, double top = 60.0)
        : mPath(path), mRacecar(racecar), mSideways(sideways), mTop(top)
    {
    }

protected:
    void OnUpdate() override
    {
        const Moravel::Math::Matrix4& transform = mRacecar.GetTransform();
        const RoadPoint position = {transform.m[12], transform.m[13], transform.m[14]};
        const Vector3 velocity = mRacecar.GetLinearVelocity();
        const double speed = std::hypot(velocity.x, velocity.z);
        for (size_t index = mNearest; index < std::min(mPath.size(), mNearest + 30); ++index)
        {
            if (Horizontal(mPath[index].centre, position) < Horizontal(mPath[mNearest].centre, position))
            {
                mNearest = index;
            }
        }
        const double lookahead = 4.0 + 0.3 * speed;
        size_t target = mNearest;
        while (target + 1 < mPath.size() && Horizontal(mPath[target].Target(), position) < lookahead)
        {
            ++target;
        }
        const RoadPoint aim = mPath[target].Target();
        const double forwardX = -transform.m[8];
        const double forwardZ = -transform.m[10];
        const double toX = aim.x - position.x;
        const double toZ = aim.z - position.z;
        // Positive when the aim lies to the left of the car's heading.
        const double alpha = std::atan2(forwardX * toZ - forwardZ * toX, forwardX * toX + forwardZ * toZ) * -1.0;
        const double yawRate = 2.0 * std::max(speed, 3.0) * std::sin(alpha) / std::max(lookahead, 1.0);
        SetSteering(static_cast<float>(std::max(-1.0, std::min(1.0, -yawRate / 1.5707964))));
        const double limit = SpeedLimit(speed);
        SetThrottle(speed < limit ? 1.0f : 0.0f);
        SetBrake(speed > limit + 0.5 ? static_cast<float>(std::min(1.0, (speed - limit) / 3.0)) : 0.0f);
        SetButtons(0);
    }

private:
    // The slowest speed the bends ahead allow, from the heading change along the next stretch of road.
    double SpeedLimit(double speed) const
    {
        const double reach = 12.0 + 1.6 * speed;
        double limit = mTop;
        double travelled = 0.0;
        for (size_t index = mNearest + 1; index + 3 < mPath.size() && travelled < reach; ++index)
        {
            const RoadPoint& a = mPath[index - 1].centre;
            const RoadPoint& b = mPath[index].centre;
            const RoadPoint& c = mPath[index + 3].centre;
            const double step = Horizontal(a, b);
            travelled += step;
            const double turn = std::abs(std::atan2(b.x - a.x, b.z - a.z) - std::atan2(c.x - b.x, c.z - b.z));
            const double bend = std::min(turn, 2.0 * 3.14159265 - turn);
            const double span = Horizontal(b, c);
            if (bend > 1e-4 && span > 0.1)
            {
                // The car keeps its grip while each step's turn sheds less than 0.15 m/s sideways: v^2 / r
                // below 15 m/s^2; the driver keeps a margin.
                limit = std::min(limit, std::sqrt(mSideways * span / bend));
            }
        }
        return limit;
    }

    const std::vector<PathPoint>& mPath;
    const Physics::PhysicalRacecarInterface& mRacecar;
    double mSideways;
    double mTop;
    size_t mNearest = 0;
};

// The game's keyboard as the race check plays it: the keys are read once a frame, every frame runs five 10 ms
// steps (the check grants each frame 50 ms of game time), and a held key's value ramps by 2 a second in each
// step and once more, by the frame's length, at the end of the frame; a released key's value falls as fast.
// The ramps are the game's own signal converters, so the values match the game's to the bit.
class KeyboardFrames
{
public:
    static const int kStepsPerFrame = 5;
    enum Key
    {
        kLeft,
        kRight,
        kThrottle,
        kBrake,
        kKeyCount
    };

    // The keys' values in the next step; the frame's own ramp follows its last step.
    void Step(const bool held[kKeyCount], float values[kKeyCount])
    {
        for (int key = 0; key < kKeyCount; ++key)
        {
            values[key] = mRamps[key].DigitalToAnalog(held[key], kStepSeconds);
        }
        if (kStepsPerFrame == ++mStepInFrame)
        {
            mStepInFrame = 0;
            for (int key = 0; key < kKeyCount; ++key)
            {
                mRamps[key].DigitalToAnalog(held[key], kFrameSeconds);
            }
        }
    }
    bool AtFrameStart() const { return 0 == mStepInFrame; }

private:
    static constexpr float kStepSeconds = 0.01f;
    static constexpr float kFrameSeconds = 0.05f;
    Corsaline::Core::SignalConverter mRamps[kKeyCount];
    int mStepInFrame = 0;
};

// Drives like a player on the keyboard (see KeyboardFrames): every second frame the path driver says what it
// wants and the keys are chosen whose ramped values come nearest to it by the end of those two frames. The
// game, run frame by frame, receives exactly this recording's values from the same keys, so the race check's
// player can race it with key presses.
class KeyboardPathDriver : public Corsaline::RacecarControllerInterface
{
public:
    static const int kFramesPerChoice = 2;
    // Gentler than the path driver's own: keys cannot trim the steering finely.
    static constexpr double kKeyboardSideways = 3.0;
    static constexpr double kKeyboardTop = 14.0;

    KeyboardPathDriver(const std::vector<PathPoint>& path, const Physics::PhysicalRacecarInterface& racecar)
        : mWanted(path, racecar, kKeyboardSideways, kKeyboardTop)
    {
    }

protected:
    void OnUpdate() override
    {
        using K = KeyboardFrames;
        if (mKeyboard.AtFrameStart() && 0 == mFrame++ % kFramesPerChoice)
        {
            mWanted.Update();
            ChooseKeys();
        }
        float values[K::kKeyCount];
        mKeyboard.Step(mHeld, values);
        SetSteering(values[K::kRight] - values[K::kLeft]);
        SetThrottle(values[K::kThrottle]);
        SetBrake(values[K::kBrake]);
        SetButtons(0);
    }

private:
    // Steering at the end of the coming frames with these keys held.
    float SteeringAfter(bool left, bool right) const
    {
        using K = KeyboardFrames;
        KeyboardFrames keyboard = mKeyboard;
        bool held[K::kKeyCount] = {left, right, false, false};
        float values[K::kKeyCount] = {};
        for (int step = 0; step < kFramesPerChoice * K::kStepsPerFrame; ++step)
        {
            keyboard.Step(held, values);
        }
        return values[K::kRight] - values[K::kLeft];
    }

    void ChooseKeys()
    {
        using K = KeyboardFrames;
        // Steering: none, left or right, whichever ends the held stretch nearest to what the driver wants.
        float bestMiss = 10.0f;
        for (int choice = 0; choice < 3; ++choice)
        {
            const float miss = std::abs(SteeringAfter(1 == choice, 2 == choice) - mWanted.GetSteering());
            if (miss < bestMiss - 1e-4f)
            {
                bestMiss = miss;
                mHeld[K::kLeft] = 1 == choice;
                mHeld[K::kRight] = 2 == choice;
            }
        }
        mHeld[K::kThrottle] = mWanted.GetThrottle() > 0.5f;
        mHeld[K::kBrake] = mWanted.GetBrake() > 0.25f;
    }

    PathDriver mWanted;
    KeyboardFrames mKeyboard;
    bool mHeld[KeyboardFrames::kKeyCount] = {};
    int mFrame = 0;
};

// Gives no input at all: the car waits on the start tile.
class IdleController : public Corsaline::RacecarControllerInterface
{
protected:
    void OnUpdate() override
    {
        SetSteering(0.0f);
        SetThrottle(0.0f);
        SetBrake(0.0f);
        SetButtons(0);
    }
};

// A race on one of the game's tracks, as the gameplay scene runs it, headless.
class TrackRace
{
public:
    explicit TrackRace(const std::string& track)
    {
        world.CreateWorld(Physics::CollisionMesh());
        audio.reset(new Vantorra::RacecarAudio());
        audio->mOneOffsEnabled = true;
        manager.reset(new Ostrel::Game::EntityManager());
        racetrack.reset(new Vantorra::RacetrackEntity());
        manager->AddUnownedEntity(racetrack.get());
        loaded = racetrack->LoadTrack("data/tracks/" + track + ".trk", world);
    }
    ~TrackRace()
    {
        racetrack->ClearTrack();
        manager->RemoveAllEntities();
        car.reset();
        racetrack.reset();
        manager.reset();
        world.DestroyWorld();
        audio.reset();
    }
    TrackRace(const TrackRace&) = delete;
    TrackRace& operator=(const TrackRace&) = delete;

    void Drive(std::unique_ptr<Corsaline::RacecarControllerInterface> controller)
    {
        world.GetRacecar(0).SwapRacecarController(controller);
        car.reset(new Vantorra::RacecarEntity(&world, &world.GetRacecar(0)));
        manager->AddUnownedEntity(car.get());
        racetrack->ResetTrackObjects();
        car->ResetRacecar(racetrack->GetStartTransform());
    }

    // The car waits on the start tile with no input for a number of steps, as it does in the game until the
    // player first presses a key.
    void Settle(int steps)
    {
        std::unique_ptr<Corsaline::RacecarControllerInterface> driver = std::make_unique<IdleController>();
        world.GetRacecar(0).SwapRacecarController(driver);
        for (int step = 0; step < steps; ++step)
        {
            Step();
        }
        world.GetRacecar(0).SwapRacecarController(driver);
    }

    // Steps until the car crosses the finish plane, at most kStepLimit; true when it did.
    bool RunToFinish()
    {
        for (int step = 0; step < kStepLimit; ++step)
        {
            if (Step())
            {
                return true;
            }
        }
        return false;
    }

    // One fixed step and one frame; true when the car crossed the finish plane in this step.
    bool Step()
    {
        const Moravel::Math::Matrix4& start = world.GetRacecar(0).GetTransform();
        const Vector3 before(start.m[12], start.m[13], start.m[14]);
        manager->Simulate();
        world.Simulate();
        const Moravel::Math::Matrix4& after = world.GetRacecar(0).GetTransform();
        float fraction = 0.0f;
        const bool crossed = !car->mIsFinished &&
                             racetrack->HasCrossedFinishLine(before, Vector3(after.m[12], after.m[13], after.m[14]), fraction);
        if (crossed)
        {
            car->SetFinished();
            finishTime = car->mRaceTime.GetMilliseconds() + car->mPenaltyTime.GetMilliseconds() +
                         static_cast<Moravel::Core::uint32>(10.0f * fraction);
        }
        manager->Update(0.01f);
        return crossed;
    }

    Physics::BulletPhysicalWorld world;
    std::unique_ptr<Vantorra::RacecarAudio> audio;
    std::unique_ptr<Ostrel::Game::EntityManager> manager;
    std::unique_ptr<Vantorra::RacetrackEntity> racetrack;
    std::unique_ptr<Vantorra::RacecarEntity> car;
    bool loaded = false;
    Moravel::Core::uint32 finishTime = 0;
};

class TrackReplays : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The game's own data: tiles, objects, tracks, the car's meshes, sounds and particles.
        mWorkingFolder.reset(new VantorraTest::WorkingFolderScope(VantorraTest::SourceDirectory()));
        ASSERT_TRUE(mWorkingFolder->Entered());
        mAudio.reset(new VantorraTest::RaceAudioScope());
        ASSERT_TRUE(mAudio->loaded);
    }
    void TearDown() override
    {
        mAudio.reset();
        mWorkingFolder.reset();
    }

    static std::string ReplayFile(const std::string& track)
    {
        return VantorraTest::SourceDirectory() + "/tests/fixtures/replays/" + track + ".rec";
    }

    // Drives the track with the path driver and saves its inputs up to the finish.
    void Record(const TrackTarget& target) { Record<PathDriver>(target, ReplayFile(target.file), 3.3, 0); }

    // The same with another driver, keeping `clearance` metres from the track objects, after the car has waited
    // `settle` steps on the start tile.
    template <typename Driver>
    void Record(const TrackTarget& target, const std::string& file, double clearance, int settle)
    {
        std::vector<TrackBuilder::Tile> tiles;
        std::string error;
        ASSERT_TRUE(TrackBuilder::LoadTiles(VantorraTest::SourceDirectory() + "/tools/track_builder", tiles, error))
            << error;
        TrackRace race(target.file);
        ASSERT_TRUE(race.loaded);
        const std::vector<PathPoint> path = BuildPath(*race.racetrack, tiles, clearance);
        auto driver = std::make_unique<Driver>(path, race.world.GetRacecar(0));
        Driver* polled = driver.get();
        race.Drive(std::move(driver));
        race.Settle(settle);
        Corsaline::Controllers::RecordedController recorder;
        bool finished = false;
        for (int step = 0; step < kStepLimit && !finished; ++step)
        {
            finished = race.Step();
            recorder.RecordSample(*polled);
        }
        EXPECT_TRUE(finished) << target.file;
        EXPECT_TRUE(recorder.SaveToFile(file));
        std::printf("%s recorded: %u ms (bronze %u)\n", target.file, race.finishTime, target.bronze);
    }

    VantorraTest::ReportRecorder mReports;
    std::unique_ptr<VantorraTest::WorkingFolderScope> mWorkingFolder;
    std::unique_ptr<VantorraTest::RaceAudioScope> mAudio;
};

TEST_F(TrackReplays, EveryTrackIsFinishedWithinBronze)
{
    const char* record = std::getenv("VANTORRA_RECORD_REPLAYS");
    for (const TrackTarget& target : kTracks)
    {
        if (nullptr != record && std::string("1") == record)
        {
            Record(target);
        }
        auto replay = std::make_unique<Corsaline::Controllers::RecordedController>();
        ASSERT_TRUE(replay->LoadFromFile(ReplayFile(target.file))) << target.file;
        TrackRace race(target.file);
        ASSERT_TRUE(race.loaded) << target.file;
        race.Drive(std::move(replay));
        EXPECT_TRUE(race.RunToFinish()) << target.file << " not finished after " << kStepLimit << " steps";
        EXPECT_LT(0u, race.finishTime) << target.file;
        EXPECT_GE(target.bronze, race.finishTime) << target.file;
        std::printf("%s replayed: %u ms (bronze %u), %d shells\n", target.file, race.finishTime, target.bronze,
                    race.car->mShells);
    }
    EXPECT_EQ(std::vector<std::string>(), mReports.Messages());
}

// Track 1 also has a recording made on the keyboard's terms (see KeyboardPathDriver), which the race check
// plays with real key presses after the car has waited on the start tile. The wait's length must not matter.
TEST_F(TrackReplays, TrackOneKeyboardRecordingFinishesAfterAnyWait)
{
    const TrackTarget& trackOne = kTracks[0];
    const std::string file = VantorraTest::SourceDirectory() + "/tests/fixtures/replays/" + trackOne.file + "_keys.rec";
    const char* record = std::getenv("VANTORRA_RECORD_REPLAYS");
    if (nullptr != record && std::string("1") == record)
    {
        // A wider berth round the tire stacks than the path driver's: a car driven on keys wanders more.
        Record<KeyboardPathDriver>(trackOne, file, 6.5, 300);
    }
    for (int settle : {100, 300, 1000})
    {
        auto replay = std::make_unique<Corsaline::Controllers::RecordedController>();
        ASSERT_TRUE(replay->LoadFromFile(file)) << file;
        TrackRace race(trackOne.file);
        ASSERT_TRUE(race.loaded);
        race.Drive(std::move(replay));
        race.Settle(settle);
        EXPECT_TRUE(race.RunToFinish()) << "after a wait of " << settle << " steps";
        EXPECT_EQ(3, race.car->mShells) << "after a wait of " << settle << " steps";
        std::printf("keyboard recording after a wait of %d steps: %u ms\n", settle, race.finishTime);
    }
    EXPECT_EQ(std::vector<std::string>(), mReports.Messages());
}

} // namespace
