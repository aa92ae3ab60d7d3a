#include "game/player_profile.h"

#include "fennick/services/quillmoss_service.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace
{

using Moravel::Core::uint32;
using Moravel::Core::uint64;
using Vantorra::TrackRecord;
using Vantorra::TrackState;
namespace TrackManager = Vantorra::TrackManager;

const uint32 kOldestReadableVersion = 4;
const size_t kShortNameSize = 16;
// Versions 4 and 5 kept a field here that nothing reads any more.
const std::streamsize kRetiredFieldSize = 33;

std::string ProfilePath()
{
    return Vantorra::GetSavesFolder() + TrackManager::kProfileFileName;
}

void LogGameplay(const std::string& text)
{
    Moravel::Core::ScopedLogEntry entry("Gameplay", 1);
    entry << text;
}

void AppendBytes(std::string& bytes, const void* data, size_t size)
{
    bytes.append(static_cast<const char*>(data), size);
}

bool ReadBytes(std::istream& file, void* data, std::streamsize size)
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
        if (!ReadBytes(file, header.playerName.data(), static_cast<std::streamsize>(nameSize)) ||
            !SkipBytes(file, kRetiredFieldSize))
        {
            return false;
        }
    }
    else
    {
        header.hasMachineIdentifier = true;
        if (!ReadBytes(file, header.playerName.data(),
                       static_cast<std::streamsize>(header.playerName.size())) ||
            !ReadBytes(file, &header.machineIdentifier, sizeof(header.machineIdentifier)))
        {
            return false;
        }
    }
    return ReadBytes(file, &header.trackCount, sizeof(header.trackCount));
}

// The stored records, all zero where the file ends early. The count is held to what the rest of the file
// can hold, so a damaged count cannot ask for more memory than the file's size.
std::vector<TrackRecord> ReadRecords(std::istream& file, uint32 count, uint64 bytesLeft)
{
    const uint64 recordsHeld = (bytesLeft + sizeof(TrackRecord) - 1) / sizeof(TrackRecord);
    if (count > recordsHeld)
    {
        LogGameplay("Error: The user profile counts " + std::to_string(count) + " tracks but holds at most " +
                    std::to_string(recordsHeld) + "; only those are read.");
        count = static_cast<uint32>(recordsHeld);
    }
    std::vector<TrackRecord> records(count);
    const uint64 wanted = std::min<uint64>(bytesLeft, uint64(count) * sizeof(TrackRecord));
    file.read(reinterpret_cast<char*>(records.data()), static_cast<std::streamsize>(wanted));
    return records;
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

void TakeProgress(TrackRecord& record, const TrackRecord& stored, int trackNumber)
{
    record.state = stored.state;
    if (record.state > TrackState::Perfect)
    {
        // An unknown state would stop the level select later; the fix-up unlocks the track if it should be.
        LogGameplay("Error: Track " + std::to_string(trackNumber) + " has the unknown state " +
                    std::to_string(static_cast<int>(stored.state)) +
                    " in the user profile; it is treated as locked.");
        record.state = TrackState::Locked;
    }

    if (stored.dataVersion == record.dataVersion)
    {
        record.bestTime = stored.bestTime;
        record.bestPerfectTime = stored.bestPerfectTime;
        record.lastTime = stored.lastTime;
        CopyCache(record.normalCache, stored.normalCache);
        CopyCache(record.perfectCache, stored.perfectCache);
    }
    else
    {
        // Times of another version of the track do not count on this one.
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
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open())
    {
        return;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);

    uint32 version = 0;
    if (size < 0 || !ReadBytes(file, &version, sizeof(version)))
    {
        LogGameplay("Error: Unable to load the user profile information; the file is empty or unreadable.");
        return;
    }
    if (version < kOldestReadableVersion)
    {
        LogGameplay("Error: Unable to load the user profile information; wrong file version: " +
                    std::to_string(version) + " expected " + std::to_string(kProfileVersion));
        return;
    }

    ProfileHeader header;
    if (!ReadHeader(file, version, header))
    {
        LogGameplay("Error: Unable to load the user profile information; the file ends inside its header.");
        return;
    }
    const uint64 bytesLeft = static_cast<uint64>(size - static_cast<std::streamoff>(file.tellg()));
    const std::vector<TrackRecord> records = ReadRecords(file, header.trackCount, bytesLeft);

    GetPlayerNameField() = header.playerName;
    if (header.hasMachineIdentifier)
    {
        Fennick::QuillmossService::SetMachineIdentifier(header.machineIdentifier);
    }
    MergeTrackRecord(records);
}

void MergeTrackRecord(const std::vector<TrackRecord>& storedRecords)
{
    std::vector<TrackRecord>& tracks = GetTrackRecords();
    const size_t count = tracks.size();
    for (size_t k = 0; k < storedRecords.size() && count > 0; ++k)
    {
        // Tracks usually keep their place, so the search starts at the stored record's own position.
        for (size_t i = 0; i < count; ++i)
        {
            const size_t index = (k + i) % count;
            if (SamePath(storedRecords[k], tracks[index]))
            {
                TakeProgress(tracks[index], storedRecords[k], static_cast<int>(index) + 1);
                break;
            }
        }
    }
    ApplyUnlockFixUp(tracks);
}

} // namespace TrackManager
} // namespace Vantorra
