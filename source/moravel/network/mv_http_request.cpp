/*
 * Implements the public request handle, the process-wide transfer settings and the query-string
 * encoder. A Request owns one record and forwards each setter to it after CheckHeld confirms that
 * it is still there. Perform runs the transfer and keeps the record, while PerformAsync gives the
 * record to the shared updater and leaves the handle empty.
 */
#include "moravel/network/mv_http_request.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/network/implementation/mvi_request_record.h"
#include "moravel/network/implementation/mvi_request_updater.h"

#include <utility>

namespace
{

Moravel::Network::HTTP::TransferSettings theTransferSettings;

} // namespace

void Moravel::Network::HTTP::SetTransferSettings(const TransferSettings& settings)
{
    // Both limits are checked before anything is stored, so a connect limit of 5 with a total of 0
    // changes neither.
    if (settings.connectTimeoutSeconds < 1 || settings.totalTimeoutSeconds < 1)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: HTTP time-outs must be at least one second (connect %ld, "
                                 "total %ld).",
                                 settings.connectTimeoutSeconds, settings.totalTimeoutSeconds);
        return;
    }
    theTransferSettings = settings;
}

const Moravel::Network::HTTP::TransferSettings& Moravel::Network::HTTP::GetTransferSettings()
{
    return theTransferSettings;
}

std::string Moravel::Network::HTTP::PercentEncode(const std::string& text)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    // This is the smallest possible result; each escaped byte adds two more characters, so the
    // string may still grow.
    encoded.reserve(text.size());
    for (const char character : text)
    {
        // Plain char may be signed, and a negative value shifted right would index outside the
        // digit table.
        const unsigned char byte = static_cast<unsigned char>(character);
        // Explicit ASCII ranges keep the result independent of the locale.
        const bool letterOrDigit =
            (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
        if (letterOrDigit || '-' == byte || '.' == byte || '_' == byte || '~' == byte)
        {
            encoded += character;
        }
        else
        {
            // Byte 0xE9 gives digits 14 and 9, so "%E9". A "%" is escaped too, so encoding "%20"
            // again yields "%2520".
            encoded += '%';
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        }
    }
    return encoded;
}

void Moravel::Network::HTTP::CancelPendingRequests()
{
    mvImplementation::CancelGlobalRequests();
}

Moravel::Network::HTTP::Request::Request(const std::string& url, Core::int32 type)
    : mRecord(new mvImplementation::RequestRecord(url, type))
{
}

// The destructor and moves are defaulted here, where RequestRecord is a complete type, as
// unique_ptr needs to delete it.
Moravel::Network::HTTP::Request::~Request() = default;

Moravel::Network::HTTP::Request::Request(Request&& other) noexcept = default;

Moravel::Network::HTTP::Request&
Moravel::Network::HTTP::Request::operator=(Request&& other) noexcept = default;

// The record is also null after the Request has been moved from, so that use is reported in the
// same way.
bool Moravel::Network::HTTP::Request::CheckHeld() const
{
    if (nullptr == mRecord)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: The request was already handed over by PerformAsync().");
        return false;
    }
    return true;
}

void Moravel::Network::HTTP::Request::AddHeader(const std::string& header)
{
    if (CheckHeld())
    {
        mRecord->AddHeader(header);
    }
}

void Moravel::Network::HTTP::Request::SetVerbose()
{
    if (CheckHeld())
    {
        mRecord->verbose = 1;
    }
}

void Moravel::Network::HTTP::Request::AddParameter(const std::string& name, const std::string& value)
{
    if (CheckHeld())
    {
        mRecord->AddParameter(name, value);
    }
}

void Moravel::Network::HTTP::Request::SetPostData(const void* data, size_t size)
{
    if (CheckHeld())
    {
        mRecord->SetPostData(data, size);
    }
}

void Moravel::Network::HTTP::Request::AddFile(const std::string& path, bool isBinary)
{
    if (CheckHeld())
    {
        mRecord->AddFile(path, isBinary);
    }
}

void Moravel::Network::HTTP::Request::AddFileContents(const void* data, size_t size)
{
    if (CheckHeld())
    {
        mRecord->AddFileContents(data, size);
    }
}

Moravel::Network::HTTP::Response Moravel::Network::HTTP::Request::Perform()
{
    if (!CheckHeld())
    {
        return Response::Failure();
    }
    return mRecord->Perform();
}

void Moravel::Network::HTTP::Request::PerformAsync(std::function<void(Response)> callback)
{
    // With no record left, the callback is dropped uncalled, unlike a transfer that fails to
    // start.
    if (!CheckHeld())
    {
        return;
    }
    // Calling an empty std::function throws, so it is refused before the record moves and the
    // request stays usable.
    if (!callback)
    {
        Core::Error::ReportError(__FILE__, __LINE__,
                                 "mvExternalError: PerformAsync() needs a callable callback.");
        return;
    }
    mvImplementation::PerformAsync(std::move(mRecord), std::move(callback));
}
