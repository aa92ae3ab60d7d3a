/*
 * Turns throwing off and registers the object as an error handler while it lives, so reports
 * gather in mMessages.
 */
#include "support/report_recorder.h"

namespace VantorraTest
{

ReportRecorder::ReportRecorder() : mWasThrowing(Moravel::Core::Error::IsThrowOnErrorEnabled())
{
    Moravel::Core::Error::DisableThrowOnError();
    Moravel::Core::Error::AddErrorHandler(this);
}

ReportRecorder::~ReportRecorder()
{
    Moravel::Core::Error::RemoveErrorHandler(this);
    // Throwing comes back only if it was on before construction.
    if (mWasThrowing)
    {
        Moravel::Core::Error::EnableThrowOnError();
    }
}

void ReportRecorder::OnErrorFired(const std::string& message)
{
    mMessages.push_back(message);
}

} // namespace VantorraTest
