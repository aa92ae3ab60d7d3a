// The writes of a finish and their order: a new best's ghost is staged beside its file, the profile that
// records the time is saved, then the staged ghost takes its place; whatever fails or is killed, the ghosts
// on disk go with the best times on disk. A track table and ghosts folder of the test's own, no window.

#include "corsaline/ghost.h"
#include "fennick/pending_posts.h"
#include "game/player_profile.h"
#include "game/race_result.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "moravel/core/mv_debug_log.h"
#include "support/channel_level_scope.h"
#include "support/child_process.h"
#include "support/data_fixtures.h"
#include "support/environment_variable_scope.h"
#include "support/faulty_folder.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>

namespace
{

using Moravel::Core::uint32;
using VantorraTest::FileExists;
using VantorraTest::ReadTextFile;
namespace TrackManager = Vantorra::TrackManager;

const uint32 kOldBest = 20000;
const uint32 kNewBest = 19000;

class RaceResultTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TrackManager::DestroyTracks();
        Fennick::PendingPosts::Reset();
        Fennick::PendingPosts::SetGhostsFolder(Vantorra::GetGhostsFolder());
        TrackManager::CreateTracks();
        mPaths = Vantorra::GetBestGhostPaths(1);
    }

    void TearDown() override
    {
        TrackManager::DestroyTracks();
        Fennick::PendingPosts::Reset();
        Fennick::PendingPosts::SetGhostsFolder("");
    }

    // A recorded run of the given number of samples (one every fourth step), each at its own height.
    static std::unique_ptr<Corsaline::Ghost> Run(int samples)
    {
        auto ghost = std::make_unique<Corsaline::Ghost>(
            VantorraTest::SourceDirectory() + "/data/meshes/racecar/ghost_racecar.msh", 3);
        for (int step = 0; step < samples * 4 - 3; ++step)
        {
            Moravel::Math::Matrix4 transform;
            transform.m[13] = static_cast<float>(step);
            ghost->RecordSample(transform);
        }
        return ghost;
    }

    // The bytes the ghost's file holds.
    std::string BytesOf(const Corsaline::Ghost& ghost) const
    {
        const std::string path = mScratch.File("reference.rec");
        EXPECT_TRUE(ghost.SaveToFile(path));
        return ReadTextFile(path);
    }

    // The best time of track 1 as the profile on disk holds it.
    uint32 BestOnDisk() const
    {
        const std::string file = ReadTextFile(Vantorra::GetSavesFolder() + TrackManager::kProfileFileName);
        uint32 best = 0;
        if (file.size() >= 56 + 340)
        {
            std::memcpy(&best, &file[56 + 336], sizeof(best));
        }
        return best;
    }

    // A finished race on track 1 as the gameplay scene records and saves it.
    bool Finish(const Corsaline::Ghost& ghost, uint32 time, const std::function<bool()>& saveProfile,
                bool perfect = false)
    {
        const Vantorra::GhostDecision decision = Decide(time, perfect);
        TrackManager::RecordRaceResult(1, time, perfect, mPaths.normal, mPaths.perfect);
        return Vantorra::SaveRaceResult(ghost, decision, mPaths, time, saveProfile);
    }

    Vantorra::GhostDecision Decide(uint32 time, bool perfect) const
    {
        return Vantorra::DecideGhosts(TrackManager::GetBestTime(1), TrackManager::GetBestPerfectTime(1), time,
                                      perfect, false, 0);
    }

    // Ghosts that wait for their profile.
    std::vector<std::string> Staged() const
    {
        std::vector<std::string> names = VantorraTest::FolderEntries(Vantorra::GetGhostsFolder());
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name) {
                                       return name.size() < 4 ||
                                              0 != name.compare(name.size() - 4, 4, ".new");
                                   }),
                    names.end());
        return names;
    }

    VantorraTest::ScratchFolder mScratch;
    Vantorra::BestGhostPaths mPaths;

private:
    VantorraTest::EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME", mScratch.File("config")};
};

// Ghost staged, profile saved, ghost moved into place: while the profile is written the old best still has
// its old ghost in place and the new run's waits beside it.
TEST_F(RaceResultTest, TheBestRunsWritesGoGhostStagedThenProfileSavedThenGhostCommitted)
{
    const std::unique_ptr<Corsaline::Ghost> old = Run(10);
    ASSERT_TRUE(Finish(*old, kOldBest, TrackManager::SaveProfile));
    ASSERT_EQ(BytesOf(*old), ReadTextFile(mPaths.normal));

    const std::unique_ptr<Corsaline::Ghost> faster = Run(20);
    bool profileSaved = false;
    EXPECT_TRUE(Finish(
        *faster, kNewBest,
        [&]
        {
            EXPECT_EQ(BytesOf(*faster), ReadTextFile(Vantorra::GetStagedGhostPath(mPaths.normal, kNewBest)))
                << "the ghost is staged before the profile";
            EXPECT_EQ(BytesOf(*old), ReadTextFile(mPaths.normal));
            profileSaved = TrackManager::SaveProfile();
            return profileSaved;
        }));
    EXPECT_TRUE(profileSaved);
    EXPECT_EQ(kNewBest, BestOnDisk());
    EXPECT_EQ(BytesOf(*faster), ReadTextFile(mPaths.normal)) << "committed after the profile";
    EXPECT_TRUE(Staged().empty());
    EXPECT_EQ(mPaths.normal, Vantorra::GetGhostOfBest(1, false));
}

// With a file-size limit the ghost fits and the profile does not: the failed profile save commits no ghost,
// so the old best keeps its ghost on disk; the new run's waits, is what the race plays meanwhile, and takes
// its place at the next save point that succeeds.
TEST_F(RaceResultTest, AFailedProfileSaveCommitsNoGhostAndTheNextSaveDoes)
{
    const std::unique_ptr<Corsaline::Ghost> old = Run(10);
    ASSERT_TRUE(Finish(*old, kOldBest, TrackManager::SaveProfile));
    VantorraTest::RunInChildProcess(
        [&]
        {
            const std::unique_ptr<Corsaline::Ghost> faster = Run(40);
            const std::string fasterBytes = BytesOf(*faster);
            const std::string staged = Vantorra::GetStagedGhostPath(mPaths.normal, kNewBest);
            {
                VantorraTest::FileSizeLimitScope limit(8192);
                ASSERT_TRUE(limit.IsActive());
                ASSERT_LT(fasterBytes.size(), 8192u);
                EXPECT_FALSE(Finish(*faster, kNewBest, TrackManager::SaveProfile));
                EXPECT_EQ(kOldBest, BestOnDisk());
                EXPECT_EQ(BytesOf(*old), ReadTextFile(mPaths.normal));
                EXPECT_EQ(fasterBytes, ReadTextFile(staged));
                EXPECT_EQ(kNewBest, TrackManager::GetBestTime(1)) << "kept in the table for the next save";
                EXPECT_EQ(staged, Vantorra::GetGhostOfBest(1, false));
            }
            EXPECT_TRUE(Vantorra::SaveProgress());
            EXPECT_EQ(kNewBest, BestOnDisk());
            EXPECT_EQ(fasterBytes, ReadTextFile(mPaths.normal));
            EXPECT_FALSE(FileExists(staged));
        });
}

// A new best whose ghost cannot be written (larger than the file-size limit, unlike the profile): the best
// is saved and its old ghost goes, so no ghost of another run stands for it.
TEST_F(RaceResultTest, ABestWhoseGhostCannotBeWrittenKeepsNoOldGhost)
{
    const std::unique_ptr<Corsaline::Ghost> old = Run(10);
    ASSERT_TRUE(Finish(*old, kOldBest, TrackManager::SaveProfile));
    VantorraTest::RunInChildProcess(
        [&]
        {
            const std::unique_ptr<Corsaline::Ghost> longRun = Run(2000);
            VantorraTest::FileSizeLimitScope limit(30000);
            ASSERT_TRUE(limit.IsActive());
            VantorraTest::StandardOutputCapture output;
            EXPECT_TRUE(Finish(*longRun, kNewBest, TrackManager::SaveProfile));
            const std::string log = output.Finish();
            EXPECT_NE(std::string::npos, log.find("the best will have no ghost")) << log;
            EXPECT_EQ(kNewBest, BestOnDisk());
            EXPECT_FALSE(FileExists(mPaths.normal));
            EXPECT_TRUE(Staged().empty());
        });
}

// A perfect run's ghost goes with the best perfect time, which may be slower than the best time: with a best
// of 30 s and a best perfect run of 40 s, a perfect run of 35 s is a new perfect best only, and "_p.rec"
// holds it, after the finish as after a start-up that settles it (the game killed between profile and ghost).
TEST_F(RaceResultTest, APerfectRunsGhostGoesWithTheBestPerfectTimeNotTheBestTime)
{
    const std::unique_ptr<Corsaline::Ghost> perfect40 = Run(10);
    const std::unique_ptr<Corsaline::Ghost> normal30 = Run(8);
    const std::unique_ptr<Corsaline::Ghost> perfect35 = Run(9);
    const auto start = [&]
    {
        TrackManager::DestroyTracks();
        std::filesystem::remove_all(Vantorra::GetGhostsFolder());
        std::filesystem::create_directories(Vantorra::GetGhostsFolder());
        std::remove((Vantorra::GetSavesFolder() + TrackManager::kProfileFileName).c_str());
        TrackManager::CreateTracks();
        ASSERT_TRUE(Finish(*perfect40, 40000, TrackManager::SaveProfile, true));
        ASSERT_TRUE(Finish(*normal30, 30000, TrackManager::SaveProfile));
        ASSERT_EQ(30000u, TrackManager::GetBestTime(1));
        ASSERT_EQ(40000u, TrackManager::GetBestPerfectTime(1));
        ASSERT_EQ(BytesOf(*perfect40), ReadTextFile(mPaths.perfect));
    };

    start();
    const Vantorra::GhostDecision decision = Decide(35000, true);
    EXPECT_FALSE(decision.writeNormal);
    EXPECT_TRUE(decision.writePerfect);
    EXPECT_TRUE(Finish(*perfect35, 35000, TrackManager::SaveProfile, true));
    EXPECT_EQ(BytesOf(*perfect35), ReadTextFile(mPaths.perfect)) << "after the finish";
    EXPECT_EQ(BytesOf(*normal30), ReadTextFile(mPaths.normal));
    EXPECT_TRUE(Staged().empty());

    start();
    ASSERT_TRUE(Vantorra::StageBestGhosts(*perfect35, Decide(35000, true), mPaths, 35000));
    TrackManager::RecordRaceResult(1, 35000, true, mPaths.normal, mPaths.perfect);
    ASSERT_TRUE(TrackManager::SaveProfile());
    TrackManager::DestroyTracks();
    TrackManager::CreateTracks();
    Vantorra::SettleStagedGhosts();
    EXPECT_EQ(35000u, TrackManager::GetBestPerfectTime(1));
    EXPECT_EQ(BytesOf(*perfect35), ReadTextFile(mPaths.perfect)) << "after a start-up settle";
    EXPECT_EQ(BytesOf(*normal30), ReadTextFile(mPaths.normal));
    EXPECT_TRUE(Staged().empty());
}

// A new best whose ghost cannot be written on a full disk: the leaderboard queue must not keep a post that
// names that ghost file (it would be sent, or saved for later, with a file that does not hold the run).
TEST_F(RaceResultTest, ABestWhoseGhostCannotBeWrittenLeavesNoQueuedPostNamingIt)
{
    Vantorra::ResetUserSettingsToDefaults();
    ASSERT_TRUE(Vantorra::GetUserSettings().post_to_leaderboards);
    const std::unique_ptr<Corsaline::Ghost> old = Run(10);
    ASSERT_TRUE(Finish(*old, kOldBest, TrackManager::SaveProfile));
    ASSERT_EQ(1u, Fennick::PendingPosts::GetPendingPosts().size());
    VantorraTest::RunWithFaultyFolder(
        mScratch.File("config"), VantorraTest::FolderFault::Full,
        [&]
        {
            const std::unique_ptr<Corsaline::Ghost> faster = Run(400);
            VantorraTest::StandardOutputCapture output;
            EXPECT_FALSE(Finish(*faster, kNewBest, TrackManager::SaveProfile));
            const std::string log = output.Finish();
            EXPECT_NE(std::string::npos,
                      log.find("the best will have no ghost, and its post leaves the leaderboard "
                               "queue."))
                << log;
            for (const Fennick::PendingPost& post : Fennick::PendingPosts::GetPendingPosts())
            {
                EXPECT_NE(mPaths.normal, post.ghostFile) << post.leaderboardName << " " << post.time;
            }
        });
    Vantorra::ResetUserSettingsToDefaults();
}

// A ghost file the race cannot play (cut short, a count that does not match its size, another version or
// sample interval) is left out with a log line naming the file and why; no file at all is no ghost yet and
// no log line.
TEST_F(RaceResultTest, ARefusedGhostIsLeftOutOfTheRaceWithALogLine)
{
    const std::string whole = BytesOf(*Run(3));
    ASSERT_EQ(12u + 3 * 18, whole.size());
    std::string countsFive = whole;
    countsFive[8] = 5;
    std::string countsOne = whole;
    countsOne[8] = 1;
    std::string otherInterval = whole;
    otherInterval[6] = 7;
    std::string otherVersion = whole;
    otherVersion[4] = 2;
    const struct
    {
        const char* what;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"cut inside a sample", whole.substr(0, whole.size() - 5),
         "it counts 3 samples but holds 49 bytes of samples, not 54"},
        {"cut after a sample", whole.substr(0, whole.size() - 18),
         "it counts 3 samples but holds 36 bytes of samples, not 54"},
        {"a count above its samples", countsFive,
         "it counts 5 samples but holds 54 bytes of samples, not 90"},
        {"a count below its samples", countsOne, "it counts 1 samples but holds 54 bytes of samples, not 18"},
        {"cut inside the header", whole.substr(0, 7), "it ends inside its header, after 7 bytes"},
        {"another sample interval", otherInterval, "it holds a sample every 8 steps, not every 4"},
        {"another version", otherVersion, "it has the version 2, not 1"},
        {"no ghost file", "GHSX" + whole.substr(4), "it does not begin with \"GHST\""},
    };
    const std::string path = Vantorra::GetGhostsFolder() + "refused.rec";
    VantorraTest::ChannelLevelScope gameplay("Gameplay", 1);
    for (const auto& file : cases)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file.bytes;
        const std::unique_ptr<Corsaline::Ghost> ghost = Run(1);
        VantorraTest::StandardOutputCapture output;
        EXPECT_FALSE(Vantorra::LoadRaceGhost(*ghost, path)) << file.what;
        EXPECT_EQ("Gameplay: Error: The ghost \"" + path + "\" is left out of the race: " + file.why + ".\n",
                  Moravel::Core::RemoveEscapeSequences(output.Finish()))
            << file.what;
    }

    std::ofstream(path, std::ios::binary | std::ios::trunc) << whole;
    const std::unique_ptr<Corsaline::Ghost> ghost = Run(1);
    VantorraTest::StandardOutputCapture output;
    EXPECT_TRUE(Vantorra::LoadRaceGhost(*ghost, path));
    EXPECT_FALSE(Vantorra::LoadRaceGhost(*ghost, Vantorra::GetGhostsFolder() + "none.rec"));
    EXPECT_EQ("", Moravel::Core::RemoveEscapeSequences(output.Finish()));
}

// At start-up, after the profile is read: a waiting ghost takes its place only when the saved profile records
// its time (a kill after the profile save); otherwise (a kill before it) it goes and the old ghost stays. An
// empty one stands for a ghost that could not be written and removes the old ghost. Ghosts staged by
// earlier versions carry no time and go.
TEST_F(RaceResultTest, AtStartUpOnlyTheGhostOfTheSavedBestTakesItsPlace)
{
    const std::string folder = Vantorra::GetGhostsFolder();
    const struct
    {
        const char* what;
        uint32 savedBest;
        uint32 savedPerfect;
        std::vector<std::pair<std::string, std::string>> files; // name, contents
        std::vector<std::pair<std::string, std::string>> after;
    } cases[] = {
        {"killed before the profile",
         kOldBest,
         0,
         {{"demo_steady_state_driving.rec", "old"}, {"demo_steady_state_driving.rec.19000.new", "new"}},
         {{"demo_steady_state_driving.rec", "old"}}},
        {"killed after the profile",
         kNewBest,
         0,
         {{"demo_steady_state_driving.rec", "old"}, {"demo_steady_state_driving.rec.19000.new", "new"}},
         {{"demo_steady_state_driving.rec", "new"}}},
        {"a perfect best killed after the profile",
         kOldBest,
         kNewBest,
         {{"demo_steady_state_driving_p.rec.19000.new", "perfect"}, {"demo_steady_state_driving.rec", "old"}},
         {{"demo_steady_state_driving.rec", "old"}, {"demo_steady_state_driving_p.rec", "perfect"}}},
        {"a ghost that could not be written",
         kNewBest,
         0,
         {{"demo_steady_state_driving.rec", "old"}, {"demo_steady_state_driving.rec.19000.new", ""}},
         {}},
        {"an older ghost that waited and an earlier version's",
         kNewBest,
         0,
         {{"demo_steady_state_driving.rec.19500.new", "older"},
          {"demo_steady_state_driving.rec.new", "earlier version"},
          {"demo_steady_state_driving.rec", "new"},
          {"demo_conetastic.rec.900.new", "another track without a best"}},
         {{"demo_steady_state_driving.rec", "new"}}},
    };
    for (const auto& start : cases)
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        TrackManager::DestroyTracks();
        TrackManager::CreateTracks();
        TrackManager::RecordRaceResult(1, start.savedBest, false, mPaths.normal, mPaths.perfect);
        if (0 != start.savedPerfect)
        {
            TrackManager::RecordRaceResult(1, start.savedPerfect, true, mPaths.normal, mPaths.perfect);
        }
        for (const auto& file : start.files)
        {
            std::ofstream(folder + file.first, std::ios::binary) << file.second;
        }
        Vantorra::SettleStagedGhosts();
        std::vector<std::pair<std::string, std::string>> after;
        for (const std::string& name : VantorraTest::FolderEntries(folder))
        {
            after.emplace_back(name, ReadTextFile(folder + name));
        }
        EXPECT_EQ(start.after, after) << start.what;
    }
}

} // namespace
