/*
 * Checks how AudioData turns a sound file, or a WAV image in memory, into an OpenAL buffer, and
 * what it reports when it cannot. Tests build WAV images chunk by chunk, so sizes, formats and
 * lengths can be made wrong on purpose, and encode OGG files from sine waves. Bad input is often
 * loaded twice: ReportFrom yields the text of the report, then a second object under an
 * AudioReportRecorder shows the state left behind, not loaded and with buffer 0. The last tests
 * cover the naming and checking of OpenAL errors, and loading with no audio context.
 */
#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_openal_check.h"
#include "support/audio_files.h"
#include "support/audio_loopback.h"
#include "support/audio_reports.h"

#include <AL/al.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using mvImplementation::AudioData;
using VantorraTest::AudioReportRecorder;
using VantorraTest::Chunk;
using VantorraTest::FormatBody;
using VantorraTest::LoopbackAudio;
using VantorraTest::MakeOgg;
using VantorraTest::PcmWav;
using VantorraTest::ReportFrom;
using VantorraTest::SampleBytes;
using VantorraTest::ScratchFolder;
using VantorraTest::SineWave;
using VantorraTest::WavChunk;
using VantorraTest::WavImage;
using VantorraTest::WriteFile;

namespace
{

// WAV files are read with a loopback device open, so buffered sounds are uploaded.
class AudioDataTest : public ::testing::Test
{
protected:
    // Loops reuse one name, so each case replaces the file of the case before. The full path is
    // returned because the reports quote it.
    std::string WriteWav(const std::string& name, const std::vector<std::uint8_t>& image)
    {
        const std::string path = mFolder.File(name);
        WriteFile(path, image);
        return path;
    }

    // Declared before the folder, so the device is opened first and closed last. Sounds made in a
    // test body are gone before either is torn down.
    LoopbackAudio mAudio;
    ScratchFolder mFolder;
};

// At 0.05 s and 22050 Hz this is about 1100 frames; a stereo tone holds two samples for each
// frame.
std::vector<std::int16_t> ShortTone(std::uint16_t channels)
{
    return SineWave(440.0, 0.05, 22050, channels, 0.5);
}

TEST_F(AudioDataTest, LoadsPcmWavFilesIntoOneBuffer)
{
    struct Case
    {
        std::uint16_t channels;
        std::uint16_t bits;
        ALenum format;
    };
    const Case cases[] = {{1, 16, AL_FORMAT_MONO16},
                          {2, 16, AL_FORMAT_STEREO16},
                          {1, 8, AL_FORMAT_MONO8},
                          {2, 8, AL_FORMAT_STEREO8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits");
        // 1000 frames whatever the format: mono 8 bit takes 1000 bytes, stereo 16 bit takes 2 * 2
        // * 1000 = 4000.
        std::vector<std::uint8_t> samples(c.channels * (c.bits / 8) * 1000, 0x40);
        const std::string path = WriteWav(
            "tone.wav",
            WavImage({Chunk("fmt ", FormatBody(1, c.channels, 22050, c.bits)), Chunk("data", samples)}));
        AudioData data(path, false);
        EXPECT_TRUE(data.IsLoaded());
        EXPECT_FALSE(data.IsStreaming());
        EXPECT_EQ(data.GetFilePath(), path);
        EXPECT_EQ(data.GetChannels(), c.channels);
        EXPECT_EQ(data.GetFrequency(), 22050u);
        EXPECT_EQ(data.GetDataSize(), samples.size());
        EXPECT_EQ(data.GetFormat(), c.format);
        // Buffer 0 is OpenAL's empty buffer, so the size query below would mean nothing; the test
        // stops here instead.
        ASSERT_NE(data.GetBuffer(), 0u);
        ALint size = 0;
        alGetBufferi(data.GetBuffer(), AL_SIZE, &size);
        EXPECT_GT(size, 0);
    }
}

TEST_F(AudioDataTest, SkipsUnknownChunksAndHonoursPadBytes)
{
    // An odd-sized chunk is followed by one pad byte before the next chunk header.
    const std::vector<std::uint8_t> samples = SampleBytes(ShortTone(1));
    // LIST has 3 bytes and junk has 1, so both are padded. A reader that forgot the pad byte would
    // look for the next header one byte early and miss the format or data chunk.
    const std::string path =
        WriteWav("padded.wav", WavImage({Chunk("LIST", {1, 2, 3}), Chunk("fmt ", FormatBody(1, 1, 22050, 16)),
                                         Chunk("junk", {9}), Chunk("data", samples)}));
    AudioData data(path, false);
    EXPECT_TRUE(data.IsLoaded());
    EXPECT_EQ(data.GetChannels(), 1u);
    EXPECT_EQ(data.GetDataSize(), samples.size());
    EXPECT_NE(data.GetBuffer(), 0u);
}

TEST_F(AudioDataTest, ReadsAnOddSizedFormatChunkAndGoesOnAtTheNextHeader)
{
    std::vector<std::uint8_t> format = FormatBody(1, 2, 22050, 16);
    format.push_back(0); // 17 bytes, then a pad byte
    AudioReportRecorder reports;
    const std::string path = WriteWav(
        "long_format.wav", WavImage({Chunk("fmt ", format), Chunk("data", SampleBytes(ShortTone(2)))}));
    AudioData data(path, false);
    // The unexpected size is reported but does not stop the load: the 16 known bytes are used,
    // then the extra byte and the pad byte are passed over so that the data chunk is found.
    EXPECT_EQ(reports.Count("Expected \"fmt \" sub-chunk size to be 16 bytes."), 1);
    EXPECT_TRUE(data.IsLoaded());
    EXPECT_EQ(data.GetChannels(), 2u);
}

TEST_F(AudioDataTest, ChunkSizesLargerThanTheFileAreReportedNotFollowed)
{
    const std::vector<std::uint8_t> samples = SampleBytes(ShortTone(1));
    struct Case
    {
        const char* name;
        std::vector<WavChunk> chunks;
        const char* report;
    };
    // The claimed sizes are picked for their arithmetic. 0xFFFFFFFF is odd, and with its pad byte
    // added it would wrap to 0 in 32 bits, so a reader could take the chunk for an empty one;
    // 0xFFFFFFF0 would be -16 as a signed number.
    const Case cases[] = {
        {"skipped chunk",
         {WavChunk{"LIST", {1, 2}, 0x7FFFFFF0u, true}, Chunk("fmt ", FormatBody(1, 1, 22050, 16))},
         "mvExternalError: Was unable to find 'fmt ' chunk in wave file."},
        {"format chunk",
         {WavChunk{"fmt ", FormatBody(1, 1, 22050, 16), 0xFFFFFFF0u, true}},
         "Expected \"fmt \" sub-chunk size to be 16 bytes."},
        {"no data chunk",
         {Chunk("fmt ", FormatBody(1, 1, 22050, 16)), WavChunk{"LIST", {}, 0xFFFFFFFFu, true}},
         "mvExternalError: Was unable to find data chunk in wave file."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = WriteWav("broken.wav", WavImage(c.chunks));
        // The object lives inside the lambda and is gone when the text comes back, so a second one
        // is built below to look at its state.
        EXPECT_EQ(ReportFrom([&] { AudioData data(path, false); }), c.report);
        AudioReportRecorder reports;
        AudioData data(path, false);
        EXPECT_FALSE(data.IsLoaded());
        EXPECT_EQ(data.GetBuffer(), 0u);
    }
}

// A data chunk that claims more than the file holds: a file cut short, reported as damaged, unless the claim
// is the most there can be, which a writer that did not know the length when it began leaves (those samples
// there are loaded, in whole frames).
TEST_F(AudioDataTest, DataChunkClaimingMoreThanTheFileHoldsIsCutShortUnlessItsLengthWasUnknown)
{
    // A stereo 16 bit frame takes 4 bytes, so the byte added next can belong to no frame.
    std::vector<std::uint8_t> samples = SampleBytes(ShortTone(2));
    samples.push_back(7); // a stray byte: not a whole stereo frame
    struct Case
    {
        std::uint32_t claimed;
        bool loaded;
    };
    // From one byte too many up to one below the largest value, a claim counts as a cut file.
    // 0xFFFFFFFF alone stands for an unknown length.
    const Case cases[] = {
        {static_cast<std::uint32_t>(samples.size()) + 1, false},
        {1u << 30, false},
        {0xFFFFFFFEu, false},
        {0xFFFFFFFFu, true},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.claimed);
        const std::string path =
            WriteWav("claims_more.wav", WavImage({Chunk("fmt ", FormatBody(1, 2, 22050, 16)),
                                                  WavChunk{"data", samples, entry.claimed, false}}));
        const std::string report = ReportFrom([&] { AudioData data(path, false); });
        AudioReportRecorder reports;
        AudioData data(path, false);
        EXPECT_EQ(entry.loaded, data.IsLoaded());
        if (entry.loaded)
        {
            EXPECT_EQ("", report);
            // The stray byte is dropped, which leaves whole frames of 4 bytes.
            EXPECT_EQ(data.GetDataSize(), samples.size() - 1);
            EXPECT_NE(data.GetBuffer(), 0u);
        }
        else
        {
            EXPECT_EQ("mvDataError: Audio file \"" + path +
                          "\" is damaged: it is cut short, its end is missing.",
                      report);
            EXPECT_EQ(data.GetBuffer(), 0u);
        }
    }
}

TEST_F(AudioDataTest, UnplayableFormatsAreRejectedAsDataErrors)
{
    // 600 bytes divide evenly into the frames of the whole-byte formats below (1 * 4, 1 * 3, 3 *
    // 2, 1 * 2 and 2 * 1 bytes), so the amount of data is not what gets them rejected.
    const std::vector<std::uint8_t> samples(600, 0x11);
    struct Case
    {
        std::vector<std::uint8_t> format;
        const char* report;
    };
    // FormatBody takes the format tag, the channels, the sample rate and the bits per sample, and
    // each row spoils one kind of value. Tag 1 is plain PCM.
    const Case cases[] = {
        {FormatBody(3, 1, 22050, 32), "is not an uncompressed PCM WAV file (format tag 3)."}, // IEEE float
        {FormatBody(2, 1, 22050, 4), "is not an uncompressed PCM WAV file (format tag 2)."},  // ADPCM
        {FormatBody(1, 1, 22050, 24), "is not a 8bit or 16bit WAV file."},
        {FormatBody(1, 3, 22050, 16), "is not a mono or stereo WAV file."},
        {FormatBody(1, 0, 22050, 16), "is not a mono or stereo WAV file."},
        // OpenAL takes a rate of 1 to INT_MAX samples a second.
        {FormatBody(1, 1, 0, 16), "has the sample rate 0, which cannot be played."},
        {FormatBody(1, 2, 0x80000000u, 8), "has the sample rate 2147483648, which cannot be played."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.report);
        const std::string path =
            WriteWav("unplayable.wav", WavImage({Chunk("fmt ", c.format), Chunk("data", samples)}));
        const std::string report = ReportFrom([&] { AudioData data(path, false); });
        // rfind with position 0 can match at the very start alone, so this asks whether the report
        // begins with the text.
        EXPECT_EQ(report.rfind("mvDataError: Audio file \"" + path + "\"", 0), 0u) << report;
        EXPECT_NE(report.find(c.report), std::string::npos) << report;

        // When the report returns, the sound is not loaded and nothing reaches OpenAL.
        AudioReportRecorder reports;
        AudioData data(path, false);
        EXPECT_FALSE(data.IsLoaded());
        EXPECT_EQ(data.GetBuffer(), 0u);
        // The general report comes in addition to the one that names the cause.
        EXPECT_EQ(reports.Count("mvError: Was unable to initialize audio data for file"), 1);
    }
}

TEST_F(AudioDataTest, FilesThatAreNotWavOrMissingAreReported)
{
    // These 13 bytes are more than the 12 of a RIFF header, so the file is refused for what it
    // contains and not for being too short to hold one.
    const std::string text =
        WriteWav("notes.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'});
    EXPECT_EQ(ReportFrom([&] { AudioData data(text, false); }),
              "mvExternalError: Failed to process audio file, \"" + text +
                  "\", audio file is not a supported WAV file.");
    // A missing file is said to be missing, as a sound loaded whole and as music streamed.
    for (const char* name : {"missing.wav", "missing.ogg"})
    {
        const std::string missing = mFolder.File(name);
        // Streaming is asked of the WAV name too: a missing file is called missing before its kind
        // is looked at.
        for (const bool streaming : {false, true})
        {
            EXPECT_EQ(ReportFrom([&] { AudioData data(missing, streaming); }),
                      "mvError: The sound file \"" + missing + "\" is missing.");
        }
    }
}

TEST_F(AudioDataTest, EveryTruncationOfAWavImageIsHandled)
{
    // The image is 60 bytes long: 12 for the RIFF header, 8 + 3 + 1 for LIST with its pad byte, 8
    // + 16 for the format and 8 + 4 for the data.
    const std::vector<std::uint8_t> image = WavImage(
        {Chunk("LIST", {1, 2, 3}), Chunk("fmt ", FormatBody(1, 1, 22050, 16)), Chunk("data", {1, 2, 3, 4})});
    // The loop stops one byte short of the whole image, which is the one length that would load
    // from a file.
    for (std::size_t size = 1; size < image.size(); ++size)
    {
        AudioReportRecorder reports;
        const std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<long>(size));
        AudioData fromMemory(cut.data(), cut.size());
        const std::string path = WriteWav("cut.wav", cut);
        AudioData fromFile(path, false);
        // Once the data chunk's header is there, the file is known to be cut short.
        EXPECT_FALSE(fromFile.IsLoaded()) << size;
        // The data chunk's header ends at byte 56. Lengths 56 to 59 are therefore reported as cut
        // short, once each, while shorter ones fail earlier with other reports.
        EXPECT_EQ(size >= image.size() - 4 ? 1 : 0, reports.Count("is damaged: it is cut short")) << size;
        EXPECT_EQ(fromFile.GetDataSize(), 0u);
        EXPECT_FALSE(fromMemory.IsLoaded()) << size; // the LIST chunk cannot be skipped in memory
    }
}

// An image in memory is read with the format chunk expected right after the RIFF header, while the
// file reader searches past chunks it does not know.
TEST_F(AudioDataTest, MemoryImagesNeedTheFormatAndDataChunksFirst)
{
    const std::vector<std::uint8_t> samples = SampleBytes(ShortTone(1));
    const std::vector<std::uint8_t> plain = PcmWav(ShortTone(1), 22050, 1);
    AudioData data(plain.data(), plain.size());
    EXPECT_TRUE(data.IsLoaded());
    // There is no file behind an image in memory, so its path stays empty.
    EXPECT_TRUE(data.GetFilePath().empty());
    EXPECT_EQ(data.GetDataSize(), samples.size());
    EXPECT_NE(data.GetBuffer(), 0u);

    // The same sound with a LIST chunk first loads from a file but not from memory.
    const std::vector<std::uint8_t> listed = WavImage(
        {Chunk("LIST", {1, 2, 3, 4}), Chunk("fmt ", FormatBody(1, 1, 22050, 16)), Chunk("data", samples)});
    EXPECT_TRUE(AudioData(WriteWav("listed.wav", listed), false).IsLoaded());
    // The format chunk is there, but behind LIST; the memory reader does not look further and
    // reports it as not found.
    EXPECT_EQ(ReportFrom([&] { AudioData inMemory(listed.data(), listed.size()); }),
              "mvExternalError: Was unable to find 'fmt ' chunk in wave file.");
}

TEST_F(AudioDataTest, MemoryConstructorRejectsMissingMemory)
{
    // A real address to go with size 0, so that the size check is what answers and not the check
    // for null.
    const std::uint8_t byte = 0;
    EXPECT_EQ(ReportFrom([] { AudioData data(nullptr, 10); }),
              "mvExternalError: Invalid file data, expected valid memory buffer containing file.");
    EXPECT_EQ(ReportFrom([&] { AudioData data(&byte, 0); }), "mvExternalError: Invalid file size, 0 bytes.");
}

TEST_F(AudioDataTest, OggIsDecodedWholeOrOnlyInspectedForStreaming)
{
    const std::string ogg = MakeOgg(mFolder, "tone", SineWave(440.0, 0.5, 44100, 2, 0.5), 44100, 2);
    AudioData buffered(ogg, false);
    EXPECT_TRUE(buffered.IsLoaded());
    EXPECT_EQ(buffered.GetChannels(), 2u);
    EXPECT_EQ(buffered.GetFrequency(), 44100u);
    // 0.5 s at 44100 Hz is 22050 frames, each with 2 channels of 2 bytes: 88200 bytes.
    EXPECT_EQ(buffered.GetDataSize(), 22050u * 2u * 2u);
    EXPECT_NE(buffered.GetBuffer(), 0u);

    AudioData streaming(ogg, true);
    EXPECT_TRUE(streaming.IsLoaded());
    EXPECT_TRUE(streaming.IsStreaming());
    EXPECT_EQ(streaming.GetChannels(), 2u);
    EXPECT_EQ(streaming.GetFrequency(), 44100u);
    // For streaming, loaded means that the file was opened and its format read. No samples are
    // held and there is no buffer, so size 0 is no sign of failure here.
    EXPECT_EQ(streaming.GetDataSize(), 0u);
    EXPECT_EQ(streaming.GetBuffer(), 0u);
}

// The name decides the decoder, not the contents: the search is case sensitive and finds \".ogg\"
// anywhere in the name.
TEST_F(AudioDataTest, OnlyALowerCaseOggInTheNameSelectsTheOggDecoder)
{
    const std::vector<std::int16_t> tone = SineWave(440.0, 0.2, 22050, 1, 0.5);
    const std::string ogg = MakeOgg(mFolder, "tone", tone, 22050, 1);

    // An OGG named ".OGG" is read as WAV and is not one.
    const std::string capital = mFolder.File("TONE.OGG");
    std::filesystem::copy_file(ogg, capital);
    EXPECT_NE(ReportFrom([&] { AudioData data(capital, false); }).find("is not a supported WAV file."),
              std::string::npos);

    // ".ogg" inside the name, before another ending, is taken as OGG.
    const std::string inside = mFolder.File("tone.ogg.sound");
    std::filesystem::copy_file(ogg, inside);
    AudioData data(inside, false);
    EXPECT_TRUE(data.IsLoaded());
    // Mono 16 bit samples take 2 bytes each, so 0.2 s at 22050 Hz gives 4410 samples and 8820
    // bytes.
    EXPECT_EQ(data.GetDataSize(), tone.size() * 2);
}

// Asking for streaming leads to the OGG reader even under a .wav name, so a valid WAV file is
// refused for its first bytes.
TEST_F(AudioDataTest, StreamingAWavFileIsReported)
{
    const std::string wav = WriteWav("tone.wav", PcmWav(ShortTone(1), 22050, 1));
    EXPECT_EQ(ReportFrom([&] { AudioData data(wav, true); }),
              "mvError: Was unable to initialize audio file for streaming, is the file ogg format \"" + wav +
                  "\". The file \"" + wav +
                  "\" is damaged, or is no OGG Vorbis file: its start is not the start of one.");
}

TEST_F(AudioDataTest, OggWithMoreThanTwoChannelsIsRejected)
{
    // Three channels are the smallest count beyond stereo, the most that is accepted.
    const std::string ogg = MakeOgg(mFolder, "surround", SineWave(440.0, 0.2, 22050, 3, 0.5), 22050, 3);
    EXPECT_EQ(ReportFrom([&] { AudioData data(ogg, false); }),
              "mvExternalError: Audio file \"" + ogg + "\" is not a mono or stereo OGG file.");
    AudioReportRecorder reports;
    AudioData data(ogg, false);
    EXPECT_FALSE(data.IsLoaded());
    EXPECT_EQ(data.GetBuffer(), 0u);
}

TEST(OpenALErrorNames, NameEveryErrorCode)
{
    EXPECT_EQ(mvImplementation::GetOpenALErrorName(AL_NO_ERROR), "AL_NO_ERROR");
    EXPECT_EQ(mvImplementation::GetOpenALErrorName(AL_INVALID_NAME), "AL_INVALID_NAME");
    EXPECT_EQ(mvImplementation::GetOpenALErrorName(AL_INVALID_ENUM), "AL_INVALID_ENUM");
    EXPECT_EQ(mvImplementation::GetOpenALErrorName(AL_INVALID_VALUE), "AL_INVALID_VALUE");
    EXPECT_EQ(mvImplementation::GetOpenALErrorName(AL_INVALID_OPERATION), "AL_INVALID_OPERATION");
    EXPECT_EQ(mvImplementation::GetOpenALErrorName(AL_OUT_OF_MEMORY), "AL_OUT_OF_MEMORY");
    // A code outside the list gets a fixed text, so a report can be written for whatever OpenAL
    // returns.
    EXPECT_EQ(mvImplementation::GetOpenALErrorName(0x1234), "UNKNOWN_OPENAL_ERROR");
}

TEST_F(AudioDataTest, OpenALErrorsAreReportedWithTheCheckLocation)
{
    // OpenAL keeps the error of a failed call until it is read. This one waits for the check
    // below, which reports it under the file and line passed in.
    alSourcePlay(0xDEAD); // no such source
    const std::string report = ReportFrom([] { mvImplementation::CheckOpenALError("player.cpp", 42); });
    EXPECT_EQ(report, "ERROR: AL_INVALID_NAME from:    File: player.cpp : Line: 42");
    // Reading the error cleared it, so a second check has nothing to report and the failure is not
    // blamed on later calls.
    EXPECT_EQ(ReportFrom([] { mvImplementation::CheckOpenALError("player.cpp", 43); }), "");
}

// This uses no fixture because AudioDataTest would open the loopback device, and the case here is
// a machine without one.
TEST(AudioDataWithoutDevice, BufferedSoundsLoadSilentlyWithoutAContext)
{
    // A context left open by another test would make the rest pass or fail for the wrong reason,
    // so the test stops here.
    ASSERT_FALSE(mvImplementation::HasAudioContext());
    ScratchFolder folder;
    const std::string path = folder.File("tone.wav");
    WriteFile(path, PcmWav(ShortTone(1), 22050, 1));
    const std::string report = ReportFrom(
        [&]
        {
            // The checks sit inside the lambda because the sound exists only there. It counts as
            // loaded although nothing was uploaded, so a caller must not take buffer 0 alone for a
            // failed load.
            AudioData data(path, false);
            EXPECT_TRUE(data.IsLoaded());
            EXPECT_EQ(data.GetBuffer(), 0u);
        });
    EXPECT_EQ(report, "");
}

} // namespace
