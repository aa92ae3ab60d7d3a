#pragma once

// Helpers for tests of code that reports errors through the error report.

#include "moravel/core/mv_error_report.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace VantorraTest
{

// Switches throw-on-error mode on while it lives, so a report leaves the call as an exception.
class ThrowOnErrorScope
{
public:
    ThrowOnErrorScope() : mWasEnabled(Moravel::Core::Error::IsThrowOnErrorEnabled())
    {
        Moravel::Core::Error::EnableThrowOnError();
    }
    ~ThrowOnErrorScope()
    {
        if (!mWasEnabled)
        {
            Moravel::Core::Error::DisableThrowOnError();
        }
    }
    ThrowOnErrorScope(const ThrowOnErrorScope&) = delete;
    ThrowOnErrorScope& operator=(const ThrowOnErrorScope&) = delete;

private:
    bool mWasEnabled;
};

// Records every report made while it lives and lets each report return to the reporting code,
// as it does in the program before an error handler is registered.
class ReportRecorder : public Moravel::Core::Error::ErrorHandlerInterface
{
public:
    ReportRecorder() : mWasThrowing(Moravel::Core::Error::IsThrowOnErrorEnabled())
    {
        Moravel::Core::Error::DisableThrowOnError();
        Moravel::Core::Error::AddErrorHandler(this);
    }
    ~ReportRecorder() override
    {
        Moravel::Core::Error::RemoveErrorHandler(this);
        if (mWasThrowing)
        {
            Moravel::Core::Error::EnableThrowOnError();
        }
    }
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    void OnErrorFired(const std::string& message) override { mMessages.push_back(message); }

    const std::vector<std::string>& Messages() const { return mMessages; }
    void Forget() { mMessages.clear(); }
    void Clear() { mMessages.clear(); }

private:
    bool mWasThrowing;
    std::vector<std::string> mMessages;
};

// Runs the action in throw-on-error mode and gives the message of the report that ended it,
// or "<no report>" when it finished without one.
template <typename Action>
std::string FirstReportOf(Action&& action)
{
    ThrowOnErrorScope throwing;
    try
    {
        action();
    }
    catch (const std::runtime_error& report)
    {
        return report.what();
    }
    return "<no report>";
}

} // namespace VantorraTest
