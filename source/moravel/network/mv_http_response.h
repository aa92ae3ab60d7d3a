#pragma once

// The outcome of one HTTP transfer, copied freely. A transport failure (no connection, time-out, TLS error,
// a body over the size limit) gives status 0, no body and no header lines.

#include "moravel/core/mv_types.h"

#include <string>
#include <vector>

namespace Moravel
{
namespace Network
{
namespace HTTP
{

class Response
{
public:
    // The body as received ends with one zero byte that is not part of the data; the text is the body up to
    // its first zero byte.
    Response(int statusCode, const std::vector<Core::uint8>& body,
             const std::vector<std::string>& headerLines);

    // The response of a transfer that failed at the transport level.
    static Response Failure();

    // Only status 200 counts as success.
    bool IsSuccess() const { return 200 == mStatusCode; }
    int GetStatusCode() const { return mStatusCode; }
    const std::string& GetBodyAsString() const { return mBodyText; }
    const std::vector<Core::uint8>& GetBody() const { return mBody; }

    // Whether a received line equals the argument exactly.
    bool HasHeader(const std::string& line) const;
    size_t GetNumberOfHeaders() const { return mHeaderLines.size(); }
    const std::string& GetHeader(size_t headerIndex) const;
    const std::vector<std::string>& GetHeaders() const { return mHeaderLines; }

private:
    std::vector<Core::uint8> mBody;
    std::vector<std::string> mHeaderLines;
    std::string mBodyText;
    Core::int32 mStatusCode;
};

} // namespace HTTP
} // namespace Network
} // namespace Moravel
