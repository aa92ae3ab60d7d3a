/*
 * Turns a finished run into ghost files that stay in step with the saved best times. DecideGhosts
 * compares the finish with the old bests, the stage functions write new ghosts under names that
 * carry the time, and the profile is then saved through a callback. Settling follows a successful
 * save: it compares the times in the staged names with the track table's bests, renames the
 * matches and deletes the rest. The table must therefore already hold the new time when the result
 * is saved. No state is kept here between calls; the folder and the table are the state.
 */
#include "game/race_result.h"

#include "fennick/pending_posts.h"
#include "game/gameplay_log.h"
#include "game/player_profile.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_fatal_error.h"
#include "moravel/system/mv_file_utilities.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <vector>

namespace Vantorra
{

using Moravel::Core::uint32;

namespace
{

// 0 stands for no best yet. An equal time is no new best, the same test RecordRaceResult makes, so
// a ghost is staged for just the runs whose time is recorded.
bool IsNewBest(uint32 best, uint32 time)
{
    return 0 == best || time < best;
}

const char* const kStagedEnding = ".new";

// The ghost, or an empty file that stands for it when it could not be written (a full disk may still take
// an empty file: it needs no room for data). A best without a ghost is not posted: the queued post would
// name a file that is never written.
bool Stage(const Corsaline::Ghost& ghost, const std::string& ghostPath, uint32 timeMs)
{
    const std::string staged = GetStagedGhostPath(ghostPath, timeMs);
    if (ghost.SaveToFile(staged))
    {
        return true;
    }
    // The queue is told the final path, since posts name that file and not the staged one.
    const bool withdrawn = Fennick::PendingPosts::WithdrawPostsOfGhost(ghostPath) > 0;
    LogGameplay("Error: the ghost of the new best could not be written to \"" + staged +
                "\"; the best will have no ghost" +
                (withdrawn ? ", and its post leaves the leaderboard queue." : "."));
    // After a fatal error nothing is written, not even the marker.
    std::FILE* marker = Moravel::Core::Error::IsSavingStopped() ? nullptr : std::fopen(staged.c_str(), "wb");
    if (nullptr != marker)
    {
        std::fclose(marker);
    }
    return false;
}

bool IsDecimal(const std::string& text)
{
    return !text.empty() && std::string::npos == text.find_first_not_of("0123456789");
}

// A file that is already gone counts as removed and is not logged.
void Remove(const std::string& path)
{
    if (0 != std::remove(path.c_str()) && ENOENT != errno)
    {
        LogGameplay("Error: \"" + path + "\" could not be removed: " + std::strerror(errno));
    }
}

// The staged ghosts of one final file: the one of the best time takes its place, the others go.
void SettleKind(const std::string& folder, const std::string& finalName, uint32 best,
                const std::vector<std::string>& names)
{
    const std::string prefix = finalName + ".";
    for (const std::string& name : names)
    {
        const std::string path = folder + name;
        // "<final>.new" is what earlier versions staged, without a time: it cannot be told to be the best.
        if (name == finalName + kStagedEnding)
        {
            Remove(path);
            continue;
        }
        // The length test demands at least one character between prefix and ending, which also
        // keeps the subtraction below from wrapping.
        const bool staged = 0 == name.compare(0, prefix.size(), prefix) && name.size() > prefix.size() + 4 &&
                            0 == name.compare(name.size() - 4, 4, kStagedEnding);
        if (!staged)
        {
            continue;
        }
        // For "demo_slaboom.rec.5230.new" the prefix has 17 characters and the name 25, so the 25
        // - 17 - 4 = 4 characters from position 17 give "5230".
        const std::string time = name.substr(prefix.size(), name.size() - prefix.size() - 4);
        if (!IsDecimal(time))
        {
            continue;
        }
        // Compared as text with the best in the table: with a best of 5230, a staged 5300 is left
        // over from a slower run or an unsaved one and goes.
        if (0 == best || time != std::to_string(best))
        {
            Remove(path);
            continue;
        }
        const std::string finalPath = folder + finalName;
        std::vector<Moravel::Core::uint8> bytes;
        // One byte is enough to tell the empty marker from a real ghost, so the whole file is not
        // read.
        if (Moravel::Core::ReadBinaryFileContentsUpTo(path, 1, bytes) && bytes.empty())
        {
            // The best's ghost could not be written: the old one does not go with the best any more.
            Remove(finalPath);
            Remove(path);
        }
        else if (0 != std::rename(path.c_str(), finalPath.c_str()))
        {
            LogGameplay("Error: the ghost \"" + path + "\" could not take the place of \"" + finalPath +
                        "\": " + std::strerror(errno));
        }
    }
}

// The names are collected before anything is renamed or removed, so the folder does not change
// under readdir. A folder that cannot be opened gives an empty list, and settling then does
// nothing.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* directory = opendir(folder.c_str()))
    {
        while (const dirent* entry = readdir(directory))
        {
            names.push_back(entry->d_name);
        }
        closedir(directory);
    }
    return names;
}

bool SaveAndSettle(const std::function<bool()>& saveProfile)
{
    if (!saveProfile())
    {
        return false;
    }
    SettleStagedGhosts();
    return true;
}

} // namespace

uint32 FinishSubStepMilliseconds(float fraction)
{
    // A step lasts 10 ms, so a fraction of 0.37 gives 3.7 and is cut to 3. The test for above zero
    // comes before the cast because converting a negative float to an unsigned type is undefined;
    // NaN fails it too and gives 0.
    const float milliseconds = 10.0f * fraction;
    return milliseconds > 0.0f ? static_cast<uint32>(milliseconds) : 0u;
}

uint32 ComputeFinishTime(uint32 raceMs, uint32 penaltyMs, uint32 subStepMs)
{
    return raceMs + penaltyMs + subStepMs;
}

uint32 ComputeDisplayedRaceTime(uint32 raceMs, uint32 subStepMs)
{
    return raceMs + subStepMs;
}

BestGhostPaths GetBestGhostPaths(int trackNumber)
{
    const std::string stem = GetGhostsFolder() + TrackManager::GetTrackFileStem(trackNumber);
    return BestGhostPaths{stem + ".rec", stem + "_p.rec"};
}

// Call it before RecordRaceResult: afterwards a new best would be compared with itself and nothing
// written. With a best of 5300, a finish of 5230 and a race ghost of 5100, the normal ghost is
// written but not reloaded, as 5230 does not beat 5100. A race ghost time of 0 means there is none
// to beat.
GhostDecision DecideGhosts(uint32 bestTime, uint32 bestPerfectTime, uint32 finishTime, bool perfectRun,
                           bool perfectModeSelected, uint32 raceGhostTime)
{
    GhostDecision decision;
    const bool beatsRaceGhost = 0 == raceGhostTime || finishTime < raceGhostTime;
    decision.writeNormal = IsNewBest(bestTime, finishTime);
    decision.reloadFromNormal = decision.writeNormal && !perfectModeSelected && beatsRaceGhost;
    decision.writePerfect = perfectRun && IsNewBest(bestPerfectTime, finishTime);
    decision.reloadFromPerfect = decision.writePerfect && beatsRaceGhost;
    return decision;
}

std::string GetStagedGhostPath(const std::string& ghostPath, uint32 timeMs)
{
    return ghostPath + "." + std::to_string(timeMs) + kStagedEnding;
}

bool StageBestGhosts(const Corsaline::Ghost& ghost, const GhostDecision& decision,
                     const BestGhostPaths& paths, uint32 timeMs)
{
    bool written = true;
    if (decision.writeNormal)
    {
        // Stage stands before the && so that the perfect ghost below is still written after the
        // normal one has failed.
        written = Stage(ghost, paths.normal, timeMs) && written;
    }
    if (decision.writePerfect)
    {
        written = Stage(ghost, paths.perfect, timeMs) && written;
    }
    return written;
}

void SettleStagedGhosts()
{
    const std::string folder = GetGhostsFolder();
    const std::vector<std::string> names = NamesIn(folder);
    // Track numbers start at 1. With an empty track table the loop does not run and staged files
    // stay untouched.
    for (int track = 1; track <= TrackManager::GetNumberOfTracks(); ++track)
    {
        const std::string stem = TrackManager::GetTrackFileStem(track);
        SettleKind(folder, stem + ".rec", TrackManager::GetBestTime(track), names);
        SettleKind(folder, stem + "_p.rec", TrackManager::GetBestPerfectTime(track), names);
    }
}

std::string GetGhostOfBest(int trackNumber, bool perfect)
{
    const BestGhostPaths paths = GetBestGhostPaths(trackNumber);
    const std::string& path = perfect ? paths.perfect : paths.normal;
    const uint32 best =
        perfect ? TrackManager::GetBestPerfectTime(trackNumber) : TrackManager::GetBestTime(trackNumber);
    const std::string staged = GetStagedGhostPath(path, best);
    return (0 != best && Moravel::System::DoesFileExist(staged)) ? staged : path;
}

bool LoadRaceGhost(Corsaline::Ghost& ghost, const std::string& path)
{
    std::string problem;
    if (ghost.LoadFromFile(path, &problem))
    {
        return true;
    }
    if (!problem.empty())
    {
        LogGameplay("Error: The ghost \"" + path + "\" is left out of the race: " + problem + ".");
    }
    return false;
}

bool SaveRaceResult(const Corsaline::Ghost& ghost, const GhostDecision& decision, const BestGhostPaths& paths,
                    uint32 finishTime, const std::function<bool()>& saveProfile)
{
    // The result is not used: a best whose ghost could not be written still has its time saved.
    StageBestGhosts(ghost, decision, paths, finishTime);
    return SaveAndSettle(saveProfile);
}

bool SaveProgress()
{
    return SaveAndSettle(TrackManager::SaveProfile);
}

} // namespace Vantorra
