#pragma once

// The libcurl functions the HTTP requests call, looked up in "libcurl.so.4" when the first request needs them
// rather than linked: libcurl brings some 27 libraries of its own (TLS, Kerberos, LDAP, SSH, ...), which the
// dynamic loader would otherwise map and relocate at every start of the game, online or not. The library is
// opened once per process, from whichever thread asks first, and never closed. When it or one of the
// functions is missing, one warning says so and every request fails as a transfer that cannot start.

#include <curl/curl.h>

namespace mvImplementation
{

struct CurlFunctions
{
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL* easy);
    CURLcode (*easySetopt)(CURL* easy, CURLoption option, ...);
    CURLcode (*easyPerform)(CURL* easy);
    CURLcode (*easyGetinfo)(CURL* easy, CURLINFO info, ...);
    char* (*easyEscape)(CURL* easy, const char* text, int length);
    void (*free)(void* pointer);
    curl_slist* (*slistAppend)(curl_slist* list, const char* text);
    void (*slistFreeAll)(curl_slist* list);
    CURLM* (*multiInit)();
    CURLMcode (*multiAddHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiRemoveHandle)(CURLM* multi, CURL* easy);
    CURLMcode (*multiPerform)(CURLM* multi, int* runningCount);
    CURLMsg* (*multiInfoRead)(CURLM* multi, int* messagesLeft);
    CURLMcode (*multiCleanup)(CURLM* multi);
};

// The library's functions, loaded on the first call; null when they cannot be had.
const CurlFunctions* GetCurlFunctions();

// Test seams. The first forgets what was loaded, so the next request opens the named library (null names the
// usual one); the second makes later requests call the given functions instead, until the first is called.
void UseCurlLibraryForTesting(const char* libraryName);
void UseCurlFunctionsForTesting(const CurlFunctions& functions);

} // namespace mvImplementation
