#pragma once

// Texts of durations (unsigned milliseconds) and of the current local time.

#include "moravel/core/mv_types.h"

#include <ctime>

namespace Moravel
{
namespace Core
{

// Clock-style [H:]MM:SS with an optional .mmm; below one minute the minutes are the single digit "0".
String FormatTime(uint32 milliseconds, bool showMilliseconds);

// '<hours>h<minutes>m', the hours only from one hour on: '0m', '1h0m', '1h30m'.
String FormatHoursMinutes(uint32 milliseconds);

// The current local time as "%FT%T", "%H%M%S" and "%Y%m%d". An unrepresentable clock gives the empty text.
String GetDateTimeStamp();
String GetTimeStamp();
String GetDateStamp();

// Writes the broken-down time with strftime conversion letters in the classic locale; null gives "".
String FormatLocalTime(const struct tm* time, const char* format);

} // namespace Core
} // namespace Moravel
