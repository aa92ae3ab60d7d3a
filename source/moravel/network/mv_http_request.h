#pragma once

// One HTTP transfer: a URL, query parameters, header lines, a POST body or upload contents (sent as a PUT).
// Performed once, either synchronously (Perform blocks and returns the response) or asynchronously
// (PerformAsync hands the request to the process-wide updater, which drives it during the per-frame network
// update and calls the callback exactly once). Main thread only.

#include "moravel/core/mv_types.h"
#include "moravel/network/mv_http_response.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace mvImplementation
{
struct RequestRecord;
}

namespace Moravel
{
namespace Network
{
namespace HTTP
{

// Only Post is told apart; every other value behaves as Get.
enum RequestType : Core::int32
{
    Get = 0,
    Post = 1,
};

// Limits applied to every transfer when it is performed. Certificate verification is always on.
struct TransferSettings
{
    // Longest wait for a connection to be made.
    long connectTimeoutSeconds = 10;
    // Longest whole transfer; no request can hang forever.
    long totalTimeoutSeconds = 60;
    // Hosts reached without a proxy, in libcurl's no-proxy form ("*" for all); empty leaves the environment's
    // proxy settings in charge.
    std::string noProxyHosts;
};

// Time-outs below one second are reported and the previous settings kept.
void SetTransferSettings(const TransferSettings& settings);
const TransferSettings& GetTransferSettings();

// The text with every byte except letters, digits and "-._~" written as "%" and two upper-case hex digits,
// so that it stands as one value of a query string whatever it holds.
std::string PercentEncode(const std::string& text);

// Drops every pending asynchronous transfer without calling its callback; the game calls it at shutdown so
// nothing is left running. Safe to call from a completion callback.
void CancelPendingRequests();

class Request
{
public:
    Request(const std::string& url, Core::int32 type);
    ~Request();

    Request(Request&& other) noexcept;
    Request& operator=(Request&& other) noexcept;
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // One whole line: name, colon, value.
    void AddHeader(const std::string& header);

    // Logs the transfer's progress on "mvInternal" at level 4; header and body bytes are never logged.
    void SetVerbose();

    // Appends "?" or "&", then the escaped name, "=" and the escaped value.
    void AddParameter(const std::string& name, const std::string& value);

    void SetPostData(const void* data, size_t size);

    // Upload contents: only one file (or one block of contents) per request.
    void AddFile(const std::string& path, bool isBinary);
    void AddFileContents(const void* data, size_t size);

    Response Perform();

    // Hands the request over; this handle is empty afterwards and only its destruction is valid. When no
    // transfer can be started the callback is called at once with the failure response.
    void PerformAsync(std::function<void(Response)> callback);

private:
    bool CheckHeld() const;

    std::unique_ptr<mvImplementation::RequestRecord> mRecord;
};

} // namespace HTTP
} // namespace Network
} // namespace Moravel
