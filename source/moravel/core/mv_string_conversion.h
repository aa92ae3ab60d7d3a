#pragma once

// Conversion of values to text and of text to values through text streams in the classic "C" locale,
// so a full stop is always the decimal point and no digit grouping appears.

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_types.h"

#include <locale>
#include <sstream>
#include <type_traits>

namespace Moravel
{
namespace Core
{

// The text a default-formatted output stream writes for the value. Character texts are copied as they are;
// a null character pointer gives the empty text.
template <typename T> String ToString(const T& value)
{
    if constexpr (std::is_convertible<const T&, const char*>::value)
    {
        const char* text = value;
        return (nullptr == text) ? String() : String(text);
    }
    else
    {
        std::ostringstream stream;
        stream.imbue(std::locale::classic());
        stream << value;
        return stream.str();
    }
}

// A precision of 0 or more gives fixed notation with that many decimals; a negative precision keeps the
// stream's default notation (six significant digits at most).
String ToString(float value, int precision);

// Reads one leading value of type T: leading whitespace is skipped, trailing text ignored, text without a
// number gives 0 and a number beyond the range of T gives the nearest limit of T.
template <typename T> T FromString(const String& input)
{
    if (input.empty())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "Invalid value for parameter: input, expected valid, non-empty, string.");
    }

    std::istringstream stream(input);
    stream.imbue(std::locale::classic());
    T value{};
    stream >> value;
    return value;
}

} // namespace Core
} // namespace Moravel
