#pragma once

// Everything of one HTTP transfer on its libcurl easy handle. Owned by a Request until PerformAsync, then by
// the global request updater until the transfer completes or is cancelled. Without libcurl (see
// mvi_curl_library.h) the record has no handle and its transfer fails.

#include "moravel/core/mv_types.h"
#include "moravel/network/mv_http_response.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

typedef void CURL;
struct curl_slist;

namespace mvImplementation
{

struct CurlFunctions;

struct RequestRecord
{
    RequestRecord(const std::string& requestUrl, Moravel::Core::int32 requestType);
    ~RequestRecord();

    RequestRecord(const RequestRecord&) = delete;
    RequestRecord& operator=(const RequestRecord&) = delete;

    void AddHeader(const std::string& header);
    void AddParameter(const std::string& name, const std::string& value);
    void SetPostData(const void* data, size_t size);
    void AddFile(const std::string& path, bool isBinary);
    void AddFileContents(const void* data, size_t size);

    void ApplyTransferOptions();
    Moravel::Network::HTTP::Response Perform();

    // The response of a transfer that finished at the transport level.
    Moravel::Network::HTTP::Response MakeResponse() const;

    const CurlFunctions* curl;
    CURL* easy;
    curl_slist* headers;
    std::string url;
    std::vector<Moravel::Core::uint8> uploadContents;
    size_t uploadPosition;
    std::vector<Moravel::Core::uint8> postBody;
    std::vector<std::string> headerLines;
    std::vector<Moravel::Core::uint8> body;
    char errorBuffer[256];
    long verbose;
    Moravel::Core::int32 type;
    bool needsQuestionMark;
    bool active;
    std::function<void(Moravel::Network::HTTP::Response)> callback;

private:
    std::string EscapeForUrl(const std::string& text) const;
};

} // namespace mvImplementation
