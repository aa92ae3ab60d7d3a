/*
 * Pins the binary encoding of DynamicStructure byte for byte, then feeds the reader damaged or
 * dishonest input. Tables compare the writer with literal bytes and read the same bytes back, so
 * matching mistakes in writer and reader cannot hide each other. A fixture made by a separate
 * script adds a second witness. The BinaryRead tests settle what a bad tag, count, length or early
 * end yields, and when the stream must be left failed.
 */
#include "moravel/core/mv_binary_form.h"
#include "moravel/core/mv_dynamic_structure.h"
#include "support/data_fixtures.h"
#include "support/report_recorder.h"
#include "support/structure_builders.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>

using Moravel::Core::DynamicStructure;
using Moravel::Core::ReadVarUInt;
using Moravel::Core::uint64;
using Moravel::Core::WriteVarUInt;
using VantorraTest::ArrayOf;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;

namespace
{

// Takes ints so that values such as 0xFF can be listed without a cast. Zero bytes are kept, as
// they are appended one at a time.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (int byte : bytes)
    {
        text.push_back(static_cast<char>(byte));
    }
    return text;
}

std::string Binary(const DynamicStructure& value)
{
    std::ostringstream stream;
    value.WriteBinary(stream);
    return stream.str();
}

// The stream is gone on return, so a test that needs its state or position afterwards has to make
// its own.
DynamicStructure ReadBinaryText(const std::string& bytes)
{
    std::istringstream stream(bytes);
    return DynamicStructure::ReadBinary(stream);
}

// Naming a member turns the value into a structure, and removing it leaves one with no members.
// That differs from Nil and from an empty array: it is written as tag 0x06 with a count of zero.
DynamicStructure EmptyStructure()
{
    DynamicStructure value;
    value["x"];
    value.RemoveMember("x");
    return value;
}

// The value that tools/data_fixtures/make_binary_fixtures.py encodes into all_kinds.bin.
DynamicStructure AllBinaryKinds()
{
    return DynamicStructure{
        {"array", ArrayOf({1, DynamicStructure(), ArrayOf({true}), DynamicStructure{{"deep", "x"}}})},
        {"big", int64_t{1} << 40},
        {"boolean", false},
        {"empty", DynamicStructure::EmptyArray()},
        {"float", -2.5f},
        {"integer", -42},
        {"long", std::string(200, 'a')},
        {"nil", DynamicStructure()},
        {"string", "tab\tquote\"slash/\x1b"},
    };
}

} // namespace

// One number with its exact encoding. The name becomes part of the test's name, so it must be
// unique in the table and made of letters, digits or underscores.
struct VarUIntCase
{
    const char* name;
    // Lets a failure show the case by name instead of a dump of the object's bytes.
    friend void PrintTo(const VarUIntCase& test, std::ostream* out) { *out << test.name; }
    uint64 value;
    std::string bytes;
};

class BinaryVarUInt : public ::testing::TestWithParam<VarUIntCase>
{
};

TEST_P(BinaryVarUInt, WritesAndReadsLeb128)
{
    std::ostringstream out;
    WriteVarUInt(GetParam().value, out);
    EXPECT_EQ(GetParam().bytes, out.str());

    // The extra text shows that the reader stops right after the last group: the next character
    // must be the 't'.
    std::istringstream in(GetParam().bytes + "tail");
    EXPECT_EQ(GetParam().value, ReadVarUInt(in));
    EXPECT_FALSE(in.fail());
    EXPECT_EQ('t', in.get());
}

// Each byte carries seven bits, lowest group first, and its top bit says that more follow. For 300
// the low seven bits are 44, or 0x2C, written as 0xAC with the top bit set; the rest, 300 >> 7 =
// 2, follows as 0x02. The largest value needs ten bytes: nine hold 63 bits and the tenth holds the
// last one.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryVarUInt,
    ::testing::Values(VarUIntCase{"Zero", 0, Bytes({0x00})}, VarUIntCase{"OneGroup", 127, Bytes({0x7F})},
                      VarUIntCase{"TwoGroups", 128, Bytes({0x80, 0x01})},
                      VarUIntCase{"ThreeHundred", 300, Bytes({0xAC, 0x02})},
                      VarUIntCase{"Largest", std::numeric_limits<uint64>::max(),
                                  Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})}),
    [](const ::testing::TestParamInfo<VarUIntCase>& info) { return std::string(info.param.name); });

TEST(BinaryVarUInt, StopsAtTheEndOfInput)
{
    // All the bytes promise another group, so the end of the input is the one thing that can stop
    // the loop.
    std::istringstream endless(std::string(1000, '\x80'));
    ReadVarUInt(endless);
    EXPECT_TRUE(endless.eof());

    std::istringstream empty("");
    // No input gives 0, the same as an encoded zero; the stream's fail state is what tells them
    // apart.
    EXPECT_EQ(0u, ReadVarUInt(empty));
    EXPECT_TRUE(empty.fail());

    // Groups past the 64th bit are read and dropped.
    std::istringstream overlong(
        Bytes({0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00}) + "x");
    // Twelve bytes, where ten are enough for 64 bits. The first holds the 1, and the surplus must
    // still be consumed so that 'x' is next.
    EXPECT_EQ(1u, ReadVarUInt(overlong));
    EXPECT_EQ('x', overlong.get());
}

// A value and the bytes it must turn into. The name serves as the test's name too, under the same
// rules as in VarUIntCase.
struct EncodingCase
{
    const char* name;
    friend void PrintTo(const EncodingCase& test, std::ostream* out) { *out << test.name; }
    DynamicStructure value;
    std::string bytes;
};

class BinaryForm : public ::testing::TestWithParam<EncodingCase>
{
};

TEST_P(BinaryForm, EncodesAsSpecifiedAndReadsBack)
{
    EXPECT_EQ(GetParam().bytes, Binary(GetParam().value));
    // Reads the literal bytes from the table, not what the writer produced, so the reader is
    // tested on its own.
    const DynamicStructure back = ReadBinaryText(GetParam().bytes);
    // The kind is compared besides the value, so a number that came back as another kind would be
    // caught.
    EXPECT_EQ(GetParam().value.GetValueType(), back.GetValueType());
    EXPECT_TRUE(back == GetParam().value);
}

// A value starts with a tag byte from 0x00 to 0x06. Integers follow as eight bytes and floats as
// four, lowest byte first: 1.0f is 0x3F800000, hence 00 00 80 3F. A string has a variable-length
// size, its text and a zero byte that the size does not count. Arrays and structures start with a
// four-byte count, and a structure's members are written in name order, each name stored like a
// string without its tag.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryForm,
    ::testing::Values(EncodingCase{"Nil", DynamicStructure(), Bytes({0x00})},
                      EncodingCase{"IntegerOne", DynamicStructure(1), Bytes({0x01, 1, 0, 0, 0, 0, 0, 0, 0})},
                      EncodingCase{"IntegerMinusTwo", DynamicStructure(-2),
                                   Bytes({0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
                      EncodingCase{"Float", DynamicStructure(1.0f), Bytes({0x02, 0x00, 0x00, 0x80, 0x3F})},
                      EncodingCase{"BooleanTrue", DynamicStructure(true), Bytes({0x03, 0x01})},
                      EncodingCase{"BooleanFalse", DynamicStructure(false), Bytes({0x03, 0x00})},
                      EncodingCase{"EmptyString", DynamicStructure(""), Bytes({0x04, 0x00, 0x00})},
                      EncodingCase{"String", DynamicStructure("ab"), Bytes({0x04, 0x02, 'a', 'b', 0x00})},
                      EncodingCase{"StringWithZeroByte", DynamicStructure(std::string("a\0b", 3)),
                                   Bytes({0x04, 0x03, 'a', 0x00, 'b', 0x00})},
                      EncodingCase{"ArrayOfTwoNils", ArrayOf({DynamicStructure(), DynamicStructure()}),
                                   Bytes({0x05, 2, 0, 0, 0, 0x00, 0x00})},
                      EncodingCase{"EmptyArray", DynamicStructure::EmptyArray(), Bytes({0x05, 0, 0, 0, 0})},
                      EncodingCase{"EmptyStructure", EmptyStructure(), Bytes({0x06, 0, 0, 0, 0})},
                      EncodingCase{"StructureInNameOrder", DynamicStructure{{"b", true}, {"a", false}},
                                   Bytes({0x06, 2, 0, 0, 0, 0x01, 'a', 0x00, 0x03, 0x00, 0x01, 'b', 0x00,
                                          0x03, 0x01})}),
    [](const ::testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(BinaryForm, MatchesTheIndependentlyGeneratedFixture)
{
    std::ifstream file(VantorraTest::DataFixturePath("all_kinds.bin"), std::ios::binary);
    // The parentheses around the first argument keep this from being parsed as a function
    // declaration.
    const std::string fixture((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A missing fixture would read as empty text, so the test stops here with a clear cause.
    ASSERT_FALSE(fixture.empty());
    EXPECT_EQ(fixture, Binary(AllBinaryKinds()));

    std::istringstream stream(fixture);
    const DynamicStructure back = DynamicStructure::ReadBinary(stream);
    EXPECT_TRUE(back == AllBinaryKinds());
    // Nothing may be left over: the value has to account for all the bytes of the fixture.
    EXPECT_EQ(std::char_traits<char>::eof(), stream.peek());
}

TEST(BinaryForm, EveryValueKindSurvivesAWriteAndRead)
{
    // Picks edge values: both ends of the integer range, a negative zero, infinity, text with a
    // zero byte and bytes that are not valid UTF-8, and a text of 70000 bytes, whose length takes
    // three groups.
    const DynamicStructure value{
        {"extremes", ArrayOf({std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()})},
        {"floats", ArrayOf({-0.0f, 1e-30f, 3.4e38f, std::numeric_limits<float>::infinity()})},
        {"text", std::string("\x00\x01\xFF utf8 \xC3\xA9", 11)},
        {"nested", DynamicStructure{{"nils", ArrayOf({DynamicStructure()})}, {"empty", EmptyStructure()}}},
        {"long", std::string(70000, 'z')},
    };
    const DynamicStructure back = ReadBinaryText(Binary(value));
    EXPECT_TRUE(back == value);
    // Comparing the bytes catches what equality lets through: -0.0f equals 0.0f, but their
    // encodings differ in the sign bit.
    EXPECT_EQ(Binary(value), Binary(back));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN is not equal to itself, so the == used above cannot check it.
    const DynamicStructure readNaN = ReadBinaryText(Binary(DynamicStructure(nan)));
    EXPECT_TRUE(readNaN.IsFloat());
    EXPECT_TRUE(std::isnan(readNaN.GetFloat(false)));
}

TEST(BinaryRead, UnknownTagReadsAsNil)
{
    EXPECT_TRUE(ReadBinaryText(Bytes({0x07})).IsNil());
    EXPECT_TRUE(ReadBinaryText(Bytes({0xFF, 0x01})).IsNil());
    // The unknown tag 0x09 uses up its own byte and nothing more, so the next element still starts
    // at 0x03 and reads as true.
    const DynamicStructure array = ReadBinaryText(Bytes({0x05, 2, 0, 0, 0, 0x09, 0x03, 0x01}));
    EXPECT_TRUE(array == ArrayOf({DynamicStructure(), true}));
}

TEST(BinaryRead, AnyNonZeroBooleanByteIsTrue)
{
    const DynamicStructure value = ReadBinaryText(Bytes({0x03, 0x02}));
    EXPECT_TRUE(value.GetBoolean(false));
    // The byte 0x02 is not preserved: a true value is written back as 0x01.
    EXPECT_EQ(Bytes({0x03, 0x01}), Binary(value));
}

TEST(BinaryRead, RepeatedMemberNameKeepsTheFirstValue)
{
    // The second value for "k" is read past but dropped, leaving true and not the later false.
    const DynamicStructure value =
        ReadBinaryText(Bytes({0x06, 2, 0, 0, 0, 0x01, 'k', 0x00, 0x03, 0x01, 0x01, 'k', 0x00, 0x03, 0x00}));
    EXPECT_TRUE(value == (DynamicStructure{{"k", true}}));
}

TEST(BinaryRead, EveryTruncationStopsWithoutCrashing)
{
    const std::string whole = Binary(DynamicStructure{
        {"list", ArrayOf({1, "two", 3.0f, true, DynamicStructure{{"x", "y"}}})}, {"name", "value"}});
    // Stops one short of the whole size, since the complete text would read without failing.
    for (size_t length = 0; length < whole.size(); ++length)
    {
        std::istringstream stream(whole.substr(0, length));
        const DynamicStructure value = DynamicStructure::ReadBinary(stream);
        EXPECT_TRUE(stream.fail()) << "length " << length;
        // Whatever came back is a complete value that writes shorter than the whole input.
        EXPECT_LT(Binary(value).size(), whole.size()) << "length " << length;
    }
}

TEST(BinaryRead, ATruncatedScalarStringOrCountReadsAsNilAndFailsTheStream)
{
    // Each value is cut before its last byte at every length; a cut inside an array's or a
    // structure's elements may keep what was read, but a cut in its count keeps nothing.
    struct Row
    {
        const char* what;
        DynamicStructure value;
        size_t cutsBefore; // every prefix shorter than this reads as Nil
    };
    // The bound is the full encoded size for scalars and strings: 1 + 8 = 9 for an integer, and 1
    // + 2 + 200 + 1 = 204 for the long string, with its tag, size, text and terminator. For arrays
    // and structures it is 5, the tag and the four-byte count, because longer cuts may keep what
    // was read.
    const Row rows[] = {
        {"integer", DynamicStructure(int64_t{-2}), 9},
        {"float", DynamicStructure(-2.5f), 5},
        {"boolean", DynamicStructure(false), 2},
        {"empty string", DynamicStructure(""), 3},
        {"string", DynamicStructure("abc"), 6},
        {"string with a two-byte length", DynamicStructure(std::string(200, 'q')), 204},
        {"array count", ArrayOf({true}), 5},
        {"structure count", DynamicStructure{{"k", true}}, 5},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::string whole = Binary(row.value);
        // Guards the table itself: a bound beyond the encoding would let the loop try the complete
        // value and expect it to fail.
        ASSERT_LE(row.cutsBefore, whole.size());
        for (size_t length = 0; length < row.cutsBefore; ++length)
        {
            std::istringstream stream(whole.substr(0, length));
            const DynamicStructure value = DynamicStructure::ReadBinary(stream);
            EXPECT_TRUE(stream.fail()) << "length " << length;
            EXPECT_TRUE(value.IsNil())
                << "length " << length << " read as type " << static_cast<int>(value.GetValueType());
        }
        // The whole value still reads: the cuts above are what made the difference.
        std::istringstream stream(whole);
        EXPECT_TRUE(DynamicStructure::ReadBinary(stream) == row.value);
        EXPECT_FALSE(stream.fail());
    }
}

TEST(BinaryRead, CountsAreNotTrustedBeyondTheInput)
{
    // Four billion elements promised, one present.
    std::istringstream stream(Bytes({0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x01}));
    // Reading ends with the input and not with the count. The element that was there is kept, and
    // the failed stream tells the caller that more was promised.
    const DynamicStructure value = DynamicStructure::ReadBinary(stream);
    EXPECT_TRUE(stream.fail());
    EXPECT_TRUE(value == ArrayOf({true}));

    // The same for a structure that promises 0x7FFFFFFF members: the complete one, "a" holding
    // Nil, is kept.
    std::istringstream members(Bytes({0x06, 0xFF, 0xFF, 0xFF, 0x7F, 0x01, 'a', 0x00, 0x00}));
    EXPECT_TRUE(DynamicStructure::ReadBinary(members) == (DynamicStructure{{"a", DynamicStructure()}}));
}

TEST(BinaryRead, StringLengthIsBoundedByTheInput)
{
    // A length of 805306368 bytes with three bytes behind it.
    std::istringstream stream(Bytes({0x04, 0x80, 0x80, 0x80, 0x80, 0x03, 'a', 'b', 'c'}));
    // The size is four empty groups and then 3 << 28. Unlike an array, which keeps its finished
    // elements, a string cut short is dropped as a whole.
    const DynamicStructure value = DynamicStructure::ReadBinary(stream);
    EXPECT_TRUE(stream.fail());
    EXPECT_TRUE(value.IsNil());
}

TEST(BinaryRead, OverLongStringLengthReadsAsEmptyText)
{
    // 0x40000000 is past the longest stored text: nothing is read but the terminator.
    const DynamicStructure value =
        ReadBinaryText(Bytes({0x05, 2, 0, 0, 0, 0x04, 0x80, 0x80, 0x80, 0x80, 0x04, 0x00, 0x03, 0x01}));
    // The size decodes as 4 << 28. Placing the string in an array shows where the reader ends up:
    // just past the terminator, so the second element still reads as true.
    EXPECT_TRUE(value == ArrayOf({"", true}));
}

TEST(BinaryRead, LengthBeyondThirtyTwoBitsReportsAndUsesTheLowBits)
{
    // 2^32 + 1: the low 32 bits say one byte.
    const std::string bytes = Bytes({0x04, 0x81, 0x80, 0x80, 0x80, 0x10, 'q', 0x00});
    // The first group gives 1 and the last gives 0x10 << 28 = 2^32. Narrowing the sum to 32 bits
    // raises the report and leaves 1, which matches the single 'q'.
    EXPECT_EQ("mvCastingError: Value is outside the range of the following cast.",
              FirstReportOf([&] { ReadBinaryText(bytes); }));

    // Reads again under a recorder, to check the value that results and that the cast is reported
    // once.
    ReportRecorder reports;
    EXPECT_TRUE(ReadBinaryText(bytes) == DynamicStructure("q"));
    EXPECT_EQ(1u, reports.Messages().size());
}

TEST(BinaryRead, DeepNestingStopsTheRead)
{
    std::string deep;
    // Each round opens an array with one element, so the text nests 100000 levels deep. The read
    // has to give up with a failed stream before the recursion uses up the stack.
    for (int i = 0; i < 100000; ++i)
    {
        deep += Bytes({0x05, 1, 0, 0, 0});
    }
    deep += Bytes({0x03, 0x01});
    std::istringstream stream(deep);
    DynamicStructure::ReadBinary(stream);
    EXPECT_TRUE(stream.fail());

    std::string allowed;
    // Nesting of exactly the permitted depth must still read. Writing it back to the same bytes
    // shows that no level was lost.
    for (int i = 0; i < Moravel::Core::kMaxBinaryNestingDepth; ++i)
    {
        allowed += Bytes({0x05, 1, 0, 0, 0});
    }
    allowed += Bytes({0x03, 0x01});
    std::istringstream fits(allowed);
    const DynamicStructure value = DynamicStructure::ReadBinary(fits);
    EXPECT_FALSE(fits.fail());
    EXPECT_EQ(allowed, Binary(value));
}
