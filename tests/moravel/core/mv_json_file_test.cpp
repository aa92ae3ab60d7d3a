/*
 * Checks how DynamicStructure values become JSON text, how such text is read back, and how both
 * work through files. Builders supply values that are compared with fixture files in both
 * directions, and tables drive the cases for escaping, parsing and paths. Reading does not mirror
 * writing exactly: integers keep 32 bits, floats keep five decimals, and empty containers come
 * back as Nil. ReportRecorder counts the errors reported, while ThrowOnErrorScope makes a report
 * end the parse. The choice between pretty and compact text outlives the call that made it, so the
 * order of writer calls can matter.
 */
#include "moravel/core/mv_json_file.h"
#include "support/child_process.h"
#include "support/data_fixtures.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/structure_builders.h"

#include <cmath>
#include <fstream>
#include "support/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <iterator>
#include <limits>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using Moravel::Core::DynamicStructure;
using Moravel::Core::LoadJsonFile;
using Moravel::Core::ParseJson;
using Moravel::Core::SaveJsonFile;
using VantorraTest::ArrayOf;
using VantorraTest::FileSizeLimitScope;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;
using VantorraTest::ScratchFolder;
using VantorraTest::ThrowOnErrorScope;
using VantorraTest::WriteTextFile;

namespace
{

DynamicStructure Channel(int level, const char* name)
{
    return DynamicStructure{{"level", level}, {"name", name}};
}

// The value behind both channel fixtures, the pretty and the compact one; changing it means
// changing both files.
DynamicStructure ChannelSettings()
{
    return DynamicStructure{{"channels", ArrayOf({Channel(3, "Gameplay"), Channel(5, "Network")})}};
}

// The value written in all_kinds_pretty.json.
DynamicStructure AllKinds()
{
    // Members are added in reverse alphabetical order, whereas the writer puts them out sorted by
    // name, so the fixture does not follow the order seen here.
    DynamicStructure value;
    value.AddMember("string", "tab\tquote\"slash/\x1b");
    value.AddMember("nil", DynamicStructure());
    value.AddMember("integer", -42);
    value.AddMember("float", -2.5f);
    value.AddMember("empty", DynamicStructure::EmptyArray());
    value.AddMember("boolean", false);
    // The Nil element makes reading the fixture report an error, which the test that loads it has
    // to expect.
    value.AddMember("array",
                    ArrayOf({1, DynamicStructure(), ArrayOf({true}), DynamicStructure{{"deep", "x"}}}));
    return value;
}

} // namespace

TEST(JsonWriter, PrettyOutputMatchesTheFixtureByteForByte)
{
    ScratchFolder folder;

    const std::string channels = folder.File("channels.json");
    ASSERT_TRUE(SaveJsonFile(channels, ChannelSettings(), true));
    EXPECT_EQ(VantorraTest::ReadTextFile(VantorraTest::DataFixturePath("channels_pretty.json")),
              VantorraTest::ReadTextFile(channels));

    const std::string allKinds = folder.File("all_kinds.json");
    ASSERT_TRUE(SaveJsonFile(allKinds, AllKinds(), true));
    EXPECT_EQ(VantorraTest::ReadTextFile(VantorraTest::DataFixturePath("all_kinds_pretty.json")),
              VantorraTest::ReadTextFile(allKinds));
}

TEST(JsonWriter, CompactOutputMatchesTheFixtureByteForByte)
{
    ScratchFolder folder;
    const std::string path = folder.File("channels.json");
    ASSERT_TRUE(SaveJsonFile(path, ChannelSettings(), false));
    EXPECT_EQ(VantorraTest::ReadTextFile(VantorraTest::DataFixturePath("channels_compact.json")),
              VantorraTest::ReadTextFile(path));
}

// Nil is written as an empty object in both modes. Floats get five decimals, so 0.000001 becomes
// 0.00000, while a negative zero keeps its sign. Integers are written with all 64 bits, although
// reading keeps only 32 of them.
TEST(JsonWriter, ScalarsAndEmptyContainers)
{
    for (bool pretty : {true, false})
    {
        EXPECT_EQ("{ }", DynamicStructure::ToJsonString(DynamicStructure(), pretty));
        EXPECT_EQ("3.00000", DynamicStructure::ToJsonString(DynamicStructure(3.0f), pretty));
        EXPECT_EQ("1.50000", DynamicStructure::ToJsonString(DynamicStructure(1.5f), pretty));
        EXPECT_EQ("-0.00000", DynamicStructure::ToJsonString(DynamicStructure(-0.0f), pretty));
        EXPECT_EQ("0.00000", DynamicStructure::ToJsonString(DynamicStructure(0.000001f), pretty));
        EXPECT_EQ("-9223372036854775808", DynamicStructure::ToJsonString(
                                              DynamicStructure(std::numeric_limits<int64_t>::min()), pretty));
        EXPECT_EQ("true", DynamicStructure::ToJsonString(DynamicStructure(true), pretty));
        EXPECT_EQ("false", DynamicStructure::ToJsonString(DynamicStructure(false), pretty));
        EXPECT_EQ("\"\\t\"", DynamicStructure::ToJsonString(DynamicStructure("\t"), pretty));
    }
    EXPECT_EQ("[\n]", DynamicStructure::ToJsonString(DynamicStructure::EmptyArray(), true));
    EXPECT_EQ("[ ]", DynamicStructure::ToJsonString(DynamicStructure::EmptyArray(), false));

    // Naming a member creates it, and removing it again leaves a structure without members. This
    // is not Nil: in pretty mode it is written with a line break between the braces, where Nil has
    // a space.
    DynamicStructure emptyStructure;
    emptyStructure["x"];
    emptyStructure.RemoveMember("x");
    EXPECT_EQ("{\n}", DynamicStructure::ToJsonString(emptyStructure, true));
    EXPECT_EQ("{ }", DynamicStructure::ToJsonString(emptyStructure, false));
}

// WriteJson takes no mode of its own. It uses the one last passed to another writer call, here
// first SaveJsonFile with false and then ToJsonString with true, so swapping these calls would
// change the expected texts.
TEST(JsonWriter, WriteJsonFollowsTheLastChosenMode)
{
    ScratchFolder folder;
    const DynamicStructure value{{"a", 1}};
    ASSERT_TRUE(SaveJsonFile(folder.File("compact.json"), value, false));
    std::ostringstream compact;
    DynamicStructure::WriteJson(compact, value);
    EXPECT_EQ("{ \"a\":1 }", compact.str());

    DynamicStructure::ToJsonString(value, true);
    std::ostringstream pretty;
    DynamicStructure::WriteJson(pretty, value);
    EXPECT_EQ("{\n\t\"a\":1\n}", pretty.str());
}

// WriteJson changes the format flags of the caller's stream and does not put them back: 0.25 then
// prints as 0.25000. Words for booleans are switched on only when a boolean is written, so true
// prints as 1 after a float but as a word after false. Scalars look the same in both modes, so the
// mode left by an earlier test does not matter here.
TEST(JsonWriter, StreamIsLeftInFixedNotationWithFiveDecimals)
{
    std::ostringstream stream;
    DynamicStructure::WriteJson(stream, DynamicStructure(1.0f));
    stream << ' ' << 0.25 << ' ' << true;
    EXPECT_EQ("1.00000 0.25000 1", stream.str());

    std::ostringstream booleans;
    DynamicStructure::WriteJson(booleans, DynamicStructure(false));
    booleans << ' ' << true;
    EXPECT_EQ("false true", booleans.str());
}

// One row of the escaping table. The name becomes part of the test's name, and PrintTo makes a
// failure show that name instead of the raw bytes of the object. The texts are std::string so that
// a row can hold a zero byte.
struct EscapeCase
{
    const char* name;
    friend void PrintTo(const EscapeCase& test, std::ostream* out) { *out << test.name; }
    std::string text;
    std::string escaped;
};

// Empty on purpose: it only ties the parameter type to the suite name that TEST_P and the table
// share.
class JsonEscape : public ::testing::TestWithParam<EscapeCase>
{
};

TEST_P(JsonEscape, WritesEachByteAsSpecified)
{
    EXPECT_EQ(GetParam().escaped, Moravel::Core::EscapeJsonString(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonEscape,
    ::testing::Values(EscapeCase{"Plain", "plain text/with solidus", "plain text/with solidus"},
                      EscapeCase{"Backspace", "\b", "\\b"}, EscapeCase{"Tab", "\t", "\\t"},
                      EscapeCase{"LineFeed", "\n", "\\n"}, EscapeCase{"FormFeed", "\f", "\\f"},
                      EscapeCase{"CarriageReturn", "\r", "\\r"}, EscapeCase{"Quote", "\"", "\\\""},
                      EscapeCase{"Backslash", "\\", "\\\\"}, EscapeCase{"Escape", "\x1b", "\\u001b"},
                      EscapeCase{"ZeroByte", std::string(1, '\0'), "\\u0000"},
                      EscapeCase{"UnitSeparator", "\x1f", "\\u001f"}, EscapeCase{"Delete", "\x7f", "\x7f"},
                      EscapeCase{"HighBytes", "\xC3\xA9\xFF", "\xC3\xA9\xFF"},
                      EscapeCase{"Mixed", "a\"b\x01", "a\\\"b\\u0001"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

TEST(JsonWriter, MemberNamesAreEscapedSoTheyReadBack)
{
    DynamicStructure value;
    value["say \"hi\""] = 1;
    value["back\\slash"] = 2;
    value["line\nbreak"] = 3;
    const std::string text = DynamicStructure::ToJsonString(value, true);
    EXPECT_NE(std::string::npos, text.find("\"say \\\"hi\\\"\":1"));
    // Reading back covers all three names, including the backslash and the line feed that the
    // search above does not look at.
    EXPECT_TRUE(ParseJson(text) == value);
}

TEST(JsonWriter, NonFiniteFloatsAreWrittenAsZeroWithAWarning)
{
    DynamicStructure value;
    value["nan"] = std::numeric_limits<float>::quiet_NaN();
    value["inf"] = std::numeric_limits<float>::infinity();
    value["ninf"] = -std::numeric_limits<float>::infinity();
    value["kept"] = 2.0f;

    // The capture has to start before the conversion, because the warning is logged while the text
    // is being made.
    VantorraTest::StandardOutputCapture output;
    const std::string text = DynamicStructure::ToJsonString(value, false);
    const std::string log = output.Finish();

    // JSON has no form for these numbers, so zero takes their place and the text still parses. The
    // members appear in name order, not in the order they were set.
    EXPECT_EQ("{ \"inf\":0.00000, \"kept\":2.00000, \"nan\":0.00000, \"ninf\":0.00000 }", text);
    EXPECT_NE(std::string::npos, log.find("mvDataWarning:"));
    const DynamicStructure back = ParseJson(text);
    ASSERT_TRUE(back.IsStructure());
    EXPECT_EQ(0.0f, back.GetMember("nan").GetFloat(false));
    EXPECT_EQ(2.0f, back.GetMember("kept").GetFloat(false));
}

// One row of the parsing table. An expected Nil stands both for text that is rejected and for text
// that is valid but reads as Nil, such as an empty array.
struct ParseCase
{
    const char* name;
    friend void PrintTo(const ParseCase& test, std::ostream* out) { *out << test.name; }
    std::string text;
    DynamicStructure expected;
};

class JsonParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(JsonParse, GivesTheConvertedValueOrNil)
{
    // With throwing on, a reported error would turn the whole result into Nil. The rows that
    // expect a value therefore also show that nothing was reported, even for a member that is null
    // or an empty array.
    ThrowOnErrorScope throwing;
    const DynamicStructure result = ParseJson(GetParam().text);
    // The type is compared as well, so that 5 and 5.0 have to come back as an integer and a float.
    EXPECT_EQ(GetParam().expected.GetValueType(), result.GetValueType());
    EXPECT_TRUE(GetParam().expected == result) << DynamicStructure::ToJsonString(result, false);
}

// Integers keep their low 32 bits, read as signed: 2147483648 is 2 to the 31st and becomes
// -2147483648, while 4294967296 is 2 to the 32nd and becomes 0. Floats round to single precision,
// whose steps just above 1 are about 0.00000012, so 1.00000001 becomes 1. A number too large even
// for a double makes the text unreadable, and of a repeated key the last value stays.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonParse,
    ::testing::Values(
        ParseCase{"Empty", "", DynamicStructure()}, ParseCase{"NotANumber", "nan", DynamicStructure()},
        ParseCase{"TrailingComma", "[1,]", DynamicStructure()},
        ParseCase{"Comment", "{\"a\":1 /* note */}", DynamicStructure()},
        ParseCase{"TwoValues", "1 2", DynamicStructure()},
        ParseCase{"Truncated", "{\"a\":[1,2", DynamicStructure()},
        ParseCase{"InvalidUtf8", "\"\xff\"", DynamicStructure()},
        ParseCase{"RawControlCharacter", "\"a\tb\"", DynamicStructure()},
        ParseCase{"NumberOverflowsDouble", "1e400", DynamicStructure()},
        ParseCase{"Integer", "5", DynamicStructure(5)}, ParseCase{"Float", "5.0", DynamicStructure(5.0f)},
        ParseCase{"True", "true", DynamicStructure(true)}, ParseCase{"Null", "null", DynamicStructure()},
        ParseCase{"EmptyArray", "[]", DynamicStructure()}, ParseCase{"EmptyObject", "{}", DynamicStructure()},
        ParseCase{"MemberWithEmptyArray", "{\"a\":[]}", DynamicStructure{{"a", DynamicStructure()}}},
        ParseCase{"MemberWithNull", "{\"a\":null}", DynamicStructure{{"a", DynamicStructure()}}},
        ParseCase{"BeyondInt32", "2147483648", DynamicStructure(int64_t{-2147483647 - 1})},
        ParseCase{"TwoToThe32", "4294967296", DynamicStructure(0)},
        ParseCase{"MinusOne", "-1", DynamicStructure(-1)},
        ParseCase{"FloatRoundsToSingle", "1.00000001", DynamicStructure(1.0f)},
        ParseCase{"RepeatedKeyKeepsLast", "{\"k\":1,\"k\":2}", DynamicStructure{{"k", 2}}},
        ParseCase{"EscapesResolved", "\"\\u00e9\\n\\/\"", DynamicStructure("\xC3\xA9\n/")},
        ParseCase{"SurroundingWhitespace", " \n\t[ 1 , \"a\" ]\r\n", ArrayOf({1, "a"})}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// ParseJson answers Nil to both groups except for the number 0, so a caller who must tell an empty
// document from a broken one has to ask IsWellFormedJson.
TEST(JsonParse, WellFormedTextIsToldApartFromTextThatReadsAsNil)
{
    for (const char* text : {"{}", "[]", "null", " { \"a\": [] } ", "0"})
    {
        EXPECT_TRUE(Moravel::Core::IsWellFormedJson(text)) << text;
    }
    for (const char* text : {"", "{", "<html>", "{\"a\": 1,}", "{} {}"})
    {
        EXPECT_FALSE(Moravel::Core::IsWellFormedJson(text)) << text;
    }
}

// Why a text is not JSON, for a log line: the parser's words and place, without its tag and without bytes
// that are not printable text.
TEST(JsonParse, TheErrorOfTextThatIsNotJsonSaysWhereAndWhy)
{
    for (const char* text : {"{}", "[]", "null", " { \"a\": [] } "})
    {
        EXPECT_EQ("", Moravel::Core::DescribeJsonError(text)) << text;
    }
    const std::pair<const char*, const char*> errors[] = {
        {"{\"a\": 1,}", "parse error at line 1, column 9: syntax error while parsing object key - unexpected '}'; "
                        "expected string literal"},
        {"{\n  \"a\": tru\n}", "parse error at line 3, column 0: syntax error while parsing value - invalid "
                               "literal; last read: '\"a\": tru<U+000A>'"},
        {"[\"\xc3\"]", "parse error at line 1, column 4: syntax error while parsing value - invalid string: "
                      "ill-formed UTF-8 byte; last read: '\"?\"'"},
    };
    for (const auto& error : errors)
    {
        EXPECT_EQ(error.second, Moravel::Core::DescribeJsonError(error.first)) << error.first;
    }
}

TEST(JsonParse, MembersAreSortedWhateverTheirOrderInTheText)
{
    const DynamicStructure value = ParseJson("{\"b\":1,\"a\":2}");
    ASSERT_TRUE(value.IsStructure());
    EXPECT_EQ("a", value.MemberBegin()->first);
    EXPECT_EQ("b", std::next(value.MemberBegin())->first);
}

TEST(JsonParse, NullArrayElementReportsOnceAndIsKept)
{
    {
        // The inner block ends the recorder before throwing is switched on, so each half sees one
        // way of handling the same report.
        ReportRecorder reports;
        const DynamicStructure value = ParseJson("[1,null]");
        ASSERT_EQ(1u, reports.Messages().size());
        EXPECT_EQ("Cannot push a Nil value into an array.\n", reports.Messages()[0]);
        EXPECT_TRUE(value == ArrayOf({1, DynamicStructure()}));
    }
    // In throw-on-error mode the report ends the parse: the whole document reads as Nil.
    ThrowOnErrorScope throwing;
    EXPECT_TRUE(ParseJson("[1,null]").IsNil());
}

// Nil elements anywhere in the document are reported, empty containers being Nil too; those in a
// value that a repeated key replaced are not, nor are those of a document that does not parse.
TEST(JsonParse, EveryNilElementOfTheReadDocumentReportsOnce)
{
    // In the first text the four are the null in the first array, the null and the empty array
    // under a, and the last empty object. In the third, the null in the second k and the object in
    // j count. A later key or a missing bracket can still cancel a report, so the count is settled
    // only once the whole document has been read.
    const struct
    {
        const char* text;
        size_t reports;
    } cases[] = {
        {"[[null],{\"a\":[null,[]]},{}]", 4},
        {"{\"k\":[null,null],\"k\":1}", 0},
        {"{\"k\":[1],\"k\":[null],\"j\":[{}]}", 2},
        {"[null,", 0},
    };
    for (const auto& test : cases)
    {
        ReportRecorder reports;
        ParseJson(test.text);
        EXPECT_EQ(test.reports, reports.Messages().size()) << test.text;
    }
}

TEST(JsonParse, DeepNestingReadsAsNilWithoutExhaustingTheStack)
{
    // 200000 open brackets would need as many nested calls in a parser that recurses without a
    // limit.
    const std::string deep = std::string(200000, '[') + "1" + std::string(200000, ']');
    EXPECT_TRUE(ParseJson(deep).IsNil());

    const int allowed = Moravel::Core::kMaxJsonNestingDepth;
    // Exactly at the limit the document still reads; the text built below puts one more array
    // around it and reads as Nil.
    const std::string nested = std::string(allowed, '[') + "1" + std::string(allowed, ']');
    const DynamicStructure value = ParseJson(nested);
    ASSERT_TRUE(value.IsArray());
    const DynamicStructure* inner = &value;
    int depth = 0;
    // Walks inward through the first elements until the number is reached, so a level lost or
    // added while reading would show in the count.
    while (inner->IsArray())
    {
        inner = &inner->GetArrayValue(0);
        ++depth;
    }
    EXPECT_EQ(allowed, depth);
    EXPECT_EQ(1, inner->GetInteger(false));

    const std::string tooDeep = "[" + nested + "]";
    EXPECT_TRUE(ParseJson(tooDeep).IsNil());
}

// Containers nested `depth` deep around the number 1; the pattern names the container of each
// level from the outside in, repeating ('a' array, 'o' object).
std::string NestedDocument(int depth, const std::string& pattern)
{
    std::string opening;
    std::string closing;
    for (int level = 0; level < depth; ++level)
    {
        // The pattern repeats by the remainder, so it must not be empty. Depth 3 with "ao" gives
        // array, object, array: [{"k":[1]}].
        const bool array = 'a' == pattern[static_cast<size_t>(level) % pattern.size()];
        opening += array ? "[" : "{\"k\":";
        // Each closing sign goes in front of the earlier ones, since the container opened last has
        // to close first.
        closing.insert(0, array ? "]" : "}");
    }
    return opening + "1" + closing;
}

// How many containers a value has around its innermost element, following the first
// element or member at each level; the innermost value is returned through `inner`.
int NestingOf(const DynamicStructure& value, const DynamicStructure*& inner)
{
    // Nil counts as depth 0, so a document that was refused fails the comparison with the limit.
    // Containers must not be empty, because the first element or member is taken without a check.
    // The pointer handed back leads into the value, which has to outlive it.
    int depth = 0;
    inner = &value;
    // The bound stops the walk at two levels past the limit, which is enough to tell that a value
    // is too deep.
    for (; depth <= Moravel::Core::kMaxJsonNestingDepth + 1; ++depth)
    {
        if (inner->IsArray())
        {
            inner = &inner->GetArrayValue(0);
        }
        else if (inner->IsStructure())
        {
            inner = &inner->MemberBegin()->second;
        }
        else
        {
            break;
        }
    }
    return depth;
}

// The limit counts arrays and objects together: a mixed document gets no more levels than one made
// of a single kind. Each pattern is tried at the limit and one level beyond it.
TEST(JsonParse, TheNestingLimitHoldsForObjectsAndMixedNestingAsForArrays)
{
    const int allowed = Moravel::Core::kMaxJsonNestingDepth;
    for (const std::string pattern : {"a", "o", "ao", "oa", "aao"})
    {
        SCOPED_TRACE(pattern);
        const DynamicStructure deepest = ParseJson(NestedDocument(allowed, pattern));
        const DynamicStructure* inner = nullptr;
        EXPECT_EQ(allowed, NestingOf(deepest, inner));
        EXPECT_EQ(1, inner->GetInteger(false));

        EXPECT_TRUE(ParseJson(NestedDocument(allowed + 1, pattern)).IsNil());
    }

    // The committed hostile document: three thousand objects deep.
    const DynamicStructure hostile = LoadJsonFile(VantorraTest::DataFixturePath("hostile/deep_object.json"));
    EXPECT_TRUE(hostile.IsNil());
}

TEST(JsonFile, MissingFileReportsWithTheSystemReason)
{
    ScratchFolder folder;
    const std::string path = folder.File("absent.json");
    EXPECT_EQ("Was unable to load json file: " + path + "\n\tbecause: No such file or directory",
              FirstReportOf([&] { LoadJsonFile(path); }));

    // The load is repeated to check what the first one cannot show: the result is Nil and there is
    // just one report.
    ReportRecorder reports;
    EXPECT_TRUE(LoadJsonFile(path).IsNil());
    EXPECT_EQ(1u, reports.Messages().size());
}

// The lengths are given because a plain literal would end at the zero byte. In the first file the
// 7 bytes before it are a whole document, and the 7 after it are ignored. In the second the text
// is cut inside a string, after x, so it does not parse.
TEST(JsonFile, ZeroByteEndsTheText)
{
    ScratchFolder folder;
    const std::string after = folder.File("after.json");
    WriteTextFile(after, std::string("{\"a\":1}\0garbage", 15));
    EXPECT_TRUE(LoadJsonFile(after) == (DynamicStructure{{"a", 1}}));

    const std::string inside = folder.File("inside.json");
    WriteTextFile(inside, std::string("{\"a\":\"x\0y\"}", 11));
    EXPECT_TRUE(LoadJsonFile(inside).IsNil());
}

// Unlike a missing file, a file that opens but does not parse gives Nil silently; a caller who
// wants the reason has to ask for it.
TEST(JsonFile, UnparsableFileIsNilWithoutReport)
{
    ScratchFolder folder;
    const std::string path = folder.File("broken.json");
    WriteTextFile(path, "{\"channels\": [");
    ReportRecorder reports;
    EXPECT_TRUE(LoadJsonFile(path).IsNil());
    EXPECT_TRUE(reports.Messages().empty());
}

// Only a regular file is read: a folder or a FIFO in a JSON file's place is reported by its kind, and a FIFO
// with no writer never holds the load.
TEST(JsonFile, WhatIsNoFileIsReportedByItsKind)
{
    ScratchFolder folder;
    ASSERT_EQ(0, mkfifo(folder.File("fifo.json").c_str(), 0644));
    // Opening a FIFO for reading normally waits for a writer, and none exists here, so the loads
    // run in a child process.
    VantorraTest::RunInChildProcess(
        [&]
        {
            ReportRecorder reports;
            EXPECT_TRUE(LoadJsonFile(folder.Path()).IsNil());
            EXPECT_TRUE(LoadJsonFile(folder.File("fifo.json")).IsNil());
            EXPECT_FALSE(Moravel::Core::DoesJsonFileExist(folder.File("fifo.json")));
            // Two reports for three calls: asking whether the FIFO exists as a JSON file answers
            // false without reporting.
            ASSERT_EQ(2u, reports.Messages().size());
            EXPECT_EQ("Was unable to load json file: " + folder.Path() + "\n\tbecause: a folder",
                      reports.Messages()[0]);
            EXPECT_EQ("Was unable to load json file: " + folder.File("fifo.json") + "\n\tbecause: a FIFO",
                      reports.Messages()[1]);
        });
}

TEST(JsonFile, EveryValueKindSurvivesSaveAndLoad)
{
    ScratchFolder folder;
    // The values are chosen to survive: the integers fit in 32 bits, the floats are exact within
    // five decimals, and there are no empty containers or Nil elements. Nil as a member does
    // survive, since it is written as an empty object, which reads back as Nil.
    DynamicStructure value{
        {"integer", -2147483647 - 1},
        {"float", 1234.5f},
        {"small", -0.25f},
        {"yes", true},
        {"no", false},
        {"text", "line\nbreak \"quoted\" \xC3\xA9 \\ / \x01"},
        {"list", ArrayOf({1, 2.5f, "three", ArrayOf({false}), DynamicStructure{{"inner", 7}}})},
        {"nested", DynamicStructure{{"deeper", DynamicStructure{{"deepest", "end"}}}}},
        {"nil", DynamicStructure()},
    };
    for (bool pretty : {true, false})
    {
        const std::string path = folder.File(pretty ? "pretty.json" : "compact.json");
        ASSERT_TRUE(SaveJsonFile(path, value, pretty));
        const DynamicStructure back = LoadJsonFile(path);
        EXPECT_TRUE(back == value) << DynamicStructure::ToJsonString(back, true);
    }
}

TEST(JsonFile, ValuesJsonCannotHoldComeBackInTheirSpecifiedForm)
{
    struct Loss
    {
        DynamicStructure written;
        DynamicStructure readBack;
    };
    // Integers lose their upper 32 bits: 2 to the 33rd plus 5 leaves 5, and -2147483649 wraps
    // round to 2147483647. Floats lose what lies beyond five decimals, so 0.000004 becomes 0 and
    // 0.123456 becomes 0.12346. Empty arrays come back as Nil, at the top and as members.
    const Loss losses[] = {
        {DynamicStructure((int64_t{1} << 33) + 5), DynamicStructure(5)},
        {DynamicStructure(int64_t{-2147483649}), DynamicStructure(2147483647)},
        {DynamicStructure(0.000004f), DynamicStructure(0.0f)},
        {DynamicStructure(0.123456f), DynamicStructure(0.12346f)},
        {DynamicStructure::EmptyArray(), DynamicStructure()},
        {DynamicStructure{{"list", DynamicStructure::EmptyArray()}},
         DynamicStructure{{"list", DynamicStructure()}}},
    };
    for (const Loss& loss : losses)
    {
        const std::string text = DynamicStructure::ToJsonString(loss.written, true);
        const DynamicStructure back = ParseJson(text);
        // Comparing the types shows that 0.000004 comes back as a float zero: its written form
        // 0.00000 keeps the decimal point.
        EXPECT_EQ(loss.readBack.GetValueType(), back.GetValueType()) << text;
        EXPECT_TRUE(back == loss.readBack) << text;
    }
}

TEST(JsonFile, FixturesReadBackAsTheirValues)
{
    EXPECT_TRUE(LoadJsonFile(VantorraTest::DataFixturePath("channels_pretty.json")) == ChannelSettings());
    EXPECT_TRUE(LoadJsonFile(VantorraTest::DataFixturePath("channels_compact.json")) == ChannelSettings());

    // Empty containers and Nil read back as Nil, so only those members differ.
    ReportRecorder reports;
    // The Nil element inside the array member is reported during this load, and the recorder above
    // collects it.
    const DynamicStructure allKinds = LoadJsonFile(VantorraTest::DataFixturePath("all_kinds_pretty.json"));
    DynamicStructure expected = AllKinds();
    expected.SetMember("empty", DynamicStructure());
    EXPECT_TRUE(allKinds == expected) << DynamicStructure::ToJsonString(allKinds, true);
}

// The folder in the path does not exist, so the save fails before anything is written. The first
// save checks the wording, the second the result and that only one report is made.
TEST(JsonSave, UnopenableTargetReportsAndReturnsFalse)
{
    ScratchFolder folder;
    const std::string path = folder.File("missing-folder/settings.json");
    EXPECT_EQ("mvDataError: Was unable to open file \"" + path + "\" for writing.",
              FirstReportOf([&] { SaveJsonFile(path, DynamicStructure(1), true); }));

    ReportRecorder reports;
    EXPECT_FALSE(SaveJsonFile(path, DynamicStructure(1), true));
    EXPECT_EQ(1u, reports.Messages().size());
}

TEST(JsonSave, FailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    ScratchFolder folder;
    const std::string path = folder.File("user_settings.cfg");
    const std::string old = "{\n\t\"volume\":1\n}\n";
    WriteTextFile(path, old);

    DynamicStructure large;
    large["text"] = std::string(100000, 'x');
    ReportRecorder reports;
    {
        // The text is over 100000 bytes long and the limit is 4096, so the file can be opened but
        // not written in full. The block ends the limit before the save that has to succeed.
        FileSizeLimitScope limit(4096);
        // If the limit did not take effect, the save would succeed and the checks below would say
        // nothing about a failed write.
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(SaveJsonFile(path, large, true));
    }
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvDataError: Was unable to write file \"" + path + "\"; it was left unchanged.",
              reports.Messages()[0]);
    EXPECT_EQ(old, VantorraTest::ReadTextFile(path));
    // A listing with only the old file shows that the failed save cleaned up after itself.
    EXPECT_EQ(std::vector<std::string>{"user_settings.cfg"}, VantorraTest::FolderEntries(folder.Path()));

    // Once writing works again the same save replaces the file.
    EXPECT_TRUE(SaveJsonFile(path, large, true));
    EXPECT_TRUE(LoadJsonFile(path) == large);
}

// A folder stands where the file should go, and a file cannot take its place. The save has to fail
// with one report, leave the folder's content alone and leave nothing of its own beside it.
TEST(JsonSave, TargetThatCannotBeReplacedStaysAsItWas)
{
    ScratchFolder folder;
    const std::string path = folder.File("occupied");
    ASSERT_EQ(0, mkdir(path.c_str(), 0755));
    WriteTextFile(path + "/keep", "kept");

    ReportRecorder reports;
    EXPECT_FALSE(SaveJsonFile(path, DynamicStructure(1), true));
    EXPECT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("kept", VantorraTest::ReadTextFile(path + "/keep"));
    EXPECT_EQ(std::vector<std::string>{"occupied"}, VantorraTest::FolderEntries(folder.Path()));
}

TEST(JsonSave, ReplacingKeepsPermissionsAndWritesThroughLinks)
{
    ScratchFolder folder;
    const std::string path = folder.File("profile.json");
    WriteTextFile(path, "old");
    // A mode of 0640 differs from the 0644 that a new file usually gets, so finding it afterwards
    // shows that it was carried over.
    ASSERT_EQ(0, chmod(path.c_str(), 0640));
    ASSERT_TRUE(SaveJsonFile(path, DynamicStructure(2), true));
    struct stat info;
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0640u, info.st_mode & 0777u);
    // A pretty save ends the text with a line feed.
    EXPECT_EQ("2\n", VantorraTest::ReadTextFile(path));

    const std::string link = folder.File("link.json");
    ASSERT_EQ(0, symlink(path.c_str(), link.c_str()));
    ASSERT_TRUE(SaveJsonFile(link, DynamicStructure(3), true));
    struct stat linkInfo;
    // lstat looks at the link itself where stat would follow it. The link has to be still there
    // with the new text in its target; replacing the link by a file would leave the target at 2.
    ASSERT_EQ(0, lstat(link.c_str(), &linkInfo));
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
    EXPECT_EQ("3\n", VantorraTest::ReadTextFile(path));
}

struct DirectoryCase
{
    const char* name;
    friend void PrintTo(const DirectoryCase& test, std::ostream* out) { *out << test.name; }
    std::string path;
    std::string directory;
};

class JsonPath : public ::testing::TestWithParam<DirectoryCase>
{
};

// The separator stays in the result, so a file name can be appended directly. Slash and backslash
// both count and whichever comes last decides: data\sheets/ui.json gives data\sheets/. Without a
// separator the result is empty.
TEST_P(JsonPath, DirectoryIsThePrefixThroughTheLastSeparator)
{
    EXPECT_EQ(GetParam().directory, Moravel::Core::DirectoryOfPath(GetParam().path));
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonPath,
    ::testing::Values(DirectoryCase{"Slashes", "data/sheets/ui.json", "data/sheets/"},
                      DirectoryCase{"Backslash", "data\\sheets\\ui.json", "data\\sheets\\"},
                      DirectoryCase{"BackslashThenSlash", "data\\sheets/ui.json", "data\\sheets/"},
                      DirectoryCase{"SlashThenBackslash", "data/sheets\\ui.json", "data/sheets\\"},
                      DirectoryCase{"NoSeparator", "ui.json", ""}, DirectoryCase{"Root", "/ui.json", "/"}),
    [](const ::testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.name); });

// A name that exists as given is returned as it is. Otherwise it is looked up in the folder of the
// base file, and when that fails too the result is empty. The second lookup relies on there being
// no image.png in the working directory, which would be found first.
TEST(JsonPath, ResolvePrefersTheNameThenTheBaseFolder)
{
    ScratchFolder folder;
    const std::string sheet = folder.File("sheet.json");
    const std::string image = folder.File("image.png");
    WriteTextFile(sheet, "{}");
    WriteTextFile(image, "png");

    EXPECT_TRUE(Moravel::Core::DoesJsonFileExist(sheet));
    EXPECT_FALSE(Moravel::Core::DoesJsonFileExist(folder.File("none.json")));
    EXPECT_EQ(image, Moravel::Core::ResolveJsonPath(sheet, image));
    EXPECT_EQ(image, Moravel::Core::ResolveJsonPath(sheet, "image.png"));
    EXPECT_EQ("", Moravel::Core::ResolveJsonPath(sheet, "nothing.png"));
}
