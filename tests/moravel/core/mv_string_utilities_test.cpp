/*
 * Runs the string helpers over tables of input and expected text. The trimming and case helpers
 * are called in two forms: on a const string, which gives back a new one, and on a mutable string,
 * which is changed in place. The splitting and replacing tests also keep a ReportRecorder alive
 * around their calls, so they check what was reported as well as what was returned. Valid input
 * must report nothing, while bad parameters must be reported and still give a result.
 */
#include "moravel/core/mv_string_utilities.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

using Moravel::Core::ConvertLatin1ToUtf8;
using Moravel::Core::ReplaceAll;
using Moravel::Core::ReplaceFirst;
using Moravel::Core::SeparateString;
using Moravel::Core::StartsWith;
using Moravel::Core::String;
using Moravel::Core::ToLower;
using Moravel::Core::ToUpper;
using Moravel::Core::TrimLeadingWhitespace;
using Moravel::Core::TrimTrailingWhitespace;
using Moravel::Core::TrimWhitespace;
using VantorraTest::ReportRecorder;

namespace
{

using Pieces = std::vector<String>;
using Messages = std::vector<std::string>;

// The recorded reports are compared with these texts character for character, so any change of
// wording or spelling must be made on both sides.
const char* const kEmptySeparatorMessage = "Invalid Parameter: The token string cannot be empty.";
const char* const kEmptyTokenMessage = "Invalid Paramenter: The token string is empty.";
const char* const kIdenticalMessage = "Invalid Paramenter: The replacement string is identical to token.";

struct TrimCase
{
    String input;
    String leading;
    String trailing;
    String both;
};

// Rows with a zero byte give their length, since a plain literal would be cut at the first zero: "
// a\0b " holds 5 bytes. A hex escape takes in all hex digits that follow it, so a new row with a
// letter from a to f right after an escape needs a split literal.
const TrimCase kTrimCases[] = {
    {"\t a b \r\n", "a b \r\n", "\t a b", "a b"},
    {"   ", "", "", ""},
    {"", "", "", ""},
    {"x", "x", "x", "x"},
    {"\v\fx\v\f", "x\v\f", "\v\fx", "x"},
    // 0xA0 (the Latin-1 no-break space) is not whitespace.
    {"\xA0 a \xA0", "\xA0 a \xA0", "\xA0 a \xA0", "\xA0 a \xA0"},
    {" \xA0", "\xA0", " \xA0", "\xA0"},
    // A zero byte is an ordinary byte, not an end of text.
    {String(" a\0b ", 5), String("a\0b ", 4), String(" a\0b", 4), String("a\0b", 3)},
};

TEST(StringTrimTest, ConstantFormsReturnTrimmedCopies)
{
    for (const TrimCase& c : kTrimCases)
    {
        // The const argument selects the copying form, and c.input stays apart as the reference
        // for the last check.
        const String input = c.input;
        EXPECT_EQ(c.leading, TrimLeadingWhitespace(input));
        EXPECT_EQ(c.trailing, TrimTrailingWhitespace(input));
        EXPECT_EQ(c.both, TrimWhitespace(input));
        EXPECT_EQ(c.input, input) << "the constant form must leave its argument alone";
    }
}

TEST(StringTrimTest, MutableFormsChangeInPlaceAndReturnTheSameText)
{
    for (const TrimCase& c : kTrimCases)
    {
        // Each call needs its own copy, because the first would otherwise hand already trimmed
        // text to the next.
        String leading = c.input;
        String trailing = c.input;
        String both = c.input;
        // Equal addresses prove that the result is the argument itself. The calls inside these
        // three checks also do the trimming whose text is compared below.
        EXPECT_EQ(&leading, &TrimLeadingWhitespace(leading));
        EXPECT_EQ(&trailing, &TrimTrailingWhitespace(trailing));
        EXPECT_EQ(&both, &TrimWhitespace(both));
        EXPECT_EQ(c.leading, leading);
        EXPECT_EQ(c.trailing, trailing);
        EXPECT_EQ(c.both, both);
    }
}

TEST(StringCaseTest, OnlyAsciiLettersChange)
{
    struct Case
    {
        String input;
        String lower;
        String upper;
    };
    // An off-by-one range bound would show in the third row: lowering '@' (0x40) by adding 0x20
    // would give '`' (0x60), and '[' would become '{' in the same way.
    const Case cases[] = {
        {"Hello, World 42!", "hello, world 42!", "HELLO, WORLD 42!"},
        {"", "", ""},
        {"@[`{", "@[`{", "@[`{"}, // the neighbours of the letter ranges
        // UTF-8 "Ærø é" and Latin-1 bytes pass unchanged; only the ASCII letters change.
        {"\xC3\x86r\xC3\xB8 \xC3\xA9", "\xC3\x86r\xC3\xB8 \xC3\xA9", "\xC3\x86R\xC3\xB8 \xC3\xA9"},
        {"\xC9t\xE9", "\xC9t\xE9", "\xC9T\xE9"},
    };
    for (const Case& c : cases)
    {
        const String input = c.input;
        EXPECT_EQ(c.lower, ToLower(input));
        EXPECT_EQ(c.upper, ToUpper(input));
        EXPECT_EQ(c.input, input);

        String lower = c.input;
        String upper = c.input;
        EXPECT_EQ(&lower, &ToLower(lower));
        EXPECT_EQ(&upper, &ToUpper(upper));
        EXPECT_EQ(c.lower, lower);
        EXPECT_EQ(c.upper, upper);
    }
}

TEST(StringStartsWithTest, Cases)
{
    struct Case
    {
        const char* text;
        const char* prefix;
        bool expected;
    };
    // An empty prefix matches every text, even an empty one. A prefix longer than the text fails,
    // a match further in does not count, and case matters.
    const Case cases[] = {
        {"abc", "", true},   {"", "", true},       {"", "a", false},     {"xabc", "abc", false},
        {"abc", "ab", true}, {"abc", "abc", true}, {"ab", "abc", false}, {"Abc", "a", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, StartsWith(c.text, c.prefix)) << '"' << c.text << "\", \"" << c.prefix << '"';
    }
}

TEST(SeparateStringTest, Cases)
{
    struct Case
    {
        String text;
        String token;
        Pieces expected;
    };
    // Matches are taken from left to right without overlap: in "a-b--c---d" the second match uses
    // the first two of the three dashes, which leaves "-d". A last piece that is empty is dropped,
    // so "" gives no pieces and "," gives one.
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a", ",", {"", "a"}},
        {"a,b,", ",", {"a", "b"}},
        {"a,b,,", ",", {"a", "b", ""}}, // only the one last empty piece goes
        {"", ",", {}},
        {",", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a--b", "--", {"a", "b"}},
        {"a-b--c---d", "--", {"a-b", "c", "-d"}},
        {"aaaa", "aa", {"", ""}}, // two whole matches and an empty tail, which is dropped
        {"key = value", " = ", {"key", "value"}},
    };
    // Must exist before the first call, so that the check after the loop covers every row.
    ReportRecorder reports;
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, SeparateString(c.text, c.token))
            << '"' << c.text << "\" at \"" << c.token << '"';
    }
    EXPECT_TRUE(reports.Messages().empty());
}

// With no token to split at, the text is the only piece. For an empty text that piece is empty and
// last, so the result has no pieces at all, yet the report is still made.
TEST(SeparateStringTest, EmptyTokenIsReportedAndGivesTheTextWhole)
{
    ReportRecorder reports;
    EXPECT_EQ(Pieces{"a,b"}, SeparateString("a,b", ""));
    EXPECT_EQ(Pieces{}, SeparateString("", ""));
    // The parentheses choose the vector constructor that takes a count: two copies of the message,
    // one for each call.
    EXPECT_EQ(Messages(2, kEmptySeparatorMessage), reports.Messages());
}

struct ReplaceCase
{
    String text;
    String token;
    String replacement;
    String expected;
};

TEST(ReplaceTest, ReplaceFirst)
{
    // Only the leftmost match changes, a missing token leaves the text as it was, and an empty
    // replacement deletes the match.
    const ReplaceCase cases[] = {
        {"abcabc", "bc", "X", "aXabc"},
        {"abcabc", "zz", "X", "abcabc"},
        {"", "a", "b", ""},
        {"aaa", "a", "", "aa"},
        {"path/to/file", "/", "\\", "path\\to/file"},
        {"end", "end", "start", "start"},
    };
    ReportRecorder reports;
    for (const ReplaceCase& c : cases)
    {
        EXPECT_EQ(c.expected, ReplaceFirst(c.text, c.token, c.replacement))
            << '"' << c.text << "\": \"" << c.token << "\" -> \"" << c.replacement << '"';
    }
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(ReplaceTest, ReplaceAll)
{
    // The search goes on behind the inserted text. In "aaa" each of the three letters becomes "aa"
    // once, giving six, where searching the new text again would never end. "aaaa" holds two
    // separate matches of "aa", hence "bb".
    const ReplaceCase cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, // inserted text is never searched again
        {"abcabc", "bc", "", "aa"},   {"abcabc", "bc", "X", "aXaX"},
        {"", "a", "b", ""},           {"none here", "zz", "X", "none here"},
        {"aaaa", "aa", "b", "bb"},    {"x.y.z", ".", "::", "x::y::z"},
        {"abab", "ab", "ba", "baba"},
    };
    ReportRecorder reports;
    for (const ReplaceCase& c : cases)
    {
        EXPECT_EQ(c.expected, ReplaceAll(c.text, c.token, c.replacement))
            << '"' << c.text << "\": \"" << c.token << "\" -> \"" << c.replacement << '"';
    }
    EXPECT_TRUE(reports.Messages().empty());
}

// The empty token is tested before the identical replacement, and neither report stops the call.
// The two functions differ on an empty token: ReplaceFirst inserts the replacement at the front,
// ReplaceAll returns the text unchanged.
TEST(ReplaceTest, BadParametersAreReportedInOrderAndTheCallGoesOn)
{
    ReportRecorder reports;

    EXPECT_EQ("Xabc", ReplaceFirst("abc", "", "X"));
    EXPECT_EQ(Messages{kEmptyTokenMessage}, reports.Messages());
    // Clears the recorder, so the next comparison sees the messages of its own call alone.
    reports.Forget();

    EXPECT_EQ("abc", ReplaceFirst("abc", "", ""));
    // Two empty strings break both rules at once, so both messages come. The extra parentheses
    // keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ((Messages{kEmptyTokenMessage, kIdenticalMessage}), reports.Messages());
    reports.Forget();

    EXPECT_EQ("abcb", ReplaceFirst("abcb", "b", "b"));
    EXPECT_EQ(Messages{kIdenticalMessage}, reports.Messages());
    reports.Forget();

    EXPECT_EQ("abc", ReplaceAll("abc", "", "X"));
    EXPECT_EQ(Messages{kEmptyTokenMessage}, reports.Messages());
    reports.Forget();

    EXPECT_EQ("abc", ReplaceAll("abc", "", ""));
    EXPECT_EQ((Messages{kEmptyTokenMessage, kIdenticalMessage}), reports.Messages());
    reports.Forget();

    EXPECT_EQ("bbb", ReplaceAll("bbb", "b", "b"));
    EXPECT_EQ(Messages{kIdenticalMessage}, reports.Messages());
}

TEST(ConvertLatin1ToUtf8Test, Cases)
{
    struct Case
    {
        String input;
        String expected;
    };
    // Bytes up to 0x7F stay single. Higher ones become two bytes, 0xC0 plus the top two bits and
    // 0x80 plus the low six: 0xE9 has top bits 3 and low bits 0x29, giving C3 A9. The lead byte
    // changes from C2 to C3 between 0xBF and 0xC0.
    const Case cases[] = {
        {"\x41\xFF", "\x41\xC3\xBF"},
        {"caf\xE9", "caf\xC3\xA9"},
        {"\x80\xBF\xC0", "\xC2\x80\xC2\xBF\xC3\x80"},
        {"plain ascii\x7F", "plain ascii\x7F"},
        {"", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, ConvertLatin1ToUtf8(c.input));
    }
}

} // namespace
