/*
 * Moves bytes between a running libcurl transfer and the request's own buffers, and logs its debug
 * output. Uploads are handed out piece by piece from a RequestRecord, while reply bodies and
 * header lines are collected in vectors passed as user data. The returned byte counts steer the
 * transfer: libcurl aborts it when a receiver takes fewer bytes than it was offered.
 */
#include "moravel/network/implementation/mvi_curl_callbacks.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_types.h"
#include "moravel/network/implementation/mvi_request_record.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const size_t kLargestHeaderLine = 2147483646;

const char* DebugLabel(curl_infotype infoType)
{
    switch (infoType)
    {
    case CURLINFO_TEXT:
        return "== Info";
    case CURLINFO_HEADER_IN:
        return "<= Recv header";
    case CURLINFO_HEADER_OUT:
        return "=> Send header";
    case CURLINFO_DATA_IN:
        return "<= Recv data";
    case CURLINFO_DATA_OUT:
        return "=> Send data";
    case CURLINFO_SSL_DATA_IN:
        return "<= Recv SSL data";
    case CURLINFO_SSL_DATA_OUT:
        return "=> Send SSL data";
    default:
        return "";
    }
}

} // namespace

size_t mvImplementation::ReadUploadContents(char* buffer, size_t size, size_t count, void* userData)
{
    RequestRecord& record = *static_cast<RequestRecord*>(userData);
    // The position is capped at the size so the unsigned subtraction cannot wrap. A spent upload
    // then returns 0, which libcurl reads as its end.
    const size_t available =
        record.uploadContents.size() - std::min(record.uploadPosition, record.uploadContents.size());
    const size_t length = std::min(size * count, available);
    if (length > 0)
    {
        std::memcpy(buffer, record.uploadContents.data() + record.uploadPosition, length);
    }
    record.uploadPosition += length;
    return length;
}

size_t mvImplementation::ReceiveBody(char* data, size_t size, size_t count, void* userData)
{
    std::vector<Moravel::Core::uint8>& body = *static_cast<std::vector<Moravel::Core::uint8>*>(userData);
    const size_t total = size * count;
    // The trailing zero byte does not count as stored. With 2097150 bytes stored and 10 arriving,
    // newLength is 2097152, only 2 bytes are accepted, and the short count ends the transfer.
    const size_t stored = body.empty() ? 0 : body.size() - 1;
    const size_t newLength = std::min(stored + std::min(total, kMaximumBodySize), kMaximumBodySize);

    body.resize(newLength + 1, 0);
    const size_t accepted = newLength - stored;
    if (accepted > 0)
    {
        std::memcpy(body.data() + stored, data, accepted);
    }
    body[newLength] = 0;
    return accepted;
}

size_t mvImplementation::ReceiveHeaderLine(char* data, size_t size, size_t count, void* userData)
{
    // Dividing tests the product without overflowing: with size 2, count may be at most
    // 1073741823.
    if (0 == size || 0 == count || nullptr == data || nullptr == userData ||
        count > kLargestHeaderLine / size)
    {
        return 0;
    }
    const size_t total = size * count;

    // The line ends at its first zero byte, as a C text would.
    std::string line(data, std::find(data, data + total, '\0'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
    {
        line.pop_back();
    }
    if (!line.empty())
    {
        static_cast<std::vector<std::string>*>(userData)->push_back(line);
    }
    // A blank line is not stored but still counts as consumed, or libcurl would abort.
    return total;
}

int mvImplementation::LogTransferDebug(CURL* handle, curl_infotype infoType, char* data, size_t size,
                                       void* userData)
{
    (void)handle;
    (void)userData;
    if (CURLINFO_TEXT == infoType)
    {
        // libcurl does not zero-terminate data, so it is copied by length. The text brings its own
        // line end, hence no newline in the format.
        const std::string text(data, size);
        Moravel::Core::LogInternal(4, "mvNetwork Debug: curl %s: %s", DebugLabel(infoType), text.c_str());
    }
    else
    {
        Moravel::Core::LogInternal(4, "mvNetwork Debug: curl %s: %zu bytes\n", DebugLabel(infoType), size);
    }
    return 0;
}
