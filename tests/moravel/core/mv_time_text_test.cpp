/*
 * Checks how durations and calendar times are turned into text. Durations in milliseconds and a
 * hand-filled calendar time are compared with fixed strings. The stamps of the current time have
 * no fixed answer, so a helper builds the expected text itself from a clock reading that is known
 * to belong to the same second.
 */
#include "moravel/core/mv_time_text.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>

using Moravel::Core::FormatHoursMinutes;
using Moravel::Core::FormatLocalTime;
using Moravel::Core::FormatTime;
using Moravel::Core::GetDateStamp;
using Moravel::Core::GetDateTimeStamp;
using Moravel::Core::GetTimeStamp;
using Moravel::Core::String;
using Moravel::Core::uint32;

namespace
{

TEST(FormatTimeTest, ClockTexts)
{
    struct Case
    {
        uint32 milliseconds;
        const char* withMilliseconds;
        const char* withoutMilliseconds;
    };
    // Fractions are cut, not rounded, and the leading field changes shape at one minute and at one
    // hour: "0:59", "01:00", "1:00:00". For 3723004, one hour leaves 123004, two minutes leave
    // 3004, and that is 3 seconds and 4 milliseconds. The last row is the largest uint32.
    const Case cases[] = {
        {0, "0:00.000", "0:00"},
        {5, "0:00.005", "0:00"},
        {50, "0:00.050", "0:00"},
        {1234, "0:01.234", "0:01"},
        {5000, "0:05.000", "0:05"},
        {59999, "0:59.999", "0:59"},
        {60000, "01:00.000", "01:00"},
        {65123, "01:05.123", "01:05"},
        {599999, "09:59.999", "09:59"},
        {600000, "10:00.000", "10:00"},
        {754321, "12:34.321", "12:34"},
        {3599999, "59:59.999", "59:59"},
        {3600000, "1:00:00.000", "1:00:00"},
        {3660000, "1:01:00.000", "1:01:00"},
        {3723004, "1:02:03.004", "1:02:03"},
        {4210010, "1:10:10.010", "1:10:10"},
        {36000000, "10:00:00.000", "10:00:00"},
        {4294967295u, "1193:02:47.295", "1193:02:47"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.withMilliseconds, FormatTime(c.milliseconds, true)) << c.milliseconds;
        EXPECT_EQ(c.withoutMilliseconds, FormatTime(c.milliseconds, false)) << c.milliseconds;
    }
}

TEST(FormatHoursMinutesTest, Texts)
{
    struct Case
    {
        uint32 milliseconds;
        const char* expected;
    };
    // Minutes are not padded, and the hours appear only from one hour on. 36659999 is 10 hours
    // plus 659999 milliseconds, which holds 10 whole minutes; the remaining 59999 are dropped.
    const Case cases[] = {
        {0, "0m"},         {59999, "0m"},      {60000, "1m"},        {3599999, "59m"},
        {3600000, "1h0m"}, {5400000, "1h30m"}, {36659999, "10h10m"}, {4294967295u, "1193h2m"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, FormatHoursMinutes(c.milliseconds)) << c.milliseconds;
    }
}

TEST(FormatLocalTimeTest, ConversionLetters)
{
    // tm_year counts from 1900 and tm_mon from 0, so month 2 prints as "03". The fields left at
    // zero, such as the weekday, are not used by the formats below.
    struct tm time = {};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 7;
    time.tm_min = 8;
    time.tm_sec = 9;

    EXPECT_EQ("2024-03-05T07:08:09", FormatLocalTime(&time, "%FT%T"));
    EXPECT_EQ("070809", FormatLocalTime(&time, "%H%M%S"));
    EXPECT_EQ("20240305", FormatLocalTime(&time, "%Y%m%d"));
    EXPECT_EQ("at 07h", FormatLocalTime(&time, "at %Hh"));
    EXPECT_EQ("", FormatLocalTime(&time, ""));
    // A null time or a null format gives an empty text instead of being read.
    EXPECT_EQ("", FormatLocalTime(nullptr, "%F"));
    EXPECT_EQ("", FormatLocalTime(&time, nullptr));
}

std::time_t Now()
{
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

// Formats the current local time with strftime, taking the clock on both sides of the stamp so that a
// second boundary in between is noticed and the stamp taken again. The clock is the stamp's own:
// std::time reads a coarser clock that can still show the last second when the stamp shows the next.
void ExpectStampOfNow(const std::function<String()>& stamp, const char* format, std::size_t length)
{
    // A stamp taken across a second boundary is thrown away unchecked, as it could rightly show
    // either second. Five tries make repeated bad timing very unlikely.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const std::time_t before = Now();
        const String text = stamp();
        const std::time_t after = Now();
        if (before != after)
        {
            continue;
        }
        struct tm local;
        ASSERT_NE(nullptr, localtime_r(&before, &local));
        char expected[64];
        // strftime returns 0 when the text does not fit, and the buffer must not be read then.
        // ASSERT macros return from the function, which is why this helper is void.
        ASSERT_NE(0u, std::strftime(expected, sizeof(expected), format, &local));
        EXPECT_EQ(expected, text);
        EXPECT_EQ(length, text.size());
        return;
    }
    FAIL() << "the clock never held still for one stamp";
}

TEST(TimeStampTest, StampsOfTheCurrentLocalTime)
{
    // The lengths follow from the formats: 10 for the date, 1 for the T and 8 for the time make
    // 19. A fatal failure leaves only the helper, so the other stamps are still checked.
    ExpectStampOfNow(GetDateTimeStamp, "%Y-%m-%dT%H:%M:%S", 19);
    ExpectStampOfNow(GetTimeStamp, "%H%M%S", 6);
    ExpectStampOfNow(GetDateStamp, "%Y%m%d", 8);
}

} // namespace
