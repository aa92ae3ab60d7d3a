/*
 * Checks the random number functions against std::srand and std::rand, whose single hidden state
 * they share. A typical test seeds that state, notes the first std::rand value, seeds again with
 * the same number through SeedRandom, and expects the next draw to equal a formula applied to the
 * noted value. The second seeding matters because noting the value has already moved the sequence
 * on. Reversed bounds are followed through the messages a ReportRecorder collects.
 */
#include "moravel/core/mv_random_numbers.h"
#include "support/report_recorder.h"

#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using Moravel::Core::uint32;
using Moravel::Math::RandomFloat;
using Moravel::Math::RandomInt;
using Moravel::Math::RandomNumber;
using Moravel::Math::SeedRandom;
using VantorraTest::ReportRecorder;

namespace
{

const char* const kReversedBoundsMessage =
    "mvExternalError: Expected minimumValue to be less than maximumValue.";
// Where std::rand can reach 2147483647, that value rounds to 2^31 as a float, so the product can
// be exactly 1.0. This is why the range checks below include the upper end.
const float kInverseOf2To31 = 1.0f / 2147483648.0f;

// The next value the C library generator gives after seeding it with seed.
int FirstRandAfterSeed(unsigned seed)
{
    // Reseeds the generator shared with the code under test, so a caller has to seed again before
    // it draws.
    std::srand(seed);
    return std::rand();
}

TEST(RandomNumbersTest, SeedingFromANumberRestartsTheSequence)
{
    const int expected = FirstRandAfterSeed(1234);
    SeedRandom(uint32(1234));
    EXPECT_EQ(expected, RandomNumber());
}

TEST(RandomNumbersTest, SeedingFromTheClockReturnsTheSecondsUsed)
{
    const std::time_t before = std::time(nullptr);
    const uint32 seed = SeedRandom();
    const std::time_t after = std::time(nullptr);
    // The second may change between the calls, so the seed is bracketed by two readings instead of
    // compared with one.
    EXPECT_GE(seed, static_cast<uint32>(before));
    EXPECT_LE(seed, static_cast<uint32>(after));
    // Drawn before the comparison, since FirstRandAfterSeed reseeds the generator and the order in
    // which arguments are evaluated is not fixed.
    const int drawn = RandomNumber();
    EXPECT_EQ(FirstRandAfterSeed(seed), drawn);
}

TEST(RandomNumbersTest, SeedingFromATextUsesTheLowHalfOfItsHashWithoutAReport)
{
    ReportRecorder reports;
    bool sawWideHash = false;
    for (const char* text : {"Vantorra", "track_01", "", "player name"})
    {
        const std::size_t hash = std::hash<std::string>()(text);
        // At least one hash must need more than 32 bits, or the test would pass without any upper
        // half being cut off.
        sawWideHash = sawWideHash || hash > 0xFFFFFFFFu;

        const uint32 seed = SeedRandom(text);
        EXPECT_EQ(static_cast<uint32>(hash & 0xFFFFFFFFu), seed) << text;
        const int drawn = RandomNumber();
        EXPECT_EQ(FirstRandAfterSeed(seed), drawn) << text;
    }
    ASSERT_TRUE(sawWideHash) << "no test text had a hash above 32 bits";
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(RandomNumbersTest, RandomIntIncludesBothBounds)
{
    SeedRandom(uint32(99));
    std::set<int> seen;
    for (int draw = 0; draw < 1000; ++draw)
    {
        EXPECT_EQ(3, RandomInt(3, 3));
        const int value = RandomInt(0, 1);
        ASSERT_TRUE(0 == value || 1 == value) << value;
        seen.insert(value);
        const int negative = RandomInt(-5, -2);
        ASSERT_TRUE(-5 <= negative && negative <= -2) << negative;
        seen.insert(negative);
    }
    // Every value of both ranges must turn up, the bounds included. The fixed seed makes the draws
    // repeat from run to run.
    EXPECT_EQ((std::set<int>{-5, -4, -3, -2, 0, 1}), seen);
}

TEST(RandomNumbersTest, RandomIntFollowsTheRemainderFormula)
{
    const int first = FirstRandAfterSeed(7);
    SeedRandom(uint32(7));
    // The range 10 to 20 holds 11 values: a first value of 25 would give 10 + 25 % 11 = 13.
    EXPECT_EQ(10 + first % 11, RandomInt(10, 20));

    // The whole int range spans 2^32 values: no overflow, and the draw is simply the low bound plus rand().
    SeedRandom(uint32(7));
    EXPECT_EQ(static_cast<long long>(INT_MIN) + first, RandomInt(INT_MIN, INT_MAX));
}

TEST(RandomNumbersTest, RandomIntWithReversedBoundsIsReportedAndStaysBetweenThem)
{
    ReportRecorder reports;
    const int first = FirstRandAfterSeed(21);

    // 1, 0 once gave a zero divisor.
    SeedRandom(uint32(21));
    EXPECT_EQ(first % 2, RandomInt(1, 0));
    SeedRandom(uint32(21));
    // The smaller bound serves as the base and the span is 7, so the remainders 0 to 6 map to -3
    // to 3.
    EXPECT_EQ(-3 + first % 7, RandomInt(3, -3));
    EXPECT_EQ(std::vector<std::string>(2, kReversedBoundsMessage), reports.Messages());
}

TEST(RandomNumbersTest, RandomFloatScalesRandBy2ToTheMinus31)
{
    const int first = FirstRandAfterSeed(5);
    SeedRandom(uint32(5));
    EXPECT_EQ(static_cast<float>(first) * kInverseOf2To31, RandomFloat());

    SeedRandom(uint32(5));
    // The expected value uses low + (high - low) * unit in this exact order, because floats are
    // compared for equality and another order could round differently.
    EXPECT_EQ(-2.0f + 6.0f * (static_cast<float>(first) * kInverseOf2To31), RandomFloat(-2.0f, 4.0f));

    for (int draw = 0; draw < 1000; ++draw)
    {
        const float unit = RandomFloat();
        ASSERT_TRUE(0.0f <= unit && unit <= 1.0f) << unit;
        const float ranged = RandomFloat(10.0f, 12.0f);
        ASSERT_TRUE(10.0f <= ranged && ranged <= 12.0f) << ranged;
    }
    EXPECT_EQ(1.5f, RandomFloat(1.5f, 1.5f));
}

TEST(RandomNumbersTest, RandomFloatWithReversedBoundsIsReportedAndUsesThemAsGiven)
{
    ReportRecorder reports;
    const int first = FirstRandAfterSeed(8);
    SeedRandom(uint32(8));
    // Unlike the integer version, the bounds are not swapped: the span is -1, so results run from
    // 2.0 down towards 1.0.
    EXPECT_EQ(2.0f + (1.0f - 2.0f) * (static_cast<float>(first) * kInverseOf2To31), RandomFloat(2.0f, 1.0f));
    EXPECT_EQ(std::vector<std::string>{kReversedBoundsMessage}, reports.Messages());
}

} // namespace
