/*
 * Checks the jingle compiled into the program as a WAV image, first by its raw bytes and then
 * through the real reader. The first test fixes the header layout, which puts the samples at byte
 * 44; the second relies on that offset to scan them, and the third expects AudioData to find the
 * same format and size.
 */
#include "moravel/audio/implementation/mvi_audio_data.h"
#include "moravel/audio/implementation/mvi_jingle.h"
#include "support/audio_reports.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

using mvImplementation::theJingleImage;
using mvImplementation::theJingleImageSize;

namespace
{

// Builds the value from little-endian bytes, whatever the byte order of the host. There is no
// bounds check, so offset + 3 must lie inside the image.
std::uint32_t Read32(std::size_t offset)
{
    return std::uint32_t(theJingleImage[offset]) | (std::uint32_t(theJingleImage[offset + 1]) << 8) |
           (std::uint32_t(theJingleImage[offset + 2]) << 16) |
           (std::uint32_t(theJingleImage[offset + 3]) << 24);
}

std::uint16_t Read16(std::size_t offset)
{
    // The bytes are promoted to int before the shift, hence the narrowing cast: 0x10 followed by
    // 0x00 gives 16.
    return static_cast<std::uint16_t>(theJingleImage[offset] | (theJingleImage[offset + 1] << 8));
}

std::string Tag(std::size_t offset)
{
    // The length is given because a tag has no terminating zero.
    return std::string(reinterpret_cast<const char*>(theJingleImage) + offset, 4);
}

// The image is read through a stream that cannot skip chunks, so the format chunk
// must follow the RIFF header directly and the data chunk must follow it.
TEST(Jingle, IsAPlainMonoSixteenBitWavImage)
{
    // An assertion, since the fixed offsets below would read past a shorter image.
    ASSERT_GT(theJingleImageSize, 44u);
    EXPECT_EQ(Tag(0), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes together.
    EXPECT_EQ(Read32(4), theJingleImageSize - 8);
    EXPECT_EQ(Tag(8), "WAVE");
    EXPECT_EQ(Tag(12), "fmt ");
    EXPECT_EQ(Read32(16), 16u);
    EXPECT_EQ(Read16(20), 1u);         // PCM
    EXPECT_EQ(Read16(22), 1u);         // mono
    EXPECT_EQ(Read32(24), 44100u);     // samples per second
    EXPECT_EQ(Read32(28), 44100u * 2); // bytes per second
    EXPECT_EQ(Read16(32), 2u);         // block align
    EXPECT_EQ(Read16(34), 16u);        // bits per sample
    EXPECT_EQ(Tag(36), "data");
    EXPECT_EQ(Read32(40), theJingleImageSize - 44);
    // At 88200 bytes per second, 1.9 seconds is about 167580 bytes of samples.
    const double seconds = (theJingleImageSize - 44) / (44100.0 * 2);
    EXPECT_NEAR(seconds, 1.9, 0.05);
}

TEST(Jingle, IsAudibleWithoutClippingAndEndsInSilence)
{
    int peak = 0;
    const std::size_t samples = (theJingleImageSize - 44) / 2;
    for (std::size_t i = 0; i < samples; ++i)
    {
        // The cast to int16_t restores the sign, so 0xFFFF counts as -1, not 65535. Widening to
        // int before abs leaves room for the magnitude of -32768.
        peak = std::max(peak, std::abs(static_cast<int>(static_cast<std::int16_t>(Read16(44 + 2 * i)))));
    }
    EXPECT_GT(peak, 16000);
    EXPECT_LT(peak, 32000);
    EXPECT_LT(std::abs(static_cast<int>(static_cast<std::int16_t>(Read16(theJingleImageSize - 2)))), 100);
}

TEST(Jingle, LoadsThroughTheMemoryReader)
{
    const std::string report = VantorraTest::ReportFrom(
        []
        {
            mvImplementation::AudioData data(theJingleImage, theJingleImageSize);
            EXPECT_TRUE(data.IsLoaded());
            EXPECT_EQ(data.GetChannels(), 1u);
            EXPECT_EQ(data.GetFrequency(), 44100u);
            EXPECT_EQ(data.GetDataSize(), theJingleImageSize - 44);
        });
    EXPECT_EQ(report, "");
}

} // namespace
