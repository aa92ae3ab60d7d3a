/*
 * Holds the table of tracks with the player's progress, and the player's name, and applies the
 * rules for trophies, unlocking and leaderboard posts. CreateTracks fills the table from the
 * built-in list and then lets the profile merge into it, so it has to run before the other
 * functions give real answers. Track numbers count from 1 and pass through one check that reports
 * a bad number and falls back to track 1. RecordRaceResult is the way a finish enters: it raises
 * the state, updates the bests, posts them and opens the next track. Nothing here writes the
 * profile; that is left to the caller.
 */
#include "game/track_manager.h"

#include "fennick/leaderboards.h"
#include "fennick/services/steam_service.h"
#include "game/game_version.h"
#include "game/gameplay_log.h"
#include "game/player_profile.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/system/mv_path_utilities.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{

using Moravel::Core::int64;
using Moravel::Core::uint32;
using Vantorra::TrackRecord;
using Vantorra::TrackState;
using Vantorra::TrackManager::PlayerNameField;

// Target times in milliseconds. They must rise from gold to bronze, because TrophyFor tests them
// in that order and takes the first that fits.
struct BuiltInTrack
{
    const char* stem;
    const char* name;
    uint32 gold;
    uint32 silver;
    uint32 bronze;
};

// The position gives the track number: "slaboom" is track 3. Reordering changes which leaderboard
// a track posts to, since board names carry the number, while stored progress follows the path
// built from the stem.
const BuiltInTrack kBuiltInTracks[] = {
    {"steady_state_driving", "Steady State Driving", 16000, 19250, 25000},
    {"conetastic", "Conetastic", 9750, 11500, 15000},
    {"slaboom", "Slaboom", 5750, 6900, 8000},
    {"leaking_oil", "Leaking Oil", 8500, 10250, 12000},
    {"merry_go_round", "Merry Go Round", 13250, 15750, 18250},
    {"loopy_boomer", "Loopy Boomer", 14000, 16500, 19250},
    {"cone_spiracy", "Cone Spiracy", 19250, 22750, 26500},
    {"high_speed_hill", "High Speed Hill", 13750, 16500, 19250},
    {"ramp_rally", "Ramp Rally", 7500, 9000, 10500},
    {"the_hot_box", "The Hot Box", 16000, 19000, 22000},
};

// Stored times are taken over only from records with this data version, so changing it resets them
// when a profile is loaded.
const Moravel::Core::int32 kBuiltInDataVersion = 1;
// 305 seconds; the LL suffixes keep the product, 305,000,000,000, out of 32-bit arithmetic.
const int64 kCacheExpiryNanoseconds = 305LL * 1000000000LL;

// The field starts zeroed, so a short name is NUL-padded. A name that fills the field has no NUL
// at its end, and a longer one is cut.
PlayerNameField MakeNameField(const std::string& name)
{
    PlayerNameField field{};
    std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
    return field;
}

// Must stay above sPlayerName, which copies it: within one source file such objects are
// initialised in the order of their definitions.
const PlayerNameField kDefaultPlayerName = MakeNameField("Marrowfin");

std::vector<TrackRecord> sTracks;
PlayerNameField sPlayerName = kDefaultPlayerName;
// Set when the last track is passed to UnlockNextTrack.
bool sEverythingUnlocked = false;

// Copies at most size bytes and pads the rest with NUL bytes.
void CopyText(char* target, size_t size, const std::string& text)
{
    std::memset(target, 0, size);
    std::memcpy(target, text.data(), std::min(text.size(), size));
}

// The path, such as "data/tracks/demo_slaboom.trk", is also the key by which stored progress finds
// its record. Fields not set here keep the defaults of TrackRecord.
TrackRecord MakeBuiltInRecord(const BuiltInTrack& track)
{
    TrackRecord record;
    CopyText(record.path, sizeof(record.path), std::string("data/tracks/demo_") + track.stem + ".trk");
    CopyText(record.name, sizeof(record.name), track.name);
    record.dataVersion = kBuiltInDataVersion;
    record.goldTime = track.gold;
    record.silverTime = track.silver;
    record.bronzeTime = track.bronze;
    record.normalCache = Vantorra::CreateFreshLeaderboardCache();
    record.perfectCache = Vantorra::CreateFreshLeaderboardCache();
    return record;
}

// The index of a valid number; an invalid one is reported and gives track 1's index.
size_t ValidIndex(int trackNumber)
{
    // An empty table makes every number invalid, and the 0 given then is no usable index; Record
    // checks for that case itself.
    if (trackNumber < 1 || trackNumber > static_cast<int>(sTracks.size()))
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "Invalid trackNumber found... This would create an invalid trackIndex.");
        return 0;
    }
    return static_cast<size_t>(trackNumber - 1);
}

// Puts an invalid number on track 1: with ten tracks, 3 stays 3 and 99 becomes 1.
int ValidNumber(int trackNumber)
{
    return static_cast<int>(ValidIndex(trackNumber)) + 1;
}

TrackRecord& Record(int trackNumber)
{
    const size_t index = ValidIndex(trackNumber);
    if (sTracks.empty())
    {
        // Asked before the table was built: a blank record keeps the caller off missing memory.
        static TrackRecord sBlank;
        // Cleared on each call, so that what one caller wrote into the blank record does not reach
        // the next.
        sBlank = TrackRecord();
        return sBlank;
    }
    return sTracks[index];
}

std::string TextOf(const char* field, size_t size)
{
    // The length is bounded because a field filled to its last byte has no NUL.
    return std::string(field, strnlen(field, size));
}

// Saturates, so ageing a damaged time stamp cannot overflow.
int64 AgedTimeStamp(int64 timeStamp)
{
    const int64 lowest = std::numeric_limits<int64>::min();
    // The limit is moved up instead of the time stamp down, so the comparison itself cannot
    // overflow.
    return (timeStamp < lowest + kCacheExpiryNanoseconds) ? lowest : timeStamp - kCacheExpiryNanoseconds;
}

void AgeCache(Vantorra::LeaderboardCache& cache)
{
    cache.timeStamp1 = AgedTimeStamp(cache.timeStamp1);
    cache.timeStamp2 = AgedTimeStamp(cache.timeStamp2);
}

// Progress goes up only: a Gold track finished again in a Bronze time stays Gold. This relies on
// the TrackState values being ordered from Locked upwards.
void RaiseState(TrackRecord& record, TrackState state)
{
    if (record.state < state)
    {
        record.state = state;
    }
}

// The one trophy rule of the game: a time at or below a target earns it.
TrackState TrophyFor(const TrackRecord& record, uint32 timeMs, bool perfect)
{
    // On Slaboom 5750 ms earns Gold, 5751 Silver and 8001 just Finished. A perfect run counts only
    // at the gold target: 6000 ms is Silver either way.
    if (timeMs <= record.goldTime)
    {
        return perfect ? TrackState::Perfect : TrackState::Gold;
    }
    if (timeMs <= record.silverTime)
    {
        return TrackState::Silver;
    }
    if (timeMs <= record.bronzeTime)
    {
        return TrackState::Bronze;
    }
    return TrackState::Finished;
}

} // namespace

namespace Vantorra
{
namespace TrackManager
{

void CreateTracks()
{
    sTracks.clear();
    for (const BuiltInTrack& track : kBuiltInTracks)
    {
        sTracks.push_back(MakeBuiltInRecord(track));
    }

    // Needs the filled table, as GetLeaderboardName checks the number against it. Ten tracks give
    // twenty names, a normal and a perfect board each.
    std::vector<std::string> names;
    for (int number = 1; number <= GetNumberOfTracks(); ++number)
    {
        names.push_back(GetLeaderboardName(number, false));
        names.push_back(GetLeaderboardName(number, true));
    }
    Fennick::Leaderboards::FindOrCreateLeaderboards(names);

    // Comes after the table is built, because stored records are merged into the built-in ones by
    // path.
    LoadProfile();
    // Without a profile file LoadProfile changes nothing, and the first track must still be
    // playable.
    if (TrackState::Locked == sTracks[0].state)
    {
        sTracks[0].state = TrackState::Unlocked;
    }
}

// Drops progress that has not been saved, so save first. References taken from the table are
// invalid afterwards.
void DestroyTracks()
{
    sTracks.clear();
    sPlayerName = kDefaultPlayerName;
    sEverythingUnlocked = false;
}

int GetNumberOfTracks()
{
    return static_cast<int>(sTracks.size());
}

std::string GetTrackFilepath(int trackNumber)
{
    const TrackRecord& record = Record(trackNumber);
    return TextOf(record.path, sizeof(record.path));
}

std::string GetTrackName(int trackNumber)
{
    const TrackRecord& record = Record(trackNumber);
    return TextOf(record.name, sizeof(record.name));
}

std::string GetTrackTitle(int trackNumber)
{
    return std::to_string(trackNumber) + ". " + GetTrackName(trackNumber);
}

// "data/tracks/demo_slaboom.trk" gives "demo_slaboom", the stem that ghost files and track images
// share.
std::string GetTrackFileStem(int trackNumber)
{
    return Moravel::System::GetFilename(GetTrackFilepath(trackNumber), false);
}

std::string GetTrackImagePath(int trackNumber)
{
    return "data/tracks/images/" + GetTrackFileStem(trackNumber) + ".png";
}

uint32 GetBestTime(int trackNumber)
{
    return Record(trackNumber).bestTime;
}

uint32 GetBestPerfectTime(int trackNumber)
{
    return Record(trackNumber).bestPerfectTime;
}

uint32 GetTrophyTime(int trackNumber, TrackState trophy)
{
    const TrackRecord& record = Record(trackNumber);
    switch (trophy)
    {
    case TrackState::Bronze:
        return record.bronzeTime;
    case TrackState::Silver:
        return record.silverTime;
    case TrackState::Gold:
    // Perfect has no target of its own: it is the gold time driven in a perfect run.
    case TrackState::Perfect:
        return record.goldTime;
    default:
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "The trophy was not Golden, Silver or Bronze as expected.");
        return 0;
    }
}

TrackState GetTrackState(int trackNumber)
{
    return Record(trackNumber).state;
}

bool IsTrackCompleted(int trackNumber)
{
    return GetTrackState(trackNumber) >= TrackState::Finished;
}

bool IsTrackUnlocked(int trackNumber)
{
    return TrackState::Locked != GetTrackState(trackNumber);
}

bool IsEverythingUnlocked()
{
    return sEverythingUnlocked;
}

uint32 GetLeaderboardRank(int trackNumber, bool perfect)
{
    const TrackRecord& record = Record(trackNumber);
    return perfect ? record.perfectCache.playerRank : record.normalCache.playerRank;
}

// The version text in front gives each game version its own boards; track 3 ends in
// "_demo_track_3" or "_demo_track_3_perfect".
std::string GetLeaderboardName(int trackNumber, bool perfect)
{
    return GetVersionNumberText() + "_demo_track_" + std::to_string(ValidNumber(trackNumber)) +
           (perfect ? "_perfect" : "");
}

// Gives the number of the track that follows, or -1 after the last track and for a refused time,
// so -1 alone does not tell the two apart.
int RecordRaceResult(int trackNumber, const uint32& timeMs, bool perfect, const std::string& ghostFile,
                     const std::string& perfectGhostFile)
{
    const int number = ValidNumber(trackNumber);
    if (0 == timeMs)
    {
        // No real run takes no time: a 0 ms finish would earn gold and unlock the next track.
        LogGameplay("Error: A finish time of 0 ms on track " + std::to_string(number) + " was not recorded.");
        return -1;
    }

    TrackRecord& record = Record(number);
    RaiseState(record, TrackState::Finished);
    record.lastTime = timeMs;
    RaiseState(record, TrophyFor(record, timeMs, perfect));

    // Only a strictly faster time is posted: with a best of 5300, a run of 5230 replaces it and an
    // equal 5300 does not.
    if (0 == record.bestTime || timeMs < record.bestTime)
    {
        record.bestTime = timeMs;
        ExpireLeaderboardCaches(number);
        PostRaceTime(number, static_cast<int>(timeMs), false, ghostFile);
    }
    // Tested apart from the normal best, so one perfect run can set both and go to both boards.
    // The caches are then aged twice, by 610 seconds together.
    if (perfect && (0 == record.bestPerfectTime || timeMs < record.bestPerfectTime))
    {
        record.bestPerfectTime = timeMs;
        ExpireLeaderboardCaches(number);
        PostRaceTime(number, static_cast<int>(timeMs), true, perfectGhostFile);
    }
    return UnlockNextTrack(number);
}

int UnlockNextTrack(int trackNumber)
{
    const int number = ValidNumber(trackNumber);
    // Of ten tracks, 3 gives 4 and 10 gives -1.
    const int next = (number <= GetNumberOfTracks() - 1) ? number + 1 : -1;
    if (next >= 1)
    {
        TrackRecord& record = Record(next);
        // Only a locked track changes, so a trophy already earned on the next track is kept.
        if (TrackState::Locked == record.state)
        {
            record.state = TrackState::Unlocked;
        }
    }
    else
    {
        sEverythingUnlocked = true;
    }
    return next;
}

void ExpireLeaderboardCaches(int trackNumber)
{
    TrackRecord& record = Record(trackNumber);
    AgeCache(record.normalCache);
    AgeCache(record.perfectCache);
}

std::string GetPlayerName()
{
    return TextOf(sPlayerName.data(), sPlayerName.size());
}

void SetPlayerName(const std::string& name)
{
    // The Steam name takes precedence, and the argument is then not looked at.
    if (Fennick::SteamService::IsConnected())
    {
        sPlayerName = MakeNameField(Fennick::SteamService::GetPlayerName());
    }
    else if (IsValidPlayerName(name))
    {
        sPlayerName = MakeNameField(name);
    }
    else
    {
        sPlayerName = kDefaultPlayerName;
    }
}

std::string GetDefaultPlayerName()
{
    return TextOf(kDefaultPlayerName.data(), kDefaultPlayerName.size());
}

TrackState GetTrophyForTime(int trackNumber, const uint32& timeMs, bool perfect)
{
    return TrophyFor(Record(trackNumber), timeMs, perfect);
}

int GetTrackIndex(int trackNumber)
{
    return static_cast<int>(ValidIndex(trackNumber));
}

// Unlike the other functions it accepts 0, which gives track 1, and it does not report a number
// out of range: with ten tracks, 10 and 11 both give -1.
int GetNextTrackNumber(int trackNumber)
{
    return (trackNumber >= 0 && trackNumber < GetNumberOfTracks()) ? trackNumber + 1 : -1;
}

void PostRaceTime(int trackNumber, int timeMs, bool perfect, const std::string& ghostFile)
{
    // With the setting off nothing is handed to the leaderboards, but the best time is already in
    // the table.
    if (GetUserSettings().post_to_leaderboards)
    {
        Fennick::Leaderboards::PostBestTimeAndGhost(GetLeaderboardName(trackNumber, perfect), timeMs,
                                                    ghostFile);
    }
}

// The live table, not a copy: changes made through it bypass RaiseState, and adding or removing
// records can invalidate references held elsewhere.
std::vector<TrackRecord>& GetTrackRecords()
{
    return sTracks;
}

// Whoever writes the field directly must pad it with NUL bytes, as GetPlayerName reads up to the
// first one.
PlayerNameField& GetPlayerNameField()
{
    return sPlayerName;
}

} // namespace TrackManager
} // namespace Vantorra
