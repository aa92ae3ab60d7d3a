/*
 * Checks conversion between numbers and text in both directions. ToString copies character texts
 * and writes numbers in a fixed form, while FromString reads the number at the start of a text and
 * ignores what follows. A value out of range becomes the nearest limit, and a text without a
 * number gives 0. Empty input also gives 0 but is the one case here that is reported. The global
 * locale must have no influence on either direction.
 */
#include "moravel/core/mv_string_conversion.h"
#include "support/report_recorder.h"

#include <cfloat>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <locale>

using Moravel::Core::FromString;
using Moravel::Core::int32;
using Moravel::Core::int64;
using Moravel::Core::ToString;
using Moravel::Core::uint32;
using Moravel::Core::uint64;
using VantorraTest::ReportRecorder;

namespace
{

const char* const kEmptyInputMessage =
    "Invalid value for parameter: input, expected valid, non-empty, string.";

TEST(ToStringTest, CharacterTextsAreCopied)
{
    const char* nullText = nullptr;
    char mutableText[] = "mutable";
    // A null pointer counts as an empty text and is not read through.
    EXPECT_EQ("", ToString(nullText));
    EXPECT_EQ("", ToString(""));
    EXPECT_EQ("hello world", ToString("hello world"));
    // The cast passes a plain char pointer instead of an array, so this form of argument is
    // covered too.
    EXPECT_EQ("mutable", ToString(static_cast<char*>(mutableText)));
}

TEST(ToStringTest, IntegersAreDecimal)
{
    EXPECT_EQ("0", ToString(int32(0)));
    EXPECT_EQ("-42", ToString(int32(-42)));
    EXPECT_EQ("-2147483648", ToString(std::numeric_limits<int32>::min()));
    EXPECT_EQ("4294967295", ToString(std::numeric_limits<uint32>::max()));
    EXPECT_EQ("18446744073709551615", ToString(std::numeric_limits<uint64>::max()));
    EXPECT_EQ("1234567", ToString(std::size_t(1234567)));
}

TEST(ToStringTest, FloatWithPrecision)
{
    struct Case
    {
        float value;
        int precision;
        const char* expected;
    };
    // A precision of 0 or more is the number of decimals, rounded: -1.26 with 1 gives -1.3. With
    // -1 the text has up to six significant digits and no trailing zeros, so 1234567 becomes
    // 1.23457e+06, and 0.00001 takes an exponent where 0.0001 does not.
    const Case cases[] = {
        {3.14159f, 2, "3.14"},
        {3.14159f, 0, "3"},
        {0.5f, 3, "0.500"},
        {-1.26f, 1, "-1.3"},
        {0.25f, -1, "0.25"},
        {16.0f, -1, "16"},
        {1234567.0f, -1, "1.23457e+06"},
        {0.0001f, -1, "0.0001"},
        {0.00001f, -1, "1e-05"},
        {-2.5f, -1, "-2.5"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, ToString(c.value, c.precision)) << c.value << " with precision " << c.precision;
    }
}

// A global locale with a decimal comma and digit grouping, as some library could install.
struct CommaPunctuation : std::numpunct<char>
{
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3 asks for groups of three digits, so a stream using this locale
    // would write 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

TEST(ToStringTest, ConversionsIgnoreTheGlobalLocale)
{
    // The locale object takes ownership of the new facet, so nothing here deletes it. The previous
    // global locale is kept to be put back.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaPunctuation));
    EXPECT_EQ("1.5", ToString(1.5f, -1));
    EXPECT_EQ("1234567", ToString(int32(1234567)));
    EXPECT_EQ(2.5f, FromString<float>("2.5"));
    EXPECT_EQ(1234, FromString<int32>("1234"));
    // The checks above are EXPECTs, which go on after a failure, so a failed one does not leave
    // the comma locale in place for later tests.
    std::locale::global(previous);
}

TEST(FromStringTest, Int32)
{
    struct Case
    {
        const char* input;
        int32 expected;
    };
    // Leading white space and a sign are accepted, and reading stops at the first character that
    // does not fit, so "3.5" gives 3. One above the maximum stays at 2147483647 and does not wrap
    // round to the minimum.
    const Case cases[] = {
        {"42", 42},
        {"42abc", 42},
        {"  -7", -7},
        {"\t\n+9", 9},
        {"3.5", 3},
        {"abc", 0},
        {"   ", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-2147483648", std::numeric_limits<int32>::min()},
        {"-2147483649", std::numeric_limits<int32>::min()},
        {"007", 7},
    };
    ReportRecorder reports;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, FromString<int32>(c.input)) << '"' << c.input << '"';
    }
    // Texts without a number, even one of spaces only, give 0 silently.
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(FromStringTest, Int64)
{
    struct Case
    {
        const char* input;
        int64 expected;
    };
    // 4294967296 is 2^32, which would become 0 if the value passed through 32 bits on its way.
    const Case cases[] = {
        {"9223372036854775807", std::numeric_limits<int64>::max()},
        {"9223372036854775808", std::numeric_limits<int64>::max()},
        {"-9223372036854775809", std::numeric_limits<int64>::min()},
        {"4294967296", 4294967296LL},
        {"-12 34", -12},
        {"x1", 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, FromString<int64>(c.input)) << '"' << c.input << '"';
    }
}

TEST(FromStringTest, Float)
{
    struct Case
    {
        const char* input;
        float expected;
    };
    // 1e39 lies beyond the largest float, about 3.4e38, and gives that largest value instead of
    // infinity, with the sign kept.
    const Case cases[] = {
        {"1e3", 1000.0f}, {"3.5", 3.5f}, {" -0.25xyz", -0.25f}, {".5", 0.5f},
        {"7", 7.0f},      {"abc", 0.0f}, {"1e39", FLT_MAX},     {"-1e39", -FLT_MAX},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, FromString<float>(c.input)) << '"' << c.input << '"';
    }
}

TEST(FromStringTest, EmptyInputIsReportedAndGivesZero)
{
    ReportRecorder reports;
    EXPECT_EQ(0, FromString<int32>(""));
    EXPECT_EQ(0, FromString<int64>(""));
    EXPECT_EQ(0.0f, FromString<float>(""));
    // One report is expected from each of the three types, all with the same text.
    const std::vector<std::string> expected(3, kEmptyInputMessage);
    EXPECT_EQ(expected, reports.Messages());
}

TEST(FromStringTest, EmptyInputThrowsInThrowOnErrorMode)
{
    EXPECT_EQ(kEmptyInputMessage, VantorraTest::FirstReportOf([] { FromString<int32>(""); }));
}

} // namespace
