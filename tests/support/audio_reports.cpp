/*
 * Collects error reports under a mutex, from registration in the constructor to removal in the
 * destructor, and counts text in them or in captured output.
 */
#include "support/audio_reports.h"

namespace VantorraTest
{

AudioReportRecorder::AudioReportRecorder()
{
    Moravel::Core::Error::AddErrorHandler(this);
}

AudioReportRecorder::~AudioReportRecorder()
{
    Moravel::Core::Error::RemoveErrorHandler(this);
}

void AudioReportRecorder::OnErrorFired(const std::string& message)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mMessages.push_back(message);
}

std::vector<std::string> AudioReportRecorder::Messages() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mMessages;
}

int AudioReportRecorder::Count(const std::string& text) const
{
    // A message counts once, however often it contains the text.
    std::lock_guard<std::mutex> lock(mMutex);
    int count = 0;
    for (const std::string& message : mMessages)
    {
        count += message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// Counts matches that do not overlap, also several on one line: "aa" is found twice in "aaaa". The
// text must not be empty, since the search moves on by its length.
int CountOccurrences(const std::string& output, const std::string& text)
{
    int count = 0;
    for (std::size_t at = output.find(text); at != std::string::npos;
         at = output.find(text, at + text.size()))
    {
        ++count;
    }
    return count;
}

} // namespace VantorraTest
