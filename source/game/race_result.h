#pragma once

// The rules of a finished race that the gameplay scene applies: the finish time, the time the HUD shows,
// where the player's best ghosts live, which of them a finish writes and which one the next attempt races
// against, and the crash-safe order in which a new best's ghosts and the profile reach the disk.

#include "corsaline/ghost.h"
#include "moravel/core/mv_types.h"

#include <functional>
#include <string>

namespace Vantorra
{

// The part of the last 10 ms step before the finish plane, in whole milliseconds (truncated).
Moravel::Core::uint32 FinishSubStepMilliseconds(float fraction);
// Race clock + penalty + the sub-step part.
Moravel::Core::uint32 ComputeFinishTime(Moravel::Core::uint32 raceMs, Moravel::Core::uint32 penaltyMs,
                                        Moravel::Core::uint32 subStepMs);
// What the HUD shows: the race clock and the sub-step part, never the penalty.
Moravel::Core::uint32 ComputeDisplayedRaceTime(Moravel::Core::uint32 raceMs, Moravel::Core::uint32 subStepMs);

struct BestGhostPaths
{
    // Ghosts folder + track file stem + ".rec".
    std::string normal;
    // Ghosts folder + track file stem + "_p.rec".
    std::string perfect;
};
BestGhostPaths GetBestGhostPaths(int trackNumber);

// The finish's ghost decisions, from the bests read before the result is recorded.
struct GhostDecision
{
    bool writeNormal = false;
    // The next attempt races against the run just written.
    bool reloadFromNormal = false;
    bool writePerfect = false;
    bool reloadFromPerfect = false;
};
// A new best (no best yet, or strictly faster) writes the normal ghost; in normal mode the playback reloads
// it unless a race ghost at least as fast is set (the finish must be strictly below the race ghost's time). A
// perfect run that is a new perfect best writes the perfect ghost and reloads it in either mode, under the
// same race-ghost condition.
GhostDecision DecideGhosts(Moravel::Core::uint32 bestTime, Moravel::Core::uint32 bestPerfectTime,
                           Moravel::Core::uint32 finishTime, bool perfectRun, bool perfectModeSelected,
                           Moravel::Core::uint32 raceGhostTime);

// Where a new best's ghost waits until the profile that records its time is on disk: the final path, the
// time in milliseconds and ".new" ("ghosts/demo_slaboom.rec.5230.new"). The time tells, after a crash,
// whether the saved profile holds this run. An empty file there stands for a run whose ghost could not be
// written: the old ghost, which belongs to a best that is no longer recorded, goes when it settles.
std::string GetStagedGhostPath(const std::string& ghostPath, Moravel::Core::uint32 timeMs);

// Writes the recorded run of each new best next to its final file (each file replaced in one step), so that
// the old best's ghost stays in place until the profile with the new time is saved. False when a ghost
// could not be written; an empty file is staged for it where that is possible, and the leaderboard queue's
// posts that name its file are taken off (logged), since that file will not hold the run.
bool StageBestGhosts(const Corsaline::Ghost& ghost, const GhostDecision& decision,
                     const BestGhostPaths& paths, Moravel::Core::uint32 timeMs);

// Brings the ghosts folder in line with the track table's best times: a staged ghost of a track's best (or
// best perfect) time takes the place of its final file (an empty one removes the final file), every other
// staged ghost is removed. Called after each profile save that succeeded, and at start-up after the profile
// is loaded, when a crash may have come between the two.
void SettleStagedGhosts();

// The ghost the player's best run has: the staged one while the profile that records its time has not been
// saved yet, else the final file.
std::string GetGhostOfBest(int trackNumber, bool perfect);

// Loads the ghost the race plays back. A file that is there but refused (cut short, a count that does not
// match its size, another version or sample interval) is logged with the reason: the race then runs
// without that ghost. No file is no ghost yet, and no log line.
bool LoadRaceGhost(Corsaline::Ghost& ghost, const std::string& path);

// The writes of a finish, in their order: the new bests' ghosts staged, the profile saved (saveProfile), the
// staged ghosts settled. A failed profile save settles nothing: the staged ghosts wait for the next save
// that succeeds, so the ghosts on disk always go with the best times on disk. Gives whether the profile
// was saved.
bool SaveRaceResult(const Corsaline::Ghost& ghost, const GhostDecision& decision, const BestGhostPaths& paths,
                    Moravel::Core::uint32 finishTime, const std::function<bool()>& saveProfile);

// A save point after the finish (shut-down): the profile saved and, when that succeeded, the ghosts settled.
bool SaveProgress();

} // namespace Vantorra
