#pragma once

// The rules of a finished race that the gameplay scene applies: the finish time, the time the HUD shows,
// where the player's best ghosts live, which of them a finish writes and which one the next attempt races
// against, and the crash-safe order in which a new best's ghosts and the profile reach the disk.

#include "corsaline/ghost.h"
#include "moravel/core/mv_types.h"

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
// it unless a faster race ghost is set. A perfect run that is a new perfect best writes the perfect ghost
// and reloads it in either mode, under the same race-ghost condition.
GhostDecision DecideGhosts(Moravel::Core::uint32 bestTime, Moravel::Core::uint32 bestPerfectTime,
                           Moravel::Core::uint32 finishTime, bool perfectRun, bool perfectModeSelected,
                           Moravel::Core::uint32 raceGhostTime);

// Where a new best's ghost waits until the profile that records its time has been saved.
std::string GetStagedGhostPath(const std::string& ghostPath);

// Writes the recorded run of each new best next to its final file (each file replaced in one step), so
// that the old best's ghost stays in place until Commit. False for a ghost that could not be written.
bool StageBestGhosts(const Corsaline::Ghost& ghost, const GhostDecision& decision, const BestGhostPaths& paths);
// Renames each staged ghost over its final file; called after the profile with the new time is saved.
void CommitBestGhosts(const GhostDecision& decision, const BestGhostPaths& paths);
// Removes the staged ghosts a crash between staging and commit left behind: the profile on disk may still
// hold the old best, which keeps its own ghost.
void DiscardStagedGhosts(const BestGhostPaths& paths);

} // namespace Vantorra
