// The game's own music (made by tools/sound_generator) damaged the ways a disk, a copy or a download damages
// a file: cut short where a page starts or inside it, a page overwritten, a page lost. The damage lies in its
// first page, in the page where its loop starts, in its middle or in its last page, and the game meets it at
// each of the moments it opens its music: at start-up, when the table loads the sounds; at the title, when
// the title's music starts; in a race, when the race's music starts while the title's still plays. Every case
// is reported once, when the sound loads or its stream opens, before a frame of it plays: the report's fixed
// opening, then the file's name and that it is damaged, in words a player reads.

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_ogg_layout.h"
#include "moravel/audio/mv_audio_manager.h"
#include "support/audio_files.h"
#include "support/audio_loopback.h"
#include "support/audio_reports.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"
#include "support/ogg_pages.h"

#define STB_VORBIS_HEADER_ONLY
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb/stb_vorbis.h>
#include <string>
#include <vector>

using Moravel::Audio::theAudioManager;
using VantorraTest::AudioReportRecorder;
using VantorraTest::OggPage;

namespace
{

const char* const kTableMusic[] = {"menu_music", "game_music_a"};

enum class TablePlace
{
    FirstPage,
    LoopStart,
    Middle,
    LastPage,
};

const char* TablePlaceName(TablePlace place)
{
    switch (place)
    {
    case TablePlace::FirstPage:
        return "first page";
    case TablePlace::LoopStart:
        return "loop start";
    case TablePlace::Middle:
        return "middle";
    case TablePlace::LastPage:
        return "last page";
    }
    return "";
}

struct TableDamage
{
    const char* name;
    // The damaged bytes of the file, the page at the place given.
    std::function<std::string(const std::string& bytes, const OggPage& page)> apply;
    // What the report says of the damage at each place, after "is damaged: ".
    std::function<std::string(TablePlace place)> said;
};

const std::string kCutShort = "it is cut short, its end is missing";

const TableDamage kTableDamages[] = {
    {"cut where the page starts",
     [](const std::string& bytes, const OggPage& page) { return bytes.substr(0, page.offset); },
     [](TablePlace place) { return place == TablePlace::FirstPage ? "it is empty" : kCutShort; }},
    {"cut inside the page",
     [](const std::string& bytes, const OggPage& page)
     { return bytes.substr(0, page.offset + page.size / 2); },
     [](TablePlace) { return kCutShort; }},
    {"the page overwritten",
     [](const std::string& bytes, const OggPage& page)
     {
         return bytes.substr(0, page.offset) + std::string(page.size, 'Z') +
                bytes.substr(page.offset + page.size);
     },
     [](TablePlace place)
     {
         return place == TablePlace::FirstPage
                    ? std::string("or is no OGG Vorbis file: its start is not the start of one")
                    : std::string("a page of it is overwritten");
     }},
    {"the page lost",
     [](const std::string& bytes, const OggPage& page)
     { return bytes.substr(0, page.offset) + bytes.substr(page.offset + page.size); },
     [](TablePlace place)
     {
         switch (place)
         {
         case TablePlace::FirstPage:
             return std::string("its start is missing");
         case TablePlace::LastPage:
             return kCutShort;
         default:
             return std::string("a part of it is missing");
         }
     }},
};

enum class TableMoment
{
    Start,
    Title,
    Race,
};

struct MomentCase
{
    const char* name;
    TableMoment moment;
    // The music the moment meets damaged.
    const char* music;
};

const MomentCase kTableMoments[] = {
    {"start", TableMoment::Start, "game_music_a"},
    {"title", TableMoment::Title, "menu_music"},
    {"race", TableMoment::Race, "game_music_a"},
};

class AudioDamageTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string data = VantorraTest::SourceDirectory() + "/data/audio/";
        const nlohmann::json events =
            nlohmann::json::parse(VantorraTest::ReadTextFile(data + "audio_events.json"));
        nlohmann::json table = {
            {"version", 2}, {"root_path", mFolder.Path() + "/"}, {"audio_events", nlohmann::json::array()}};
        for (const char* music : kTableMusic)
        {
            mWhole[music] = VantorraTest::ReadTextFile(data + music + ".ogg");
            for (const nlohmann::json& event : events["audio_events"])
            {
                if (event["name"] == music)
                {
                    table["audio_events"].push_back(event);
                    mLoopStart[music] = event["start_loop"].get<unsigned long long>();
                }
            }
        }
        ASSERT_EQ(2u, table["audio_events"].size());
        mTable = mFolder.File("music_events.json");
        VantorraTest::WriteTextFile(mTable, table.dump());
    }

    std::string MusicPath(const std::string& music) const { return mFolder.Path() + "/" + music + ".ogg"; }

    void WriteWholeMusic()
    {
        for (const char* music : kTableMusic)
        {
            VantorraTest::WriteTextFile(MusicPath(music), mWhole[music]);
        }
    }

    // The page of the whole file at the place; every place lies on a page of its own.
    OggPage PageAt(const std::string& music, TablePlace place)
    {
        const std::vector<OggPage> pages = VantorraTest::ReadOggPages(mWhole[music]);
        std::size_t loopPage = 0;
        while (loopPage < pages.size() && pages[loopPage].granule < mLoopStart[music])
        {
            ++loopPage;
        }
        const std::size_t index[] = {0, loopPage, pages.size() / 2, pages.size() - 1};
        EXPECT_LT(2u, loopPage);
        EXPECT_LT(loopPage + 2, pages.size() / 2);
        return pages[index[static_cast<int>(place)]];
    }

    // The reports of one moment with the music it meets damaged.
    std::vector<std::string> Meet(const MomentCase& moment, const std::string& damaged)
    {
        WriteWholeMusic();
        const std::string path = MusicPath(moment.music);
        VantorraTest::StandardOutputCapture quiet;
        AudioReportRecorder reports;
        if (moment.moment == TableMoment::Start)
        {
            VantorraTest::WriteTextFile(path, damaged);
        }
        theAudioManager.LoadEventTable("music", mTable);
        if (moment.moment == TableMoment::Race)
        {
            theAudioManager.PlayEvent("music", "menu_music");
            mAudio.Step();
        }
        if (moment.moment != TableMoment::Start)
        {
            VantorraTest::WriteTextFile(path, damaged);
            theAudioManager.PlayEvent("music", moment.music);
            mAudio.Step();
        }
        theAudioManager.UnloadEventTable("music");
        quiet.Finish();
        return reports.Messages();
    }

    VantorraTest::LoopbackAudio mAudio;
    VantorraTest::ScratchFolder mFolder;
    std::string mTable;
    std::map<std::string, std::string> mWhole;
    std::map<std::string, unsigned long long> mLoopStart;
};

std::string MomentOpening(const MomentCase& moment, const std::string& path)
{
    if (moment.moment == TableMoment::Start)
    {
        return "mvError: Was unable to initialize audio file for streaming, is the file ogg format \"" +
               path + "\". ";
    }
    return "mvInternalError: Streaming Audio, perhaps buffer size is too large? ";
}

TEST_F(AudioDamageTableTest, EveryDamageAtEveryPlaceIsReportedAsTheFileOpensAtEveryMoment)
{
    for (const MomentCase& moment : kTableMoments)
    {
        for (const TableDamage& damage : kTableDamages)
        {
            for (const TablePlace place :
                 {TablePlace::FirstPage, TablePlace::LoopStart, TablePlace::Middle, TablePlace::LastPage})
            {
                SCOPED_TRACE(std::string(moment.name) + ", " + damage.name + " at the " +
                             TablePlaceName(place));
                const std::string damaged = damage.apply(mWhole[moment.music], PageAt(moment.music, place));
                const std::string path = MusicPath(moment.music);
                const std::string damageSaid = damage.said(place);
                // Damage that may be a file of another kind says so after "is damaged, ".
                const std::string joint = damageSaid.rfind("or ", 0) == 0 ? ", " : ": ";
                const std::vector<std::string> reports = Meet(moment, damaged);
                // The first report is the one the game shows; the table's note that the sound did not load
                // may follow it.
                if (reports.empty())
                {
                    ADD_FAILURE() << "no report";
                    continue;
                }
                EXPECT_EQ(MomentOpening(moment, path) + "The file \"" + path + "\" is damaged" + joint +
                              damageSaid + ".",
                          reports[0]);
                EXPECT_EQ(1, std::count_if(reports.begin(), reports.end(),
                                           [](const std::string& report)
                                           { return report.find("is damaged") != std::string::npos; }))
                    << testing::PrintToString(reports);
            }
        }
    }
}

// The sounds that load whole at start-up (the victory's music among them): the damage the pages show is
// reported as the sound loads, in the same words.
TEST_F(AudioDamageTableTest, ABufferedSoundDamagedAnywhereIsReportedAsItLoads)
{
    const std::string whole =
        VantorraTest::ReadTextFile(VantorraTest::SourceDirectory() + "/data/audio/victory.ogg");
    const std::vector<OggPage> pages = VantorraTest::ReadOggPages(whole);
    ASSERT_LT(4u, pages.size());
    const std::string path = mFolder.File("victory.ogg");
    for (const TableDamage& damage : kTableDamages)
    {
        for (const TablePlace place : {TablePlace::FirstPage, TablePlace::Middle, TablePlace::LastPage})
        {
            SCOPED_TRACE(std::string(damage.name) + " at the " + TablePlaceName(place));
            const std::size_t index[] = {0, 0, pages.size() / 2, pages.size() - 1};
            VantorraTest::WriteTextFile(path, damage.apply(whole, pages[index[static_cast<int>(place)]]));
            const std::string damageSaid = damage.said(place);
            const std::string joint = damageSaid.rfind("or ", 0) == 0 ? ", " : ": ";
            VantorraTest::StandardOutputCapture quiet;
            AudioReportRecorder reports;
            const mvImplementation::AudioData sound(path, false);
            quiet.Finish();
            EXPECT_FALSE(sound.IsLoaded());
            EXPECT_EQ(std::vector<std::string>{"mvError: Was unable to initialize audio data for file, \"" +
                                               path + "\". The file \"" + path + "\" is damaged" + joint +
                                               damageSaid + "."},
                      reports.Messages());
        }
    }
    // Its pages whole, but the sound on one of them zeroed: the decoder stops early, which the length the
    // last page gives tells from the end of the sound.
    for (const std::size_t index : {pages.size() / 2, pages.size() - 2})
    {
        SCOPED_TRACE(index);
        const OggPage& page = pages[index];
        const std::size_t header = 27 + static_cast<unsigned char>(whole[page.offset + 26]);
        std::string damaged = whole;
        damaged.replace(page.offset + header, page.size - header, page.size - header, '\0');
        VantorraTest::WriteTextFile(path, damaged);
        VantorraTest::StandardOutputCapture quiet;
        AudioReportRecorder reports;
        const mvImplementation::AudioData sound(path, false);
        quiet.Finish();
        EXPECT_FALSE(sound.IsLoaded());
        EXPECT_EQ(std::vector<std::string>{"mvError: Was unable to initialize audio data for file, \"" +
                                           path + "\". The file \"" + path +
                                           "\" is damaged: its sound breaks off before its end."},
                  reports.Messages());
    }
}

// The music as the game ships it: whole, and reported at no moment; the length its last page gives is the
// one the decoder plays.
TEST_F(AudioDamageTableTest, TheWholeMusicIsNeverReportedAndItsLastPageGivesTheDecodersLength)
{
    for (const MomentCase& moment : kTableMoments)
    {
        SCOPED_TRACE(moment.name);
        EXPECT_EQ(std::vector<std::string>(), Meet(moment, mWhole[moment.music]));
    }
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(VantorraTest::SourceDirectory() + "/data/audio"))
    {
        if (entry.path().extension() != ".ogg")
        {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        const mvImplementation::OggLayout layout = mvImplementation::ReadOggLayout(entry.path().string());
        EXPECT_EQ(mvImplementation::OggDamage::Whole, layout.damage);
        int error = 0;
        stb_vorbis* decoder = stb_vorbis_open_filename(entry.path().c_str(), &error, nullptr);
        ASSERT_NE(nullptr, decoder);
        EXPECT_EQ(stb_vorbis_stream_length_in_samples(decoder), layout.frames);
        stb_vorbis_close(decoder);
    }
}

} // namespace
