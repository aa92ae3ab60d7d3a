/*
 * Shows how requests behave when libcurl cannot create a transfer handle. The fixture swaps in a
 * function table whose handle creation returns null, and the tests then build a Request and follow
 * it through construction, PerformAsync and Perform. With throwing on, construction itself fails;
 * with throwing off, the request exists but can do nothing except deliver a failure response.
 */
#include "moravel/core/mv_error_report.h"
#include "moravel/network/implementation/mvi_curl_library.h"
#include "moravel/network/implementation/mvi_request_updater.h"
#include "moravel/network/mv_http_request.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace
{

using Moravel::Network::HTTP::Request;
using Moravel::Network::HTTP::Response;
using ErroredException = mvImplementation::ExceptionalErrorHandler::ErroredException;

// Handle creation fails the way it does when memory runs out; every other function is libcurl's own.
CURL* FailHandleCreation()
{
    return nullptr;
}

class HandleFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const mvImplementation::CurlFunctions* curl = mvImplementation::GetCurlFunctions();
        // Stops SetUp before the null table would be copied; GoogleTest then skips the test body
        // but still runs TearDown.
        ASSERT_NE(nullptr, curl);
        // Works on a copy, so the library's own table keeps its real entry.
        mvImplementation::CurlFunctions failing = *curl;
        failing.easyInit = &FailHandleCreation;
        mvImplementation::UseCurlFunctionsForTesting(failing);
    }
    void TearDown() override
    {
        mvImplementation::UseCurlLibraryForTesting(nullptr);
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
    VantorraTest::StandardErrorCapture capture;
    // The constructor writes the report, so the capture has to be running already.
    Request request("http://127.0.0.1/", Moravel::Network::HTTP::Get);
    EXPECT_NE(
        std::string::npos,
        capture.Finish().find("mvInternalError: Expected to have valid curl object after curl_easy_init()."));

    int calls = 0;
    // Starts at -1 so that a 0 can come from the callback alone. The callback runs inside
    // PerformAsync, without a network update, and no updater is created.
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
    // Parameters and headers must be accepted without a handle, so that the failure surfaces as a
    // response from Perform.
    request.AddParameter("a", "b");
    request.AddHeader("X-A: b");
    const Response response = request.Perform();
    capture.Finish();
    EXPECT_EQ(0, response.GetStatusCode());
    EXPECT_TRUE(response.GetBody().empty());
}

} // namespace
