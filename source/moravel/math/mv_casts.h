#pragma once

// Range-guarded numeric conversions. Both report a value that does not fit and then convert anyway, so a
// caller that survives the report carries on with the converted value. A floating value out of an integer
// type's range is clamped to that range (NaN gives 0): converting it directly is undefined behaviour.

#include "moravel/core/mv_error_report.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace Moravel
{
namespace Core
{
namespace Implementation
{

template <typename To, typename From> bool IsBelowRange(From value)
{
    if constexpr (std::is_floating_point_v<From>)
    {
        // NaN and infinities are not measured against a floating target's finite range.
        if constexpr (std::is_floating_point_v<To>)
        {
            if (!std::isfinite(value))
            {
                return false;
            }
        }
        return static_cast<long double>(value) < static_cast<long double>(std::numeric_limits<To>::lowest());
    }
    else if constexpr (std::is_signed_v<From> && std::is_integral_v<To>)
    {
        if constexpr (std::is_unsigned_v<To>)
        {
            return value < 0;
        }
        else if constexpr (std::numeric_limits<From>::lowest() < std::numeric_limits<To>::lowest())
        {
            return static_cast<std::intmax_t>(value) <
                   static_cast<std::intmax_t>(std::numeric_limits<To>::lowest());
        }
    }
    return false;
}

template <typename To, typename From> bool IsAboveRange(From value)
{
    if constexpr (std::is_floating_point_v<From>)
    {
        if constexpr (std::is_floating_point_v<To>)
        {
            if (!std::isfinite(value))
            {
                return false;
            }
        }
        return static_cast<long double>(value) > static_cast<long double>(std::numeric_limits<To>::max());
    }
    else if constexpr (std::is_integral_v<To>)
    {
        constexpr auto fromMax = static_cast<std::uintmax_t>(std::numeric_limits<From>::max());
        constexpr auto toMax = static_cast<std::uintmax_t>(std::numeric_limits<To>::max());
        if constexpr (fromMax > toMax)
        {
            if constexpr (std::is_signed_v<From>)
            {
                if (value < 0)
                {
                    return false;
                }
            }
            return static_cast<std::uintmax_t>(value) > toMax;
        }
    }
    return false;
}

// The ordinary conversion, except that a floating value going to an integer type is kept defined: NaN
// becomes 0 and a value beyond either end becomes that end.
template <typename To, typename From> To ConvertValue(From value)
{
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>)
    {
        if (std::isnan(value))
        {
            return To(0);
        }
        if (IsBelowRange<To>(value))
        {
            return std::numeric_limits<To>::lowest();
        }
        if (IsAboveRange<To>(value))
        {
            return std::numeric_limits<To>::max();
        }
    }
    return static_cast<To>(value);
}

} // namespace Implementation

// Converts value to To, reporting when it lies below To's lowest or above its largest value.
template <typename To, typename From> To RangedCast(const From& value)
{
    static_assert(std::is_arithmetic_v<To> && std::is_arithmetic_v<From>, "RangedCast converts numbers only");

    bool outside = Implementation::IsBelowRange<To>(value) || Implementation::IsAboveRange<To>(value);
    if constexpr (std::is_floating_point_v<From> && std::is_integral_v<To>)
    {
        outside = outside || std::isnan(value);
    }
    if (outside)
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvCastingError: Value is outside the range of the following cast.");
    }
    return Implementation::ConvertValue<To>(value);
}

// Converts a signed or floating value to an unsigned integer type, reporting a value below 0. The upper bound
// is not checked: an integer too large for To wraps as the ordinary conversion does.
template <typename To, typename From> To UnsignedCast(const From& value)
{
    static_assert(std::is_integral_v<To> && std::is_unsigned_v<To>,
                  "UnsignedCast converts to unsigned integers");
    static_assert(std::is_arithmetic_v<From>, "UnsignedCast converts numbers only");

    if constexpr (std::is_signed_v<From>)
    {
        if (value < 0)
        {
            Error::ReportError(__FILE__, __LINE__,
                               "mvCastingError: Signed value is less than 0 going to unsigned-value.");
        }
    }
    return Implementation::ConvertValue<To>(value);
}

} // namespace Core
} // namespace Moravel
