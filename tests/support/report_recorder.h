#pragma once

// Test helpers around the error report: record every report an operation
// makes while letting it carry on, or make reports throw for a scope.

#include "moravel/core/mv_error_report.h"

#include <string>
#include <vector>

namespace VantorraTest
{

// Registered as an error handler from construction to destruction; reports
// still write their block to the log.
class ReportRecorder : public Moravel::Core::Error::ErrorHandlerInterface
{
public:
    ReportRecorder();
    ~ReportRecorder() override;
    ReportRecorder(const ReportRecorder&) = delete;
    ReportRecorder& operator=(const ReportRecorder&) = delete;

    void OnErrorFired(const std::string& message) override;

    const std::vector<std::string>& Messages() const { return mMessages; }
    void Clear() { mMessages.clear(); }

private:
    bool mThrowWasEnabled;
    std::vector<std::string> mMessages;
};

// Reports throw ErroredException inside the scope.
class ThrowOnErrorScope
{
public:
    ThrowOnErrorScope();
    ~ThrowOnErrorScope();
    ThrowOnErrorScope(const ThrowOnErrorScope&) = delete;
    ThrowOnErrorScope& operator=(const ThrowOnErrorScope&) = delete;

private:
    bool mWasEnabled;
};

} // namespace VantorraTest
