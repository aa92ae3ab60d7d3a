/*
 * Turns a finish into times, ghost decisions and ghost files. DecideGhosts compares the finish
 * time with the bests and fills a GhostDecision; StageBestGhosts and CommitBestGhosts then act on
 * its two write flags, so both calls need the same decision and paths. No state is kept between
 * calls. A failed save is returned to the caller, a failed rename only logged.
 */
#include "scenes/race_result.h"

#include "game/track_manager.h"
#include "game/user_folders.h"
#include "moravel/core/mv_debug_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Vantorra
{

using Moravel::Core::uint32;

namespace
{

bool IsNewBest(uint32 best, uint32 time)
{
    // An equal time is no new best: against 61000, 61000 fails and 60999 passes.
    return 0 == best || time < best;
}

void LogGameplay(const std::string& text)
{
    Moravel::Core::ScopedLogEntry entry("Gameplay", 1);
    entry << text;
}

void Commit(const std::string& path)
{
    const std::string staged = GetStagedGhostPath(path);
    if (0 != std::rename(staged.c_str(), path.c_str()))
    {
        LogGameplay("Error: the ghost \"" + staged + "\" could not take the place of \"" + path +
                    "\": " + std::strerror(errno));
    }
}

} // namespace

uint32 FinishSubStepMilliseconds(float fraction)
{
    const float milliseconds = 10.0f * fraction;
    // Tested before the cast, as converting a negative float to unsigned is undefined. A fraction
    // of 0.37 gives 3.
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

GhostDecision DecideGhosts(uint32 bestTime, uint32 bestPerfectTime, uint32 finishTime, bool perfectRun,
                           bool perfectModeSelected, uint32 raceGhostTime)
{
    GhostDecision decision;
    // Zero means no race ghost. With a best of 60000, a race ghost of 55000 and a finish of 58000,
    // the ghost is written but not reloaded.
    const bool beatsRaceGhost = 0 == raceGhostTime || finishTime < raceGhostTime;
    decision.writeNormal = IsNewBest(bestTime, finishTime);
    decision.reloadFromNormal = decision.writeNormal && !perfectModeSelected && beatsRaceGhost;
    decision.writePerfect = perfectRun && IsNewBest(bestPerfectTime, finishTime);
    decision.reloadFromPerfect = decision.writePerfect && beatsRaceGhost;
    return decision;
}

std::string GetStagedGhostPath(const std::string& ghostPath)
{
    return ghostPath + ".new";
}

bool StageBestGhosts(const Corsaline::Ghost& ghost, const GhostDecision& decision, const BestGhostPaths& paths)
{
    bool written = true;
    if (decision.writeNormal)
    {
        written = ghost.SaveToFile(GetStagedGhostPath(paths.normal)) && written;
    }
    if (decision.writePerfect)
    {
        // The save stands left of && so that it still runs after the normal ghost failed.
        written = ghost.SaveToFile(GetStagedGhostPath(paths.perfect)) && written;
    }
    return written;
}

void CommitBestGhosts(const GhostDecision& decision, const BestGhostPaths& paths)
{
    if (decision.writeNormal)
    {
        Commit(paths.normal);
    }
    if (decision.writePerfect)
    {
        Commit(paths.perfect);
    }
}

void DiscardStagedGhosts(const BestGhostPaths& paths)
{
    // Results are ignored because usually no staged file exists.
    std::remove(GetStagedGhostPath(paths.normal).c_str());
    std::remove(GetStagedGhostPath(paths.perfect).c_str());
}

} // namespace Vantorra
