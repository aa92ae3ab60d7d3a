// Twenty races in a row, each with its own world, manager, car and sound desk, as the gameplay scene
// opens and closes them: every mesh reference and every sound a race takes is given back when it ends
// (LeakSanitizer checks the memory at the end of the run).

#include "entities/racecar_scenario.h"
#include "gvn/core/gvn_mesh_data.h"
#include "support/audio_tone_fixture.h"

#include <gtest/gtest.h>

namespace
{

using VantorraTest::PlayerCount;
using VantorraTest::Race;
using VantorraTest::RaceAudioScope;
using VantorraTest::ReportRecorder;
using VantorraTest::SourceDirectory;
using VantorraTest::WorkingFolderScope;

TEST(RacecarRaces, TwentyRacesGiveBackTheirMeshesAndSounds)
{
    ReportRecorder reports;
    WorkingFolderScope working(SourceDirectory());
    ASSERT_TRUE(working.Entered());
    RaceAudioScope audio;
    ASSERT_TRUE(audio.loaded);
    const size_t meshes = gvnImplementation::GetLiveMeshCount();
    const size_t players = PlayerCount();

    for (int attempt = 0; attempt < 20; ++attempt)
    {
        {
            Race race;
            race.car->ResetRacecar(Moravel::Math::Matrix4());
            race.audio->ResumeSounds();
            race.Step(30);
            race.driver->throttle = 1.0f;
            race.Step(50);
            race.car->TakeDamage();
            race.Step(60);
            race.car->TakeDamage(true);
            race.Step(10);
            race.audio->UpdateEngine(race.Racecar(), true);
            ASSERT_EQ(32u, race.DebrisCount());
            // Body, frame, wheel and the fifteen panel meshes.
            ASSERT_EQ(meshes + 18, gvnImplementation::GetLiveMeshCount());
            ASSERT_GT(PlayerCount(), players);
        }
        audio.device.Step();
        ASSERT_EQ(meshes, gvnImplementation::GetLiveMeshCount()) << "race " << attempt;
        ASSERT_EQ(players, PlayerCount()) << "race " << attempt;
    }
    EXPECT_EQ(std::vector<std::string>(), reports.Messages());
}

} // namespace
