/*
 * Drives particle emitters and single particles with fixed time steps and checks how many
 * particles appear, where they start and how they move, fade and die. Each emitter comes from a
 * small sheet written to disk and loaded into the process-wide particle manager. Updating an
 * emitter only spawns into that manager; particles age and move when the manager or the particle
 * itself is updated. Tests can therefore count spawns without particles dying in between. Times
 * are whole milliseconds in the sheets and seconds in the update calls.
 */
#include "gvn/graphics/gvn_particle_emitter.h"
#include "gvn/graphics/gvn_particle_manager.h"
#include "moravel/core/mv_random_numbers.h"
#include "support/graphics_context_scope.h"
#include "support/particle_fixtures.h"
#include "support/report_recorder.h"

#include <cmath>
#include <gtest/gtest.h>
#include <list>
#include <vector>

namespace
{

using Galvanor::Graphics::kEndlessEmitTime;
using Galvanor::Graphics::Particle;
using Galvanor::Graphics::ParticleEmitter;
using Galvanor::Graphics::SetParticlesPaused;
using Galvanor::Graphics::theParticleManager;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

// The particle manager, the pause flag and the random generator outlive a test, so SetUp puts all
// three into a known state. Tests that count particles rely on starting from none.
class ParticleEmitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed seed makes the values drawn from ranges the same in each run, so a failing range
        // check can be repeated.
        Moravel::Math::SeedRandom(7);
        theParticleManager.ClearParticles();
        SetParticlesPaused(false);
    }
    // Runs before the members are destroyed, so the particles go while the graphics context still
    // exists. Lifting the pause here also covers a test that fails while particles are paused.
    void TearDown() override
    {
        theParticleManager.ClearParticles();
        SetParticlesPaused(false);
    }

    // Loads a one-emitter sheet under a new name and gives an emitter of it.
    ParticleEmitter Emitter(const std::string& particleMembers, const std::string& emitterMembers)
    {
        // The manager outlives the test and refuses a sheet name it already holds, so each call
        // needs a fresh one.
        const std::string sheet = VantorraTest::ParticleSheetFiles::UniqueSheetName();
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(theParticleManager.LoadParticleSheet(
            sheet, mFiles.WriteSimple(sheet + ".json", particleMembers, emitterMembers)));
        return ParticleEmitter(sheet, "e");
    }

    // At the repository's root first: a new graphics context reloads the particle texture from there.
    VantorraTest::ParticleSheetFiles mFiles;
    // Sheets load once the game's window has its graphics context; reports throw meanwhile.
    VantorraTest::GraphicsContextScope mScope;
};

TEST_F(ParticleEmitterTest, SpawnsEveryIntervalUntilItsEmitTimeRunsOut)
{
    ParticleEmitter emitter =
        Emitter("\"life_time\": 5000", "\"life_time\": 1000, \"spawn_rate\": 100, \"spawn_count\": 3");
    EXPECT_FALSE(emitter.IsEmitting());
    emitter.StartEmitter();
    EXPECT_TRUE(emitter.IsEmitting());

    std::vector<int> spawnedAt;
    for (int update = 1; update <= 100; ++update)
    {
        // Nothing ages the particles here, so the difference in the count is exactly what this
        // update spawned.
        const size_t before = theParticleManager.GetParticleCount();
        emitter.Update(0.01f);
        const size_t added = theParticleManager.GetParticleCount() - before;
        if (0 != added)
        {
            EXPECT_EQ(3u, added) << "update " << update;
            spawnedAt.push_back(update);
        }
        // The hundredth update uses up the last 10 ms: it stops the emitter without spawning.
        EXPECT_EQ(update < 100, emitter.IsEmitting()) << "update " << update;
    }
    // One spawn per 100 ms at 10 ms an update gives every tenth update. The tenth spawn would fall
    // on update 100, where the emit time ends, so nine spawns of three particles remain.
    EXPECT_EQ((std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}), spawnedAt);
}

TEST_F(ParticleEmitterTest, EmitTimeAndSpawnRateCases)
{
    // Each case runs a new emitter for a number of equal updates, then compares the particle count
    // and whether it still emits.
    struct Case
    {
        const char* emitter;
        float frame;
        int updates;
        size_t expectedParticles;
        bool stillEmitting;
        const char* why;
    };
    // Without a spawn_count one particle comes per spawn. The two 0.0169 s cases fix the edge: the
    // step counts as 16 ms, so 17 - 16 leaves 1 ms and the emitter spawns, while 16 - 16 leaves 0
    // and it stops first.
    const Case cases[] = {
        {"\"life_time\": 60000, \"spawn_rate\": 100", 0.1f, 400, 400, true, "60000 never runs out"},
        {"\"life_time\": 1000, \"spawn_rate\": 0, \"spawn_count\": 2", 0.01f, 5, 10, true,
         "rate 0: every update"},
        {"\"life_time\": 17, \"spawn_rate\": 0", 0.0169f, 1, 1, true, "16.9 ms counts 16 whole milliseconds"},
        {"\"life_time\": 16, \"spawn_rate\": 0", 0.0169f, 1, 0, false, "16 ms left: stops without spawning"},
        {"\"life_time\": 1000", 0.01f, 20, 20, true, "no spawn_rate reads as rate 0: a spawn every update"},
    };
    // The sheet without a spawn_rate logs a warning when it loads; the capture keeps that out of
    // the test's output.
    VantorraTest::StandardOutputCapture quiet;
    for (const Case& c : cases)
    {
        theParticleManager.ClearParticles();
        ParticleEmitter emitter = Emitter("\"life_time\": 50000", c.emitter);
        emitter.StartEmitter();
        for (int update = 0; update < c.updates; ++update)
        {
            emitter.Update(c.frame);
        }
        EXPECT_EQ(c.expectedParticles, theParticleManager.GetParticleCount()) << c.why;
        EXPECT_EQ(c.stillEmitting, emitter.IsEmitting()) << c.why;
    }
    quiet.Finish();
}

// Time past a due spawn carries into the next interval: a second of play spawns the same number of
// particles whatever the frame rate.
TEST_F(ParticleEmitterTest, TheSpawnRateDoesNotDependOnTheFrameRate)
{
    // Without the carried time a frame of 1/30 s would spawn on every second frame, once per 66.7
    // ms, and give 150 particles instead of 200. At 0.1 s two spawns fall due in one update, so a
    // single Update has to make both.
    for (const float frame : {1.0f / 30.0f, 1.0f / 60.0f, 1.0f / 144.0f, 0.007f, 0.1f})
    {
        theParticleManager.ClearParticles();
        ParticleEmitter emitter = Emitter("\"life_time\": 50000", "\"life_time\": 60000, \"spawn_rate\": 50");
        emitter.StartEmitter();
        // Rounds instead of truncating, since the float quotient can land just below the whole
        // number, such as 299.99 for 1/30 s.
        const int updates = static_cast<int>(std::lround(10.0f / frame));
        for (int update = 0; update < updates; ++update)
        {
            emitter.Update(frame);
        }
        // Ten seconds at one spawn per 50 ms.
        EXPECT_NEAR(200.0, static_cast<double>(theParticleManager.GetParticleCount()), 1.0) << frame;
    }
}

TEST_F(ParticleEmitterTest, ParticlesLaunchAlongTheEmittersMinusZAxisFromItsPosition)
{
    ParticleEmitter emitter =
        Emitter("\"life_time\": 1000, \"speed\": 2", "\"life_time\": 1000, \"spawn_rate\": 0");
    Particle particle;
    // Fills the caller's particle, so the launch values can be read without going through the
    // manager's lists.
    emitter.SpawnParticle(particle);
    EXPECT_FLOAT_EQ(0.0f, particle.position.x);
    EXPECT_FLOAT_EQ(0.0f, particle.position.z);
    EXPECT_FLOAT_EQ(0.0f, particle.velocity.x);
    EXPECT_FLOAT_EQ(0.0f, particle.velocity.y);
    EXPECT_FLOAT_EQ(-2.0f, particle.velocity.z);

    // An explosion's placement: rows (1, 0, 0), (0, 0, 1), (0, -1, 0), at (3, 4, 5); -Z points up. The
    // emitter's own velocity is added.
    emitter.transform = Matrix4(1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 3, 4, 5, 1);
    emitter.velocity = Vector3(1, 0, 0);
    emitter.SpawnParticle(particle);
    // The position comes from the last row of the matrix, because vectors are multiplied as rows.
    EXPECT_FLOAT_EQ(3.0f, particle.position.x);
    EXPECT_FLOAT_EQ(4.0f, particle.position.y);
    EXPECT_FLOAT_EQ(5.0f, particle.position.z);
    // Speed 2 along -Z is (0, 0, -2). Times the third row (0, -1, 0) this gives (0, 2, 0), and the
    // emitter's velocity makes it (1, 2, 0).
    EXPECT_FLOAT_EQ(1.0f, particle.velocity.x);
    EXPECT_FLOAT_EQ(2.0f, particle.velocity.y);
    EXPECT_FLOAT_EQ(0.0f, particle.velocity.z);
    // Total and remaining life start equal; the total stays as the measure for the fade-in.
    EXPECT_EQ(1000u, particle.totalLife);
    EXPECT_EQ(1000u, particle.remainingLife);
}

TEST_F(ParticleEmitterTest, SpawnedValuesComeFromTheDefinitionsRanges)
{
    ParticleEmitter emitter =
        Emitter("\"min_life_time\": 400, \"max_life_time\": 600, \"min_scale\": 2, \"max_scale\": 3, "
                "\"launch_spread\": 0.5, "
                "\"speed\": 1, \"acceleration_y\": -9, \"fade_in\": 50, \"color\": \"0x80FF8000\", "
                "\"global_acceleration\": false",
                "\"life_time\": 1000");
    // Remembers the largest of the 600 angles drawn. The upper bound alone would also hold if all
    // rotations were 0.
    double largestAngle = 0.0;
    for (int index = 0; index < 200; ++index)
    {
        Particle particle;
        emitter.SpawnParticle(particle);
        EXPECT_GE(particle.totalLife, 400u);
        EXPECT_LE(particle.totalLife, 600u);
        EXPECT_GE(particle.scale, 2.0f);
        EXPECT_LE(particle.scale, 3.0f);
        EXPECT_FLOAT_EQ(-9.0f, particle.acceleration.y);
        EXPECT_EQ(50u, particle.fadeIn);
        // It fades in, so it starts clear; the fades scale the sheet's alpha.
        EXPECT_EQ(0x00FF8000u, particle.color.GetColorARGB());
        // The colour's own alpha is 0 at this moment, so the sheet's 0x80 must be kept apart for
        // the fades to scale.
        EXPECT_EQ(0x80u, particle.sheetAlpha);
        EXPECT_FALSE(particle.globalAcceleration);
        // The launch is -Z jittered by a cube of half-width 0.5, so it keeps pointing along -Z.
        EXPECT_LT(particle.velocity.z, 0.0f);
        // The jittered direction is normalised before the speed is applied: spread changes where a
        // particle goes, not how fast.
        EXPECT_NEAR(1.0f,
                    std::sqrt(particle.velocity.x * particle.velocity.x +
                              particle.velocity.y * particle.velocity.y +
                              particle.velocity.z * particle.velocity.z),
                    1e-5f);
        // Rotations are radians: a half turn either way at most.
        for (const float angle : {particle.rotation.x, particle.rotation.y, particle.rotation.z})
        {
            // The bound lies slightly above pi to leave room for float rounding.
            EXPECT_LE(std::fabs(angle), 3.1416f);
            largestAngle = std::max(largestAngle, static_cast<double>(std::fabs(angle)));
        }
    }
    EXPECT_GT(largestAngle, 2.5);
}

// Fade-in 200 ms, fade-out 300 ms, life 1000 ms, stepped every 100 ms. The fades scale the sheet's own
// alpha (255 or 128 here); between them the sheet's alpha shows unchanged.
TEST_F(ParticleEmitterTest, ParticleAlphaStepsScaleTheSheetsAlpha)
{
    struct Step
    {
        int alphaOfOpaque;
        int alphaOfHalf;
        bool alive;
    };
    // Values are truncated, not rounded: 255 * 100 / 200 = 127.5 gives 127, and 128 * 100 / 300 =
    // 42.67 gives 42.
    const Step steps[] = {
        {127, 64, true},  // 100 of 200 ms faded in
        {255, 128, true}, // fade-in done
        {255, 128, true}, {255, 128, true}, {255, 128, true},
        {255, 128, true}, {255, 128, true}, // 300 ms left: the fade-out has not begun
        {170, 85, true},                    // 200 of 300 ms left
        {85, 42, true},                     // 100 of 300 ms left
        {0, 0, false},                      // dead at the tenth step
    };
    for (const Moravel::Core::uint32 sheetColour : {0xFF336699u, 0x80336699u})
    {
        Particle particle;
        particle.fadeIn = 200;
        particle.fadeOut = 300;
        particle.remainingLife = particle.totalLife = 1000;
        particle.color.SetColor(sheetColour);
        // The top byte of the ARGB value is its alpha, here 0xFF or 0x80. It has to match the
        // colour set above, as the fades start from this field.
        particle.sheetAlpha = static_cast<Moravel::Core::uint8>(sheetColour >> 24);
        int index = 0;
        for (const Step& step : steps)
        {
            ++index;
            // Update returns false on the very step that uses up the life, after 10 steps of 100
            // ms.
            EXPECT_EQ(step.alive, particle.Update(0.1f)) << "step " << index;
            const int expected = (0xFF == particle.sheetAlpha) ? step.alphaOfOpaque : step.alphaOfHalf;
            EXPECT_EQ(expected, particle.color.GetAlphaByte())
                << "step " << index << " sheet " << std::hex << sheetColour;
            // The lower 24 bits are red, green and blue, which the fades must leave alone.
            EXPECT_EQ(sheetColour & 0xFFFFFFu, particle.color.GetColorARGB() & 0xFFFFFFu) << "colour kept";
        }
    }
}

TEST_F(ParticleEmitterTest, AParticleStepAppliesAccelerationDragAndTheGlobalAcceleration)
{
    struct Case
    {
        bool globalFlag;
        Vector3 expectedVelocity;
        Vector3 expectedPosition;
    };
    // v = (1, 0, 0), a = (0, 2, 0), drag 0.5, global (0, -10, 0), 0.5 s: v' = v + (a - drag v + g) dt.
    const Case cases[] = {{false, {0.75f, 1.0f, 0.0f}, {0.375f, 0.5f, 0.0f}},
                          {true, {0.75f, -4.0f, 0.0f}, {0.375f, -2.0f, 0.0f}}};
    // This setting belongs to the process-wide manager and TearDown doesn't reset it, so the test
    // puts it back to zero at its end.
    theParticleManager.SetGlobalAcceleration(Vector3(0, -10, 0));
    for (const Case& c : cases)
    {
        Particle particle;
        particle.velocity = Vector3(1, 0, 0);
        particle.acceleration = Vector3(0, 2, 0);
        particle.drag = 0.5f;
        particle.globalAcceleration = c.globalFlag;
        particle.Update(0.5f);
        EXPECT_FLOAT_EQ(c.expectedVelocity.x, particle.velocity.x);
        EXPECT_FLOAT_EQ(c.expectedVelocity.y, particle.velocity.y);
        // The position moves by the new velocity: 0.75 * 0.5 = 0.375. With the old velocity of 1
        // it would be 0.5.
        EXPECT_FLOAT_EQ(c.expectedPosition.x, particle.position.x);
        EXPECT_FLOAT_EQ(c.expectedPosition.y, particle.position.y);
        EXPECT_EQ(500u, particle.remainingLife);
    }
    theParticleManager.SetGlobalAcceleration(Vector3());
}

TEST_F(ParticleEmitterTest, PausedParticlesNeitherSpawnMoveNorAge)
{
    ParticleEmitter emitter =
        Emitter("\"life_time\": 1000, \"speed\": 1", "\"life_time\": 5000, \"spawn_rate\": 0");
    emitter.StartEmitter();
    emitter.Update(0.01f);
    ASSERT_EQ(1u, theParticleManager.GetParticleCount());
    // The manager groups particles by mesh, so the emitter's mesh leads to the list. The reference
    // points at the live particle, which has to survive to the end of the test; its 1000 ms lose
    // only 100.
    const Particle& live = theParticleManager.GetParticles(emitter.GetDefinition().mesh)->front();

    SetParticlesPaused(true);
    const Vector3 before = live.position;
    // Ten updates of 0.1 s make a whole second, enough to kill the particle if the pause didn't
    // stop its ageing.
    for (int update = 0; update < 10; ++update)
    {
        emitter.Update(0.1f);
        theParticleManager.UpdateParticles(0.1f);
    }
    EXPECT_EQ(1u, theParticleManager.GetParticleCount());
    // 5000 ms less the single 10 ms update before the pause.
    EXPECT_EQ(4990u, emitter.GetRemainingEmitTime());
    EXPECT_EQ(before, live.position);
    EXPECT_EQ(1000u, live.remainingLife);

    SetParticlesPaused(false);
    theParticleManager.UpdateParticles(0.1f);
    EXPECT_EQ(900u, live.remainingLife);
    EXPECT_NE(before, live.position);
}

TEST_F(ParticleEmitterTest, StoppingLeavesTheSpawnedParticlesToLiveOut)
{
    ParticleEmitter emitter = Emitter("\"life_time\": 300", "\"life_time\": 60000, \"spawn_rate\": 0");
    emitter.StartEmitter();
    emitter.Update(0.01f);
    emitter.StopEmitter();
    EXPECT_FALSE(emitter.IsEmitting());
    // A stopped emitter may still be updated; it adds nothing.
    emitter.Update(0.01f);
    EXPECT_EQ(1u, theParticleManager.GetParticleCount());
    // Of the 300 ms, 200 pass here and 100 in the next update, which removes the particle. The
    // emitter's updates have not aged it.
    theParticleManager.UpdateParticles(0.2f);
    EXPECT_EQ(1u, theParticleManager.GetParticleCount());
    theParticleManager.UpdateParticles(0.1f);
    EXPECT_EQ(0u, theParticleManager.GetParticleCount());
}

TEST_F(ParticleEmitterTest, MisuseIsReportedOrLogged)
{
    // An emitter made without names can exist, but starting it logs a message and leaves it
    // stopped.
    ParticleEmitter unnamed;
    VantorraTest::StandardOutputCapture output;
    unnamed.StartEmitter();
    const std::string log = output.Finish();
    EXPECT_FALSE(unnamed.IsEmitting());
    EXPECT_NE(std::string::npos,
              log.find("Attempted to StartEmitter without a particleSheet or emitterName."));

    ParticleEmitter emitter = Emitter("\"life_time\": 1000", "\"life_time\": 1000, \"spawn_rate\": 0");
    emitter.StartEmitter();
    EXPECT_EQ("Unexpected value for parameter deltaTime, expected greater than 0.",
              VantorraTest::FirstReportOf([&] { emitter.Update(0.0f); }));
    Particle particle;
    // A microsecond is above 0 but still refused: steps this small are treated like zero.
    EXPECT_EQ("Unexpected value for parameter deltaTime, expected greater than 0.",
              VantorraTest::FirstReportOf([&] { particle.Update(0.000001f); }));
}

} // namespace
