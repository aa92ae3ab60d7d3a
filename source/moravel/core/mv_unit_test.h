#pragma once

// The program's built-in unit tests. A test case is an object of a class
// derived from TestCaseInterface; constructing it (normally as a static
// object) registers it. "vantorra --test" runs every registered test and
// writes one line per test to standard output and to the results file.
// Checks record failures in the running test's failure text and never stop
// the test body.

#include "moravel/core/mv_noncopyable.h"
#include "moravel/core/mv_types.h"

#include <cstdarg>
#include <cstddef>
#include <functional>
#include <sstream>
#include <string>

namespace Moravel
{
namespace Core
{
namespace UnitTest
{

class TestCaseInterface : public Noncopyable
{
public:
    explicit TestCaseInterface(const std::string& name);
    virtual ~TestCaseInterface() = 0;

    // Runs the test once from clean counters and prints its result line.
    bool RunTest();

    const std::string& GetName() const { return mName; }
    int32 GetExpectationCount() const { return mExpectationCount; }
    int32 GetFailureCount() const { return mFailureCount; }

protected:
    virtual bool Run() = 0;
    virtual void OnFinished(bool passed);

    bool ExpectEqual(float value, float expected, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    bool ExpectEqual(double value, double expected, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    bool ExpectNotEqual(float value, float other, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    bool ExpectNotEqual(double value, double other, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    bool ExpectNear(float value, float expected, float tolerance, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    bool ExpectNear(double value, double expected, double tolerance, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    // Any other type compared with ==.
    template <typename Type>
    bool ExpectEqual(const Type& value, const Type& expected, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    bool ExpectArrayEqual(std::size_t count, const float* values, const float* expected, const char* format,
                          ...) __attribute__((format(printf, 5, 6)));
    bool ExpectArrayEqual(std::size_t count, const double* values, const double* expected, const char* format,
                          ...) __attribute__((format(printf, 5, 6)));
    bool ExpectArrayNear(std::size_t count, const float* values, const float* expected, float tolerance,
                         const char* format, ...) __attribute__((format(printf, 6, 7)));
    bool ExpectArrayNear(std::size_t count, const double* values, const double* expected, double tolerance,
                         const char* format, ...) __attribute__((format(printf, 6, 7)));

    // Passes when calling the function reports an error.
    bool ExpectError(const std::function<void()>& function, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Counts an expectation without advancing the check number.
    bool FailIf(bool failed, const char* format, ...) __attribute__((format(printf, 3, 4)));

    void ReportFailure(const std::string& format, va_list arguments);
    template <typename Type>
    void ReportValueFailure(const Type& value, const Type& expected, const std::string& format,
                            va_list arguments);

    std::string mLabel;
    bool mEnabled;
    bool mWeak;

private:
    template <typename Type>
    bool CheckValue(bool failed, const Type& value, const Type& expected, const char* format,
                    va_list arguments);
    template <typename Type>
    bool CheckArray(std::size_t count, const Type* values, const Type* expected, Type tolerance,
                    const char* format, va_list arguments);

    std::string mName;
    std::string mFailureText;
    int32 mCheckNumber;
    int32 mExpectationCount;
    int32 mFailureCount;
    bool mPassed;
};

bool RunAllTests(const std::string& banner, const std::string& resultsPath);
// Runs only the tests whose name contains the filter; all when it is empty.
bool RunMatchingTests(const std::string& banner, const std::string& filter, const std::string& resultsPath);

void PrintResult(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintLocatedResult(const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void PrintLocatedResultV(const char* file, int line, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
void PrintLocatedResultIf(bool condition, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

namespace Detail
{

// A checked value as a failure line shows it.
template <typename Type> std::string ValueText(const Type& value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}
inline std::string ValueText(bool value)
{
    return value ? "true" : "false";
}

} // namespace Detail

template <typename Type>
void TestCaseInterface::ReportValueFailure(const Type& value, const Type& expected, const std::string& format,
                                           va_list arguments)
{
    ReportFailure(format, arguments);
    mFailureText +=
        "\t   value: " + Detail::ValueText(value) + "\n\texpected: " + Detail::ValueText(expected) + "\n";
}

template <typename Type>
bool TestCaseInterface::CheckValue(bool failed, const Type& value, const Type& expected, const char* format,
                                   va_list arguments)
{
    ++mCheckNumber;
    ++mExpectationCount;
    if (!failed)
    {
        return true;
    }
    ReportValueFailure(value, expected, format, arguments);
    return false;
}

template <typename Type>
bool TestCaseInterface::ExpectEqual(const Type& value, const Type& expected, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed = CheckValue(!(value == expected), value, expected, format, arguments);
    va_end(arguments);
    return passed;
}

} // namespace UnitTest
} // namespace Core
} // namespace Moravel
