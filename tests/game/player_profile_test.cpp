/*
 * Checks how the track table and the player's name are saved to and loaded from the binary user
 * profile. Helpers build profile files byte by byte at fixed offsets, so the tests compare the
 * code with the layout itself and not only with its own output. Most tests write such a file,
 * create the tracks, which loads it, and then look at states, times, name and log. Where a load
 * drops something, the tests also expect a copy of the file as it was, which the next save must
 * leave alone. The track table and the machine identifier are shared state, so tables are
 * destroyed between loads and the identifier is restored after each test.
 */
#include "fennick/services/quillmoss_service.h"
#include "game/player_profile.h"
#include "game/track_manager.h"
#include "support/data_fixtures.h"
#include "support/file_size_limit.h"
#include "track_table_fixture.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

using Fennick::QuillmossService::MachineIdentifier;
using Moravel::Core::int32;
using Moravel::Core::int64;
using Moravel::Core::uint32;
using Moravel::Core::uint8;
using Vantorra::TrackState;
using VantorraTest::ReadTextFile;
namespace TrackManager = Vantorra::TrackManager;

// The header of version 6: 4 bytes of version, 32 of name, 16 of machine identifier and 4 of track
// count make 56.
const size_t kHeaderSize = 56;
// The two leaderboard caches begin at offsets 352 and 1496 and take 1144 bytes each, so a record
// ends at 1496 + 1144 = 2640.
const size_t kRecordSize = 2640;
const int64 kSecond = 1000000000LL;

template <typename Value> void Put(std::string& bytes, size_t offset, Value value)
{
    // Copies the value's bytes in the machine's own order, and as many as its type has, so the
    // argument type decides the field width. The string must already reach past offset +
    // sizeof(value); nothing here grows it.
    std::memcpy(&bytes[offset], &value, sizeof(value));
}

template <typename Value> Value Get(const std::string& bytes, size_t offset)
{
    Value value;
    // Copying avoids reading through a pointer that may not be aligned for the type. The caller
    // names the type, which must match the width of the stored field.
    std::memcpy(&value, &bytes[offset], sizeof(value));
    return value;
}

std::string Text(const std::string& bytes, size_t offset, size_t size)
{
    const std::string field = bytes.substr(offset, size);
    // A field filled to its last byte has no zero; find then gives npos and the whole field is
    // returned.
    return field.substr(0, field.find('\0'));
}

std::string TrackPath(const std::string& stem)
{
    return "data/tracks/demo_" + stem + ".trk";
}

// A stored track record written at the layout's offsets; everything else zero.
std::string StoredRecord(const std::string& path, uint8 state, int32 dataVersion = 1, uint32 best = 0,
                         uint32 bestPerfect = 0, uint32 last = 0)
{
    std::string bytes(kRecordSize, '\0');
    // Replaces as many bytes as it inserts, so the record keeps its size and the later offsets
    // stay right.
    bytes.replace(0, path.size(), path);
    Put(bytes, 320, dataVersion);
    Put(bytes, 336, best);
    Put(bytes, 340, bestPerfect);
    Put(bytes, 344, last);
    // The state is a single byte; passing a wider type here would also overwrite the bytes after
    // it.
    Put(bytes, 348, state);
    return bytes;
}

// A profile of the given version: the name field (16 or 32 bytes), what follows it (33 retired bytes or the
// 16-byte machine identifier), the track count and the records.
std::string ProfileFile(uint32 version, const std::string& nameField, const std::string& afterName,
                        uint32 count, const std::vector<std::string>& records)
{
    std::string bytes(4, '\0');
    Put(bytes, 0, version);
    bytes += nameField + afterName + std::string(4, '\0');
    // The count goes into the last four bytes whatever came before, which suits the different
    // header lengths: 57 bytes for version 4, 73 for version 5 and 56 for version 6. It is not
    // compared with the number of records, so tests can pass a count that is wrong on purpose.
    Put(bytes, bytes.size() - 4, count);
    for (const std::string& record : records)
    {
        bytes += record;
    }
    return bytes;
}

std::string Padded(const std::string& text, size_t size)
{
    // The text may not be longer than the field: the unsigned subtraction would wrap around to a
    // huge length.
    return text + std::string(size - text.size(), '\0');
}

std::string IdentifierBytes(const MachineIdentifier& identifier)
{
    std::string bytes(16, '\0');
    Put(bytes, 0, identifier.first);
    Put(bytes, 8, identifier.second);
    return bytes;
}

std::vector<TrackState> AllStates()
{
    std::vector<TrackState> states;
    // Track numbers start at 1, while the records vector starts at 0.
    for (int number = 1; number <= TrackManager::GetNumberOfTracks(); ++number)
    {
        states.push_back(TrackManager::GetTrackState(number));
    }
    return states;
}

// Turns a string with one letter per track into states, the letter's place in "LUFBSGP" being the
// state's number: L is 0, U is 1, F is 2, up to P, which is 6. "FUG" therefore means states 2, 1
// and 5 for the first three tracks. Only these seven letters may be used.
std::vector<TrackState> States(const std::string& letters)
{
    std::vector<TrackState> states;
    for (const char letter : letters)
    {
        states.push_back(static_cast<TrackState>(std::string("LUFBSGP").find(letter)));
    }
    return states;
}

class PlayerProfileTest : public VantorraTest::TrackTableTest
{
protected:
    void SetUp() override
    {
        TrackTableTest::SetUp();
        // Taken after the base set-up and put back before the base tear-down, because loading a
        // profile can replace the identifier for the tests that follow.
        mStartIdentifier = Fennick::QuillmossService::GetMachineIdentifier();
    }
    void TearDown() override
    {
        Fennick::QuillmossService::SetMachineIdentifier(mStartIdentifier);
        TrackTableTest::TearDown();
    }

    void WriteProfile(const std::string& bytes)
    {
        // An output stream creates no missing folders, so the saves folder is asked for first; the
        // returned path is not needed.
        Vantorra::GetSavesFolder();
        // Binary mode keeps the bytes from being translated, and the temporary stream closes at
        // the end of the statement, so the file is complete before the profile is loaded.
        std::ofstream(ProfilePath(), std::ios::binary) << bytes;
    }

    std::string DamagedCopyPath() const { return ProfilePath() + ".damaged"; }

    // The line that tells a damaged profile was kept as it was, and why.
    std::string KeptLine(const std::string& reasons) const
    {
        return "Gameplay: Error: \"" + ProfilePath() + "\" could not be read whole (" + reasons +
               "); the file as it was is kept as \"" + DamagedCopyPath() + "\".\n";
    }

    MachineIdentifier mStartIdentifier;
};

TEST_F(PlayerProfileTest, AFreshTableIsSavedAtTheLayoutsOffsets)
{
    const MachineIdentifier identifier{0x0123456789abcdefull, 0xfedcba9876543210ull};
    Fennick::QuillmossService::SetMachineIdentifier(identifier);
    // Read before the tracks are created, so that it is a lower bound for the time their caches
    // are stamped from.
    const int64 before = Vantorra::GetSystemTimeNanoseconds();
    TrackManager::CreateTracks();
    ASSERT_TRUE(TrackManager::SaveProfile());

    const std::string file = ReadTextFile(ProfilePath());
    // The header and ten records: 56 + 10 * 2640 = 26456.
    ASSERT_EQ(26456u, file.size());
    EXPECT_EQ(6u, Get<uint32>(file, 0));
    EXPECT_EQ(Padded("Marrowfin", 32), file.substr(4, 32));
    // The two 64-bit halves are stored one after the other with the low byte first, so the first
    // one begins with ef and ends with 01.
    EXPECT_EQ("\xef\xcd\xab\x89\x67\x45\x23\x01\x10\x32\x54\x76\x98\xba\xdc\xfe", file.substr(36, 16));
    EXPECT_EQ(10u, Get<uint32>(file, 52));

    // In the order of the table: the place in this list plus one is the track number.
    const char* const stems[] = {"steady_state_driving", "conetastic",   "slaboom",      "leaking_oil",
                                 "merry_go_round",       "loopy_boomer", "cone_spiracy", "high_speed_hill",
                                 "ramp_rally",           "the_hot_box"};
    for (size_t k = 0; k < 10; ++k)
    {
        const size_t record = kHeaderSize + k * kRecordSize;
        EXPECT_EQ(Padded(TrackPath(stems[k]), 256), file.substr(record, 256));
        EXPECT_EQ(TrackManager::GetTrackName(static_cast<int>(k) + 1), Text(file, record + 256, 64));
        EXPECT_EQ(1, Get<int32>(file, record + 320));
        for (const size_t time : {336, 340, 344})
        {
            EXPECT_EQ(0u, Get<uint32>(file, record + time));
        }
        // Only the first track starts unlocked, with state 1; the others are locked, with state 0.
        EXPECT_EQ(0 == k ? 1 : 0, Get<uint8>(file, record + 348)) << "track " << k + 1;
        for (const size_t cache : {352, 1496})
        {
            const int64 stamp = Get<int64>(file, record + cache);
            // A fresh cache is stamped two hours back. The clock has moved on since it was read,
            // so the stamp is at or a little after before - 7200 s, and the upper bound leaves 100
            // seconds for a slow run.
            EXPECT_GE(stamp, before - 7200 * kSecond);
            EXPECT_LT(stamp, before - 7100 * kSecond);
            EXPECT_EQ(stamp, Get<int64>(file, record + cache + 8));
            EXPECT_EQ(0u, Get<uint32>(file, record + cache + 1136));
        }
    }
    // The three target times of the first track in milliseconds, from the hardest to the easiest.
    EXPECT_EQ(16000u, Get<uint32>(file, kHeaderSize + 324));
    EXPECT_EQ(19250u, Get<uint32>(file, kHeaderSize + 328));
    EXPECT_EQ(25000u, Get<uint32>(file, kHeaderSize + 332));
    EXPECT_EQ("The Hot Box", Text(file, kHeaderSize + 9 * kRecordSize + 256, 64));

    // The file was renamed into place: no temporary file is left beside it.
    EXPECT_EQ(std::vector<std::string>{"user.dat"},
              VantorraTest::FolderEntries(mScratch.File("config/Quillmoss/VantorraDemo/saves")));
}

TEST_F(PlayerProfileTest, ASavedProfileLoadsBackWhole)
{
    TrackManager::CreateTracks();
    // A perfect run of 15500 ms beats the hardest target of 16000 ms, which gives track 1 the
    // state P in the check at the end.
    TrackManager::RecordRaceResult(1, 15500, true, "n.rec", "p.rec");
    TrackManager::RecordRaceResult(2, 11000, false, "n.rec", "p.rec");
    // Slower than the run before, so the last time and the best time of track 2 differ and cannot
    // be mixed up unnoticed.
    TrackManager::RecordRaceResult(2, 12000, false, "n.rec", "p.rec");
    // Refers into the live table, so it may be used only until the tracks are destroyed further
    // down.
    Vantorra::LeaderboardCache& cache = TrackManager::GetTrackRecords()[1].perfectCache;
    std::strcpy(cache.rows[0].name, "Ann Lee");
    std::strcpy(cache.rows[0].text, "fast");
    cache.rows[0].number = 4;
    cache.rows[0].value = -9;
    cache.playerRank = 3;
    TrackManager::SetPlayerName("Tester");
    const MachineIdentifier identifier{0x1111222233334444ull, 0x8555666677778888ull};
    Fennick::QuillmossService::SetMachineIdentifier(identifier);
    ASSERT_TRUE(TrackManager::SaveProfile());
    // A copy, since the table itself is destroyed before the comparison.
    const std::vector<Vantorra::TrackRecord> saved = TrackManager::GetTrackRecords();

    // A new run: the default name and another installation identifier until the profile is read.
    TrackManager::DestroyTracks();
    // Set before the tracks are created, so that finding the old identifier afterwards proves it
    // came from the file.
    Fennick::QuillmossService::SetMachineIdentifier(Fennick::QuillmossService::CreateMachineIdentifier());
    TrackManager::CreateTracks();
    EXPECT_EQ("Tester", TrackManager::GetPlayerName());
    EXPECT_EQ(identifier.first, Fennick::QuillmossService::GetMachineIdentifier().first);
    EXPECT_EQ(identifier.second, Fennick::QuillmossService::GetMachineIdentifier().second);
    ASSERT_EQ(saved.size(), TrackManager::GetTrackRecords().size());
    for (size_t k = 0; k < saved.size(); ++k)
    {
        // Compares all 2640 bytes of a record, and so also covers fields that have no check of
        // their own here, such as the leaderboard row filled in above.
        EXPECT_EQ(0, std::memcmp(&saved[k], &TrackManager::GetTrackRecords()[k], kRecordSize))
            << "track " << k + 1;
    }
    EXPECT_EQ(3u, TrackManager::GetLeaderboardRank(2, true));
    EXPECT_EQ(12000u, TrackManager::GetTrackRecords()[1].lastTime);
    EXPECT_EQ((States("PSULLLLLLL")), AllStates());
    // Nothing was dropped, so no copy is kept.
    EXPECT_FALSE(VantorraTest::FileExists(DamagedCopyPath()));
}

TEST_F(PlayerProfileTest, VersionFourAndFiveProfilesLoadAndAreSavedAsVersionSix)
{
    // The records are out of table order on purpose: track 3 comes before track 1, so they must be
    // matched by path.
    const std::vector<std::string> records = {StoredRecord(TrackPath("slaboom"), 5, 1, 5000, 0, 5100),
                                              StoredRecord(TrackPath("steady_state_driving"), 2, 1, 30000)};
    // Not zero, so that a reader taking these bytes for an identifier or a track count would give
    // visibly wrong results.
    const std::string retired(33, '\xab');
    const struct
    {
        std::string file;
        std::string name;
    } profiles[] = {
        {ProfileFile(4, Padded("Shorty", 16), retired, 2, records), "Shorty"},
        {ProfileFile(4, "SixteenLetterNam", retired, 2, records), "SixteenLetterNam"},
        {ProfileFile(5, Padded("Thirty-two letters long, exactly", 32), retired, 2, records),
         "Thirty-two letters long, exactly"},
    };
    for (const auto& profile : profiles)
    {
        TrackManager::DestroyTracks();
        WriteProfile(profile.file);
        TrackManager::CreateTracks();
        EXPECT_EQ(profile.name, TrackManager::GetPlayerName());
        // Tracks 1 and 3 take the stored states 2 and 5. Track 2 opens because a later track has
        // been reached, and track 4 because track 3 is finished.
        EXPECT_EQ((States("FUGULLLLLL")), AllStates()) << profile.name;
        EXPECT_EQ(5000u, TrackManager::GetBestTime(3));
        EXPECT_EQ(5100u, TrackManager::GetTrackRecords()[2].lastTime);
        EXPECT_EQ(30000u, TrackManager::GetBestTime(1));
        // These versions carry no identifier: the installation keeps its own.
        EXPECT_EQ(mStartIdentifier.first, Fennick::QuillmossService::GetMachineIdentifier().first);

        ASSERT_TRUE(TrackManager::SaveProfile());
        const std::string saved = ReadTextFile(ProfilePath());
        EXPECT_EQ(26456u, saved.size());
        EXPECT_EQ(6u, Get<uint32>(saved, 0));
        EXPECT_EQ(Padded(profile.name, 32), saved.substr(4, 32));
        EXPECT_EQ(IdentifierBytes(mStartIdentifier), saved.substr(36, 16));
    }

    // Version 4 fills only the first 16 bytes of the name; the rest keep what the table had.
    TrackManager::DestroyTracks();
    // Fills the whole name field after the old table is gone, so that the bytes a version 4 file
    // does not cover can be recognised.
    TrackManager::SetPlayerName(std::string(32, 'z'));
    WriteProfile(profiles[0].file);
    TrackManager::CreateTracks();
    EXPECT_EQ("Shorty", TrackManager::GetPlayerName());
    // Compared through the raw field, since the name as text ends at the zero after "Shorty".
    EXPECT_EQ(std::string(16, 'z'), std::string(TrackManager::GetPlayerNameField().data() + 16, 16));
}

TEST_F(PlayerProfileTest, VersionsBelowFourAreRefused)
{
    WriteProfile(
        ProfileFile(3, Padded("Old", 32), std::string(16, '\0'), 1, {StoredRecord(TrackPath("slaboom"), 5)}));
    // Read before loading, to compare the kept copy with the file as it was written.
    const std::string old = ReadTextFile(ProfilePath());
    EXPECT_EQ(
        "Gameplay: Error: Unable to load the user profile information; wrong file version: 3 expected 6\n" +
            KeptLine("wrong file version 3"),
        LogOf(TrackManager::CreateTracks));
    // Nothing is taken from a refused file: the slaboom record with state 5 leaves no trace, and
    // the table and name are those of a first start.
    EXPECT_EQ((States("ULLLLLLLLL")), AllStates());
    EXPECT_EQ("Marrowfin", TrackManager::GetPlayerName());
    EXPECT_EQ(old, ReadTextFile(DamagedCopyPath()));
}

// A profile of a newer game is read with our layout, but what that game added is not known here: the file is
// kept as it was, with the reason, before our save replaces it with our version.
TEST_F(PlayerProfileTest, ANewerVersionIsReadAsSixAndKeptBeforeTheNextSave)
{
    const MachineIdentifier identifier{0x0102030405060708ull, 0x8a0b0c0d0e0f1011ull};
    // The third value has 6 in its lowest byte but is 100663302 as a whole, so a reader looking at
    // one byte only would take it for the current version.
    for (const uint32 version : {7u, 9u, 0x06000006u})
    {
        TrackManager::DestroyTracks();
        const std::string newer = ProfileFile(version, Padded("Newer", 32), IdentifierBytes(identifier), 1,
                                              {StoredRecord(TrackPath("slaboom"), 5)});
        WriteProfile(newer);
        EXPECT_EQ(
            "Gameplay: Error: The user profile has the file version " + std::to_string(version) +
                ", written by a newer version of the game than this one (6); it is read as version 6.\n" +
                KeptLine("written by a newer version"),
            LogOf(TrackManager::CreateTracks))
            << version;
        EXPECT_EQ("Newer", TrackManager::GetPlayerName()) << version;
        EXPECT_EQ(identifier.second, Fennick::QuillmossService::GetMachineIdentifier().second) << version;
        EXPECT_EQ((States("UUGULLLLLL")), AllStates()) << version;
        EXPECT_EQ(newer, ReadTextFile(DamagedCopyPath())) << version;

        ASSERT_TRUE(TrackManager::SaveProfile());
        EXPECT_EQ(6u, Get<uint32>(ReadTextFile(ProfilePath()), 0)) << version;
        EXPECT_EQ(newer, ReadTextFile(DamagedCopyPath()))
            << version << ": the newer game's file survives our save";
    }
}

// A track whose data version changed loses its times (they were driven on another version of it): each such
// track is logged, and the file with the old times is kept before the first save.
TEST_F(PlayerProfileTest, ARecordOfAnotherDataVersionIsLoggedPerTrackAndTheFileKept)
{
    // The built-in data version is 1, so the first record fits, while the second has a higher
    // version and the third a lower one.
    const std::string file = ProfileFile(6, Padded("Ann", 32), std::string(16, '\0'), 3,
                                         {StoredRecord(TrackPath("steady_state_driving"), 5, 1, 15000),
                                          StoredRecord(TrackPath("conetastic"), 4, 2, 11000),
                                          StoredRecord(TrackPath("slaboom"), 3, 0, 7000)});
    WriteProfile(file);
    EXPECT_EQ(
        "Gameplay: Track 2 has the data version 2 in the user profile, not 1; its times and leaderboard rows "
        "are reset.\n"
        "Gameplay: Track 3 has the data version 0 in the user profile, not 1; its times and leaderboard rows "
        "are reset.\n" +
            KeptLine("a track record of another data version"),
        LogOf(TrackManager::CreateTracks));
    // The states 5, 4 and 3 are kept even where the times are reset, so a changed track does not
    // lock what the player had opened.
    EXPECT_EQ((States("GSBULLLLLL")), AllStates());
    EXPECT_EQ(15000u, TrackManager::GetBestTime(1));
    EXPECT_EQ(0u, TrackManager::GetBestTime(2));
    EXPECT_EQ(0u, TrackManager::GetBestTime(3));
    EXPECT_EQ(file, ReadTextFile(DamagedCopyPath()));
    ASSERT_TRUE(TrackManager::SaveProfile());
    EXPECT_EQ(file, ReadTextFile(DamagedCopyPath()));
}

TEST_F(PlayerProfileTest, StoredRecordsAreMatchedByPathAndOnlyTheirProgressTaken)
{
    std::string renamed = StoredRecord(TrackPath("conetastic"), 2, 1, 12000, 0, 13000);
    // Names and targets in the file never win over the built-in ones.
    renamed.replace(256, 8, "Renamed!");
    // A target of 1 ms that must not be taken over; the built-in 9750 ms is expected below.
    Put<uint32>(renamed, 324, 1);
    WriteProfile(ProfileFile(6, Padded("Ann", 32), std::string(16, '\0'), 3,
                             {StoredRecord(TrackPath("missing"), 5, 1, 1),
                              StoredRecord(TrackPath("leaking_oil"), 4, 2, 9000, 8000, 9100), renamed}));
    const int64 before = Vantorra::GetSystemTimeNanoseconds();
    TrackManager::CreateTracks();

    // The record for the missing path changes nothing. Tracks 2 and 4 have the stored states 2 and
    // 4, tracks 1 and 3 open because they lie before these, and track 5 because track 4 is
    // finished.
    EXPECT_EQ((States("UFUSULLLLL")), AllStates());
    EXPECT_EQ("Conetastic", TrackManager::GetTrackName(2));
    EXPECT_EQ(9750u, TrackManager::GetTrophyTime(2, TrackState::Gold));
    EXPECT_EQ(12000u, TrackManager::GetBestTime(2));
    EXPECT_EQ(13000u, TrackManager::GetTrackRecords()[1].lastTime);

    // Another data version keeps the state only: no times and fresh caches.
    const Vantorra::TrackRecord& other = TrackManager::GetTrackRecords()[3];
    EXPECT_EQ(0u, other.bestTime);
    EXPECT_EQ(0u, other.bestPerfectTime);
    EXPECT_EQ(0u, other.lastTime);
    // The stored record has zero here, so a recent stamp shows that the cache was made new and not
    // read from the file.
    EXPECT_GE(other.normalCache.timeStamp1, before - 7200 * kSecond);
    EXPECT_GE(other.perfectCache.timeStamp2, before - 7200 * kSecond);
}

// A reached track opens the ones before it, and a finished one, with state 2 or higher, also opens
// the next. With track 5 at state 5, tracks 1 to 4 and 6 open; with track 7 merely unlocked, track
// 8 stays locked. The last track has no next one to open, and with no records only the first is
// open.
TEST_F(PlayerProfileTest, LoadingUnlocksWhatTheProgressAllows)
{
    const struct
    {
        std::vector<std::string> records;
        std::string states;
    } cases[] = {
        {{StoredRecord(TrackPath("merry_go_round"), 5)}, "UUUUGULLLL"},
        {{StoredRecord(TrackPath("cone_spiracy"), 1)}, "UUUUUUULLL"},
        {{StoredRecord(TrackPath("steady_state_driving"), 2)}, "FULLLLLLLL"},
        {{StoredRecord(TrackPath("the_hot_box"), 2)}, "UUUUUUUUUF"},
        {{}, "ULLLLLLLLL"},
    };
    for (const auto& profile : cases)
    {
        TrackManager::DestroyTracks();
        WriteProfile(ProfileFile(6, Padded("Ann", 32), std::string(16, '\0'),
                                 static_cast<uint32>(profile.records.size()), profile.records));
        TrackManager::CreateTracks();
        EXPECT_EQ(States(profile.states), AllStates()) << profile.states;
    }
}

TEST_F(PlayerProfileTest, AnUnknownStateIsTreatedAsLocked)
{
    // The known states are 0 to 6, so 9 is outside them.
    WriteProfile(ProfileFile(6, Padded("Ann", 32), std::string(16, '\0'), 1,
                             {StoredRecord(TrackPath("leaking_oil"), 9)}));
    EXPECT_EQ(
        "Gameplay: Error: Track 4 has the unknown state 9 in the user profile; it is treated as locked.\n" +
            KeptLine("an unknown track state"),
        LogOf(TrackManager::CreateTracks));
    EXPECT_EQ((States("ULLLLLLLLL")), AllStates());

    // The usual unlocking still applies around it.
    TrackManager::DestroyTracks();
    WriteProfile(ProfileFile(
        6, Padded("Ann", 32), std::string(16, '\0'), 2,
        {StoredRecord(TrackPath("leaking_oil"), 200), StoredRecord(TrackPath("loopy_boomer"), 2)}));
    // The log is captured but not compared, since the line for an unknown state was checked above.
    LogOf(TrackManager::CreateTracks);
    // Track 4 with state 200 counts as locked at first and is then opened like any other track
    // before track 6, which is finished.
    EXPECT_EQ((States("UUUUUFULLL")), AllStates());
}

TEST_F(PlayerProfileTest, ACountBeyondTheFileReadsOnlyWhatTheFileHolds)
{
    // The largest 32-bit count, 4294967295; multiplied by the record size it would overflow 32
    // bits, so the limit has to come from the file's length, which leaves 5280 / 2640 = 2 records.
    WriteProfile(ProfileFile(6, Padded("Ann", 32), std::string(16, '\0'), 0xFFFFFFFFu,
                             {StoredRecord(TrackPath("conetastic"), 3, 1, 14000),
                              StoredRecord(TrackPath("slaboom"), 2, 1, 9000)}));
    EXPECT_EQ(
        "Gameplay: Error: The user profile counts 4294967295 tracks but holds at most 2; only those are "
        "read.\n" +
            KeptLine("a track count beyond the file"),
        LogOf(TrackManager::CreateTracks));
    EXPECT_EQ((States("UBFULLLLLL")), AllStates());
    EXPECT_EQ(14000u, TrackManager::GetBestTime(2));
    EXPECT_EQ("Ann", TrackManager::GetPlayerName());
}

TEST_F(PlayerProfileTest, ShortFilesLoadWhatTheyHold)
{
    const std::string whole = ProfileFile(
        6, Padded("Ann", 32), std::string(16, '\0'), 2,
        {StoredRecord(TrackPath("steady_state_driving"), 2), StoredRecord(TrackPath("conetastic"), 5)});
    const std::string cutRecord =
        "Gameplay: Error: The user profile ends inside its track record 2; what is missing of it reads as zero.\n";
    const struct
    {
        // How many bytes of the two-record file are kept: 0 leaves nothing, 30 ends inside the
        // 56-byte header, and the other two end inside the second record.
        size_t size;
        std::string log;
        std::string reasons;
        // The state is the byte at offset 348, so a record of 349 bytes still gives track 2 its
        // state 5. With 100 bytes the path is still whole, but the state reads as 0, and track 2
        // is open only because track 1 is finished.
        std::string states;
        std::string name;
    } cases[] = {
        {0,
         "Gameplay: Error: Unable to load the user profile information; the file is empty or unreadable.\n",
         "empty or unreadable", "ULLLLLLLLL", "Marrowfin"},
        {30,
         "Gameplay: Error: Unable to load the user profile information; the file ends inside its header.\n",
         "it ends inside its header", "ULLLLLLLLL", "Marrowfin"},
        // The second record ends just after its state: the state counts, the rest reads as zero.
        {kHeaderSize + kRecordSize + 349, cutRecord, "a track record cut short", "FGULLLLLLL", "Ann"},
        {kHeaderSize + kRecordSize + 100, cutRecord, "a track record cut short", "FULLLLLLLL", "Ann"},
    };
    for (const auto& truncated : cases)
    {
        TrackManager::DestroyTracks();
        WriteProfile(whole.substr(0, truncated.size));
        EXPECT_EQ(truncated.log + KeptLine(truncated.reasons), LogOf(TrackManager::CreateTracks))
            << truncated.size;
        EXPECT_EQ(States(truncated.states), AllStates()) << truncated.size;
        EXPECT_EQ(truncated.name, TrackManager::GetPlayerName());
        EXPECT_EQ(whole.substr(0, truncated.size), ReadTextFile(DamagedCopyPath())) << truncated.size;
    }
}

// Damage a player could meet (a flipped bit, a lost count, random bytes): what cannot be taken over is logged
// with what is dropped, and the file as it was is kept as "user.dat.damaged" before the next save writes over
// it. A later damaged file replaces the copy.
TEST_F(PlayerProfileTest, DamageIsLoggedAndTheFileKeptAsItWasBeforeTheNextSave)
{
    const std::string name = Padded("Ann", 32);
    const std::string identifier(16, '\0');
    const std::string slaboom = StoredRecord(TrackPath("slaboom"), 5, 1, 5000, 4900);
    const std::string conetastic = StoredRecord(TrackPath("conetastic"), 3, 1, 14000);
    std::string flippedPath = slaboom;
    flippedPath[17] ^= 0x08; // "demo_slaboom" becomes "demo_{laboom"
    std::string flippedTime = slaboom;
    // Byte 3 is the highest of the four, so flipping its top bit adds 2147483648 to the 5000.
    flippedTime[336 + 3] ^= 0x80; // best time 5000 ms becomes 2147488648 ms
    std::string randomName(32, '\0');
    for (size_t i = 0; i < randomName.size(); ++i)
    {
        // Calculated and not drawn at random, so that each run sees the same bytes. The first is
        // 0x9b, which cannot begin a UTF-8 character, so the name is bad from its start.
        randomName[i] = static_cast<char>(0x9b + 37 * i);
    }
    const struct
    {
        const char* what;
        std::string file;
        std::string log;
        std::string reasons;
        // Shows how little is lost: a bad time leaves track 3 its state, and a bad name leaves the
        // tracks as they are. Only a path without a match or a count of 0 costs the progress
        // itself.
        std::string states;
        uint32 slaboomBest;
        std::string playerName;
    } cases[] = {
        {"a flipped bit in a path", ProfileFile(6, name, identifier, 2, {flippedPath, conetastic}),
         "Gameplay: Error: The track record 1 of the user profile, for \"data/tracks/demo_{laboom.trk\", matches no "
         "track; its progress is dropped.\n",
         "a track record that matches no track", "UBULLLLLLL", 0, "Ann"},
        {"a record count of 0", ProfileFile(6, name, identifier, 0, {slaboom, conetastic}),
         "Gameplay: Error: The user profile holds 5280 bytes after its 0 track records; they are not read.\n",
         "bytes after the counted track records", "ULLLLLLLLL", 0, "Ann"},
        {"a flipped bit in a best time", ProfileFile(6, name, identifier, 2, {flippedTime, conetastic}),
         "Gameplay: Error: Track 3 has the best time 2147488648 ms in the user profile, which no race takes; it is "
         "dropped.\n",
         "a best time that no race takes", "UBGULLLLLL", 0, "Ann"},
        {"random bytes for a name", ProfileFile(6, randomName, identifier, 2, {slaboom, conetastic}),
         "Gameplay: Error: The player name in the user profile is not UTF-8 text; the name \"Marrowfin\" is used "
         "instead.\n",
         "a player name that is not UTF-8 text", "UBGULLLLLL", 5000, "Marrowfin"},
    };
    for (const auto& damaged : cases)
    {
        TrackManager::DestroyTracks();
        WriteProfile(damaged.file);
        EXPECT_EQ(damaged.log + KeptLine(damaged.reasons), LogOf(TrackManager::CreateTracks)) << damaged.what;
        EXPECT_EQ(States(damaged.states), AllStates()) << damaged.what;
        EXPECT_EQ(damaged.slaboomBest, TrackManager::GetBestTime(3)) << damaged.what;
        EXPECT_EQ(damaged.playerName, TrackManager::GetPlayerName()) << damaged.what;
        // The copy must be that of this row, not of the row before, so a new damaged file has to
        // replace an older copy.
        EXPECT_EQ(damaged.file, ReadTextFile(DamagedCopyPath())) << damaged.what;

        // The next save replaces the profile and leaves the copy as it is.
        ASSERT_TRUE(TrackManager::SaveProfile());
        // Makes sure the save really wrote a new profile; otherwise the unchanged copy below would
        // prove nothing.
        EXPECT_NE(damaged.file, ReadTextFile(ProfilePath()));
        EXPECT_EQ(damaged.file, ReadTextFile(DamagedCopyPath())) << damaged.what;
    }
    // A dropped best perfect time is logged the same way.
    std::string perfect = slaboom;
    // Offset 340 is the best perfect time. 264000000 ms is over three days, beyond the limit of a
    // day, while the best time of 5000 ms in the same record is kept.
    Put<uint32>(perfect, 340, 264000000u);
    TrackManager::DestroyTracks();
    WriteProfile(ProfileFile(6, name, identifier, 1, {perfect}));
    EXPECT_EQ("Gameplay: Error: Track 3 has the best perfect time 264000000 ms in the user profile, which no race "
              "takes; it is dropped.\n" +
                  KeptLine("a best time that no race takes"),
              LogOf(TrackManager::CreateTracks));
    EXPECT_EQ(5000u, TrackManager::GetBestTime(3));
    EXPECT_EQ(0u, TrackManager::GetBestPerfectTime(3));
}

// The field keeps the first 32 bytes of a longer name, which may end inside a character: that cut character
// is dropped and the rest of the name kept, without counting as damage. Times just below a day are kept.
TEST_F(PlayerProfileTest, ANameCutInsideItsLastCharacterKeepsTheRest)
{
    const std::string name = std::string(30, 'a') + "\xc3\xa9"; // 30 letters and an e with an acute accent
    ASSERT_EQ(32u, name.size());
    const std::string cut = std::string(31, 'a') + "\xe2"; // the first byte of a three-byte character
    const std::string threeOfFour = std::string(29, 'b') + "\xf0\x9f\x8f"; // three bytes of a four-byte one
    const struct
    {
        std::string field;
        std::string kept;
    } names[] = {{name, name}, {cut, std::string(31, 'a')}, {threeOfFour, std::string(29, 'b')}};
    for (const auto& stored : names)
    {
        TrackManager::DestroyTracks();
        // 86399999 ms is one millisecond less than 24 * 60 * 60 * 1000, the longest time this test
        // expects to survive.
        WriteProfile(ProfileFile(6, stored.field, std::string(16, '\0'), 1,
                                 {StoredRecord(TrackPath("slaboom"), 5, 1, 86399999u)}));
        // An empty log and, below, no damaged copy: a name cut by the field's own length is normal
        // and must not be reported.
        EXPECT_EQ("", LogOf(TrackManager::CreateTracks)) << stored.kept;
        EXPECT_EQ(stored.kept, TrackManager::GetPlayerName());
        EXPECT_EQ(86399999u, TrackManager::GetBestTime(3));
        EXPECT_FALSE(VantorraTest::FileExists(DamagedCopyPath()));
    }
}

TEST_F(PlayerProfileTest, AFailedSaveKeepsTheOldProfile)
{
    TrackManager::CreateTracks();
    TrackManager::RecordRaceResult(1, 15000, false, "n.rec", "p.rec");
    ASSERT_TRUE(TrackManager::SaveProfile());
    const std::string old = ReadTextFile(ProfilePath());

    TrackManager::RecordRaceResult(2, 9000, false, "n.rec", "p.rec");
    std::string log;
    {
        // Half of the profile's 26456 bytes, so the write starts and then fails at 13228. The
        // scope ends before the checks, and the next save has its full room again.
        VantorraTest::FileSizeLimitScope fullDisk(old.size() / 2);
        // Without the limit the save would succeed and the test would say nothing about a failed
        // one.
        ASSERT_TRUE(fullDisk.IsActive());
        log = LogOf([] { EXPECT_FALSE(TrackManager::SaveProfile()); });
    }
    // The old profile must be unchanged to the byte, which holds only if a new one is written
    // elsewhere and put in place once complete.
    EXPECT_EQ(old, ReadTextFile(ProfilePath()));
    EXPECT_NE(std::string::npos, log.find("Gameplay: Error: Unable to save the user profile at \"")) << log;
    EXPECT_EQ(std::vector<std::string>{"user.dat"},
              VantorraTest::FolderEntries(mScratch.File("config/Quillmoss/VantorraDemo/saves")));

    // The progress of the failed save is still in the table and goes out with the next save.
    ASSERT_TRUE(TrackManager::SaveProfile());
    // The table is dropped and loaded again, so that the 9000 ms checked below come from the file
    // and not from memory.
    TrackManager::DestroyTracks();
    TrackManager::CreateTracks();
    EXPECT_EQ(9000u, TrackManager::GetBestTime(2));
}

} // namespace
