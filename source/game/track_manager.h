#pragma once

// The table of the game's ten tracks: their files, names and target times, and the player's progress on each
// (state, best times, last time, cached leaderboard summaries), with the player's name. One table per
// process, built by CreateTracks at start-up; the gameplay scene records each finished race into it and the
// player profile saves and restores its progress. Tracks are numbered from 1. A number outside the table is
// reported ("Invalid trackNumber found...") and, when the report returns, track 1 stands in. Main thread
// only.

#include "game/track_record.h"
#include "moravel/core/mv_types.h"

#include <array>
#include <string>
#include <vector>

namespace Vantorra
{

namespace TrackManager
{

const int kPlayerNameSize = 32;
using PlayerNameField = std::array<char, kPlayerNameSize>;

// Builds the ten built-in tracks, registers their leaderboards, loads the player profile and unlocks track 1.
void CreateTracks();
// Back to the state at program start: no tracks, the default player name, nothing unlocked everywhere.
void DestroyTracks();

int GetNumberOfTracks();
std::string GetTrackFilepath(int trackNumber);
std::string GetTrackName(int trackNumber);
// "3. Name": the track as the race announces it.
std::string GetTrackTitle(int trackNumber);
// The path's file name without folders and without everything from its first ".".
std::string GetTrackFileStem(int trackNumber);
// "data/tracks/images/" + file stem + ".png".
std::string GetTrackImagePath(int trackNumber);

Moravel::Core::uint32 GetBestTime(int trackNumber);
Moravel::Core::uint32 GetBestPerfectTime(int trackNumber);
// The target time of a trophy (Perfect shares the gold time); any other state is reported and gives 0.
Moravel::Core::uint32 GetTrophyTime(int trackNumber, TrackState trophy);
TrackState GetTrackState(int trackNumber);
bool IsTrackCompleted(int trackNumber);
bool IsTrackUnlocked(int trackNumber);
// Set once the last track has been finished in this run.
bool IsEverythingUnlocked();
Moravel::Core::uint32 GetLeaderboardRank(int trackNumber, bool perfect);
// Version number + "_demo_track_" + track number, + "_perfect" for the perfect board.
std::string GetLeaderboardName(int trackNumber, bool perfect);

// Records a finished race: last time, trophies (a target earns its trophy at or below it), new bests posted
// to the leaderboards, and the next track unlocked; gives UnlockNextTrack's result. A time of 0 is no race
// and records nothing (logged; -1).
int RecordRaceResult(int trackNumber, const Moravel::Core::uint32& timeMs, bool perfect,
                     const std::string& ghostFile, const std::string& perfectGhostFile);
// Unlocks the following track and gives its number; after the last track, sets everything unlocked and
// gives -1.
int UnlockNextTrack(int trackNumber);
// Moves the time stamps of both caches of the track 305 seconds into the past.
void ExpireLeaderboardCaches(int trackNumber);

std::string GetPlayerName();
// The store's name while the store service is connected; otherwise the name, or the default name when the
// name is not valid. Kept to its first 32 bytes.
void SetPlayerName(const std::string& name);
// "Marrowfin".
std::string GetDefaultPlayerName();

// The trophy a time would earn, by the rule a recorded race follows: at or below a target earns it.
TrackState GetTrophyForTime(int trackNumber, const Moravel::Core::uint32& timeMs, bool perfect);
int GetTrackIndex(int trackNumber);
// trackNumber + 1 when that track exists, else -1; validates and unlocks nothing.
int GetNextTrackNumber(int trackNumber);
// Queues the time for the track's normal or perfect leaderboard when the player allows posting
// ("post_to_leaderboards").
void PostRaceTime(int trackNumber, int timeMs, bool perfect, const std::string& ghostFile);

// The table itself, for the player profile.
std::vector<TrackRecord>& GetTrackRecords();
PlayerNameField& GetPlayerNameField();

} // namespace TrackManager
} // namespace Vantorra
