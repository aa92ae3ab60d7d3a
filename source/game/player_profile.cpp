#include "game/player_profile.h"

#include "fennick/services/quillmoss_service.h"
#include "game/gameplay_log.h"
#include "game/track_manager.h"
#include "game/user_files.h"
#include "game/user_folders.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_player_file.h"
#include "moravel/graphics/mv_text_font.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace
{

using Moravel::Core::uint32;
using Moravel::Core::uint64;
using Vantorra::LogGameplay;
using Vantorra::TrackRecord;
using Vantorra::TrackState;
namespace TrackManager = Vantorra::TrackManager;

const uint32 kOldestReadableVersion = 4;
// No race lasts a day: a best time at or above it is a damaged one.
const uint32 kLongestRaceTime = 24u * 60u * 60u * 1000u;
const size_t kShortNameSize = 16;
// Versions 4 and 5 kept a field here that nothing reads any more.
const std::streamsize kRetiredFieldSize = 33;
const char* const kNewerVersionReason = "written by a newer version";

std::string ProfilePath()
{
    return Vantorra::GetSavesFolder() + TrackManager::kProfileFileName;
}

void AppendBytes(std::string& bytes, const void* data, size_t size)
{
    bytes.append(static_cast<const char*>(data), size);
}

bool ReadProfileBytes(std::istream& file, void* data, std::streamsize size)
{
    file.read(static_cast<char*>(data), size);
    return file.gcount() == size;
}

bool SkipBytes(std::istream& file, std::streamsize size)
{
    file.ignore(size);
    return file.gcount() == size;
}

// What the header holds after the version field.
struct ProfileHeader
{
    TrackManager::PlayerNameField playerName{};
    Fennick::QuillmossService::MachineIdentifier machineIdentifier;
    bool hasMachineIdentifier = false;
    uint32 trackCount = 0;
};

// Version 4 fills only the first 16 bytes of the name; the rest keep what the table has.
bool ReadHeader(std::istream& file, uint32 version, ProfileHeader& header)
{
    header.playerName = TrackManager::GetPlayerNameField();
    if (version <= 5)
    {
        const size_t nameSize = (4 == version) ? kShortNameSize : header.playerName.size();
        if (!ReadProfileBytes(file, header.playerName.data(), static_cast<std::streamsize>(nameSize)) ||
            !SkipBytes(file, kRetiredFieldSize))
        {
            return false;
        }
    }
    else
    {
        header.hasMachineIdentifier = true;
        if (!ReadProfileBytes(file, header.playerName.data(),
                              static_cast<std::streamsize>(header.playerName.size())) ||
            !ReadProfileBytes(file, &header.machineIdentifier, sizeof(header.machineIdentifier)))
        {
            return false;
        }
    }
    return ReadProfileBytes(file, &header.trackCount, sizeof(header.trackCount));
}

// What a load could not take over from the file, in short; the file is kept as it was before a save writes
// over it.
class Damage
{
public:
    // Logs the line and notes the reason once.
    void Add(const std::string& logLine, const std::string& reason)
    {
        LogGameplay(logLine);
        if (std::find(mReasons.begin(), mReasons.end(), reason) == mReasons.end())
        {
            mReasons.push_back(reason);
        }
    }
    bool Any() const { return !mReasons.empty(); }
    std::string Reasons() const
    {
        std::string text;
        for (const std::string& reason : mReasons)
        {
            text += (text.empty() ? "" : "; ") + reason;
        }
        return text;
    }

private:
    std::vector<std::string> mReasons;
};

// The stored records, all zero where the file ends early. The count is held to what the rest of the file
// can hold, so a damaged count cannot ask for more memory than the file's size.
std::vector<TrackRecord> ReadRecords(std::istream& file, uint32 count, uint64 bytesLeft, Damage& damage)
{
    const uint64 recordsHeld = (bytesLeft + sizeof(TrackRecord) - 1) / sizeof(TrackRecord);
    if (count > recordsHeld)
    {
        damage.Add("Error: The user profile counts " + std::to_string(count) + " tracks but holds at most " +
                       std::to_string(recordsHeld) + "; only those are read.",
                   "a track count beyond the file");
        count = static_cast<uint32>(recordsHeld);
    }
    std::vector<TrackRecord> records(count);
    const uint64 counted = uint64(count) * sizeof(TrackRecord);
    const uint64 wanted = std::min<uint64>(bytesLeft, counted);
    file.read(reinterpret_cast<char*>(records.data()), static_cast<std::streamsize>(wanted));
    if (wanted < counted)
    {
        damage.Add("Error: The user profile ends inside its track record " + std::to_string(count) +
                       "; what is missing of it reads as zero.",
                   "a track record cut short");
    }
    else if (bytesLeft > counted)
    {
        // A count damaged to a lower value (0, for one) would otherwise drop the records after it unseen.
        damage.Add("Error: The user profile holds " + std::to_string(bytesLeft - counted) + " bytes after its " +
                       std::to_string(count) + " track records; they are not read.",
                   "bytes after the counted track records");
    }
    return records;
}

// A path for a log line: the text up to its first NUL, with bytes that are not printable shown as "?".
std::string PrintablePath(const TrackRecord& record)
{
    std::string text(record.path, strnlen(record.path, sizeof(record.path)));
    for (char& character : text)
    {
        if (static_cast<unsigned char>(character) < 0x20 || static_cast<unsigned char>(character) > 0x7e)
        {
            character = '?';
        }
    }
    return text;
}

// The stored name when it is UTF-8 text. A name that fills the whole field may end inside a character (the
// field keeps the first 32 bytes of a longer name): that last, cut character is dropped.
bool TakeValidName(TrackManager::PlayerNameField& name)
{
    const std::string text(name.data(), strnlen(name.data(), name.size()));
    if (Moravel::Graphics::IsValidUtf8(text))
    {
        return true;
    }
    if (text.size() < name.size())
    {
        return false;
    }
    for (size_t cut = 1; cut <= 3; ++cut)
    {
        const unsigned char first = static_cast<unsigned char>(text[text.size() - cut]);
        const bool continuing = (first & 0xC0u) == 0x80u;
        if (!continuing)
        {
            const std::string kept = text.substr(0, text.size() - cut);
            if (first >= 0xC0u && Moravel::Graphics::IsValidUtf8(kept))
            {
                std::fill(name.begin() + static_cast<std::ptrdiff_t>(kept.size()), name.end(), '\0');
                return true;
            }
            return false;
        }
    }
    return false;
}

bool SamePath(const TrackRecord& a, const TrackRecord& b)
{
    return 0 == strncmp(a.path, b.path, sizeof(a.path));
}

// Copies the text up to its first NUL and pads the rest of the field with NUL bytes.
template <size_t Size> void CopyPaddedText(char (&target)[Size], const char (&source)[Size])
{
    std::strncpy(target, source, Size);
}

void CopyCache(Vantorra::LeaderboardCache& target, const Vantorra::LeaderboardCache& source)
{
    target.timeStamp1 = source.timeStamp1;
    target.timeStamp2 = source.timeStamp2;
    for (int i = 0; i < Vantorra::LeaderboardCache::kRowCount; ++i)
    {
        CopyPaddedText(target.rows[i].name, source.rows[i].name);
        CopyPaddedText(target.rows[i].text, source.rows[i].text);
        target.rows[i].number = source.rows[i].number;
        target.rows[i].value = source.rows[i].value;
    }
    target.playerRank = source.playerRank;
}

// A best time of no race (a day or more) is dropped; 0 stays "none".
uint32 RaceTimeOrNone(uint32 time, const char* what, int trackNumber, Damage& damage)
{
    if (time < kLongestRaceTime)
    {
        return time;
    }
    damage.Add("Error: Track " + std::to_string(trackNumber) + " has the " + what + " " + std::to_string(time) +
                   " ms in the user profile, which no race takes; it is dropped.",
               "a best time that no race takes");
    return 0;
}

// A record cut short has its data version read as zero: its times go as those of another version do, but
// the log has told of the cut already.
void TakeProgress(TrackRecord& record, const TrackRecord& stored, int trackNumber, bool whole, Damage& damage)
{
    record.state = stored.state;
    if (record.state > TrackState::Perfect)
    {
        // An unknown state would stop the level select later; the fix-up unlocks the track if it should be.
        damage.Add("Error: Track " + std::to_string(trackNumber) + " has the unknown state " +
                       std::to_string(static_cast<int>(stored.state)) +
                       " in the user profile; it is treated as locked.",
                   "an unknown track state");
        record.state = TrackState::Locked;
    }

    if (stored.dataVersion == record.dataVersion)
    {
        record.bestTime = RaceTimeOrNone(stored.bestTime, "best time", trackNumber, damage);
        record.bestPerfectTime =
            RaceTimeOrNone(stored.bestPerfectTime, "best perfect time", trackNumber, damage);
        record.lastTime = stored.lastTime;
        CopyCache(record.normalCache, stored.normalCache);
        CopyCache(record.perfectCache, stored.perfectCache);
    }
    else
    {
        // Times of another version of the track do not count on this one.
        if (whole)
        {
            damage.Add("Track " + std::to_string(trackNumber) + " has the data version " +
                           std::to_string(stored.dataVersion) + " in the user profile, not " +
                           std::to_string(record.dataVersion) + "; its times and leaderboard rows are reset.",
                       "a track record of another data version");
        }
        record.bestTime = 0;
        record.bestPerfectTime = 0;
        record.lastTime = 0;
        record.normalCache = Vantorra::CreateFreshLeaderboardCache();
        record.perfectCache = Vantorra::CreateFreshLeaderboardCache();
    }
}

void Unlock(TrackRecord& record)
{
    if (TrackState::Locked == record.state)
    {
        record.state = TrackState::Unlocked;
    }
}

// Track 1, every track below a playable one and the track after the highest finished one become playable.
void ApplyUnlockFixUp(std::vector<TrackRecord>& tracks)
{
    const size_t count = tracks.size();
    bool passedPlayable = false;
    for (size_t index = count; index-- > 1;)
    {
        if (TrackState::Locked != tracks[index].state)
        {
            passedPlayable = true;
        }
        else if (passedPlayable)
        {
            tracks[index].state = TrackState::Unlocked;
        }
    }

    size_t highestFinished = 0;
    for (size_t index = count; index-- > 0;)
    {
        if (tracks[index].state >= TrackState::Finished)
        {
            highestFinished = index + 1;
            break;
        }
    }
    for (size_t index = 0; index < std::min(count, highestFinished + 1); ++index)
    {
        Unlock(tracks[index]);
    }
}

// Records from wholeRecords on were cut short in the file.
void MergeStoredRecords(const std::vector<TrackRecord>& storedRecords, size_t wholeRecords, Damage& damage)
{
    std::vector<TrackRecord>& tracks = TrackManager::GetTrackRecords();
    const size_t count = tracks.size();
    for (size_t k = 0; k < storedRecords.size() && count > 0; ++k)
    {
        // Tracks usually keep their place, so the search starts at the stored record's own position.
        bool matched = false;
        for (size_t i = 0; i < count && !matched; ++i)
        {
            const size_t index = (k + i) % count;
            if (SamePath(storedRecords[k], tracks[index]))
            {
                TakeProgress(tracks[index], storedRecords[k], static_cast<int>(index) + 1, k < wholeRecords,
                             damage);
                matched = true;
            }
        }
        if (!matched)
        {
            damage.Add("Error: The track record " + std::to_string(k + 1) + " of the user profile, for \"" +
                           PrintablePath(storedRecords[k]) + "\", matches no track; its progress is dropped.",
                       "a track record that matches no track");
        }
    }
    ApplyUnlockFixUp(tracks);
}

void ReadProfile(std::istream& file, Damage& damage)
{
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);

    uint32 version = 0;
    if (size < 0 || !ReadProfileBytes(file, &version, sizeof(version)))
    {
        damage.Add("Error: Unable to load the user profile information; the file is empty or unreadable.",
                   "empty or unreadable");
        return;
    }
    if (version < kOldestReadableVersion)
    {
        damage.Add("Error: Unable to load the user profile information; wrong file version: " +
                       std::to_string(version) + " expected " + std::to_string(TrackManager::kProfileVersion),
                   "wrong file version " + std::to_string(version));
        return;
    }

    if (version > TrackManager::kProfileVersion)
    {
        // What a newer game added is not known here: its file is read as ours and kept before ours replaces
        // it.
        damage.Add("Error: The user profile has the file version " + std::to_string(version) +
                       ", written by a newer version of the game than this one (" +
                       std::to_string(TrackManager::kProfileVersion) + "); it is read as version " +
                       std::to_string(TrackManager::kProfileVersion) + ".",
                   kNewerVersionReason);
    }

    ProfileHeader header;
    if (!ReadHeader(file, version, header))
    {
        damage.Add("Error: Unable to load the user profile information; the file ends inside its header.",
                   "it ends inside its header");
        return;
    }
    const uint64 bytesLeft = static_cast<uint64>(size - static_cast<std::streamoff>(file.tellg()));
    const std::vector<TrackRecord> records = ReadRecords(file, header.trackCount, bytesLeft, damage);

    if (!TakeValidName(header.playerName))
    {
        damage.Add("Error: The player name in the user profile is not UTF-8 text; the name \"" +
                       TrackManager::GetDefaultPlayerName() + "\" is used instead.",
                   "a player name that is not UTF-8 text");
        TrackManager::SetPlayerName("");
        header.playerName = TrackManager::GetPlayerNameField();
    }
    TrackManager::GetPlayerNameField() = header.playerName;
    if (header.hasMachineIdentifier)
    {
        Fennick::QuillmossService::SetMachineIdentifier(header.machineIdentifier);
    }
    const uint64 wholeRecords = std::min<uint64>(records.size(), bytesLeft / sizeof(TrackRecord));
    MergeStoredRecords(records, static_cast<size_t>(wholeRecords), damage);
}

} // namespace

namespace Vantorra
{
namespace TrackManager
{

const char* const kProfileFileName = "user.dat";

bool SaveProfile()
{
    return SaveProfileFile();
}

bool SaveProfileFile()
{
    const std::vector<TrackRecord>& tracks = GetTrackRecords();
    const PlayerNameField& playerName = GetPlayerNameField();
    const Fennick::QuillmossService::MachineIdentifier machineIdentifier =
        Fennick::QuillmossService::GetMachineIdentifier();
    const uint32 trackCount = static_cast<uint32>(tracks.size());

    std::string bytes;
    bytes.reserve(56 + tracks.size() * sizeof(TrackRecord));
    AppendBytes(bytes, &kProfileVersion, sizeof(kProfileVersion));
    AppendBytes(bytes, playerName.data(), playerName.size());
    AppendBytes(bytes, &machineIdentifier, sizeof(machineIdentifier));
    AppendBytes(bytes, &trackCount, sizeof(trackCount));
    AppendBytes(bytes, tracks.data(), tracks.size() * sizeof(TrackRecord));

    const std::string path = ProfilePath();
    if (!Moravel::Core::WriteFileContents(path, bytes))
    {
        LogGameplay("Error: Unable to save the user profile at \"" + path + "\"; the old file is kept.");
        return false;
    }
    return true;
}

void LoadProfile()
{
    const std::string path = ProfilePath();
    // A profile holds a name and a record per track, a few kilobytes; a megabyte is no profile of ours.
    std::vector<uint8_t> bytes;
    if (Moravel::Core::ReadPlayerFile(Moravel::Core::PlayerFile{path, "Progress", 1024u * 1024u}, bytes) !=
        Moravel::Core::PlayerFileOutcome::Read)
    {
        return;
    }
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    Damage damage;
    ReadProfile(file, damage);
    if (damage.Any())
    {
        KeepDamagedCopy(path, damage.Reasons());
    }
}

bool MergeTrackRecord(const std::vector<TrackRecord>& storedRecords)
{
    Damage damage;
    MergeStoredRecords(storedRecords, storedRecords.size(), damage);
    return !damage.Any();
}

} // namespace TrackManager
} // namespace Vantorra
