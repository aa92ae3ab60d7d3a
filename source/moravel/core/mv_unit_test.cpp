/*
 * Runs registered test cases and prints their results. Each case puts itself in a shared list when
 * constructed and leaves it when destroyed; RunTests walks that list, lets RunTest call the case's
 * body, and adds up the counts. Inside a body, the Expect functions record failures as text in the
 * case, and RunTest prints that text once the body is over. Output goes through PrintLine and
 * depends on the shared results path, which RunTests sets before its first line.
 */
#include "moravel/core/mv_unit_test.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_formatted_string.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <list>

namespace Moravel
{
namespace Core
{
namespace UnitTest
{

namespace
{

// These are absolute differences, whatever the size of the values: 1.0 and 1.000005 count as
// equal.
const float kFloatTolerance = 1e-5f;
const double kDoubleTolerance = 1e-5;

// A static inside a function exists from the first call on, so a test case that is itself a static
// object can register whatever the initialization order. The list is complete before such a case's
// constructor ends, so it is also destroyed after it.
std::list<TestCaseInterface*>& TestList()
{
    static std::list<TestCaseInterface*> tests;
    return tests;
}

std::string& ResultsPath()
{
    static std::string path;
    return path;
}

// Every result line reaches standard output; the results file gets it too
// when it can be opened, so an unwritable file never hides the results.
void PrintLine(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    // The file is opened and closed for each line, so lines already written survive a test that
    // brings the process down.
    std::FILE* file = std::fopen(ResultsPath().c_str(), "a");
    if (nullptr != file)
    {
        std::fputs(text.c_str(), file);
        std::fputc('\n', file);
        std::fflush(file);
        std::fclose(file);
    }
}

void StartResultsFile(const std::string& resultsPath)
{
    // The path is stored even when the file can't be opened, because an empty path makes the print
    // functions drop their output.
    ResultsPath() = resultsPath;
    if (resultsPath.empty())
    {
        return;
    }
    // Mode "w" empties the file of an earlier run; PrintLine only appends.
    std::FILE* file = std::fopen(resultsPath.c_str(), "w");
    if (nullptr == file)
    {
        std::fprintf(stderr, "Cannot write test results to \"%s\"; they go to standard output only.\n",
                     resultsPath.c_str());
        return;
    }
    std::fclose(file);
}

// A null filter runs every case. Otherwise a case runs when its name contains the filter,
// case-sensitively, so an empty filter matches all names.
bool RunTests(const std::string& banner, const std::string* filter, const std::string& resultsPath)
{
    StartResultsFile(resultsPath);
    PrintResult("%s", banner.c_str());

    int32 expectations = 0;
    int32 failures = 0;
    bool anyFailed = false;
    // A copy, so a test may register or unregister cases while it runs.
    const std::list<TestCaseInterface*> tests = TestList();
    for (TestCaseInterface* test : tests)
    {
        if (nullptr != filter && std::string::npos == test->GetName().find(*filter))
        {
            continue;
        }
        const bool passed = test->RunTest();
        // RunTest resets the counters at its start, so they must be read after it. A disabled case
        // adds zero to both.
        expectations += test->GetExpectationCount();
        failures += test->GetFailureCount();
        // The verdict is kept apart from the failure count, since a body that returns false fails
        // its case even with no failed expectation.
        anyFailed = anyFailed || !passed;
    }

    if (anyFailed)
    {
        PrintResult("\nFailed %d out of %d expectations.", failures, expectations);
        return false;
    }
    PrintResult("\nPassed all %d expectations.", expectations);
    return true;
}

} // namespace

TestCaseInterface::TestCaseInterface(const std::string& name)
    : mLabel("Test"), mEnabled(true), mWeak(false), mName(name), mCheckNumber(0), mExpectationCount(0),
      mFailureCount(0), mPassed(true)
{
    // The list holds a bare pointer, so the destructor must take the case out again.
    TestList().push_back(this);
}

TestCaseInterface::~TestCaseInterface()
{
    TestList().remove(this);
}

void TestCaseInterface::OnFinished(bool) {}

bool TestCaseInterface::RunTest()
{
    // Clearing the state of an earlier run lets the same case run more than once in a process.
    mLabel = "Test";
    mFailureText.clear();
    mCheckNumber = 0;
    mExpectationCount = 0;
    mFailureCount = 0;
    mPassed = true;

    if (!mEnabled)
    {
        PrintResult("[DISABLED] %s", mName.c_str());
        return true;
    }

    // This stays false when the body throws, which sends the case down the failure path below.
    bool returned = false;
    try
    {
        returned = Run();
    }
    catch (const std::exception& exception)
    {
        // A body that throws fails like any other, and the run goes on.
        mFailureText += " ---> Unexpected exception: " + std::string(exception.what()) + "\n";
        ++mFailureCount;
        mPassed = false;
    }

    // Passing takes both a true return from the body and no recorded failure. OnFinished is called
    // once on either path, before the result line, so failures it records are still printed.
    if (returned)
    {
        // The hook may still record failures.
        OnFinished(mPassed);
        if (mPassed)
        {
            PrintResult("[%s] %s", mWeak ? "--weak--" : "  pass  ", mName.c_str());
            return true;
        }
    }
    else
    {
        OnFinished(false);
    }
    PrintResult("[--FAIL--] %s\n%s", mName.c_str(), mFailureText.c_str());
    return false;
}

// The first argument of CheckValue is the failure condition, not the success condition; the other
// comparisons follow the same pattern.
bool TestCaseInterface::ExpectEqual(float value, float expected, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed =
        CheckValue(std::fabs(value - expected) > kFloatTolerance, value, expected, format, arguments);
    va_end(arguments);
    return passed;
}

bool TestCaseInterface::ExpectEqual(double value, double expected, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed =
        CheckValue(std::fabs(value - expected) > kDoubleTolerance, value, expected, format, arguments);
    va_end(arguments);
    return passed;
}

// Values within the tolerance count as equal, so 1.0 against 1.000001 fails here.
bool TestCaseInterface::ExpectNotEqual(float value, float other, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed =
        CheckValue(std::fabs(value - other) <= kFloatTolerance, value, other, format, arguments);
    va_end(arguments);
    return passed;
}

bool TestCaseInterface::ExpectNotEqual(double value, double other, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed =
        CheckValue(std::fabs(value - other) <= kDoubleTolerance, value, other, format, arguments);
    va_end(arguments);
    return passed;
}

// The limit itself is accepted: 2.5 against 2.0 passes with a tolerance of 0.5.
bool TestCaseInterface::ExpectNear(float value, float expected, float tolerance, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed =
        CheckValue(std::fabs(value - expected) > tolerance, value, expected, format, arguments);
    va_end(arguments);
    return passed;
}

bool TestCaseInterface::ExpectNear(double value, double expected, double tolerance, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed =
        CheckValue(std::fabs(value - expected) > tolerance, value, expected, format, arguments);
    va_end(arguments);
    return passed;
}

// The whole array counts as one expectation, however many elements differ, and a count of 0
// passes. Every differing element is listed, not just the first.
template <typename Type>
bool TestCaseInterface::CheckArray(std::size_t count, const Type* values, const Type* expected,
                                   Type tolerance, const char* format, va_list arguments)
{
    ++mCheckNumber;
    ++mExpectationCount;
    std::string differences;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (std::fabs(values[i] - expected[i]) > tolerance)
        {
            differences += FormattedString("\t[%d] val(%.10f) != expected(%.10f)\n", static_cast<int>(i),
                                           static_cast<double>(values[i]), static_cast<double>(expected[i]))
                               .CString();
        }
    }
    if (differences.empty())
    {
        return true;
    }
    // The failure heading has to go into mFailureText before the element lines that belong under
    // it.
    ReportFailure(format, arguments);
    mFailureText += differences;
    return false;
}

bool TestCaseInterface::ExpectArrayEqual(std::size_t count, const float* values, const float* expected,
                                         const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed = CheckArray(count, values, expected, kFloatTolerance, format, arguments);
    va_end(arguments);
    return passed;
}

bool TestCaseInterface::ExpectArrayEqual(std::size_t count, const double* values, const double* expected,
                                         const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed = CheckArray(count, values, expected, kDoubleTolerance, format, arguments);
    va_end(arguments);
    return passed;
}

bool TestCaseInterface::ExpectArrayNear(std::size_t count, const float* values, const float* expected,
                                        float tolerance, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed = CheckArray(count, values, expected, tolerance, format, arguments);
    va_end(arguments);
    return passed;
}

bool TestCaseInterface::ExpectArrayNear(std::size_t count, const double* values, const double* expected,
                                        double tolerance, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const bool passed = CheckArray(count, values, expected, tolerance, format, arguments);
    va_end(arguments);
    return passed;
}

// Passes when the function throws a std::exception. Throwing on errors is switched on for the
// call, so a reported error can arrive here as an exception.
bool TestCaseInterface::ExpectError(const std::function<void()>& function, const char* format, ...)
{
    ++mCheckNumber;
    ++mExpectationCount;
    // The earlier setting is restored on both ways out, so the check doesn't change how later
    // errors behave.
    const bool wasEnabled = Error::IsThrowOnErrorEnabled();
    Error::EnableThrowOnError();
    try
    {
        function();
    }
    catch (const std::exception&)
    {
        if (!wasEnabled)
        {
            Error::DisableThrowOnError();
        }
        return true;
    }
    if (!wasEnabled)
    {
        Error::DisableThrowOnError();
    }

    va_list arguments;
    va_start(arguments, format);
    ReportFailure(format, arguments);
    va_end(arguments);
    return false;
}

// The argument is true for a failure. Only the expectation count goes up; mCheckNumber stays as it
// is, so the message carries the number already set.
bool TestCaseInterface::FailIf(bool failed, const char* format, ...)
{
    ++mExpectationCount;
    if (!failed)
    {
        return true;
    }
    va_list arguments;
    va_start(arguments, format);
    ReportFailure(format, arguments);
    va_end(arguments);
    return false;
}

// An empty format adds no text, but the failure still counts. The argument list is used up here,
// so callers can't read it again afterwards.
void TestCaseInterface::ReportFailure(const std::string& format, va_list arguments)
{
    if (!format.empty())
    {
        mFailureText += FormattedString(" ---> Failed %s( %d ): ", mLabel.c_str(), mCheckNumber).CString();
        mFailureText += FormattedString(format.c_str(), arguments).CString();
        mFailureText += "\n";
    }
    ++mFailureCount;
    mPassed = false;
}

bool RunAllTests(const std::string& banner, const std::string& resultsPath)
{
    return RunTests(banner, nullptr, resultsPath);
}

bool RunMatchingTests(const std::string& banner, const std::string& filter, const std::string& resultsPath)
{
    return RunTests(banner, &filter, resultsPath);
}

void PrintResult(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const FormattedString text(format, arguments);
    va_end(arguments);
    // With no results path nothing is printed at all, not even to standard output.
    if (!ResultsPath().empty())
    {
        PrintLine(text.CString());
    }
}

void PrintLocatedResult(const char* file, int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    PrintLocatedResultV(file, line, format, arguments);
    va_end(arguments);
}

void PrintLocatedResultV(const char* file, int line, const char* format, va_list arguments)
{
    const FormattedString message(format, arguments);
    if (ResultsPath().empty())
    {
        return;
    }
    // Paths are shown from the framework's folder on, whatever the checkout.
    std::string path = file;
    // The last occurrence counts: "/work/moravel/source/moravel/core/a.cpp" becomes
    // "moravel/core/a.cpp". A path without the name is shown whole.
    const std::size_t framework = path.rfind("moravel");
    if (std::string::npos != framework)
    {
        path.erase(0, framework);
    }
    PrintLine(FormattedString("%s: %d: %s", path.c_str(), line, message.CString()).CString());
}

void PrintLocatedResultIf(bool condition, const char* file, int line, const char* format, ...)
{
    if (!condition)
    {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    PrintLocatedResultV(file, line, format, arguments);
    va_end(arguments);
}

} // namespace UnitTest
} // namespace Core
} // namespace Moravel
