/*
 * Checks FormattedString, a printf-style text that owns its buffer. The cases build texts from a
 * format, then copy, assign and move them, comparing the characters and the buffer length each
 * time. That length counts the terminating zero, while an empty text has length 0 yet still gives
 * a readable pointer.
 */
#include "moravel/core/mv_formatted_string.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>

using Moravel::Core::FormattedString;

TEST(FormattedString, FormatsIntoBufferOfExactSize)
{
    const FormattedString text("%d-%s", 7, "x");
    EXPECT_STREQ("7-x", text.CString());
    // Three characters and the terminating zero make 4.
    EXPECT_EQ(4u, text.GetBufferLength());
}

TEST(FormattedString, DefaultIsEmptyText)
{
    const FormattedString text;
    ASSERT_NE(nullptr, text.CString());
    EXPECT_STREQ("", text.CString());
    EXPECT_EQ(0u, text.GetBufferLength());
}

TEST(FormattedString, LongTextIsNotCut)
{
    const std::string longText(9000, 'k');
    const FormattedString text("<%s>", longText.c_str());
    EXPECT_EQ("<" + longText + ">", std::string(text.CString()));
    // 9000 letters, two angle brackets and the terminating zero: 9003.
    EXPECT_EQ(9003u, text.GetBufferLength());
}

TEST(FormattedString, CopyKeepsBothTexts)
{
    const FormattedString source("%s and %d", "copied", 42);
    const FormattedString copy(source);
    EXPECT_STREQ("copied and 42", copy.CString());
    EXPECT_STREQ("copied and 42", source.CString());
    // Different addresses show that the copy has a buffer of its own; a shared one would tie the
    // two lifetimes together.
    EXPECT_NE(source.CString(), copy.CString());

    const FormattedString empty;
    const FormattedString emptyCopy(empty);
    EXPECT_STREQ("", emptyCopy.CString());
    EXPECT_EQ(0u, emptyCopy.GetBufferLength());
}

TEST(FormattedString, CopyAssignmentReplacesText)
{
    FormattedString longTarget("%s", "a rather long text");
    const FormattedString shortSource("%s", "short");
    longTarget = shortSource;
    EXPECT_STREQ("short", longTarget.CString());

    FormattedString shortTarget("%s", "ab");
    const FormattedString longSource("%s", "a much longer text than before");
    shortTarget = longSource;
    EXPECT_STREQ("a much longer text than before", shortTarget.CString());

    // Going through a reference makes this a self-assignment, which would lose the text if the old
    // buffer were released before the copy.
    const FormattedString& self = shortTarget;
    shortTarget = self;
    EXPECT_STREQ("a much longer text than before", shortTarget.CString());
}

TEST(FormattedString, CopyAssigningEmptyLeavesEmptyText)
{
    FormattedString target("%s", "something");
    const FormattedString empty;
    target = empty;
    EXPECT_STREQ("", target.CString());
    EXPECT_EQ(0u, target.GetBufferLength());
}

TEST(FormattedString, MoveLeavesSourceEmpty)
{
    FormattedString source("%d", 12345);
    FormattedString moved(std::move(source));
    EXPECT_STREQ("12345", moved.CString());
    EXPECT_STREQ("", source.CString());
    EXPECT_EQ(0u, source.GetBufferLength());

    FormattedString target("%s", "old");
    target = std::move(moved);
    EXPECT_STREQ("12345", target.CString());
    // The length moves along with the text: five digits and the terminating zero.
    EXPECT_EQ(6u, target.GetBufferLength());
    EXPECT_STREQ("", moved.CString());
}

TEST(FormattedString, RejectedFormatGivesEmptyText)
{
    // In the C locale a wide character outside ASCII cannot be converted, so
    // the C library reports an error instead of a length.
    const FormattedString text("%ls", L"\u00e9t\u00e9");
    ASSERT_NE(nullptr, text.CString());
    EXPECT_STREQ("", text.CString());
}

namespace
{
// The attribute lets the compiler check the arguments against the format, as it does for printf.
FormattedString FormatList(const char* format, ...) __attribute__((format(printf, 1, 2)));
FormattedString FormatList(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The text has to be formed before va_end, after which the list may no longer be read.
    FormattedString text(format, arguments);
    va_end(arguments);
    return text;
}
} // namespace

TEST(FormattedString, ArgumentListFormsSameText)
{
    // The width of 5 includes the point, so 3.14 is padded to 03.14; the whole text has 11
    // characters and a terminating zero.
    const FormattedString text = FormatList("%s=%05.2f", "value", 3.14159);
    EXPECT_STREQ("value=03.14", text.CString());
    EXPECT_EQ(12u, text.GetBufferLength());
}
