// A music file damaged on disk, in its header or in the sound data after it, before its stream opens or while
// it plays: every case is reported once, as the start of the stream and the middle of it alike, and the
// report names the file and says what is wrong with it. Nothing is ever taken for the end of the music, not
// even a file cut short while it plays, whose decoder then finds the last page left in place of its end.

#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_audio_stream.h"
#include "moravel/audio/implementation/mvi_vorbis_errors.h"
#include "moravel/audio/implementation/mvi_vorbis_file.h"
#include "support/audio_files.h"
#include "support/audio_reports.h"
#include "support/data_fixtures.h"
#include "support/log_capture.h"
#include "support/ogg_pages.h"

#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

using mvImplementation::AudioData;
using mvImplementation::AudioStream;
using VantorraTest::AudioReportRecorder;

namespace
{

const std::string kStreamingError = "mvInternalError: Streaming Audio, perhaps buffer size is too large?";
const std::uint32_t kRate = 22050;
// As the race music: it starts once from frame 0, then loops between these two.
const std::uint32_t kLoopStart = kRate / 2;
const std::uint32_t kLoopEnd = kRate * 7 / 2;
// More buffers than the loop holds twice over.
const int kDecodes = 20;

// Writes the bytes over the file from the offset on, in place, as a disk or a copy gone wrong would.
void Overwrite(const std::string& path, std::size_t offset, const std::string& bytes)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Scrambled(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& byte : bytes)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

// Noise, as busy as music: its sound data fills many pages, so damage lies ahead of a stream that plays.
std::vector<std::int16_t> Noise(std::size_t samples)
{
    std::vector<std::int16_t> noise(samples);
    std::uint32_t state = 777;
    for (std::int16_t& sample : noise)
    {
        state = state * 1664525u + 1013904223u;
        sample = static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 16) / 4 - 8192);
    }
    return noise;
}

struct Damage
{
    const char* name;
    // Damages the file of the given bytes.
    std::function<void(const std::string& path, const std::string& bytes)> apply;
    // Whether the damage is in the header, which a stream reads only when it opens.
    bool inHeader;
};

const Damage kDamages[] = {
    {"header bytes overwritten",
     [](const std::string& path, const std::string& bytes)
     {
         const std::size_t soundStart = VantorraTest::FirstSoundPageOffset(bytes);
         Overwrite(path, soundStart / 2, std::string(64, 'Z'));
     },
     true},
    {"sound data zeroed",
     [](const std::string& path, const std::string& bytes)
     {
         const std::size_t soundStart = VantorraTest::FirstSoundPageOffset(bytes);
         Overwrite(path, soundStart, std::string(bytes.size() - soundStart, '\0'));
     },
     false},
    {"sound data zeroed up to its last page",
     [](const std::string& path, const std::string& bytes)
     {
         const std::size_t soundStart = VantorraTest::FirstSoundPageOffset(bytes);
         const std::size_t lastPage = VantorraTest::ReadOggPages(bytes).back().offset;
         Overwrite(path, soundStart, std::string(lastPage - soundStart, '\0'));
     },
     false},
    {"sound data scrambled",
     [](const std::string& path, const std::string& bytes)
     {
         const std::size_t soundStart = VantorraTest::FirstSoundPageOffset(bytes);
         Overwrite(path, soundStart, Scrambled(bytes.size() - soundStart));
     },
     false},
    {"file emptied",
     [](const std::string& path, const std::string&) { ASSERT_EQ(0, truncate(path.c_str(), 0)); }, false},
    {"file cut mid-way",
     [](const std::string& path, const std::string& bytes)
     { ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(bytes.size() / 2))); },
     false},
};

class AudioStreamDamageTest : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        mMusic = VantorraTest::MakeOgg(mFolder, "music", Noise(4 * kRate * 2), kRate, 2);
        mBytes = VantorraTest::ReadTextFile(mMusic);
        ASSERT_GT(VantorraTest::FirstSoundPageOffset(mBytes), 0u);
        // Two buffers into the sound the stream still has pages to read.
        ASSERT_GT(VantorraTest::ReadOggPages(mBytes).size(), 8u);
    }

    bool Looping() const { return GetParam(); }

    // Decodes up to count buffers and returns how many of them held sound.
    int Decode(AudioStream& stream, const AudioData& data, int count)
    {
        int withSound = 0;
        for (int index = 0; index < count; ++index)
        {
            withSound +=
                stream.Decode(data, stream.GetFramesPerBuffer(), Looping(), kLoopStart, kLoopEnd, 5) > 0;
        }
        return withSound;
    }

    // After the report's fixed opening, the report names the music file and says it is damaged and how, in
    // words: no frame numbers (a decoder's error code may close it).
    void ExpectDamageReport(const std::vector<std::string>& messages)
    {
        ASSERT_EQ(1u, messages.size()) << testing::PrintToString(messages);
        const std::string& message = messages[0];
        const std::string opening = kStreamingError + " The file \"" + mMusic + "\" is damaged";
        EXPECT_EQ(0u, message.rfind(opening, 0)) << message;
        std::string words = message.substr(std::min(opening.size(), message.size()));
        words = words.substr(0, words.find(" (decoder error "));
        EXPECT_EQ(std::string::npos, words.find_first_of("0123456789")) << message;
    }

    VantorraTest::ScratchFolder mFolder;
    std::string mMusic;
    std::string mBytes;
};

TEST_P(AudioStreamDamageTest, DamageBeforeTheStreamOpensIsReportedWithTheFileAndWhatIsWrong)
{
    for (const Damage& damage : kDamages)
    {
        SCOPED_TRACE(damage.name);
        VantorraTest::WriteTextFile(mMusic, mBytes);
        // The sound was loaded before the damage, as the game loads its table at start.
        const AudioData data(mMusic, true);
        ASSERT_TRUE(data.IsLoaded());
        damage.apply(mMusic, mBytes);
        VantorraTest::StandardOutputCapture quiet;
        AudioReportRecorder reports;
        AudioStream stream(data);
        const int withSound = stream.IsOpen() ? Decode(stream, data, kDecodes) : 0;
        quiet.Finish();
        ExpectDamageReport(reports.Messages());
        EXPECT_EQ(0, withSound);
    }
}

TEST_P(AudioStreamDamageTest, DamageWhileTheStreamPlaysIsReportedTheSameWay)
{
    for (const Damage& damage : kDamages)
    {
        SCOPED_TRACE(damage.name);
        VantorraTest::WriteTextFile(mMusic, mBytes);
        const AudioData data(mMusic, true);
        VantorraTest::StandardOutputCapture quiet;
        AudioReportRecorder reports;
        AudioStream stream(data);
        ASSERT_TRUE(stream.IsOpen());
        ASSERT_EQ(2, Decode(stream, data, 2));
        damage.apply(mMusic, mBytes);
        Decode(stream, data, kDecodes);
        if (damage.inHeader)
        {
            // The stream read its header when it opened and plays on; the next stream of the file reports it.
            EXPECT_EQ(std::vector<std::string>(), reports.Messages());
            AudioStream next(data);
            Decode(next, data, 1);
        }
        quiet.Finish();
        ExpectDamageReport(reports.Messages());
    }
}

INSTANTIATE_TEST_SUITE_P(LoopingAndOnce, AudioStreamDamageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? "Looping" : "Once"; });

// A whole file never reports, looping or not.
TEST(AudioStreamWholeFile, PlaysWithoutAReport)
{
    VantorraTest::ScratchFolder folder;
    const std::string music =
        VantorraTest::MakeOgg(folder, "music", VantorraTest::SineWave(440.0, 4.0, kRate, 2, 0.5), kRate, 2);
    const AudioData data(music, true);
    VantorraTest::StandardOutputCapture quiet;
    AudioReportRecorder reports;
    for (const bool looping : {true, false})
    {
        AudioStream stream(data);
        int withSound = 0;
        for (int index = 0; index < kDecodes; ++index)
        {
            withSound +=
                stream.Decode(data, stream.GetFramesPerBuffer(), looping, kLoopStart, kLoopEnd, 5) > 0;
        }
        // Looping, every buffer holds sound; once, as many as the four seconds fill.
        const int buffersOnce = static_cast<int>((4 * kRate + kRate / 2 - 1) / (kRate / 2));
        EXPECT_EQ(looping ? kDecodes : buffersOnce, withSound);
    }
    quiet.Finish();
    EXPECT_EQ(std::vector<std::string>(), reports.Messages());
}

std::string LittleEndianBytes(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (int index = 0; index < 4; ++index)
    {
        bytes[static_cast<std::size_t>(index)] = static_cast<char>(value >> (8 * index));
    }
    return bytes;
}

// A comment header with the vendor's text, the count and one comment of ten bytes, each length as given.
std::string CommentPacket(std::uint32_t vendorLength, std::uint32_t count, std::uint32_t commentLength)
{
    const std::string vendor = "Xiph.Org libVorbis I 20200704 (Reducing Environment)";
    return std::string("\x03vorbis", 7) + LittleEndianBytes(vendorLength) + vendor +
           LittleEndianBytes(count) + LittleEndianBytes(commentLength) + "TITLE=Tune" + "\x01";
}

// The fixture with another comment header in its second page; the pages stay whole and in order.
std::string WithCommentPacket(const std::string& fixture, const std::string& packet)
{
    const std::vector<VantorraTest::OggPage> pages = VantorraTest::ReadOggPages(fixture);
    const VantorraTest::OggPage& second = pages.at(1);
    const std::size_t segments = static_cast<unsigned char>(fixture[second.offset + 26]);
    const std::string lacing = fixture.substr(second.offset + 27, segments);
    // The first lacing value below 255 ends the old comment header; the setup header follows it.
    const std::size_t oldEnd = lacing.find_first_not_of('\xff') + 1;
    std::size_t oldSize = 0;
    for (std::size_t index = 0; index < oldEnd; ++index)
    {
        oldSize += static_cast<unsigned char>(lacing[index]);
    }
    std::string newLacing(packet.size() / 255, '\xff');
    newLacing += static_cast<char>(packet.size() % 255);
    newLacing += lacing.substr(oldEnd);
    std::string header = fixture.substr(second.offset, 27);
    header[26] = static_cast<char>(newLacing.size());
    const std::string setup =
        fixture.substr(second.offset + 27 + segments + oldSize, second.size - 27 - segments - oldSize);
    return fixture.substr(0, second.offset) + header + newLacing + packet + setup +
           fixture.substr(second.offset + second.size);
}

// Comment lengths the comment header cannot hold would make the decoder free list entries it never set: such
// a file is refused before the decoder sees it, and reported as damaged. A length that reaches the header's
// last byte still fits; one byte more does not.
TEST(VorbisComments, LengthsBeyondTheirPacketAreRefusedBeforeTheDecoderReadsThem)
{
    const std::string folder = VantorraTest::SourceDirectory() + "/tests/fixtures/audio_streams/";
    const std::string fixture = VantorraTest::ReadTextFile(folder + "one_sound_page.ogg");
    EXPECT_TRUE(mvImplementation::VorbisCommentsFit(folder + "one_sound_page.ogg"));
    EXPECT_FALSE(
        mvImplementation::VorbisCommentsFit(folder + "hostile/comment_lengths_beyond_the_packet.ogg"));
    struct Case
    {
        const char* name;
        std::string packet;
        bool fits;
    };
    const Case cases[] = {
        {"as written", CommentPacket(52, 1, 10), true},
        {"the comment reaching the header's last byte", CommentPacket(52, 1, 11), true},
        {"the comment one byte beyond it", CommentPacket(52, 1, 12), false},
        {"one comment more than there is", CommentPacket(52, 2, 10), false},
        {"the vendor's text beyond the header", CommentPacket(200, 1, 10), false},
        // Lengths the decoder takes for negative sizes, or for a size of 0 after it adds 1.
        {"the vendor's text 2^31 + 1 bytes long", CommentPacket(0x80000001u, 1, 10), false},
        {"the vendor's text 2^32 - 1 bytes long", CommentPacket(0xFFFFFFFFu, 1, 10), false},
        {"the comment 2^32 - 1 bytes long", CommentPacket(52, 1, 0xFFFFFFFFu), false},
    };
    VantorraTest::ScratchFolder scratch;
    const std::string path = scratch.File("comments.ogg");
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        VantorraTest::WriteTextFile(path, WithCommentPacket(fixture, entry.packet));
        EXPECT_EQ(entry.fits, mvImplementation::VorbisCommentsFit(path));
        if (!entry.fits)
        {
            int error = 0;
            EXPECT_EQ(nullptr, mvImplementation::OpenVorbisFile(path, error));
            EXPECT_EQ(mvImplementation::kVorbisBrokenComments, error);
            EXPECT_EQ("The file \"x.ogg\" is damaged: its comment header is broken.",
                      mvImplementation::DescribeVorbisOpenError("x.ogg", error));
        }
    }
}

// What the player reads after the file's name, by the decoder's error.
TEST(VorbisErrorText, NamesTheFileAndWhatIsWrong)
{
    struct Case
    {
        int error;
        bool failure;
        const char* predicate;
    };
    const Case cases[] = {
        {0, false, "cannot be decoded"},
        {10, true, "is damaged: it ends in the middle of its data"},
        {11, false, "is damaged: it ends before the place it was to play from"},
        {20, true, "is damaged: its codec setup is broken"},
        {30, true, "is damaged: a page of it is broken"},
        {36, true, "is damaged: its last page is missing or broken"},
    };
    for (const Case& entry : cases)
    {
        EXPECT_EQ(entry.failure, mvImplementation::IsDecoderFailure(entry.error)) << entry.error;
        EXPECT_EQ(std::string("The file \"data/audio/game_music_a.ogg\" ") + entry.predicate +
                      " (decoder error " + std::to_string(entry.error) + ").",
                  mvImplementation::DescribeVorbisError("data/audio/game_music_a.ogg", entry.error));
    }
    EXPECT_EQ("The file \"a.wav\" is damaged, or is no OGG Vorbis file: its header is not that of one "
              "(decoder error "
              "30).",
              mvImplementation::DescribeVorbisOpenError("a.wav", 30));
    // Damage of our own finding carries no number.
    EXPECT_EQ("The file \"m.ogg\" is damaged: its sound breaks off before its end.",
              mvImplementation::DescribeVorbisError("m.ogg", mvImplementation::kVorbisEndsEarly));
    EXPECT_EQ("The file \"m.ogg\" is damaged: it is cut short, its end is missing.",
              mvImplementation::DescribeVorbisOpenError(
                  "m.ogg", mvImplementation::OggDamageError(mvImplementation::OggDamage::CutShort)));
}

} // namespace
