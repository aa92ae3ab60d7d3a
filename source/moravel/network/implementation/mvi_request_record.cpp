/*
 * Gathers the parts of one HTTP request, hands them to a libcurl easy handle and turns the outcome
 * into a response. The URL, headers, post body and upload contents are filled in first;
 * ApplyTransferOptions then passes them to libcurl together with the receivers that collect the
 * reply in the same record. Perform runs that sequence and blocks until the transfer ends. Without
 * libcurl or an easy handle the record can still be filled, but Perform returns a failure.
 */
#include "moravel/network/implementation/mvi_request_record.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/network/implementation/mvi_curl_callbacks.h"
#include "moravel/network/implementation/mvi_curl_library.h"
#include "moravel/network/mv_http_request.h"

#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace
{

const char* const kUserAgent = "libcurl-agent/1.0";
const char* const kAllowedProtocols = "http,https";

} // namespace

// Members are initialised in the order the class declares them, so curl must be declared before
// easy, whose initialiser reads it. A URL that already holds a '?' makes the first added parameter
// start with '&'.
mvImplementation::RequestRecord::RequestRecord(const std::string& requestUrl,
                                               Moravel::Core::int32 requestType)
    : curl(GetCurlFunctions()), easy(nullptr == curl ? nullptr : curl->easyInit()), headers(nullptr),
      url(requestUrl), uploadPosition(0), verbose(0), type(requestType),
      needsQuestionMark(std::string::npos == requestUrl.find('?')), active(false)
{
    std::memset(errorBuffer, 0, sizeof(errorBuffer));
    // A missing library was reported once when it was looked for.
    if (nullptr != curl && nullptr == easy)
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvInternalError: Expected to have valid curl object after "
                                          "curl_easy_init().");
    }
}

mvImplementation::RequestRecord::~RequestRecord()
{
    // An active request is only reported; its header list and handle are still released below.
    if (active)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvError: Killing an active async request, must call poll until not "
            "active!");
    }
    if (nullptr != headers)
    {
        curl->slistFreeAll(headers);
    }
    if (nullptr != easy)
    {
        curl->easyCleanup(easy);
    }
}

void mvImplementation::RequestRecord::AddHeader(const std::string& header)
{
    if (nullptr == curl)
    {
        return;
    }
    // curl_slist_append returns null on failure and leaves the old list intact, so assigning its
    // result straight to headers would lose and leak the earlier headers.
    curl_slist* appended = curl->slistAppend(headers, header.c_str());
    if (nullptr != appended)
    {
        headers = appended;
    }
}

std::string mvImplementation::RequestRecord::EscapeForUrl(const std::string& text) const
{
    if (nullptr == easy || text.empty())
    {
        return std::string();
    }
    // The escaped text belongs to libcurl and has to be released with curl_free, so it is copied
    // into a string first.
    char* escaped = curl->easyEscape(easy, text.c_str(), static_cast<int>(text.size()));
    if (nullptr == escaped)
    {
        return std::string();
    }
    std::string result(escaped);
    curl->free(escaped);
    return result;
}

void mvImplementation::RequestRecord::AddParameter(const std::string& name, const std::string& value)
{
    url += needsQuestionMark ? "?" : "&";
    url += EscapeForUrl(name);
    url += "=";
    url += EscapeForUrl(value);
    needsQuestionMark = false;
}

void mvImplementation::RequestRecord::SetPostData(const void* data, size_t size)
{
    const Moravel::Core::uint8* bytes = static_cast<const Moravel::Core::uint8*>(data);
    // Replaces any earlier body. Null data gives an empty body whatever the size says.
    postBody.assign(bytes, bytes + (nullptr == data ? 0 : size));
}

void mvImplementation::RequestRecord::AddFile(const std::string& path, bool isBinary)
{
    // The report does not stop the call: a file that opens and can be measured still replaces the
    // earlier contents.
    if (!uploadContents.empty())
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvError: The file contents are already set, only add one file to a "
            "request.");
    }

    // Opening at the end lets tellg below give the file's size.
    std::ios::openmode mode = std::ios::in | std::ios::ate;
    if (isBinary)
    {
        mode |= std::ios::binary;
    }
    std::ifstream file(path, mode);
    // Saved at once, because later calls may overwrite errno before the failure is reported.
    int errorNumber = errno;
    std::error_code statusError;
    // A folder can open like a file but is nothing to upload.
    if (file.is_open() && std::filesystem::is_directory(path, statusError))
    {
        // Closing the stream sends a folder through the same report as a failed open, with EISDIR
        // as the reason.
        file.close();
        errorNumber = EISDIR;
    }
    if (!file.is_open())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "mvExternalError: Failed to open the file for reading: %s\n",
                                          Moravel::Core::Error::ErrnoToString(errorNumber).c_str());
        return;
    }

    const std::streamoff size = file.tellg();
    if (size < 0)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Failed to read all the file contents, check isBinary "
            "parameter.\n");
        return;
    }

    // The stream still stands at the end from measuring the size, so without this the read would
    // get nothing.
    file.seekg(0);
    uploadContents.resize(static_cast<size_t>(size), 0);
    file.read(reinterpret_cast<char*>(uploadContents.data()), size);
    if (file.gcount() != size)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Failed to read all the file contents, check isBinary "
            "parameter.\n");
    }
}

void mvImplementation::RequestRecord::AddFileContents(const void* data, size_t size)
{
    if (!uploadContents.empty())
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvError: The file contents are already set, only add one file to a "
            "request.");
    }
    // As in AddFile, earlier contents are reported but then replaced; null data leaves them empty.
    const Moravel::Core::uint8* bytes = static_cast<const Moravel::Core::uint8*>(data);
    uploadContents.assign(bytes, bytes + (nullptr == data ? 0 : size));
}

// libcurl keeps the addresses of the post body, header list, receivers' targets and error buffer
// instead of copying them. The record must therefore stay in place, with its post body and headers
// unchanged, until the transfer ends.
void mvImplementation::RequestRecord::ApplyTransferOptions()
{
    if (nullptr == easy)
    {
        return;
    }

    curl->easySetopt(easy, CURLOPT_URL, url.c_str());
    if (Moravel::Network::HTTP::Post == type || !uploadContents.empty())
    {
        curl->easySetopt(easy, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
        if (!postBody.empty())
        {
            // Changes only the verb on the request line; the data to send is set separately.
            curl->easySetopt(easy, CURLOPT_CUSTOMREQUEST, "POST");
            curl->easySetopt(easy, CURLOPT_POSTFIELDS, postBody.data());
            // curl_easy_setopt is variadic and reads numeric options as long, so the cast, like
            // the L suffixes below, is needed for the argument to have the right width.
            curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody.size()));
        }
    }
    curl->easySetopt(easy, CURLOPT_HEADERDATA, &headerLines);
    curl->easySetopt(easy, CURLOPT_HEADERFUNCTION, &ReceiveHeaderLine);
    curl->easySetopt(easy, CURLOPT_WRITEDATA, &body);
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, &ReceiveBody);
    curl->easySetopt(easy, CURLOPT_VERBOSE, verbose);
    curl->easySetopt(easy, CURLOPT_DEBUGFUNCTION, &LogTransferDebug);
    if (nullptr != headers)
    {
        // Keeps these headers for the server itself, so a proxy asked to open a tunnel does not
        // receive them.
        curl->easySetopt(easy, CURLOPT_HEADEROPT, static_cast<long>(CURLHEADER_SEPARATE));
        curl->easySetopt(easy, CURLOPT_HTTPHEADER, headers);
    }
    if (!uploadContents.empty())
    {
        // This makes an HTTP request a PUT by default; a custom verb set above still replaces that
        // with POST.
        curl->easySetopt(easy, CURLOPT_UPLOAD, 1L);
        curl->easySetopt(easy, CURLOPT_READFUNCTION, &ReadUploadContents);
        curl->easySetopt(easy, CURLOPT_READDATA, this);
    }
    curl->easySetopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl->easySetopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl->easySetopt(easy, CURLOPT_SSL_ENABLE_ALPN, 0L);

    // Bounded waits, verified peers, web addresses only, and no signals (other threads are running).
    const Moravel::Network::HTTP::TransferSettings& settings = Moravel::Network::HTTP::GetTransferSettings();
    curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT, settings.connectTimeoutSeconds);
    curl->easySetopt(easy, CURLOPT_TIMEOUT, settings.totalTimeoutSeconds);
    curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host being contacted, beyond having a valid
    // chain.
    curl->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, kAllowedProtocols);
    // Left unset when empty, because setting an empty text would override the no_proxy environment
    // variable.
    if (!settings.noProxyHosts.empty())
    {
        curl->easySetopt(easy, CURLOPT_NOPROXY, settings.noProxyHosts.c_str());
    }
}

Moravel::Network::HTTP::Response mvImplementation::RequestRecord::MakeResponse() const
{
    // Must be a long, the type libcurl writes for this query. The handle is used unchecked, so
    // callers have to make sure that easy is not null.
    long statusCode = 0;
    curl->easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &statusCode);
    // The body goes over as ReceiveBody left it, with its trailing zero byte, or as an empty
    // vector when no data came.
    return Moravel::Network::HTTP::Response(static_cast<int>(statusCode), body, headerLines);
}

Moravel::Network::HTTP::Response mvImplementation::RequestRecord::Perform()
{
    if (nullptr == easy)
    {
        return Moravel::Network::HTTP::Response::Failure();
    }

    ApplyTransferOptions();
    // Covers transfer errors such as a timeout or an oversized body. An HTTP error status is not
    // one of them: a 404 reply still comes back as a response carrying 404.
    if (CURLE_OK != curl->easyPerform(easy))
    {
        return Moravel::Network::HTTP::Response::Failure();
    }
    uploadContents.clear();
    return MakeResponse();
}
