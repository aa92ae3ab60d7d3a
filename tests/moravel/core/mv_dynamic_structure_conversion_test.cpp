/*
 * Checks how a DynamicStructure of each kind converts to a boolean, an integer, a float and a
 * string. Each target has a table of cases holding a name, a value and the expected result, and a
 * parameterised test that runs once for each row. The plain tests at the end cover what is
 * reported as an error: arrays and structures, which have no conversion, and empty text read as a
 * number.
 */
#include "moravel/core/mv_dynamic_structure.h"
#include "support/report_recorder.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

using Moravel::Core::DynamicStructure;
using Moravel::Core::int64;
using Moravel::Core::uint32;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;

namespace
{

// Copying the bytes avoids the undefined behaviour of reading an integer through a float pointer.
// It lets the table name neighbouring floats exactly: 0x3727C5AB is the next float below
// 0x3727C5AC, which no short decimal would make plain.
float FloatFromBits(uint32 bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Also the result of AsInteger for a float that has no int64 value, so a caller cannot tell that
// case from a real lowest value.
const int64 kLowest = std::numeric_limits<int64>::min();
const int64 kHighest = std::numeric_limits<int64>::max();

} // namespace

struct BooleanCase
{
    // Becomes part of the test's name, so it must be unique within its table and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // GoogleTest finds this through the argument type and prints the name of a failing case;
    // without it the raw bytes of the struct would be shown.
    friend void PrintTo(const BooleanCase& test, std::ostream* out) { *out << test.name; }
    DynamicStructure value;
    bool expected;
};

class DynamicStructureAsBoolean : public ::testing::TestWithParam<BooleanCase>
{
};

TEST_P(DynamicStructureAsBoolean, FollowsTheFixedRules)
{
    EXPECT_EQ(GetParam().expected, GetParam().value.AsBoolean());
}

// A float is false only if its magnitude is below epsilon. NaN is not below anything and so comes
// out true. Text is compared as a whole and by case: "1" and "true" are true, while "TRUE" and
// "01" are not.
INSTANTIATE_TEST_SUITE_P(
    Table, DynamicStructureAsBoolean,
    ::testing::Values(
        BooleanCase{"Nil", DynamicStructure(), false}, BooleanCase{"IntegerZero", DynamicStructure(0), false},
        BooleanCase{"IntegerNegative", DynamicStructure(-4), true},
        // Epsilon is the float with bit pattern 0x3727C5AC; exactly plus or minus epsilon is true.
        BooleanCase{"FloatEpsilon", DynamicStructure(FloatFromBits(0x3727C5ACu)), true},
        BooleanCase{"FloatMinusEpsilon", DynamicStructure(-FloatFromBits(0x3727C5ACu)), true},
        BooleanCase{"FloatJustBelowEpsilon", DynamicStructure(FloatFromBits(0x3727C5ABu)), false},
        BooleanCase{"FloatMinusZero", DynamicStructure(-0.0f), false},
        BooleanCase{"FloatNaN", DynamicStructure(kNaN), true},
        BooleanCase{"BooleanTrue", DynamicStructure(true), true},
        BooleanCase{"StringOne", DynamicStructure("1"), true},
        BooleanCase{"StringTrue", DynamicStructure("true"), true},
        BooleanCase{"StringUpperTrue", DynamicStructure("TRUE"), false},
        BooleanCase{"StringYes", DynamicStructure("yes"), false},
        BooleanCase{"StringZeroOne", DynamicStructure("01"), false},
        BooleanCase{"StringEmpty", DynamicStructure(""), false}),
    [](const ::testing::TestParamInfo<BooleanCase>& info) { return std::string(info.param.name); });

struct IntegerCase
{
    const char* name;
    friend void PrintTo(const IntegerCase& test, std::ostream* out) { *out << test.name; }
    DynamicStructure value;
    int64 expected;
};

class DynamicStructureAsInteger : public ::testing::TestWithParam<IntegerCase>
{
};

TEST_P(DynamicStructureAsInteger, FollowsTheFixedRules)
{
    EXPECT_EQ(GetParam().expected, GetParam().value.AsInteger());
}

// Floats lose their fraction towards zero, so -2.9 gives -2. Text is read as far as it forms a
// whole number: " -7" gives -7 and "1.5" stops at the point and gives 1. Out of range the two
// differ: text goes to the nearer end, kHighest for a large number, while a float gives kLowest
// even when it is too large, as 1e30 is.
INSTANTIATE_TEST_SUITE_P(
    Table, DynamicStructureAsInteger,
    ::testing::Values(IntegerCase{"Nil", DynamicStructure(), 0},
                      IntegerCase{"Integer", DynamicStructure(kHighest), kHighest},
                      IntegerCase{"FloatTruncates", DynamicStructure(2.9f), 2},
                      IntegerCase{"NegativeFloatTruncates", DynamicStructure(-2.9f), -2},
                      IntegerCase{"FloatNaN", DynamicStructure(kNaN), kLowest},
                      IntegerCase{"FloatTooLarge", DynamicStructure(1e30f), kLowest},
                      IntegerCase{"FloatTooSmall", DynamicStructure(-1e30f), kLowest},
                      IntegerCase{"FloatInfinite", DynamicStructure(kInfinity), kLowest},
                      IntegerCase{"BooleanTrue", DynamicStructure(true), 1},
                      IntegerCase{"BooleanFalse", DynamicStructure(false), 0},
                      IntegerCase{"StringLeadingBlank", DynamicStructure(" -7"), -7},
                      IntegerCase{"StringWithTail", DynamicStructure("12abc"), 12},
                      IntegerCase{"StringDecimal", DynamicStructure("1.5"), 1},
                      IntegerCase{"StringNoNumber", DynamicStructure("abc"), 0},
                      IntegerCase{"StringTooLarge", DynamicStructure("99999999999999999999"), kHighest},
                      IntegerCase{"StringTooSmall", DynamicStructure("-99999999999999999999"), kLowest}),
    [](const ::testing::TestParamInfo<IntegerCase>& info) { return std::string(info.param.name); });

struct FloatCase
{
    const char* name;
    friend void PrintTo(const FloatCase& test, std::ostream* out) { *out << test.name; }
    DynamicStructure value;
    float expected;
};

class DynamicStructureAsFloat : public ::testing::TestWithParam<FloatCase>
{
};

TEST_P(DynamicStructureAsFloat, FollowsTheFixedRules)
{
    // The comparison is exact, with no tolerance, so each expected value must be the very float
    // the conversion yields. A NaN row could not pass here, since NaN is not equal to itself.
    EXPECT_EQ(GetParam().expected, GetParam().value.AsFloat());
}

// Text beyond the float range gives the largest finite value with its sign, not infinity: 1e60 is
// far above the limit of about 3.4e38.
INSTANTIATE_TEST_SUITE_P(
    Table, DynamicStructureAsFloat,
    ::testing::Values(
        FloatCase{"Nil", DynamicStructure(), 0.0f},
        // 2^24 + 1 has no float; round to nearest even gives 2^24.
        FloatCase{"IntegerRoundsToNearestEven", DynamicStructure(16777217), 16777216.0f},
        FloatCase{"IntegerExact", DynamicStructure(-3), -3.0f},
        FloatCase{"Float", DynamicStructure(0.25f), 0.25f},
        FloatCase{"BooleanTrue", DynamicStructure(true), 1.0f},
        FloatCase{"StringDecimal", DynamicStructure("1.5"), 1.5f},
        FloatCase{"StringExponent", DynamicStructure("2e3"), 2000.0f},
        FloatCase{"StringNoNumber", DynamicStructure("abc"), 0.0f},
        FloatCase{"StringTooLarge", DynamicStructure("1e60"), std::numeric_limits<float>::max()},
        FloatCase{"StringTooSmall", DynamicStructure("-1e60"), -std::numeric_limits<float>::max()}),
    [](const ::testing::TestParamInfo<FloatCase>& info) { return std::string(info.param.name); });

struct StringCase
{
    const char* name;
    friend void PrintTo(const StringCase& test, std::ostream* out) { *out << test.name; }
    DynamicStructure value;
    const char* expected;
};

class DynamicStructureAsString : public ::testing::TestWithParam<StringCase>
{
};

TEST_P(DynamicStructureAsString, FollowsTheFixedRules)
{
    EXPECT_EQ(GetParam().expected, GetParam().value.AsString());
}

// Floats are written with up to six significant digits and no trailing zeros: 1234567 becomes
// 1.23457e+06, and 0.1f reads as 0.1 because its rounding error lies beyond the sixth digit. The
// sign of a NaN is dropped, although that of an infinity is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, DynamicStructureAsString,
    ::testing::Values(StringCase{"Nil", DynamicStructure(), ""},
                      StringCase{"NegativeInteger", DynamicStructure(-12), "-12"},
                      StringCase{"LargestInteger", DynamicStructure(kHighest), "9223372036854775807"},
                      StringCase{"FloatHalf", DynamicStructure(0.5f), "0.5"},
                      StringCase{"FloatTenth", DynamicStructure(0.1f), "0.1"},
                      StringCase{"FloatHundred", DynamicStructure(100.0f), "100"},
                      StringCase{"FloatLarge", DynamicStructure(1234567.0f), "1.23457e+06"},
                      StringCase{"FloatSmall", DynamicStructure(0.00001f), "1e-05"},
                      StringCase{"FloatNaN", DynamicStructure(kNaN), "nan"},
                      StringCase{"FloatNegativeNaN", DynamicStructure(-kNaN), "nan"},
                      StringCase{"FloatInfinity", DynamicStructure(kInfinity), "inf"},
                      StringCase{"FloatMinusInfinity", DynamicStructure(-kInfinity), "-inf"},
                      StringCase{"BooleanTrue", DynamicStructure(true), "true"},
                      StringCase{"BooleanFalse", DynamicStructure(false), "false"},
                      StringCase{"String", DynamicStructure(" as is "), " as is "}),
    [](const ::testing::TestParamInfo<StringCase>& info) { return std::string(info.param.name); });

TEST(DynamicStructureConversion, ContainersReportWithTheirTypeNumber)
{
    // The number in the message is that of the value's type, 5 for an array and 6 for a structure,
    // so both kinds are needed here.
    const DynamicStructure array = DynamicStructure::EmptyArray();
    const DynamicStructure structure{{"a", 1}};
    EXPECT_EQ("Cannot convert this type(5) to a boolean.\n", FirstReportOf([&] { array.AsBoolean(); }));
    EXPECT_EQ("Cannot convert this type(6) to an integer.\n", FirstReportOf([&] { structure.AsInteger(); }));
    EXPECT_EQ("Cannot convert this type(5) to a float.\n", FirstReportOf([&] { array.AsFloat(); }));
    EXPECT_EQ("Cannot convert this type(6) to a string.\n", FirstReportOf([&] { structure.AsString(); }));

    // With the recorder in place the conversions return after their report, and each must hand
    // back the zero value of its target type. Four calls must leave four messages, one for each.
    ReportRecorder reports;
    EXPECT_FALSE(array.AsBoolean());
    EXPECT_EQ(0, structure.AsInteger());
    EXPECT_EQ(0.0f, array.AsFloat());
    EXPECT_EQ("", structure.AsString());
    EXPECT_EQ(4u, reports.Messages().size());
}

TEST(DynamicStructureConversion, EmptyTextReportsBeforeParsing)
{
    // Text without a number, such as "abc", simply gives 0 in the tables above. Empty text is
    // reported as a bad parameter instead, with the same message for both numeric conversions.
    EXPECT_EQ("Invalid value for parameter: input, expected valid, non-empty, string.",
              FirstReportOf([] { DynamicStructure("").AsInteger(); }));
    EXPECT_EQ("Invalid value for parameter: input, expected valid, non-empty, string.",
              FirstReportOf([] { DynamicStructure("").AsFloat(); }));
}
