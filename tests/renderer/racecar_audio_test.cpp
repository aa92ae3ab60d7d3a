// The racecar audio on OpenAL's loopback device with the game's own event table: the engine layers'
// curves on the real racecar, one-offs plain and by distance, the music's pause and return, pausing the
// loops, and a sound desk that leaves nothing playing when it goes.

#include "moravel/audio/mv_audio_manager.h"
#include "physics/collision_mesh.h"
#include "physics/physical_world.h"
#include "renderer/racecar_audio.h"
#include "support/audio_loopback.h"
#include "support/audio_tone_fixture.h"
#include "support/motion_helpers.h"
#include "support/report_recorder.h"
#include "support/test_paths.h"
#include "support/working_folder_scope.h"

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace
{

using Moravel::Audio::AudioController;
using Moravel::Audio::theAudioManager;
using Moravel::Math::Vector3;
using Vantorra::ComputeEngineLayers;
using Vantorra::EngineLayers;
using Vantorra::RacecarAudio;
using VantorraTest::kMph;
using VantorraTest::LoopbackAudio;
using VantorraTest::PlayerCount;
using VantorraTest::ReportRecorder;
using VantorraTest::Rms;
using VantorraTest::SourceDirectory;
using VantorraTest::WorkingFolderScope;

// One speed with the pitch and volume expected of the three engine layers, in the order a, b, c.
struct CurveCase
{
    float mph;
    EngineLayers expected;
};

// Worked out from the curves: A from 0.85/1.0 to 2.4/0.6, B swelling to 0.5 at 30 mph, C from 40 mph on.
const CurveCase kCurves[] = {
    {0.0f, {{0.85f, 1.0f}, {0.9f, 0.2f}, {0.9f, 0.0f}}},
    {1.0f, {{0.85f, 1.0f}, {0.9f, 0.2f}, {0.9f, 0.0f}}},
    {15.0f, {{1.2177966f, 0.8727273f}, {0.9f, 0.2f}, {0.9f, 0.0f}}},
    {30.0f, {{1.6118644f, 0.7363636f}, {1.125f, 0.5f}, {0.9f, 0.0f}}},
    {40.0f, {{1.8745763f, 0.6454545f}, {1.35f, 0.3f}, {0.9f, 0.0f}}},
    {50.0f, {{2.1372881f, 0.6f}, {1.575f, 0.2f}, {1.0666667f, 0.5f}}},
    {60.0f, {{2.4f, 0.6f}, {1.8f, 0.2f}, {1.4f, 1.0f}}},
    {100.0f, {{2.4f, 0.6f}, {1.8f, 0.2f}, {1.4f, 1.0f}}},
};

// Takes pitch and volume as plain numbers, so the same check serves both the computed layers and
// the controllers that are playing.
void ExpectLayer(const Vantorra::EngineLayer& expected, float pitch, float volume, const std::string& what)
{
    EXPECT_NEAR(expected.pitch, pitch, 1e-5f) << what << " pitch";
    EXPECT_NEAR(expected.volume, volume, 1e-5f) << what << " volume";
}

// The table's values for A fit a pitch rising evenly from 1 to 60 mph and a volume falling from 1
// to 45 mph. At 30 mph that gives 0.85 + 29/59 x 1.55 = 1.6118644 and 1 - 29/44 x 0.4 = 0.7363636.
// The rows for 0 and 100 mph repeat those for 1 and 60, so the curves are flat beyond their ends.
TEST(EngineLayers, FollowThePiecewiseCurves)
{
    for (const CurveCase& curve : kCurves)
    {
        const EngineLayers layers = ComputeEngineLayers(curve.mph);
        const std::string at = std::to_string(curve.mph) + " mph, layer ";
        ExpectLayer(curve.expected.a, layers.a.pitch, layers.a.volume, at + "A");
        // B's pitch climbs from 0.9 at 20 mph to 1.8 at 60, so 30 mph gives 0.9 + 10/40 x 0.9 =
        // 1.125.
        ExpectLayer(curve.expected.b, layers.b.pitch, layers.b.volume, at + "B");
        // C's pitch starts to rise later than its volume: at 50 mph it is 0.9 + 5/15 x 0.5 =
        // 1.0666667, counted from 45 mph, while the volume is already halfway between 40 and 60
        // mph.
        ExpectLayer(curve.expected.c, layers.c.pitch, layers.c.volume, at + "C");
    }
}

// The game's event table is read from the source tree, the game's working folder.
class RacecarAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Entered());
        // The audio manager is global and some tests turn its music volume down, so both volumes
        // are put back to full for every test.
        theAudioManager.SetMusicVolume(1.0f);
        theAudioManager.SetEffectVolume(1.0f);
        ASSERT_TRUE(theAudioManager.LoadEventTable("audio_events", "data/audio/audio_events.json"));
        // Counted before the sound desk exists, so that TearDown can tell whether the desk
        // released all the players it made.
        mPlayersBefore = PlayerCount();
        mSound.reset(new RacecarAudio());
    }

    void TearDown() override
    {
        // The desk goes first and the audio takes one more step before the players are counted.
        // The event table is unloaded after its user has gone.
        mSound.reset();
        mAudio.Step();
        EXPECT_EQ(mPlayersBefore, PlayerCount()) << "the sound desk left players behind";
        theAudioManager.UnloadEventTable("audio_events");
        // Any report left over fails the test, so a test that provokes reports on purpose has to
        // clear them itself.
        EXPECT_EQ(std::vector<std::string>(), mReports.Messages());
    }

    RacecarAudio& Sound() { return *mSound; }

    // Members are built in this order and destroyed in reverse: the recorder is there before the
    // folder and the audio device are set up, and the sound desk would go before the device it
    // plays on.
    ReportRecorder mReports;
    WorkingFolderScope mFolder{SourceDirectory()};
    LoopbackAudio mAudio;
    std::unique_ptr<RacecarAudio> mSound;
    size_t mPlayersBefore = 0;
};

// The real racecar of a physical world, driven at each speed of the table along its heading.
TEST_F(RacecarAudioTest, EngineLayersOfTheRealCarMatchTheCurves)
{
    Physics::BulletPhysicalWorld world;
    // An empty mesh is enough, because the world is never stepped here: the car is needed just for
    // the velocity that UpdateEngine reads from it.
    world.CreateWorld(Physics::CollisionMesh());
    Physics::PhysicalRacecarInterface& car = world.GetRacecar(0);
    for (const CurveCase& curve : kCurves)
    {
        // Forward is -z, and dividing by kMph turns the table's miles per hour into the world's
        // unit of speed.
        car.SetLinearVelocity(Vector3(0.0f, 0.0f, -curve.mph / kMph));
        Sound().UpdateEngine(car, true);
        const std::string at = std::to_string(curve.mph) + " mph, layer ";
        ExpectLayer(curve.expected.a, Sound().GetEngineA().GetPitch(), Sound().GetEngineA().GetVolume(),
                    at + "A");
        ExpectLayer(curve.expected.b, Sound().GetEngineB().GetPitch(), Sound().GetEngineB().GetVolume(),
                    at + "B");
        ExpectLayer(curve.expected.c, Sound().GetEngineC().GetPitch(), Sound().GetEngineC().GetVolume(),
                    at + "C");

        // With the engine off the loops are silent whatever the speed.
        Sound().SetSkidVolume(0.7f);
        // The skid loop was just set to 0.7, so its silence must come from this call. The next
        // speed switches the engine on again, which also shows that the layers come back after
        // having been silenced.
        Sound().UpdateEngine(car, false);
        for (const AudioController* loop :
             {&Sound().GetEngineA(), &Sound().GetEngineB(), &Sound().GetEngineC(), &Sound().GetSkidding()})
        {
            EXPECT_EQ(0.0f, loop->GetVolume()) << curve.mph;
        }
    }
    world.DestroyWorld();
}

// A distance from the listener, whether a one-off starts there, and the volume it then has.
struct OneOffCase
{
    float distance;
    bool plays;
    float volume;
};

// (1 - d / 50)^2, skipped below 0.05 and beyond 50 units, always relative to the listener.
TEST_F(RacecarAudioTest, PositionalOneOffsFadeWithDistance)
{
    // At 38 units (1 - 38/50)^2 = 0.0576 is still above the limit and plays; at 40 units 0.2^2 =
    // 0.04 is below it and is skipped.
    const OneOffCase cases[] = {
        {0.0f, true, 1.0f},   {10.0f, true, 0.64f}, {25.0f, true, 0.25f}, {38.0f, true, 0.0576f},
        {40.0f, false, 0.0f}, {50.0f, false, 0.0f}, {50.5f, false, 0.0f}, {500.0f, false, 0.0f},
    };
    Sound().mOneOffsEnabled = true;
    Sound().mListenerPosition = Vector3(3.0f, 1.0f, -2.0f);
    for (const OneOffCase& oneOff : cases)
    {
        // One-offs leave the list in UpdateEngine, which is not called here, so the list grows
        // from case to case and is compared with its size just before the call.
        const size_t listed = Sound().GetOneOffs().size();
        // The direction (0.6, 0, 0.8) has length one, so the sound is exactly the given distance
        // away. The listener stands off the origin, so measuring from the origin instead would
        // give wrong volumes.
        const Vector3 position = Sound().mListenerPosition + Vector3(0.6f, 0.0f, 0.8f) * oneOff.distance;
        const AudioController sound = RacecarAudio::PlayOneOff("contact_oil", position);
        if (oneOff.plays)
        {
            EXPECT_TRUE(sound.GetHandle().IsValid()) << oneOff.distance;
            EXPECT_FALSE(sound.IsComplete()) << oneOff.distance;
            EXPECT_NEAR(oneOff.volume, sound.GetVolume(), 1e-5f) << oneOff.distance;
            EXPECT_EQ(listed + 1, Sound().GetOneOffs().size());
        }
        else
        {
            // The invalid handle: a controller on sound slot 0 could start that sound when played again.
            EXPECT_FALSE(sound.GetHandle().IsValid()) << oneOff.distance;
            EXPECT_EQ(listed, Sound().GetOneOffs().size());
        }
    }
}

// The jingle gets past the switch and is held in a place of its own, so the list of one-offs stays
// empty even while it plays.
TEST_F(RacecarAudioTest, DisabledOneOffsPlayNothingButTheVictoryJingle)
{
    Sound().mOneOffsEnabled = false;
    EXPECT_FALSE(RacecarAudio::PlayOneOff("contact_oil", Vector3()).GetHandle().IsValid());
    EXPECT_FALSE(RacecarAudio::PlayOneOff("race_start").GetHandle().IsValid());
    const AudioController victory = RacecarAudio::PlayOneOff("victory");
    EXPECT_TRUE(victory.GetHandle().IsValid());
    EXPECT_FALSE(victory.IsComplete());
    EXPECT_FLOAT_EQ(1.0f, victory.GetVolume());
    EXPECT_EQ(victory.GetChannel(), Sound().GetVictory().GetChannel()) << "kept as the jingle";
    EXPECT_TRUE(Sound().GetOneOffs().empty());
    EXPECT_GT(Rms(mAudio.Step()), 0.001) << "the jingle is heard";

    Sound().mOneOffsEnabled = true;
    EXPECT_TRUE(RacecarAudio::PlayOneOff("race_start").GetHandle().IsValid());
    EXPECT_EQ(1u, Sound().GetOneOffs().size());
}

TEST_F(RacecarAudioTest, FinishedOneOffsLeaveTheListAtTheNextEngineUpdate)
{
    Physics::BulletPhysicalWorld world;
    world.CreateWorld(Physics::CollisionMesh());
    Sound().mOneOffsEnabled = true;
    RacecarAudio::PlayOneOff("contact_oil");
    RacecarAudio::PlayOneOff("race_start");
    ASSERT_EQ(2u, Sound().GetOneOffs().size());
    // The first update comes while both sounds still play, to show that it removes finished ones
    // and not simply everything.
    Sound().UpdateEngine(world.GetRacecar(0), true);
    EXPECT_EQ(2u, Sound().GetOneOffs().size()) << "both still play";
    // Both calls are needed in the loop: the step lets the sounds run on and the update drops
    // those that have ended. The limit of 100 makes a sound that never ends fail the check below
    // instead of hanging the test.
    for (int step = 0; step < 100 && !Sound().GetOneOffs().empty(); ++step)
    {
        mAudio.Step();
        Sound().UpdateEngine(world.GetRacecar(0), true);
    }
    EXPECT_TRUE(Sound().GetOneOffs().empty());
    world.DestroyWorld();
}

// Turning the music down to 0.02 fades it out once and remembers it; turning it back up fades the same
// music in; changes on one side of 0.025 do nothing.
TEST_F(RacecarAudioTest, MusicPausesWhileTheMusicVolumeIsOff)
{
    Physics::BulletPhysicalWorld world;
    world.CreateWorld(Physics::CollisionMesh());
    const Physics::PhysicalRacecarInterface& car = world.GetRacecar(0);
    // This copy keeps following the same channel while the desk moves the music between its
    // current and its fading place.
    const AudioController music = Sound().GetMusic();
    EXPECT_FLOAT_EQ(1.0f, music.GetVolume());

    theAudioManager.SetMusicVolume(0.02f);
    Sound().UpdateEngine(car, true);
    EXPECT_EQ(music.GetChannel(), Sound().GetFadingMusic().GetChannel());
    // Longer than the 250 ms fade, so the fade is certain to be over when the volume is read.
    mAudio.Run(0.4);
    EXPECT_FLOAT_EQ(0.0f, music.GetVolume()) << "faded out over 250 ms";
    EXPECT_FALSE(music.IsComplete()) << "paused, not ended";

    // From 0.02 to 0.01 the volume stays below 0.025, so the update must leave the paused music
    // where it is.
    theAudioManager.SetMusicVolume(0.01f);
    Sound().UpdateEngine(car, true);
    EXPECT_EQ(music.GetChannel(), Sound().GetFadingMusic().GetChannel()) << "no second fade";

    // This crosses 0.025 upwards: the paused music becomes the current one again and the fading
    // place is left empty.
    theAudioManager.SetMusicVolume(0.5f);
    Sound().UpdateEngine(car, true);
    EXPECT_EQ(music.GetChannel(), Sound().GetMusic().GetChannel());
    EXPECT_FALSE(Sound().GetFadingMusic().GetHandle().IsValid());
    mAudio.Run(0.4);
    // The controller's own volume is back at 1 although the manager's music volume is 0.5, so the
    // fade level is kept apart from the volume the player sets.
    EXPECT_FLOAT_EQ(1.0f, music.GetVolume()) << "faded back in";
    theAudioManager.SetMusicVolume(0.9f);
    Sound().UpdateEngine(car, true);
    EXPECT_EQ(music.GetChannel(), Sound().GetMusic().GetChannel());
    EXPECT_FALSE(Sound().GetFadingMusic().GetHandle().IsValid());
    world.DestroyWorld();
}

TEST_F(RacecarAudioTest, GameMusicCrossFadesFromTheMenuMusic)
{
    const AudioController menu = Sound().GetMusic();
    RacecarAudio::PlayGameMusic();
    // The music being replaced moves to the fading place and the new one takes over as current.
    EXPECT_EQ(menu.GetChannel(), Sound().GetFadingMusic().GetChannel());
    EXPECT_NE(menu.GetChannel(), Sound().GetMusic().GetChannel());
    mAudio.Run(0.4);
    EXPECT_FLOAT_EQ(0.0f, menu.GetVolume());
    EXPECT_FALSE(Sound().GetMusic().IsComplete());
    // There is one fading place. The game music now moves into it, so the menu music still held
    // there, silent but not ended, is stopped for good.
    RacecarAudio::PlayMenuMusic();
    EXPECT_TRUE(menu.IsComplete()) << "the music faded before is stopped";
}

// Only the engine loops sound (music and effects apart): pausing silences them, resuming brings them back.
TEST_F(RacecarAudioTest, PausingAndResumingTheLoops)
{
    Physics::BulletPhysicalWorld world;
    world.CreateWorld(Physics::CollisionMesh());
    // With the music volume at zero the update below fades the music out, and the half second that
    // follows outlasts that fade, so the level measured afterwards is the engine's.
    theAudioManager.SetMusicVolume(0.0f);
    // Taken as metres per second, 13.4 is about 30 mph, where layers A and B both have an audible
    // volume.
    world.GetRacecar(0).SetLinearVelocity(Vector3(0.0f, 0.0f, -13.4f));
    Sound().UpdateEngine(world.GetRacecar(0), true);
    mAudio.Run(0.5);
    EXPECT_GT(Rms(mAudio.Step()), 0.001) << "the engine is heard";
    Sound().PauseSounds();
    // One step is let through after pausing, and again after resuming, so that the change has
    // reached the output before the level of the next step is measured.
    mAudio.Step();
    EXPECT_LT(Rms(mAudio.Step()), 1e-4);
    Sound().ResumeSounds();
    mAudio.Step();
    EXPECT_GT(Rms(mAudio.Step()), 0.001);
    world.DestroyWorld();
}

TEST_F(RacecarAudioTest, OneInstanceAtATime)
{
    EXPECT_EQ(mSound.get(), RacecarAudio::GetInstance());
    {
        // Building a second desk while the first lives does not fail; it is reported, and the
        // scope ends it at once.
        RacecarAudio second;
        ASSERT_FALSE(mReports.Messages().empty());
        EXPECT_EQ("You did not heed the warning, this is your fault. RacecarAudio is a LAZY singleton.",
                  mReports.Messages().front());
    }
    mReports.Clear();
    // From here on no desk exists. The static calls must cope with that: PlayOneOff returns an
    // invalid handle, and it and PauseMusic account for the two reports counted below.
    mSound.reset();
    EXPECT_EQ(nullptr, RacecarAudio::GetInstance());
    EXPECT_FALSE(RacecarAudio::PlayOneOff("race_start").GetHandle().IsValid());
    RacecarAudio::PauseMusic();
    ASSERT_EQ(2u, mReports.Messages().size());
    EXPECT_EQ("The single instance of RacecarAudio has not been created yet.", mReports.Messages()[0]);
    // These reports were provoked on purpose, and TearDown accepts none.
    mReports.Clear();
}

} // namespace
