/*
 * Checks DynamicStructure, a value that is nil, an integer, a float, a boolean, a string, an array
 * or a set of named members. The tests build values with constructors, initializer lists, ArrayOf
 * or ParseJson, act on them, then check the result together with the reports made on the way. A
 * ReportRecorder that lives through a test gathers those reports until Forget is called, so
 * wording, order and number of messages are part of what is checked. The misuse tests also look at
 * the value afterwards, because a report does not end the call. Two tables, one for setters and
 * one for equality, feed parameterized tests.
 */
#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_json_file.h"
#include "support/report_recorder.h"
#include "support/structure_builders.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using Moravel::Core::DynamicStructure;
using Moravel::Core::int64;
using Moravel::Core::uint64;
using VantorraTest::ArrayOf;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;
using VantorraTest::ThrowOnErrorScope;

namespace
{

// Walks the member iterators and keeps their order, so a test can compare the whole iteration
// sequence at once.
std::vector<std::string> MemberNames(const DynamicStructure& value)
{
    std::vector<std::string> names;
    for (auto member = value.MemberBegin(); member != value.MemberEnd(); ++member)
    {
        names.push_back(member->first);
    }
    return names;
}

} // namespace

TEST(DynamicStructureConstruction, EachConstructorGivesItsType)
{
    EXPECT_EQ(DynamicStructure::NilType, DynamicStructure().GetValueType());
    EXPECT_EQ(DynamicStructure::NilType, DynamicStructure::Nil().GetValueType());
    EXPECT_EQ(DynamicStructure::IntegerType, DynamicStructure(int32_t{-3}).GetValueType());
    EXPECT_EQ(DynamicStructure::IntegerType, DynamicStructure(int64{1} << 40).GetValueType());
    EXPECT_EQ(DynamicStructure::FloatType, DynamicStructure(1.5f).GetValueType());
    EXPECT_EQ(DynamicStructure::BooleanType, DynamicStructure(true).GetValueType());
    // C++ prefers turning a character pointer into bool over building a std::string, so a literal
    // needs its own handling to end up as StringType and not BooleanType.
    EXPECT_EQ(DynamicStructure::StringType, DynamicStructure("text").GetValueType());
    EXPECT_EQ(DynamicStructure::StringType, DynamicStructure(std::string("text")).GetValueType());
    EXPECT_EQ(DynamicStructure::ArrayType, DynamicStructure::EmptyArray().GetValueType());
    // The outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(DynamicStructure::StructureType, (DynamicStructure{{"a", 1}}).GetValueType());

    EXPECT_EQ(-3, DynamicStructure(int32_t{-3}).GetInteger(false));
    // 1 << 40 is 1099511627776, too large for 32 bits, so this would fail if the value were
    // narrowed on its way in or out.
    EXPECT_EQ(int64{1} << 40, DynamicStructure(int64{1} << 40).GetInteger(false));
    EXPECT_EQ(0u, DynamicStructure::EmptyArray().Size());
}

TEST(DynamicStructureConstruction, TypeNumbersAreFixed)
{
    // These numbers show up in report texts, such as "type(5)" for an array, so renumbering the
    // enum changes messages as well.
    EXPECT_EQ(0, DynamicStructure::NilType);
    EXPECT_EQ(1, DynamicStructure::IntegerType);
    EXPECT_EQ(2, DynamicStructure::FloatType);
    EXPECT_EQ(3, DynamicStructure::BooleanType);
    EXPECT_EQ(4, DynamicStructure::StringType);
    EXPECT_EQ(5, DynamicStructure::ArrayType);
    EXPECT_EQ(6, DynamicStructure::StructureType);
}

// An unsigned value is stored in the signed 64-bit integer without a range check or a report. Up
// to 2^63 - 1 it keeps its value, 2^63 turns into the lowest int64, and the highest uint64 reads
// back as -1.
TEST(DynamicStructureConstruction, UnsignedKeepsItsBitPattern)
{
    EXPECT_EQ(std::numeric_limits<int64>::max(),
              DynamicStructure(uint64{9223372036854775807u}).GetInteger(false));
    EXPECT_EQ(std::numeric_limits<int64>::min(),
              DynamicStructure(uint64{9223372036854775808u}).GetInteger(false));
    EXPECT_EQ(-1, DynamicStructure(std::numeric_limits<uint64>::max()).GetInteger(false));
}

TEST(DynamicStructureConstruction, MemberListAddsInOrderAndKeepsFirstOfRepeatedName)
{
    // The list type is spelled out because plain empty braces would pick the default constructor.
    // An empty member list gives nil, not a structure with no members.
    const DynamicStructure empty(std::initializer_list<DynamicStructure::MemberPair>{});
    EXPECT_TRUE(empty.IsNil());

    ReportRecorder reports;
    // The second "x" is reported and dropped: the size is 2 and "x" stays 1, not 3.
    const DynamicStructure value{{"x", 1}, {"y", "two"}, {"x", 3}};
    // The assertion ends the test when the count is wrong, so reading Messages()[0] below cannot
    // run past the end of the list.
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Expected not to find a member with name \"x\" already existing.",
              reports.Messages()[0]);
    EXPECT_EQ(2u, value.Size());
    EXPECT_EQ(1, value.GetMember("x").GetInteger(false));
    EXPECT_EQ("two", value.GetMember("y").GetString(false));
}

TEST(DynamicStructureCopy, CopiesAreDeepAndIndependent)
{
    DynamicStructure source{{"list", ArrayOf({1, "a"})}, {"name", "car"}};
    DynamicStructure copy(source);
    copy["name"].SetString("boat", false);
    // Writes two levels down, into an array element of the copy. A copy that shared its nested
    // array would turn the 1 in the source into 9 as well.
    copy["list"].GetArrayValue(0).SetInteger(9, false);

    EXPECT_EQ("car", source.GetMember("name").GetString(false));
    EXPECT_EQ(1, source.GetMember("list").GetArrayValue(0).GetInteger(false));

    // The target starts as an integer, so the assignment has to replace a value of another type
    // and not just overwrite members.
    DynamicStructure assigned = DynamicStructure(5);
    assigned = source;
    EXPECT_TRUE(assigned == source);
    assigned["name"].SetString("plane", false);
    EXPECT_EQ("car", source.GetMember("name").GetString(false));
}

// The class promises more than a standard string does after a move: the source is nil, for
// construction and for assignment alike.
TEST(DynamicStructureCopy, MovedFromValueIsNil)
{
    DynamicStructure source("payload");
    DynamicStructure moved(std::move(source));
    EXPECT_TRUE(source.IsNil());
    EXPECT_EQ("payload", moved.GetString(false));

    // The target already owns a member, which the move has to give up along with the structure
    // type before it becomes a string.
    DynamicStructure target{{"old", 1}};
    target = std::move(moved);
    EXPECT_TRUE(moved.IsNil());
    EXPECT_EQ("payload", target.GetString(false));
}

TEST(DynamicStructureCopy, AssigningAPartOfItselfKeepsThePart)
{
    DynamicStructure value{{"inner", DynamicStructure{{"leaf", 7}}}};
    // The right side lives inside the value being overwritten. The assignment must secure "inner"
    // before it lets go of the old members, or it would read from memory already released.
    value = value.GetMember("inner");
    EXPECT_EQ(7, value.GetMember("leaf").GetInteger(false));

    DynamicStructure self("same");
    // The reference names the same object, so the next line assigns self to itself. Dropping the
    // old text before copying would lose "same".
    const DynamicStructure& alias = self;
    self = alias;
    EXPECT_EQ("same", self.GetString(false));

    DynamicStructure text("keep");
    // The addition builds a new string before SetString runs, so the setter gets text that is
    // separate from what it replaces.
    text.SetString(text.GetString(false) + "!", false);
    EXPECT_EQ("keep!", text.GetString(false));
}

TEST(DynamicStructureCopy, ClearLeavesNil)
{
    DynamicStructure value{{"a", ArrayOf({1, 2})}};
    // Clear takes away the type along with the content: the structure becomes nil, not an empty
    // structure.
    value.Clear();
    EXPECT_TRUE(value.IsNil());
    EXPECT_EQ(0u, value.Size());
}

// One row of the setter table: a setter call, a value of some other type to call it on, and the
// exact report expected when conversion is not allowed.
struct SetterCase
{
    const char* name;
    // GoogleTest finds this function by argument type and prints the row's name instead of the raw
    // bytes of the object.
    friend void PrintTo(const SetterCase& test, std::ostream* out) { *out << test.name; }
    // A plain function pointer, so only lambdas without captures fit here. The bool is handed on
    // as the setter's flag for implicit conversion.
    void (*set)(DynamicStructure&, bool);
    DynamicStructure::ValueType resultType;
    // Must hold a type that is neither nil nor resultType, or the strict call would have nothing
    // to report.
    DynamicStructure mismatched;
    const char* report;
};

class DynamicStructureSetter : public ::testing::TestWithParam<SetterCase>
{
};

// A type mismatch does not stop a setter. With the flag false it reports once and still replaces
// value and type; with the flag true it does the same in silence.
TEST_P(DynamicStructureSetter, ReportsMismatchThenReplacesTheValue)
{
    const SetterCase& setter = GetParam();

    ReportRecorder reports;
    // The table row is const, so the setter works on a copy and the row stays as it was for the
    // second half of the test.
    DynamicStructure value = setter.mismatched;
    setter.set(value, false);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ(setter.report, reports.Messages()[0]);
    EXPECT_EQ(setter.resultType, value.GetValueType());

    // Forgetting the first report lets one check at the end cover all four silent calls that
    // follow.
    reports.Forget();
    DynamicStructure implicitValue = setter.mismatched;
    setter.set(implicitValue, true);
    // Nil takes any of these types without a report, even under the strict flag.
    DynamicStructure nil;
    setter.set(nil, false);
    DynamicStructure same;
    setter.set(same, true);
    // By now the value already has the setter's own type, the other case in which a strict call is
    // silent.
    setter.set(same, false);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_EQ(setter.resultType, implicitValue.GetValueType());
    EXPECT_EQ(setter.resultType, nil.GetValueType());
}

// The last argument turns each row's name into the test's name, so names must be unique and made
// of letters, digits or underscores. The report texts are compared in full, including the newline
// at their end.
INSTANTIATE_TEST_SUITE_P(
    AllSetters, DynamicStructureSetter,
    ::testing::Values(SetterCase{"Integer32",
                                 [](DynamicStructure& v, bool i) { v.SetInteger(int32_t{5}, i); },
                                 DynamicStructure::IntegerType, DynamicStructure("text"),
                                 "Expected NilType or IntegerType types in order to set a integer value.\n"},
                      SetterCase{"Integer64", [](DynamicStructure& v, bool i) { v.SetInteger(int64{5}, i); },
                                 DynamicStructure::IntegerType, DynamicStructure(1.0f),
                                 "Expected NilType or IntegerType types in order to set a integer value.\n"},
                      SetterCase{"Float", [](DynamicStructure& v, bool i) { v.SetFloat(2.0f, i); },
                                 DynamicStructure::FloatType, DynamicStructure(3),
                                 "Expected NilType or FloatType types in order to set a float value.\n"},
                      SetterCase{"Boolean", [](DynamicStructure& v, bool i) { v.SetBoolean(true, i); },
                                 DynamicStructure::BooleanType, DynamicStructure::EmptyArray(),
                                 "Expected NilType or BooleanType types in order to set a booelean value.\n"},
                      SetterCase{"String", [](DynamicStructure& v, bool i) { v.SetString("s", i); },
                                 DynamicStructure::StringType, DynamicStructure{{"a", 1}},
                                 "Expected NilType or StringType types in order to set a string value.\n"}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });

// The strict flag decides only whether a mismatch is reported, not whether the value is converted:
// the text "42" yields 42 both ways.
TEST(DynamicStructureGetter, StrictGetterReportsMismatchAndStillConverts)
{
    ReportRecorder reports;
    const DynamicStructure text("42");
    EXPECT_EQ(42, text.GetInteger(false));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("This is not an IntegerType, type-safety required without implicit conversion.\n",
              reports.Messages()[0]);

    reports.Forget();
    EXPECT_EQ(42, text.GetInteger(true));
    EXPECT_TRUE(reports.Messages().empty());

    EXPECT_EQ("This is not an BooleanType, type-safety required without implicit conversion.\n",
              FirstReportOf([] { DynamicStructure(1).GetBoolean(false); }));
    EXPECT_EQ("This is not an FloatType, type-safety required without implicit conversion.\n",
              FirstReportOf([] { DynamicStructure(1).GetFloat(false); }));
    EXPECT_EQ("This is not an StringType, type-safety required without implicit conversion.\n",
              FirstReportOf([] { DynamicStructure(1).GetString(false); }));
}

// An array has no integer form, so the strict getter reports twice, first the mismatch and then
// the failed conversion, and returns 0. The 5 in the second text is the number of ArrayType.
TEST(DynamicStructureGetter, StrictGetterOnArrayReportsMismatchThenConversion)
{
    ReportRecorder reports;
    EXPECT_EQ(0, DynamicStructure::EmptyArray().GetInteger(false));
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("This is not an IntegerType, type-safety required without implicit conversion.\n",
              reports.Messages()[0]);
    EXPECT_EQ("Cannot convert this type(5) to an integer.\n", reports.Messages()[1]);
}

TEST(DynamicStructureGetter, DefaultGettersNeverReportAMismatch)
{
    ReportRecorder reports;
    const DynamicStructure three(3);
    // The integer 3 does not count as a float while conversion is off, so the default 2.5 comes
    // back. The next line allows conversion and gets 3.0.
    EXPECT_FLOAT_EQ(2.5f, three.GetFloatWithDefault(2.5f, false));
    EXPECT_FLOAT_EQ(3.0f, three.GetFloatWithDefault(2.5f, true));
    // Nil gives the default even with conversion allowed; it is not turned into 0.
    EXPECT_EQ(7, DynamicStructure().GetIntegerWithDefault(7, true));
    EXPECT_EQ(3, three.GetIntegerWithDefault(7, false));
    EXPECT_EQ("dflt", three.GetStringWithDefault("dflt", false));
    EXPECT_EQ("3", three.GetStringWithDefault("dflt", true));
    EXPECT_TRUE(DynamicStructure().GetBooleanWithDefault(true, true));
    // A stored false is returned as it is. What counts is whether the type fits, not whether the
    // value looks empty.
    EXPECT_FALSE(DynamicStructure(false).GetBooleanWithDefault(true, false));
    EXPECT_TRUE(DynamicStructure("true").GetBooleanWithDefault(false, true));
    EXPECT_EQ(9, DynamicStructure::EmptyArray().GetIntegerWithDefault(9, false));
    EXPECT_TRUE(reports.Messages().empty());

    // With conversion allowed a container, an empty one read from JSON too, still gives the default: no
    // conversion makes a value of it (it used to report, which ends the game, or become text).
    const DynamicStructure list = Moravel::Core::ParseJson("{\"a\":[1,2],\"e\":[],\"o\":{}}");
    EXPECT_EQ(9, DynamicStructure::EmptyArray().GetIntegerWithDefault(9, true));
    EXPECT_EQ("dflt", list.GetMember("a").GetStringWithDefault("dflt", true));
    EXPECT_EQ("dflt", list.GetMember("e").GetStringWithDefault("dflt", true));
    EXPECT_FLOAT_EQ(2.5f, list.GetMember("o").GetFloatWithDefault(2.5f, true));
    EXPECT_TRUE(list.GetMember("o").GetBooleanWithDefault(true, true));
    // Nothing was forgotten since the start, so this check covers the strict calls above and the
    // converting ones alike.
    EXPECT_TRUE(reports.Messages().empty());
}

// The typed reads say why a value was not taken and leave the value alone then; "[]" and "{}" are Nil in
// every other respect but are no missing value here.
TEST(DynamicStructureTypedRead, TellsMissingWrongTypeAndOutOfRangeApart)
{
    using ReadResult = DynamicStructure::ReadResult;
    // Each member stands for one outcome: "w" and "big" lie outside the range, "f" and "s" need
    // conversion, and the arrays and objects cannot be read as a number at all.
    const DynamicStructure file = Moravel::Core::ParseJson(
        R"({"w":-700,"f":30.5,"s":"12","big":70000,"arr":[1],"ea":[],"eo":{},"b":"true","t":7})");
    const struct
    {
        const char* key;
        ReadResult result;
        // What the variable must hold after the read. It starts at 5, so 5 in a row means that it
        // was left alone.
        Moravel::Core::int64 value;
    } integers[] = {
        {"w", ReadResult::OutOfRange, 5},  {"f", ReadResult::Taken, 30},     {"s", ReadResult::Taken, 12},
        {"big", ReadResult::OutOfRange, 5}, {"arr", ReadResult::WrongType, 5}, {"ea", ReadResult::WrongType, 5},
        {"eo", ReadResult::WrongType, 5},   {"none", ReadResult::Missing, 5},
    };
    for (const auto& row : integers)
    {
        // Declared inside the loop so that every row starts from 5 again and a value taken in one
        // row cannot hide a wrong write in the next.
        Moravel::Core::int64 value = 5;
        // The allowed range is 0 to 11520: -700 falls below it and 70000 above. 30.5 is taken as
        // 30, with its fraction dropped, and the text "12" as 12. The name "none" is not in the
        // file and gives Missing, while the empty "ea" and "eo" give WrongType.
        EXPECT_EQ(row.result, file.GetMember(row.key).ReadInteger(0, 11520, value)) << row.key;
        EXPECT_EQ(row.value, value) << row.key;
    }
    float number = 1.0f;
    // Every ordered comparison with NaN is false, so a check that only asks whether the value is
    // below the minimum or above the maximum would let it through. It has to be refused explicitly
    // or by asking whether it lies inside.
    EXPECT_EQ(ReadResult::OutOfRange, DynamicStructure(std::nanf("")).ReadFloat(0.0f, 1.0f, number));
    // 30.5 is below 45, so it is refused as well, and number still holds its first 1.0 after both
    // reads.
    EXPECT_EQ(ReadResult::OutOfRange, file.GetMember("f").ReadFloat(45.0f, 178.0f, number));
    EXPECT_FLOAT_EQ(1.0f, number);
    bool on = false;
    EXPECT_EQ(ReadResult::Taken, file.GetMember("b").ReadBoolean(on));
    EXPECT_TRUE(on);
    std::string text = "kept";
    EXPECT_EQ(ReadResult::WrongType, file.GetMember("ea").ReadString(text));
    // Reading as text converts as well: the integer 7 arrives as "7".
    EXPECT_EQ(ReadResult::Taken, file.GetMember("t").ReadString(text));
    EXPECT_EQ("7", text);
    // An empty array read from JSON counts as nil, unlike EmptyArray(), whose type is ArrayType.
    // DescribeType still tells the empty array from the empty object, so a trace of the source
    // form is kept beside the type.
    EXPECT_TRUE(file.GetMember("ea").IsNil());
    EXPECT_EQ("an empty array", file.GetMember("ea").DescribeType());
    EXPECT_EQ("an empty object", file.GetMember("eo").DescribeType());
    EXPECT_EQ("an array", file.GetMember("arr").DescribeType());
}

TEST(DynamicStructureRangedGetter, OutOfRangeReportsAndWraps)
{
    ReportRecorder reports;
    // A value outside the bounds is reported but neither clamped nor replaced. It is cast to the
    // target type, which here drops the upper bits: 70000 - 65536 = 4464.
    EXPECT_EQ(4464, DynamicStructure(70000).GetIntegerInRange<uint16_t>("Width", 0, 65535, false));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("Width (Expected: 0 <= _value(70000)_ <= 65535", reports.Messages()[0]);

    reports.Forget();
    // A negative value for an unsigned target gives two reports, the sign check first and the
    // bounds check second. The cast then wraps -1 to 65535.
    EXPECT_EQ(65535, DynamicStructure(-1).GetIntegerInRange<uint16_t>("Width", 0, 65535, false));
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("Width (Expected _value(-1) to be greater than 0 for unsigned ranges.", reports.Messages()[0]);
    EXPECT_EQ("Width (Expected: 0 <= _value(-1)_ <= 65535", reports.Messages()[1]);

    reports.Forget();
    // -20 fits into int32_t, so the cast changes nothing and the caller receives a number outside
    // its own bounds.
    EXPECT_EQ(-20, DynamicStructure(-20).GetIntegerInRange<int32_t>("Lap", -10, 10, false));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("Lap (Expected: -10 <= _value(-20)_ <= 10", reports.Messages()[0]);
}

TEST(DynamicStructureRangedGetter, BoundsPrintAsThirtyTwoBitValues)
{
    ReportRecorder reports;
    // The upper bound 4294967295 has all 32 bits set and prints as -1 when shown as a signed
    // 32-bit value. The text is odd, but the check itself ran: -5 is below 0.
    DynamicStructure(-5).GetIntegerInRange<uint32_t>("Count", 0, 4294967295u, false);
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("Count (Expected: 0 <= _value(-5)_ <= -1", reports.Messages()[1]);

    // A 64-bit unsigned target only meets the sign check.
    reports.Forget();
    // Cast to 64 unsigned bits, -1 becomes the highest uint64.
    EXPECT_EQ(std::numeric_limits<uint64>::max(), DynamicStructure(-1).GetIntegerInRange<uint64>(
                                                      "Big", 0, std::numeric_limits<uint64>::max(), false));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("Big (Expected _value(-1) to be greater than 0 for unsigned ranges.", reports.Messages()[0]);
}

TEST(DynamicStructureRangedGetter, InRangeValueIsSilent)
{
    ReportRecorder reports;
    // Both bounds belong to the range: 65535 and, on the next line, 0 pass without a report.
    EXPECT_EQ(65535, DynamicStructure(65535).GetIntegerInRange<uint16_t>("Width", 0, 65535, false));
    EXPECT_EQ(0, DynamicStructure(0).GetIntegerInRange<uint8_t>("Byte", 0, 255, false));
    // The text is converted first and the resulting 12 is then checked against 0 to 20.
    EXPECT_EQ(12, DynamicStructure("12").GetIntegerInRange<int>("Text", 0, 20, true));
    EXPECT_TRUE(reports.Messages().empty());
}

// The range applies to values that were read, not to the default. A caller who passes a default
// outside the bounds gets it back without notice, here 500 for a range of 0 to 100.
TEST(DynamicStructureRangedGetter, DefaultIsReturnedUnchecked)
{
    ReportRecorder reports;
    EXPECT_EQ(500, DynamicStructure().GetIntegerInRangeWithDefault<int>("Speed", 500, 0, 100, false));
    // Text with conversion off counts as a mismatch, which the default covers silently. With
    // conversion on, a few lines down, the same text gives 7.
    EXPECT_EQ(500, DynamicStructure("7").GetIntegerInRangeWithDefault<int>("Speed", 500, 0, 100, false));
    EXPECT_TRUE(reports.Messages().empty());

    EXPECT_EQ(7, DynamicStructure("7").GetIntegerInRangeWithDefault<int>("Speed", 500, 0, 100, true));
    // An integer that is present but too large is reported and returned as 101; the default does
    // not step in for it.
    EXPECT_EQ(101, DynamicStructure(101).GetIntegerInRangeWithDefault<int>("Speed", 500, 0, 100, false));
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("Speed (Expected: 0 <= _value(101)_ <= 100", reports.Messages()[0]);
}

// Size is 0 for anything but an array or a structure, so a text of four letters has size 0. The
// two specific sizes likewise give 0 for the other container type.
TEST(DynamicStructureArray, SizesCountElementsAndMembersOnly)
{
    EXPECT_EQ(0u, DynamicStructure("four").Size());
    EXPECT_EQ(0u, DynamicStructure(4).Size());
    const DynamicStructure array = ArrayOf({1, 2});
    const DynamicStructure structure{{"a", 1}, {"b", 2}, {"c", 3}};
    EXPECT_EQ(2u, array.Size());
    EXPECT_EQ(2u, array.GetArraySize());
    EXPECT_EQ(0u, array.GetStructureSize());
    EXPECT_EQ(3u, structure.Size());
    EXPECT_EQ(3u, structure.GetStructureSize());
    EXPECT_EQ(0u, structure.GetArraySize());
}

TEST(DynamicStructureArray, PushValueOntoNilMakesAnArrayOfCopies)
{
    DynamicStructure list;
    DynamicStructure element{{"n", 1}};
    // Pushing onto nil turns it into an array. The returned reference names the stored copy, so
    // the write below reaches the list but not element.
    DynamicStructure& pushed = list.PushValue(element);
    pushed["n"].SetInteger(2, false);
    EXPECT_TRUE(list.IsArray());
    EXPECT_EQ(1u, list.Size());
    EXPECT_EQ(1, element.GetMember("n").GetInteger(false));
    EXPECT_EQ(2, list.GetArrayValue(0).GetMember("n").GetInteger(false));

    // The argument is a reference into the list itself. If growing the array moves its elements,
    // the copy must be made before the old storage goes away.
    list.PushValue(list.GetArrayValue(0));
    EXPECT_EQ(2u, list.Size());
    EXPECT_EQ(2, list.GetArrayValue(1).GetMember("n").GetInteger(false));
}

TEST(DynamicStructureArray, PushingNilReportsAndStillAppends)
{
    ReportRecorder reports;
    DynamicStructure list;
    // Nil is reported as a bad element but appended all the same, so indices of later elements do
    // not shift.
    list.PushValue(DynamicStructure());
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("Cannot push a Nil value into an array.\n", reports.Messages()[0]);
    ASSERT_TRUE(list.IsArray());
    EXPECT_EQ(1u, list.Size());
    EXPECT_TRUE(list.GetArrayValue(0).IsNil());
}

TEST(DynamicStructureArray, PushValueOntoOtherTypeReportsAndLeavesIt)
{
    ReportRecorder reports;
    DynamicStructure number(3);
    // The push reports twice and adds nothing, yet it returns a reference that can be written to.
    // Setting 99 there causes no third report and does not reach number.
    number.PushValue(DynamicStructure(1)).SetInteger(99, false);
    ASSERT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Expected this DynamicStructure to be NilType or ArrayType.",
              reports.Messages()[0]);
    EXPECT_EQ("mvExternalError: Expected this DynamicStructure to be an ArrayType.\n", reports.Messages()[1]);
    EXPECT_EQ(3, number.GetInteger(false));
}

TEST(DynamicStructureArray, BadElementAccessReportsAndGivesNil)
{
    ReportRecorder reports;
    const DynamicStructure array = ArrayOf({1});
    // Index 1 is the first one past the end of a one-element array. Constant access reports this
    // and gives nil.
    EXPECT_TRUE(array.GetArrayValue(1).IsNil());
    EXPECT_TRUE(DynamicStructure(1).GetArrayValue(0).IsNil());
    DynamicStructure writable = ArrayOf({1});
    // Writable access past the end does not grow the array: the 3 is lost and the single element
    // stays 1.
    writable.GetArrayValue(5).SetInteger(3, false);
    ASSERT_EQ(3u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Expected index to be in bounds of array size.\n", reports.Messages()[0]);
    EXPECT_EQ("mvExternalError: Expected this DynamicStructure to be an ArrayType.\n", reports.Messages()[1]);
    EXPECT_EQ("mvExternalError: Expected index to be in bounds of array size.\n", reports.Messages()[2]);
    EXPECT_EQ(1u, writable.Size());
    EXPECT_EQ(1, writable.GetArrayValue(0).GetInteger(false));
}

TEST(DynamicStructureArray, IterationOverANonArrayRunsZeroTimes)
{
    DynamicStructure number(3);
    // Begin and end are equal for a value that is not an array, so a loop needs no type check
    // first.
    EXPECT_EQ(number.ArrayBegin(), number.ArrayEnd());
    const DynamicStructure& constNumber = number;
    EXPECT_EQ(constNumber.ArrayBegin(), constNumber.ArrayEnd());

    // Whatever a caller puts into the stand-in sequence stays out of every other value.
    number.GetArray().push_back(DynamicStructure(1));
    // A different value without an array still sees an empty sequence after the push above. One
    // shared sequence for all such values would show the pushed element here.
    EXPECT_TRUE(DynamicStructure("x").GetArray().empty());
    number.GetStructure()["leak"] = DynamicStructure(1);
    EXPECT_TRUE(DynamicStructure(2).GetStructure().empty());
    // Neither GetArray nor GetStructure turned the integer into a container.
    EXPECT_EQ(3, number.GetInteger(false));

    int visited = 0;
    const DynamicStructure array = ArrayOf({1, 2, 3});
    for (auto element = array.ArrayBegin(); element != array.ArrayEnd(); ++element)
    {
        visited += static_cast<int>(element->GetInteger(false));
    }
    // The sum 1 + 2 + 3 shows that each element was visited once.
    EXPECT_EQ(6, visited);
}

TEST(DynamicStructureMembers, MissingMemberIsTheSharedNil)
{
    // Three ways for a name to be missing: a structure without that member, an array and nil.
    // GetMember treats them alike.
    const std::vector<DynamicStructure> holders = {DynamicStructure{{"present", 1}}, ArrayOf({1}),
                                                   DynamicStructure()};
    for (const DynamicStructure& holder : holders)
    {
        const DynamicStructure& missing = holder.GetMember("missing");
        EXPECT_TRUE(missing.IsNil());
        EXPECT_EQ(0u, missing.Size());
        EXPECT_EQ(7, missing.GetIntegerWithDefault(7, false));
        // Compares addresses, not content: the result is a reference to the one shared nil, which
        // is why missing must be a reference and not a copy.
        EXPECT_EQ(&Moravel::Core::SharedNil(), &missing);
    }
    EXPECT_EQ(1, holders[0].GetMember("present").GetInteger(false));
}

TEST(DynamicStructureMembers, AddMemberKeepsTheFirstValueOfAName)
{
    ReportRecorder reports;
    DynamicStructure value;
    value.AddMember("x", 1);
    // The second add is reported and leaves the 1 in place. It returns the member already there,
    // so a caller writing through the result changes the old value.
    DynamicStructure& returned = value.AddMember("x", 2);
    ASSERT_EQ(1u, reports.Messages().size());
    EXPECT_EQ("mvExternalError: Expected not to find a member with name \"x\" already existing.",
              reports.Messages()[0]);
    EXPECT_EQ(1, value.GetMember("x").GetInteger(false));
    EXPECT_EQ(&returned, &value.GetMember("x"));
}

TEST(DynamicStructureMembers, SetMemberAndIndexInsertOrReplace)
{
    DynamicStructure value;
    value.SetMember("speed", 3);
    // SetMember replaces without a report and may change the type, here from integer to float.
    value.SetMember("speed", 4.5f);
    EXPECT_FLOAT_EQ(4.5f, value.GetMember("speed").GetFloat(false));

    DynamicStructure indexed;
    // Indexing alone is a write: it turns nil into a structure and inserts a nil member under that
    // name. For a mere look, GetMember leaves the value unchanged.
    indexed["x"];
    EXPECT_TRUE(indexed.IsStructure());
    EXPECT_EQ(1u, indexed.Size());
    EXPECT_TRUE(indexed.GetMember("x").IsNil());
    // GetMember gives nil for a nil member and for a missing one; HasMember tells the two apart.
    EXPECT_TRUE(indexed.HasMember("x"));

    // Removing the last member leaves an empty structure, not nil.
    indexed.RemoveMember("x");
    EXPECT_TRUE(indexed.IsStructure());
    EXPECT_EQ(0u, indexed.Size());
    EXPECT_FALSE(indexed.HasMember("x"));
    indexed.RemoveMember("never");
    EXPECT_TRUE(indexed.IsStructure());

    DynamicStructure nil;
    // Removing from nil changes nothing and does not create a structure, unlike indexing.
    nil.RemoveMember("x");
    EXPECT_TRUE(nil.IsNil());
    EXPECT_FALSE(nil.HasMember("x"));
}

TEST(DynamicStructureMembers, WrongTypeReportsAndLeavesTheValue)
{
    ReportRecorder reports;
    DynamicStructure number(5);
    EXPECT_FALSE(number.HasMember("a"));
    number.AddMember("a", 1);
    number.SetMember("a", 1);
    // The index on an integer reports but still returns something writable; the 2 written there
    // does not reach number.
    number["a"].SetInteger(2, false);
    number.RemoveMember("a");
    // Compared as a whole list, so one missing, extra or reordered report among the five calls
    // fails the test.
    const std::vector<std::string> expected = {
        "mvError: Expected this DynamicStructure to be a StructureType.\n",
        "mvExternalError: Expected this DynamicStructure to be NilType or StructureType.",
        "mvExternalError: Expected this DynamicStructure to be NilType or StructureType.",
        "Expected this DynamicStructure to be a StructureType.\n",
        "mvExternalError: Expected this DynamicStructure to be NilType or StructureType.",
    };
    EXPECT_EQ(expected, reports.Messages());
    EXPECT_EQ(5, number.GetInteger(false));
}

TEST(DynamicStructureMembers, MembersIterateInByteOrderOfTheirNames)
{
    DynamicStructure value;
    value.AddMember("b", 1);
    value.AddMember("a", 2);
    value.AddMember("B", 3);
    // The order follows byte values, not insertion or the alphabet: "B" is 0x42 and comes before
    // "a" at 0x61.
    EXPECT_EQ((std::vector<std::string>{"B", "a", "b"}), MemberNames(value));

    DynamicStructure bytes;
    // The first byte is 0xC3, or 195, and must sort after "z" at 122. Compared as signed
    // characters it would be negative and come before the letters.
    bytes["\xC3\xA9"] = 1;
    bytes["z"] = 2;
    bytes["ab"] = 3;
    bytes["a"] = 4;
    bytes[""] = 5;
    EXPECT_EQ((std::vector<std::string>{"", "a", "ab", "z", "\xC3\xA9"}), MemberNames(bytes));
}

// One row of the equality table. The results of == and != are stored apart because they are not
// always opposites: for NaN both are false.
struct EqualityCase
{
    const char* name;
    friend void PrintTo(const EqualityCase& test, std::ostream* out) { *out << test.name; }
    DynamicStructure left;
    DynamicStructure right;
    bool equal;
    bool unequal;
};

class DynamicStructureEquality : public ::testing::TestWithParam<EqualityCase>
{
};

TEST_P(DynamicStructureEquality, ComparesByTypeAndContent)
{
    const EqualityCase& test = GetParam();
    EXPECT_EQ(test.equal, test.left == test.right);
    EXPECT_EQ(test.unequal, test.left != test.right);
    // Swapping the sides must not change the answer, which catches a comparison that only looks at
    // the members of its left side.
    EXPECT_EQ(test.equal, test.right == test.left);
}

// Under the usual float rules NaN differs from everything, itself included. The table shows where
// DynamicStructure departs from that.
const float kQuietNaN = std::numeric_limits<float>::quiet_NaN();

// Types must match first, so 5 and 5.0 differ. Floats have a tolerance: 1.0 equals 1.000005 but
// not 1.001. Strings are built with a length of 3 so that the zero byte does not end them. Arrays
// look for an unequal element, and since NaN is not unequal to NaN, such arrays are equal. In the
// row with different names, looking up the left side's nil "a" on the right gives the nil of a
// missing member, and "b" matches, so values alone would wrongly call the two equal.
INSTANTIATE_TEST_SUITE_P(
    Table, DynamicStructureEquality,
    ::testing::Values(
        EqualityCase{"NilNil", DynamicStructure(), DynamicStructure(), true, false},
        EqualityCase{"IntegerAndFloatNeverEqual", DynamicStructure(5), DynamicStructure(5.0f), false, true},
        EqualityCase{"SameIntegers", DynamicStructure(int64{1} << 50), DynamicStructure(int64{1} << 50), true,
                     false},
        EqualityCase{"FloatsHalfEpsilonApart", DynamicStructure(1.0f), DynamicStructure(1.0f + 0.000005f),
                     true, false},
        EqualityCase{"FloatsFarApart", DynamicStructure(1.0f), DynamicStructure(1.001f), false, true},
        EqualityCase{"NaNIsNeitherEqualNorUnequal", DynamicStructure(kQuietNaN), DynamicStructure(kQuietNaN),
                     false, false},
        EqualityCase{"Booleans", DynamicStructure(true), DynamicStructure(false), false, true},
        EqualityCase{"StringsWithZeroBytes", DynamicStructure(std::string("a\0b", 3)),
                     DynamicStructure(std::string("a\0c", 3)), false, true},
        EqualityCase{"SameStrings", DynamicStructure("abc"), DynamicStructure("abc"), true, false},
        EqualityCase{"ArraysOfDifferentLength", ArrayOf({1}), ArrayOf({1, 2}), false, true},
        EqualityCase{"ArraysElementByElement", ArrayOf({1, "x"}), ArrayOf({1, "x"}), true, false},
        EqualityCase{"ArraysDifferingLate", ArrayOf({1, "x"}), ArrayOf({1, "y"}), false, true},
        EqualityCase{"ArraysOfNaNCompareElementsByInequality", ArrayOf({kQuietNaN}), ArrayOf({kQuietNaN}),
                     true, false},
        EqualityCase{"StructuresSameMembers", DynamicStructure{{"a", 1}, {"b", "c"}},
                     DynamicStructure{{"b", "c"}, {"a", 1}}, true, false},
        EqualityCase{"StructuresDifferentValue", DynamicStructure{{"a", 1}}, DynamicStructure{{"a", 2}},
                     false, true},
        EqualityCase{"StructuresSameCountDifferentNames",
                     DynamicStructure{{"a", DynamicStructure()}, {"b", 1}},
                     DynamicStructure{{"b", 1}, {"c", 2}}, false, true},
        EqualityCase{"StructuresDifferentCount", DynamicStructure{{"a", 1}},
                     DynamicStructure{{"a", 1}, {"b", 1}}, false, true}),
    [](const ::testing::TestParamInfo<EqualityCase>& info) { return std::string(info.param.name); });
