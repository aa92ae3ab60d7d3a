#pragma once

// The receivers libcurl calls while a transfer runs, on the thread that drives it.

#include <cstddef>
#include <curl/curl.h>

namespace mvImplementation
{

// Received bodies are cut off here; a longer body ends the transfer with a write error.
const size_t kMaximumBodySize = 2097152;

// Read callback; userData is the RequestRecord whose upload contents are sent.
size_t ReadUploadContents(char* buffer, size_t size, size_t count, void* userData);

// Write callback; userData is the body byte vector, kept followed by one zero byte.
size_t ReceiveBody(char* data, size_t size, size_t count, void* userData);

// Header callback; userData is the vector of header lines, stored without their line ends.
size_t ReceiveHeaderLine(char* data, size_t size, size_t count, void* userData);

// Debug callback. Information lines are logged as they come; of header and data traffic only the direction
// and the byte count are logged, since headers and bodies can carry keys and player data.
int LogTransferDebug(CURL* handle, curl_infotype infoType, char* data, size_t size, void* userData);

} // namespace mvImplementation
