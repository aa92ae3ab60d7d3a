#pragma once

// Error reports and log output as the audio tests observe them.

#include "moravel/core/mv_error_report.h"
#include "support/report_recorder.h"

#include <mutex>
#include <string>
#include <vector>

namespace VantorraTest
{

// Registers itself as an error handler for its lifetime and keeps every message, so
// a test can check reports after which the code carries on. Reports may come from
// the audio thread as well.
class AudioReportRecorder : public Moravel::Core::Error::ErrorHandlerInterface
{
public:
    AudioReportRecorder();
    ~AudioReportRecorder() override;
    void OnErrorFired(const std::string& message) override;

    std::vector<std::string> Messages() const;
    // How many recorded messages contain the text.
    int Count(const std::string& text) const;

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mMessages;
};

// Runs the work in throw-on-error mode and returns the message of the report it
// raised, or an empty text when it raised none.
template <typename Work> std::string ReportFrom(Work work)
{
    ThrowOnErrorScope scope;
    try
    {
        work();
    }
    catch (const mvImplementation::ExceptionalErrorHandler::ErroredException& report)
    {
        return report.what();
    }
    return std::string();
}

// Counts lines of captured standard output that contain the text.
int CountOccurrences(const std::string& output, const std::string& text);

} // namespace VantorraTest
