/*
 * Turns millisecond counts and the system clock into text. Durations are split by integer
 * division, so partial units are cut off, not rounded. The stamp functions differ only in their
 * format and pass through FormatCurrentLocalTime to FormatLocalTime, which does the writing.
 */
#include "moravel/core/mv_time_text.h"

#include "moravel/core/mv_string_conversion.h"

#include <chrono>
#include <iomanip>
#include <locale>
#include <sstream>

namespace Moravel
{
namespace Core
{
namespace
{

const uint32 kMillisecondsPerHour = 3600000;
const uint32 kMillisecondsPerMinute = 60000;

// Two digits for values below 100, as the clock fields need.
String TwoDigits(uint32 value)
{
    return (value < 10) ? "0" + ToString(value) : ToString(value);
}

String FormatCurrentLocalTime(const char* format)
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // The reentrant form keeps stamps taken on two threads from sharing the C library's buffer.
    struct tm localTime;
    // On failure localTime holds nothing usable, so it must not reach the formatter.
    if (nullptr == localtime_r(&now, &localTime))
    {
        return String();
    }
    return FormatLocalTime(&localTime, format);
}

} // namespace

// For 3725042 the hours are 1 and the remainder 125042, which gives 2 minutes, 5 seconds and a
// fraction of 42: "1:02:05.042". The same remainder alone gives "02:05.042".
String FormatTime(uint32 milliseconds, bool showMilliseconds)
{
    const uint32 hours = milliseconds / kMillisecondsPerHour;
    const uint32 remainder = milliseconds % kMillisecondsPerHour;
    const uint32 minutes = remainder / kMillisecondsPerMinute;
    const uint32 seconds = (remainder % kMillisecondsPerMinute) / 1000;
    // An hour is a whole number of seconds, so the remainder has the same milliseconds as the full
    // value.
    const uint32 fraction = remainder % 1000;

    String text;
    if (hours > 0)
    {
        text += ToString(hours) + ":" + TwoDigits(minutes) + ":";
    }
    else if (0 == minutes)
    {
        text += "0:";
    }
    else
    {
        text += TwoDigits(minutes) + ":";
    }

    text += TwoDigits(seconds);

    if (showMilliseconds)
    {
        text += ".";
        // The fraction needs three digits, or 42 ms would read as ".42".
        if (fraction < 10)
        {
            text += "00";
        }
        else if (fraction < 100)
        {
            text += "0";
        }
        text += ToString(fraction);
    }
    return text;
}

// Minutes are not padded and seconds are dropped: 3900000 gives "1h5m" and 59999 gives "0m".
String FormatHoursMinutes(uint32 milliseconds)
{
    const uint32 hours = milliseconds / kMillisecondsPerHour;
    const uint32 minutes = (milliseconds % kMillisecondsPerHour) / kMillisecondsPerMinute;

    String text;
    if (milliseconds >= kMillisecondsPerHour)
    {
        text += ToString(hours) + "h";
    }
    return text + ToString(minutes) + "m";
}

String GetDateTimeStamp()
{
    return FormatCurrentLocalTime("%FT%T");
}
String GetTimeStamp()
{
    // Each field has a fixed width with leading zeros, so stamps of one day sort as text in time
    // order.
    return FormatCurrentLocalTime("%H%M%S");
}
String GetDateStamp()
{
    return FormatCurrentLocalTime("%Y%m%d");
}

String FormatLocalTime(const struct tm* time, const char* format)
{
    if (nullptr == time || nullptr == format)
    {
        return String();
    }
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << std::put_time(time, format);
    return stream.str();
}

} // namespace Core
} // namespace Moravel
