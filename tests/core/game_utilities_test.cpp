/*
 * Checks the helpers that read vectors and string lists out of parsed JSON, and the random hex
 * text. A report recorder made before the calls collects what they report, so the tests tell input
 * that is skipped quietly from input that is refused with a message. The messages pile up until
 * cleared.
 */
#include "core/game_utilities.h"
#include "moravel/core/mv_json_file.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using Moravel::Core::DynamicStructure;
using Moravel::Core::ParseJson;
using Moravel::Math::Vector3;
using VantorraTest::ReportRecorder;

namespace
{

TEST(GameUtilities, LoadVector3ConvertsTheFirstThreeElements)
{
    ReportRecorder reports;
    // The text "2" is converted to a number and the fourth element is ignored, both without a
    // report.
    EXPECT_EQ(Vector3(1, 2, 3.5f), Vantorra::LoadVector3(ParseJson(R"([1, "2", 3.5, 9])")));
    EXPECT_TRUE(reports.Messages().empty());

    for (const char* text : {"4", R"({"x": 1, "y": 2, "z": 3})"})
    {
        reports.Clear();
        EXPECT_EQ(Vector3(0, 0, 0), Vantorra::LoadVector3(ParseJson(text))) << text;
        EXPECT_EQ((std::vector<std::string>{"Expected an array for loading vector3 from DynamicStructure."}),
                  reports.Messages())
            << text;
    }

    reports.Clear();
    EXPECT_EQ(Vector3(1, 2, 0), Vantorra::LoadVector3(ParseJson("[1, 2]")));
    EXPECT_EQ(1u, reports.Messages().size()) << "the missing element is reported by the element access";
}

TEST(GameUtilities, LoadStringArrayAppendsTextsAndIgnoresOtherValues)
{
    ReportRecorder reports;
    std::vector<std::string> strings{"kept"};
    Vantorra::LoadStringArray(strings, ParseJson(R"([1, true, "tnt"])"));
    EXPECT_EQ((std::vector<std::string>{"kept", "1", "true", "tnt"}), strings);
    Vantorra::LoadStringArray(strings, ParseJson(R"("not a list")"));
    Vantorra::LoadStringArray(strings, DynamicStructure());
    // Neither a lone text nor an empty structure is a list, so both add nothing and the count
    // stays at four.
    EXPECT_EQ(4u, strings.size());
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(GameUtilities, RandomHexStringsAreLowerCaseHexDigits)
{
    std::set<std::string> seen;
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const std::string text = Vantorra::RandomHexString(16);
        // The argument counts bytes, each written as two digits: 16 give 32 digits, or 128 bits.
        ASSERT_EQ(32u, text.size());
        EXPECT_EQ(std::string::npos, text.find_first_not_of("0123456789abcdef")) << text;
        seen.insert(text);
    }
    EXPECT_EQ(4u, seen.size()) << "128 random bits do not repeat";
    EXPECT_TRUE(Vantorra::RandomHexString(0).empty());
}

} // namespace
