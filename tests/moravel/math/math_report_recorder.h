#pragma once

// Collects the messages of error reports made while it lives. Throw-on-error mode is switched off meanwhile,
// so a report returns to the code under test and what that code does next can be checked too.

#include "moravel/core/mv_error_report.h"

#include <string>
#include <vector>

namespace MathTests
{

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

    const std::vector<std::string>& GetMessages() const { return mMessages; }
    void Clear() { mMessages.clear(); }

private:
    bool mWasThrowing;
    std::vector<std::string> mMessages;
};

} // namespace MathTests
