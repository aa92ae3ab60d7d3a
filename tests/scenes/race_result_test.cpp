// The writes of a finish and their order: a new best's ghost is staged beside its file, the profile that
// records the time is saved, then the staged ghost takes its place; whatever fails or is killed, the ghosts
// on disk go with the best times on disk. A track table and ghosts folder of the test's own, no window.

#include "corsaline/ghost.h"
#include "fennick/pending_posts.h"
#include "game/player_profile.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "scenes/race_result.h"
#include "support/child_process.h"
#include "support/data_fixtures.h"
#include "support/environment_variable_scope.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"

#include <algorithm>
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
    bool Finish(const Corsaline::Ghost& ghost, uint32 time, const std::function<bool()>& saveProfile)
    {
        const Vantorra::GhostDecision decision =
            Vantorra::DecideGhosts(TrackManager::GetBestTime(1), TrackManager::GetBestPerfectTime(1), time, false,
                                   false, 0);
        TrackManager::RecordRaceResult(1, time, false, mPaths.normal, mPaths.perfect);
        return Vantorra::SaveRaceResult(ghost, decision, mPaths, time, saveProfile);
    }

    // Ghosts that wait for their profile.
    std::vector<std::string> Staged() const
    {
        std::vector<std::string> names = VantorraTest::FolderEntries(Vantorra::GetGhostsFolder());
        names.erase(std::remove_if(names.begin(), names.end(),
                                   [](const std::string& name)
                                   { return name.size() < 4 || 0 != name.compare(name.size() - 4, 4, ".new"); }),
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
    EXPECT_TRUE(Finish(*faster, kNewBest,
                       [&]
                       {
                           EXPECT_EQ(BytesOf(*faster),
                                     ReadTextFile(Vantorra::GetStagedGhostPath(mPaths.normal, kNewBest)))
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
        {"killed before the profile", kOldBest, 0,
         {{"demo_steady_state_driving.rec", "old"}, {"demo_steady_state_driving.rec.19000.new", "new"}},
         {{"demo_steady_state_driving.rec", "old"}}},
        {"killed after the profile", kNewBest, 0,
         {{"demo_steady_state_driving.rec", "old"}, {"demo_steady_state_driving.rec.19000.new", "new"}},
         {{"demo_steady_state_driving.rec", "new"}}},
        {"a perfect best killed after the profile", kOldBest, kNewBest,
         {{"demo_steady_state_driving_p.rec.19000.new", "perfect"}, {"demo_steady_state_driving.rec", "old"}},
         {{"demo_steady_state_driving.rec", "old"}, {"demo_steady_state_driving_p.rec", "perfect"}}},
        {"a ghost that could not be written", kNewBest, 0,
         {{"demo_steady_state_driving.rec", "old"}, {"demo_steady_state_driving.rec.19000.new", ""}},
         {}},
        {"an older ghost that waited and an earlier version's", kNewBest, 0,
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
