#pragma once

// The libcurl functions the HTTP requests call, looked up in "libcurl.so.4" when the first request needs them
// rather than linked: libcurl brings some 27 libraries of its own (TLS, Kerberos, LDAP, SSH, ...), which the
// dynamic loader would otherwise map and relocate at every start of the game, online or not. The library is
// opened once per process, from whichever thread asks first, and never closed. When it or one of the
// functions is missing, one warning says so and every request fails as a transfer that cannot start.

#include <curl/curl.h>

namespace mvImplementation
{

// Each function the requests call: the table's name for it and libcurl's. Its type is curl.h's own.
#define MVI_CURL_FUNCTIONS(FUNCTION)                                                                         \
    FUNCTION(easyInit, curl_easy_init)                                                                       \
    FUNCTION(easyCleanup, curl_easy_cleanup)                                                                 \
    FUNCTION(easySetopt, curl_easy_setopt)                                                                   \
    FUNCTION(easyPerform, curl_easy_perform)                                                                 \
    FUNCTION(easyGetinfo, curl_easy_getinfo)                                                                 \
    FUNCTION(easyEscape, curl_easy_escape)                                                                   \
    FUNCTION(free, curl_free)                                                                                \
    FUNCTION(slistAppend, curl_slist_append)                                                                 \
    FUNCTION(slistFreeAll, curl_slist_free_all)                                                              \
    FUNCTION(multiInit, curl_multi_init)                                                                     \
    FUNCTION(multiAddHandle, curl_multi_add_handle)                                                          \
    FUNCTION(multiRemoveHandle, curl_multi_remove_handle)                                                    \
    FUNCTION(multiPerform, curl_multi_perform)                                                               \
    FUNCTION(multiInfoRead, curl_multi_info_read)                                                            \
    FUNCTION(multiCleanup, curl_multi_cleanup)

struct CurlFunctions
{
#define MVI_CURL_FUNCTION_POINTER(name, symbol) decltype(&::symbol) name = nullptr;
    MVI_CURL_FUNCTIONS(MVI_CURL_FUNCTION_POINTER)
#undef MVI_CURL_FUNCTION_POINTER
};

// The library's functions, loaded on the first call; null when they cannot be had.
const CurlFunctions* GetCurlFunctions();

// Test seams. The first forgets what was loaded, so the next request opens the named library (null names the
// usual one); the second makes later requests call the given functions instead, until the first is called.
void UseCurlLibraryForTesting(const char* libraryName);
void UseCurlFunctionsForTesting(const CurlFunctions& functions);

} // namespace mvImplementation
