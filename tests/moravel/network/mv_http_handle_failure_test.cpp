#include "moravel/core/mv_error_report.h"
#include "moravel/network/implementation/mvi_request_updater.h"
#include "moravel/network/mv_http_request.h"
#include "support/log_capture.h"

#include <atomic>
#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

namespace
{

std::atomic<bool> theHandleCreationFails(false);

} // namespace

// Stands in front of libcurl's own function in this test binary only, so a test can make handle creation fail
// the way it does when memory runs out; otherwise it passes straight through.
extern "C" CURL* curl_easy_init(void)
{
    using Function = CURL* (*)(void);
    static const Function real = reinterpret_cast<Function>(dlsym(RTLD_NEXT, "curl_easy_init"));
    if (theHandleCreationFails)
    {
        return nullptr;
    }
    return real();
}

namespace
{

using Moravel::Network::HTTP::Request;
using Moravel::Network::HTTP::Response;
using ErroredException = mvImplementation::ExceptionalErrorHandler::ErroredException;

class HandleFailureTest : public ::testing::Test
{
protected:
    void SetUp() override { theHandleCreationFails = true; }
    void TearDown() override
    {
        theHandleCreationFails = false;
        Moravel::Core::Error::DisableThrowOnError();
    }
};

TEST_F(HandleFailureTest, MissingHandleIsReported)
{
    Moravel::Core::Error::EnableThrowOnError();
    EXPECT_THROW(Request("http://127.0.0.1/", Moravel::Network::HTTP::Get), ErroredException);
}

TEST_F(HandleFailureTest, AsyncRequestWithoutHandleFailsAtOnce)
{
    VantorraTest::StandardOutputCapture capture;
    Request request("http://127.0.0.1/", Moravel::Network::HTTP::Get);
    EXPECT_NE(
        std::string::npos,
        capture.Finish().find("mvInternalError: Expected to have valid curl object after curl_easy_init()."));

    int calls = 0;
    int status = -1;
    request.PerformAsync(
        [&](Response response)
        {
            ++calls;
            status = response.GetStatusCode();
        });
    EXPECT_EQ(1, calls);
    EXPECT_EQ(0, status);
    EXPECT_EQ(nullptr, mvImplementation::GetGlobalRequestUpdater());
}

TEST_F(HandleFailureTest, SyncRequestWithoutHandleFails)
{
    VantorraTest::StandardOutputCapture capture;
    Request request("http://127.0.0.1/", Moravel::Network::HTTP::Get);
    request.AddParameter("a", "b");
    request.AddHeader("X-A: b");
    const Response response = request.Perform();
    capture.Finish();
    EXPECT_EQ(0, response.GetStatusCode());
    EXPECT_TRUE(response.GetBody().empty());
}

} // namespace
