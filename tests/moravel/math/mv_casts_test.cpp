/*
 * Runs numeric conversions through RangedCast and UnsignedCast and checks both the value that
 * comes back and the error text that is reported. The first two tests hand a table of rows to
 * RunCases, which records the reports of one row at a time and compares them with the single
 * message belonging to that table. Values are checked even where a report is due, because a cast
 * that reports still returns a converted result. The last test uses the global throw-on-error mode
 * instead, where the same report arrives as an exception.
 */
#include "support/report_recorder.h"
#include "moravel/math/mv_casts.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using VantorraTest::ReportRecorder;
using Moravel::Core::RangedCast;
using Moravel::Core::UnsignedCast;

namespace
{

const char* const kOutsideRange = "mvCastingError: Value is outside the range of the following cast.";
const char* const kNegativeToUnsigned =
    "mvCastingError: Signed value is less than 0 going to unsigned-value.";

// One conversion, widened to long double so every integer result of up to 64 bits compares exactly.
struct CastCase
{
    const char* name;
    // Hides the source and target types, so conversions between different types fit one table. The
    // cast runs when this is called, not when the table is built, so its report falls within the
    // life of the row's recorder.
    std::function<long double()> convert;
    // A NaN here means that the result must be NaN too.
    long double expected;
    bool reports;
};

void RunCases(const std::vector<CastCase>& cases, const char* message)
{
    for (const CastCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so a message left by one conversion cannot be counted against
        // the next.
        ReportRecorder recorder;
        const long double result = c.convert();
        // NaN is unequal even to itself, so an ordinary comparison would fail on a correct result.
        if (std::isnan(c.expected))
        {
            EXPECT_TRUE(std::isnan(result));
        }
        else
        {
            EXPECT_EQ(c.expected, result);
        }
        // Compares the whole list: a reporting row needs exactly one message, so a cast that
        // reported twice would fail as well.
        EXPECT_EQ(c.reports ? std::vector<std::string>({message}) : std::vector<std::string>(),
                  recorder.Messages());
    }
}

constexpr long double kUint64Max = 18446744073709551615.0L;
const float kInfinity = std::numeric_limits<float>::infinity();

} // namespace

// Integers that do not fit keep their low bits: 70000 - 65536 = 4464, and -129 + 256 = 127.
// Floating values that do not fit an integer clamp to its nearest limit instead, and NaN becomes
// 0. The range is judged before the fraction is dropped, so 255.5 to a byte and -0.5 to unsigned
// both report although their truncated values would fit.
TEST(RangedCast, ReportsValuesOutsideTheTargetRangeAndConvertsAnyway)
{
    RunCases(
        {
            {"65535 fits 16 bits", [] { return RangedCast<uint16_t>(65535); }, 65535.0L, false},
            {"65536 does not fit 16 bits and wraps", [] { return RangedCast<uint16_t>(65536); }, 0.0L, true},
            {"a list count going to 16 bits", [] { return RangedCast<uint16_t>(size_t{70000}); }, 4464.0L,
             true},
            {"-1 to a byte", [] { return RangedCast<uint8_t>(-1); }, 255.0L, true},
            {"255 to a byte", [] { return RangedCast<uint8_t>(255u); }, 255.0L, false},
            {"a 64-bit hash to 32 bits", [] { return RangedCast<uint32_t>(uint64_t{4294967296}); }, 0.0L,
             true},
            {"lowest signed byte", [] { return RangedCast<int8_t>(-128); }, -128.0L, false},
            {"below the lowest signed byte", [] { return RangedCast<int8_t>(-129); }, 127.0L, true},
            {"unsigned max to signed", [] { return RangedCast<int32_t>(uint32_t{4294967295u}); }, -1.0L,
             true},
            {"negative to unsigned 64", [] { return RangedCast<uint64_t>(int64_t{-1}); }, kUint64Max, true},
            {"unsigned 64 max to signed 64",
             [] { return RangedCast<int64_t>(std::numeric_limits<uint64_t>::max()); }, -1.0L, true},
            {"widening never reports", [] { return RangedCast<int64_t>(int8_t{-5}); }, -5.0L, false},
            {"integer to float", [] { return RangedCast<float>(std::numeric_limits<int64_t>::max()); },
             9223372036854775808.0L, false},
            {"fraction truncates", [] { return RangedCast<int>(3.7); }, 3.0L, false},
            {"just above a byte", [] { return RangedCast<uint8_t>(255.5f); }, 255.0L, true},
            {"negative fraction to unsigned", [] { return RangedCast<uint32_t>(-0.5); }, 0.0L, true},
            {"huge float clamps to int max", [] { return RangedCast<int>(1e20f); }, 2147483647.0L, true},
            {"huge negative float clamps to int min", [] { return RangedCast<int>(-1e20f); }, -2147483648.0L,
             true},
            {"2^63 as float clamps to int64 max", [] { return RangedCast<int64_t>(9.2233720e18f); },
             9223372036854775807.0L, true},
            {"NaN to integer gives 0", [] { return RangedCast<int>(std::nanf("")); }, 0.0L, true},
            {"double beyond float", [] { return RangedCast<float>(1e300); },
             static_cast<long double>(kInfinity), true},
            {"double below float", [] { return RangedCast<float>(-1e300); },
             static_cast<long double>(-kInfinity), true},
            {"infinity is a float value",
             [] { return RangedCast<float>(std::numeric_limits<double>::infinity()); },
             static_cast<long double>(kInfinity), false},
            {"NaN stays NaN between floating types", [] { return RangedCast<float>(std::nan("")); },
             std::numeric_limits<long double>::quiet_NaN(), false},
            {"float to double", [] { return RangedCast<double>(1.5f); }, 1.5L, false},
        },
        kOutsideRange);
}

// Only the sign is judged. 300 to a byte silently keeps its low bits, 300 - 256 = 44, and 1e20
// silently clamps to 4294967295, while -0.5 reports even though it truncates to 0.
TEST(UnsignedCast, ReportsNegativeValuesOnly)
{
    RunCases(
        {
            {"-1 wraps to the 32-bit maximum", [] { return UnsignedCast<uint32_t>(-1); }, 4294967295.0L,
             true},
            {"0 is fine", [] { return UnsignedCast<uint32_t>(0); }, 0.0L, false},
            {"the upper bound is not checked", [] { return UnsignedCast<uint8_t>(300); }, 44.0L, false},
            {"lowest 64-bit to unsigned",
             [] { return UnsignedCast<uint64_t>(std::numeric_limits<int64_t>::min()); },
             9223372036854775808.0L, true},
            {"unsigned source passes through", [] { return UnsignedCast<uint16_t>(uint8_t{200}); }, 200.0L,
             false},
            {"positive float truncates", [] { return UnsignedCast<uint32_t>(2.75); }, 2.0L, false},
            {"negative float reports and gives 0", [] { return UnsignedCast<uint16_t>(-1.5f); }, 0.0L, true},
            {"minus a half is still negative", [] { return UnsignedCast<uint16_t>(-0.5); }, 0.0L, true},
            {"huge float clamps without a report", [] { return UnsignedCast<uint32_t>(1e20f); },
             4294967295.0L, false},
            {"NaN gives 0 without a report", [] { return UnsignedCast<uint8_t>(std::nanf("")); }, 0.0L,
             false},
        },
        kNegativeToUnsigned);
}

TEST(Casts, ThrowInThrowOnErrorMode)
{
    // The mode is global and outlives this test, so its former state is kept for the end.
    const bool wasThrowing = Moravel::Core::Error::IsThrowOnErrorEnabled();
    Moravel::Core::Error::EnableThrowOnError();
    // Caught by hand because the text of the exception is checked, not just its type.
    try
    {
        RangedCast<uint16_t>(65536);
        // Reached only when the cast returns instead of throwing.
        ADD_FAILURE() << "expected the cast to throw";
    }
    catch (const mvImplementation::ExceptionalErrorHandler::ErroredException& exception)
    {
        EXPECT_STREQ(kOutsideRange, exception.what());
    }
    EXPECT_THROW(UnsignedCast<uint32_t>(-1), mvImplementation::ExceptionalErrorHandler::ErroredException);
    EXPECT_NO_THROW(RangedCast<uint8_t>(200));
    // Switched off again only if it was off before; otherwise later tests would run in a different
    // mode.
    if (!wasThrowing)
    {
        Moravel::Core::Error::DisableThrowOnError();
    }
}
