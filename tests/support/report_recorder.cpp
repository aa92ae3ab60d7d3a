#include "support/report_recorder.h"

namespace VantorraTest
{

ReportRecorder::ReportRecorder() : mThrowWasEnabled(Moravel::Core::Error::IsThrowOnErrorEnabled())
{
    Moravel::Core::Error::DisableThrowOnError();
    Moravel::Core::Error::AddErrorHandler(this);
}

ReportRecorder::~ReportRecorder()
{
    Moravel::Core::Error::RemoveErrorHandler(this);
    if (mThrowWasEnabled)
    {
        Moravel::Core::Error::EnableThrowOnError();
    }
}

void ReportRecorder::OnErrorFired(const std::string& message) { mMessages.push_back(message); }

ThrowOnErrorScope::ThrowOnErrorScope() : mWasEnabled(Moravel::Core::Error::IsThrowOnErrorEnabled())
{
    Moravel::Core::Error::EnableThrowOnError();
}

ThrowOnErrorScope::~ThrowOnErrorScope()
{
    if (!mWasEnabled)
    {
        Moravel::Core::Error::DisableThrowOnError();
    }
}

} // namespace VantorraTest
