/*
 * Stores a transfer's outcome and derives the text form of its body once, at construction, so the
 * getters can return references.
 */
#include "moravel/network/mv_http_response.h"

#include "moravel/core/mv_error_report.h"

#include <algorithm>

Moravel::Network::HTTP::Response::Response(int statusCode, const std::vector<Core::uint8>& body,
                                           const std::vector<std::string>& headerLines)
    : mBody(body), mHeaderLines(headerLines), mStatusCode(statusCode)
{
    // The bytes 'O', 'K', 0 give the text "OK" while mBody keeps all three; without a zero byte
    // the text is the whole body.
    const auto end = std::find(mBody.begin(), mBody.end(), Core::uint8(0));
    mBodyText.assign(mBody.begin(), end);
}

Moravel::Network::HTTP::Response Moravel::Network::HTTP::Response::Failure()
{
    return Response(0, std::vector<Core::uint8>(), std::vector<std::string>());
}

bool Moravel::Network::HTTP::Response::HasHeader(const std::string& line) const
{
    // The comparison covers the whole line and is case-sensitive, so a header name alone does not
    // match.
    return mHeaderLines.end() != std::find(mHeaderLines.begin(), mHeaderLines.end(), line);
}

const std::string& Moravel::Network::HTTP::Response::GetHeader(size_t headerIndex) const
{
    if (headerIndex >= mHeaderLines.size())
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: headerIndex is out-of-range, must be less-than "
                                 "GetNumberOfHeaders().");
        // Static storage keeps the returned reference valid after the call.
        static const std::string kNoHeader;
        return kNoHeader;
    }
    return mHeaderLines[headerIndex];
}
