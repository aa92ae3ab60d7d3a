#include "moravel/core/mv_error_report.h"
#include "moravel/network/implementation/mvi_curl_library.h"
#include "moravel/network/implementation/mvi_request_updater.h"
#include "moravel/network/mv_http_request.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace
{

using Moravel::Network::HTTP::Request;
using Moravel::Network::HTTP::Response;

const char* const kLoadWarning = "mvWarning: Could not load libcurl (";

size_t CountOccurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); std::string::npos != at; at = text.find(part, at + part.size()))
    {
        ++count;
    }
    return count;
}

// Every test leaves the process with libcurl as the game finds it.
class CurlLibraryTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        mvImplementation::UseCurlLibraryForTesting(nullptr);
        Moravel::Core::Error::DisableThrowOnError();
    }
};

// Each entry of the table, named here by hand rather than through the table's own list: its type is curl.h's
// declaration of the function (a table entry of another type does not compile), and it is the function of
// that name in libcurl, which this test program links.
#define EXPECT_CURL_FUNCTION(table, name, symbol)                                                            \
    static_assert(std::is_same<decltype(mvImplementation::CurlFunctions::name), decltype(&::symbol)>::value, \
                  #name " is not typed as curl.h's " #symbol);                                               \
    EXPECT_EQ(reinterpret_cast<void*>(&::symbol), reinterpret_cast<void*>((table)->name)) << #symbol;

TEST_F(CurlLibraryTest, TheInstalledLibraryGivesEveryFunctionAsCurlDeclaresIt)
{
    mvImplementation::UseCurlLibraryForTesting(nullptr);
    VantorraTest::StandardOutputCapture capture;
    const mvImplementation::CurlFunctions* curl = mvImplementation::GetCurlFunctions();
    EXPECT_EQ(std::string::npos, capture.Finish().find(kLoadWarning));
    ASSERT_NE(nullptr, curl);
    EXPECT_CURL_FUNCTION(curl, easyInit, curl_easy_init);
    EXPECT_CURL_FUNCTION(curl, easyCleanup, curl_easy_cleanup);
    EXPECT_CURL_FUNCTION(curl, easySetopt, curl_easy_setopt);
    EXPECT_CURL_FUNCTION(curl, easyPerform, curl_easy_perform);
    EXPECT_CURL_FUNCTION(curl, easyGetinfo, curl_easy_getinfo);
    EXPECT_CURL_FUNCTION(curl, easyEscape, curl_easy_escape);
    EXPECT_CURL_FUNCTION(curl, free, curl_free);
    EXPECT_CURL_FUNCTION(curl, slistAppend, curl_slist_append);
    EXPECT_CURL_FUNCTION(curl, slistFreeAll, curl_slist_free_all);
    EXPECT_CURL_FUNCTION(curl, multiInit, curl_multi_init);
    EXPECT_CURL_FUNCTION(curl, multiAddHandle, curl_multi_add_handle);
    EXPECT_CURL_FUNCTION(curl, multiRemoveHandle, curl_multi_remove_handle);
    EXPECT_CURL_FUNCTION(curl, multiPerform, curl_multi_perform);
    EXPECT_CURL_FUNCTION(curl, multiInfoRead, curl_multi_info_read);
    EXPECT_CURL_FUNCTION(curl, multiCleanup, curl_multi_cleanup);
}

#undef EXPECT_CURL_FUNCTION

// A library that is not there, and one that is there but is not libcurl: one warning naming the reason, and
// then every request fails at once without an error report (which would end the game) and without a transfer.
TEST_F(CurlLibraryTest, WithoutTheLibraryRequestsFailAtOnceAfterOneWarning)
{
    struct Case
    {
        const char* library;
        const char* reason;
    };
    const Case cases[] = {
        {"libvantorra-no-such-curl.so.4", "libvantorra-no-such-curl.so.4: cannot open shared object file"},
        {"libz.so.1", "undefined symbol: curl_easy_init"},
    };
    for (const Case& missing : cases)
    {
        SCOPED_TRACE(missing.library);
        mvImplementation::UseCurlLibraryForTesting(missing.library);
        Moravel::Core::Error::EnableThrowOnError();
        VantorraTest::StandardOutputCapture capture;

        int calls = 0;
        int status = -1;
        for (int round = 0; round < 2; ++round)
        {
            Request request("http://127.0.0.1:9/", Moravel::Network::HTTP::Get);
            request.AddHeader("X-Round: " + std::to_string(round));
            request.AddParameter("round", std::to_string(round));
            request.PerformAsync(
                [&](Response response)
                {
                    ++calls;
                    status = response.GetStatusCode();
                });
            EXPECT_EQ(nullptr, mvImplementation::GetGlobalRequestUpdater());

            Request blocking("http://127.0.0.1:9/", Moravel::Network::HTTP::Post);
            blocking.SetPostData("a=b", 3);
            const Response response = blocking.Perform();
            EXPECT_EQ(0, response.GetStatusCode());
            EXPECT_TRUE(response.GetBody().empty());
        }
        const std::string output = capture.Finish();
        Moravel::Core::Error::DisableThrowOnError();

        EXPECT_EQ(2, calls);
        EXPECT_EQ(0, status);
        EXPECT_EQ(1u, CountOccurrences(output, kLoadWarning)) << output;
        EXPECT_NE(std::string::npos, output.find(missing.reason)) << output;
        EXPECT_NE(std::string::npos, output.find("); HTTP requests fail.")) << output;
    }
}

// Threads that ask at the same moment share one attempt: one warning, and the same answer for all.
TEST_F(CurlLibraryTest, ThreadsAskingTogetherLoadOnce)
{
    mvImplementation::UseCurlLibraryForTesting("libvantorra-no-such-curl.so.4");
    VantorraTest::StandardOutputCapture capture;
    const int kThreads = 8;
    std::atomic<int> waiting(kThreads);
    // Each thread overwrites its mark with its answer.
    const mvImplementation::CurlFunctions unanswered = {};
    std::vector<const mvImplementation::CurlFunctions*> answers(kThreads, &unanswered);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
    {
        threads.emplace_back(
            [&, index]()
            {
                --waiting;
                while (waiting > 0)
                {
                    std::this_thread::yield();
                }
                answers[index] = mvImplementation::GetCurlFunctions();
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    const std::string output = capture.Finish();
    EXPECT_EQ(1u, CountOccurrences(output, kLoadWarning)) << output;
    for (const mvImplementation::CurlFunctions* answer : answers)
    {
        EXPECT_EQ(nullptr, answer);
    }
}

// Once the library can be had again, the requests work as before.
TEST_F(CurlLibraryTest, TheLibraryFoundLaterServesRequests)
{
    mvImplementation::UseCurlLibraryForTesting("libvantorra-no-such-curl.so.4");
    {
        VantorraTest::StandardOutputCapture capture;
        EXPECT_EQ(0, Request("http://127.0.0.1:9/", Moravel::Network::HTTP::Get).Perform().GetStatusCode());
        capture.Finish();
    }

    mvImplementation::UseCurlLibraryForTesting(nullptr);
    VantorraTest::LoopbackHttpServer server([](const VantorraTest::ReceivedHttpRequest&)
                                            { return VantorraTest::HttpReply::Make(200, "OK", "found"); });
    const Moravel::Network::HTTP::TransferSettings saved = Moravel::Network::HTTP::GetTransferSettings();
    Moravel::Network::HTTP::TransferSettings direct = saved;
    direct.noProxyHosts = "*";
    Moravel::Network::HTTP::SetTransferSettings(direct);
    const Response response = Request(server.GetBaseUrl() + "again", Moravel::Network::HTTP::Get).Perform();
    Moravel::Network::HTTP::SetTransferSettings(saved);
    EXPECT_EQ(200, response.GetStatusCode());
    EXPECT_EQ("found", response.GetBodyAsString());
}

} // namespace
