#pragma once

#include "moravel/core/mv_error_report.h"

#include <string>
#include <vector>

namespace VantorraTest
{

// Collects the message of every error report made while it lives. Throw-on-error mode is switched off
// meanwhile, so each report returns to the reporting code and the test can check what that code does next.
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
    std::vector<std::string> mMessages;
    bool mWasThrowing;
};

} // namespace VantorraTest
