/*
 * Drives HTTP requests end to end against servers on the loopback interface and checks both what
 * the server received and what the caller gets back. Synchronous requests return their Response
 * from Perform. Asynchronous ones are handed to a global updater, which exists while transfers are
 * pending and moves them forward in UpdateNetwork; PumpUntil plays the frame loop and Completion
 * records the callbacks. Transfer settings and the throw-on-error switch are process-wide, so the
 * fixture sets them before each test and puts them back afterwards.
 */
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/network/implementation/mvi_request_record.h"
#include "moravel/network/implementation/mvi_request_updater.h"
#include "moravel/network/mv_http_request.h"
#include "moravel/network/mv_network_updatable.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <chrono>
#include <cstdlib>
#include <curl/curl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace
{

using Moravel::Network::HTTP::Request;
using Moravel::Network::HTTP::Response;
using Moravel::Network::HTTP::TransferSettings;
using VantorraTest::HttpReply;
using VantorraTest::LoopbackHttpServer;
using VantorraTest::ReceivedHttpRequest;
using VantorraTest::ScratchFolder;
using ErroredException = mvImplementation::ExceptionalErrorHandler::ErroredException;

// Binary mode keeps line ends and zero bytes as given. The temporary stream closes at the end of
// the statement, so the file is complete before a server or request reads it.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Copies by range, so zero bytes stay in the text; GetBodyAsString stops at the first one.
std::string AsText(const std::vector<Moravel::Core::uint8>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Collects what the completion callback of an asynchronous request receives.
struct Completion
{
    // A counter instead of a flag, so that a second callback for the same request is noticed. The
    // initial response is already a failure, so tests look at the count before trusting a status
    // of 0.
    int calls = 0;
    Response response = Response::Failure();

    std::function<void(Response)> Callback()
    {
        // The callback holds a pointer to this object, so a Completion has to stay in place until
        // its transfer has finished or been cancelled.
        return [this](Response received)
        {
            ++calls;
            response = received;
        };
    }
};

// Runs frames of the network update until the condition holds; false after the hang limit.
bool PumpUntil(const std::function<bool()>& condition)
{
    // The steady clock does not jump when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + VantorraTest::kHangLimit;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        Moravel::Network::UpdateNetwork(0.016f);
        // Without the pause the loop would spin at full speed and take processor time from the
        // server it is waiting for.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Starts a GET whose outcome goes to the given completion. The optional prepare step runs before
// PerformAsync because a request refuses changes once it is handed over; an empty function is
// skipped.
void StartAsync(const std::string& url, Completion& completion,
                const std::function<void(Request&)>& prepare = {})
{
    // The handle goes out of scope right away; the transfer belongs to the updater.
    Request request(url, Moravel::Network::HTTP::Get);
    if (prepare)
    {
        prepare(request);
    }
    request.PerformAsync(completion.Callback());
}

HttpReply Ok(const std::string& body)
{
    return HttpReply::Make(200, "OK", body);
}

// Gives each test its own scratch folder, direct connections and reports that throw. GoogleTest
// builds a new fixture object per test, so files do not carry over, but the settings and the throw
// switch would, which is why TearDown restores them.
class HttpRequestTest : public ::testing::Test
{
protected:
    // Every report throws, so a report nobody expected fails the test.
    void SetUp() override
    {
        Moravel::Core::Error::EnableThrowOnError();
        mSavedSettings = Moravel::Network::HTTP::GetTransferSettings();
        TransferSettings settings = mSavedSettings;
        // The asterisk makes libcurl bypass proxies for every host, so a proxy configured in the
        // environment cannot intercept the loopback traffic.
        settings.noProxyHosts = "*";
        Moravel::Network::HTTP::SetTransferSettings(settings);
    }

    void TearDown() override
    {
        // Cancelling comes first: the test's local objects are already gone at this point, and a
        // transfer left over from a failed check would otherwise call back into a destroyed
        // Completion during a later test.
        Moravel::Network::HTTP::CancelPendingRequests();
        Moravel::Network::HTTP::SetTransferSettings(mSavedSettings);
        Moravel::Core::Error::DisableThrowOnError();
    }

    void SetTotalTimeout(long seconds)
    {
        // Changes a copy of the current settings, so the proxy bypass from SetUp stays in force.
        TransferSettings settings = Moravel::Network::HTTP::GetTransferSettings();
        settings.totalTimeoutSeconds = seconds;
        Moravel::Network::HTTP::SetTransferSettings(settings);
    }

    ScratchFolder mScratch;

private:
    TransferSettings mSavedSettings;
};

TEST_F(HttpRequestTest, AsyncGetCompletesInALaterNetworkUpdate)
{
    WriteFile(mScratch.File("hello.txt"), "hello world");
    VantorraTest::PythonHttpServer server(mScratch.Path());
    ASSERT_TRUE(server.IsRunning()) << server.Failure();

    Completion completion;
    StartAsync(server.GetBaseUrl() + "hello.txt", completion);
    // Starting a transfer must not call back by itself; the callback belongs to a later network
    // update.
    EXPECT_EQ(0, completion.calls);
    ASSERT_NE(nullptr, mvImplementation::GetGlobalRequestUpdater());
    EXPECT_TRUE(mvImplementation::IsNetworkUpdatableRegistered(mvImplementation::GetGlobalRequestUpdater()));

    ASSERT_TRUE(PumpUntil([&] { return completion.calls > 0; }));
    EXPECT_EQ(1, completion.calls);
    EXPECT_EQ(200, completion.response.GetStatusCode());
    EXPECT_TRUE(completion.response.IsSuccess());
    EXPECT_EQ("hello world", completion.response.GetBodyAsString());
    // The 11 characters are followed by a zero byte, which makes 12. Content-Length still says 11,
    // so the zero is added on the receiving side.
    EXPECT_EQ(12u, completion.response.GetBody().size());
    EXPECT_EQ(0, completion.response.GetBody().back());
    EXPECT_TRUE(completion.response.HasHeader("HTTP/1.0 200 OK"));
    EXPECT_TRUE(completion.response.HasHeader("Content-Length: 11"));

    // The last completion took the updater away.
    EXPECT_EQ(nullptr, mvImplementation::GetGlobalRequestUpdater());
    // One more frame after the updater is gone must be harmless and must not repeat the callback.
    Moravel::Network::UpdateNetwork(0.016f);
    EXPECT_EQ(1, completion.calls);
}

TEST_F(HttpRequestTest, BodiesAreCappedAtTwoMebibytes)
{
    // 2 * 1024 * 1024 bytes. One file has exactly this size and the other a single byte more, so
    // the test pins down the boundary itself.
    const size_t limit = 2097152;
    WriteFile(mScratch.File("fits.bin"), std::string(limit, 'f'));
    WriteFile(mScratch.File("over.bin"), std::string(limit + 1, 'o'));
    VantorraTest::PythonHttpServer server(mScratch.Path());
    ASSERT_TRUE(server.IsRunning()) << server.Failure();

    Completion fits;
    Completion over;
    StartAsync(server.GetBaseUrl() + "fits.bin", fits);
    StartAsync(server.GetBaseUrl() + "over.bin", over);
    ASSERT_TRUE(PumpUntil([&] { return fits.calls > 0 && over.calls > 0; }));

    EXPECT_EQ(200, fits.response.GetStatusCode());
    // The added zero byte does not count against the cap, so the largest accepted body is stored
    // as 2097153 bytes.
    EXPECT_EQ(limit + 1, fits.response.GetBody().size());
    EXPECT_EQ(limit, fits.response.GetBodyAsString().size());

    EXPECT_EQ(1, over.calls);
    // An oversized body turns the whole request into a failure instead of being cut short: status,
    // body and headers are all dropped, although the server did answer. The other transfer,
    // running at the same time, is not affected.
    EXPECT_EQ(0, over.response.GetStatusCode());
    EXPECT_TRUE(over.response.GetBody().empty());
    EXPECT_EQ(0u, over.response.GetNumberOfHeaders());
}

TEST_F(HttpRequestTest, ErrorStatusIsAnOrdinaryResponse)
{
    VantorraTest::PythonHttpServer server(mScratch.Path());
    ASSERT_TRUE(server.IsRunning()) << server.Failure();

    Request request(server.GetBaseUrl() + "missing.txt", Moravel::Network::HTTP::Get);
    const Response response = request.Perform();
    EXPECT_EQ(404, response.GetStatusCode());
    EXPECT_FALSE(response.IsSuccess());
    // The error page is kept, so callers can read the server's explanation. A status of 0 is what
    // marks a request that got no usable answer.
    EXPECT_NE(std::string::npos, response.GetBodyAsString().find("404"));
    EXPECT_TRUE(response.HasHeader("HTTP/1.0 404 File not found"));
}

TEST_F(HttpRequestTest, RefusedConnectionStillCallsBackWithFailure)
{
    // Nothing listens on the free port, so the connection is refused.
    const std::string url = "http://127.0.0.1:" + std::to_string(VantorraTest::FindFreeLoopbackPort()) + "/";

    Request synchronous(url, Moravel::Network::HTTP::Get);
    const Response direct = synchronous.Perform();
    EXPECT_EQ(0, direct.GetStatusCode());
    EXPECT_TRUE(direct.GetBody().empty());

    Completion completion;
    StartAsync(url, completion);
    // Even a connection that fails right away is reported from a network update, not from inside
    // PerformAsync. Code that starts a request can finish its own work first.
    EXPECT_EQ(0, completion.calls);
    ASSERT_TRUE(PumpUntil([&] { return completion.calls > 0; }));
    EXPECT_EQ(1, completion.calls);
    EXPECT_EQ(0, completion.response.GetStatusCode());
    EXPECT_TRUE(completion.response.GetBody().empty());
    EXPECT_EQ(0u, completion.response.GetNumberOfHeaders());
    EXPECT_EQ(nullptr, mvImplementation::GetGlobalRequestUpdater());
}

TEST_F(HttpRequestTest, FileContentsAreUploadedWithPut)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest&) { return Ok("stored"); });
    std::string contents;
    // Since 7 and 256 have no common factor, the pattern runs through all 256 byte values, zero
    // and line ends included, before it repeats. The total is well above libcurl's default upload
    // buffer of 64 KiB, so the data has to be handed over in several pieces.
    for (int index = 0; index < 300000; ++index)
    {
        contents.push_back(static_cast<char>((index * 7) % 256));
    }
    WriteFile(mScratch.File("ghost.bin"), contents);

    Completion completion;
    StartAsync(server.GetBaseUrl() + "upload", completion,
               [&](Request& request) { request.AddFile(mScratch.File("ghost.bin"), true); });
    ASSERT_TRUE(PumpUntil([&] { return completion.calls > 0; }));

    EXPECT_EQ(200, completion.response.GetStatusCode());
    EXPECT_EQ("stored", completion.response.GetBodyAsString());
    const std::vector<ReceivedHttpRequest> received = server.GetReceivedRequests();
    ASSERT_EQ(1u, received.size());
    // The request was created as a GET; attaching a file is what turns it into a PUT.
    EXPECT_EQ("PUT", received[0].method);
    EXPECT_EQ("/upload", received[0].target);
    EXPECT_EQ(contents.size(), received[0].body.size());
    // A plain truth check, because EXPECT_EQ would print 300000 binary bytes on a mismatch.
    EXPECT_TRUE(contents == received[0].body);
    EXPECT_EQ("libcurl-agent/1.0", received[0].GetHeaderValue("User-Agent"));
}

TEST_F(HttpRequestTest, SuccessfulPerformEmptiesTheUploadContents)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest&) { return Ok(""); });
    // Uses the record behind a request directly, because the test reads its upload fields after
    // the transfer.
    mvImplementation::RequestRecord record(server.GetBaseUrl(), Moravel::Network::HTTP::Get);
    record.AddFileContents("payload", 7);

    EXPECT_EQ(200, record.Perform().GetStatusCode());
    EXPECT_TRUE(record.uploadContents.empty());
    // The position stays at 7 while the contents are emptied, so after a successful transfer it
    // lies beyond the end of the contents. Code that subtracts it from the size must allow for
    // that.
    EXPECT_EQ(7u, record.uploadPosition);
    ASSERT_EQ(1u, server.GetReceivedRequests().size());
    EXPECT_EQ("payload", server.GetReceivedRequests()[0].body);
}

TEST_F(HttpRequestTest, SecondUploadContentsReplaceTheFirst)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest&) { return Ok(""); });
    Request request(server.GetBaseUrl(), Moravel::Network::HTTP::Get);
    request.AddFileContents("first", 5);
    // The report returns here (no handler, no throwing), and the new contents win.
    Moravel::Core::Error::DisableThrowOnError();
    VantorraTest::StandardErrorCapture capture;
    // With throwing off, the call reports and then carries on, so the replacement can be seen in
    // what the server receives.
    request.AddFileContents("second", 6);
    EXPECT_NE(
        std::string::npos,
        capture.Finish().find("mvError: The file contents are already set, only add one file to a request."));
    // Throwing goes back on before the transfer, so an unexpected report during Perform fails the
    // test again.
    Moravel::Core::Error::EnableThrowOnError();
    EXPECT_EQ(200, request.Perform().GetStatusCode());

    const std::vector<ReceivedHttpRequest> received = server.GetReceivedRequests();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("second", received[0].body);

    // The same misuse with throwing on ends in an exception at the second call.
    Request twice(server.GetBaseUrl(), Moravel::Network::HTTP::Get);
    twice.AddFileContents("a", 1);
    EXPECT_THROW(twice.AddFileContents("b", 1), ErroredException);
}

TEST_F(HttpRequestTest, UnreadableUploadFilesAreReported)
{
    Request request("http://127.0.0.1/", Moravel::Network::HTTP::Get);
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand. ADD_FAILURE
    // covers the case where nothing is thrown.
    try
    {
        request.AddFile(mScratch.File("missing.bin"), true);
        ADD_FAILURE() << "a missing file must be reported";
    }
    catch (const ErroredException& error)
    {
        EXPECT_EQ(
            std::string("mvExternalError: Failed to open the file for reading: No such file or directory\n"),
            error.what());
    }
    try
    {
        // On Linux a folder can be opened for reading and fails only once it is read, so checking
        // the open call alone would not be enough to catch this.
        request.AddFile(mScratch.Path(), true);
        ADD_FAILURE() << "a folder must be reported";
    }
    catch (const ErroredException& error)
    {
        EXPECT_EQ(std::string("mvExternalError: Failed to open the file for reading: Is a directory\n"),
                  error.what());
    }
}

TEST_F(HttpRequestTest, PostSendsItsBody)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest& request) { return Ok("got " + request.body); });
    Request request(server.GetBaseUrl() + "form", Moravel::Network::HTTP::Post);
    // The length is passed separately: a=1&b=2 has 7 characters.
    request.SetPostData("a=1&b=2", 7);
    const Response response = request.Perform();

    EXPECT_EQ("got a=1&b=2", response.GetBodyAsString());
    const std::vector<ReceivedHttpRequest> received = server.GetReceivedRequests();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("POST", received[0].method);
    EXPECT_EQ("a=1&b=2", received[0].body);

    // A plain request never sends the POST body.
    Request plain(server.GetBaseUrl() + "plain", Moravel::Network::HTTP::Get);
    // The body is set on a GET here. It must not change the method or reach the server.
    plain.SetPostData("hidden", 6);
    plain.Perform();
    ASSERT_EQ(2u, server.GetReceivedRequests().size());
    EXPECT_EQ("GET", server.GetReceivedRequests()[1].method);
    EXPECT_EQ("", server.GetReceivedRequests()[1].body);
}

TEST_F(HttpRequestTest, ParametersAreEscapedAndHeadersSent)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest&) { return Ok(""); });
    // The first parameter is joined with a question mark, or with an ampersand when the address
    // already has a query. Empty names and values still produce the equals sign. Names are escaped
    // as well as values, so k&= becomes k%26%3D and cannot be read as a separator.
    const struct
    {
        std::string path;
        std::vector<std::pair<std::string, std::string>> parameters;
        std::string target;
    } cases[] = {
        {"path", {{"a", "1"}, {"b", "x y"}}, "/path?a=1&b=x%20y"},
        {"path?fixed=1", {{"c", "~-._"}}, "/path?fixed=1&c=~-._"},
        {"path", {{"", ""}}, "/path?="},
        {"path", {{"k&=", "\xC3\xA9/"}}, "/path?k%26%3D=%C3%A9%2F"},
    };
    for (const auto& entry : cases)
    {
        Request request(server.GetBaseUrl() + entry.path, Moravel::Network::HTTP::Get);
        for (const auto& parameter : entry.parameters)
        {
            request.AddParameter(parameter.first, parameter.second);
        }
        request.AddHeader("X-Game: vantorra");
        EXPECT_EQ(200, request.Perform().GetStatusCode());
    }

    const std::vector<ReceivedHttpRequest> received = server.GetReceivedRequests();
    // Perform waits for its answer, so the server sees the requests in table order and each index
    // matches its case. The size has to be right before the loop uses it to index the table.
    ASSERT_EQ(4u, received.size());
    for (size_t index = 0; index < received.size(); ++index)
    {
        EXPECT_EQ(cases[index].target, received[index].target);
        EXPECT_EQ("vantorra", received[index].GetHeaderValue("X-Game"));
    }
}

TEST(PercentEncode, KeepsOnlyUnreservedCharacters)
{
    // A space becomes %20 and a plus sign %2B, so the two cannot be confused. Text outside ASCII
    // is escaped byte by byte with uppercase digits: the two bytes C3 A9 give %C3%A9. The last row
    // passes its length explicitly because its first byte is zero, which would otherwise end the
    // text.
    const struct
    {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"", ""},
        {"0.4.8_demo_track_3_perfect", "0.4.8_demo_track_3_perfect"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"a b&c=d?e/f#g+h%", "a%20b%26c%3Dd%3Fe%2Ff%23g%2Bh%25"},
        {std::string("\0\x7F\xC3\xA9\xFF", 5), "%00%7F%C3%A9%FF"},
    };
    for (const auto& entry : cases)
    {
        EXPECT_EQ(entry.encoded, Moravel::Network::HTTP::PercentEncode(entry.text)) << entry.text;
    }
}

TEST_F(HttpRequestTest, BodiesAndHeaderLinesArriveAsSent)
{
    LoopbackHttpServer server(
        [](const ReceivedHttpRequest& request)
        {
            if ("/empty" == request.target)
            {
                return HttpReply::Make(204, "No Content", "");
            }
            // The explicit length keeps the zero byte in the middle and the three letters behind
            // it.
            return HttpReply::Make(200, "OK", std::string("abc\0def", 7), {"X-Extra: one"});
        });

    Request zero(server.GetBaseUrl() + "zero", Moravel::Network::HTTP::Get);
    const Response withZero = zero.Perform();
    // Seven bytes sent plus the added zero make 8. The string form ends at the embedded zero and
    // yields abc, so binary data has to be read through GetBody.
    EXPECT_EQ(8u, withZero.GetBody().size());
    EXPECT_EQ("abc", withZero.GetBodyAsString());
    EXPECT_EQ(std::string("abc\0def\0", 8), AsText(withZero.GetBody()));
    EXPECT_TRUE(withZero.HasHeader("HTTP/1.1 200 OK"));
    EXPECT_TRUE(withZero.HasHeader("X-Extra: one"));
    // Header lines are stored without their line ends, and the blank line that closes the header
    // block is not kept.
    for (const std::string& line : withZero.GetHeaders())
    {
        EXPECT_FALSE(line.empty());
        EXPECT_EQ(std::string::npos, line.find_first_of("\r\n"));
    }

    Request empty(server.GetBaseUrl() + "empty", Moravel::Network::HTTP::Get);
    const Response noContent = empty.Perform();
    EXPECT_EQ(204, noContent.GetStatusCode());
    // IsSuccess is false for 204 although the server met no error, so callers that accept an empty
    // reply must look at the status code.
    EXPECT_FALSE(noContent.IsSuccess());
    // An empty body gets no zero byte added, so its size is 0 and not 1, and there is no last
    // element to read.
    EXPECT_TRUE(noContent.GetBody().empty());
    EXPECT_TRUE(noContent.GetBodyAsString().empty());
}

TEST_F(HttpRequestTest, EachAsyncRequestCompletesExactlyOnce)
{
    // The server echoes the target, so a response delivered to the wrong callback shows up in the
    // body.
    LoopbackHttpServer server([](const ReceivedHttpRequest& request) { return Ok(request.target); });

    Completion first;
    Completion second;
    StartAsync(server.GetBaseUrl() + "first", first);
    StartAsync(server.GetBaseUrl() + "second", second);
    ASSERT_TRUE(PumpUntil([&] { return first.calls > 0 && second.calls > 0; }));
    // Extra frames give a repeated callback the chance to show itself.
    for (int frame = 0; frame < 5; ++frame)
    {
        Moravel::Network::UpdateNetwork(0.016f);
    }
    EXPECT_EQ(1, first.calls);
    EXPECT_EQ(1, second.calls);
    EXPECT_EQ("/first", first.response.GetBodyAsString());
    EXPECT_EQ("/second", second.response.GetBodyAsString());
    EXPECT_EQ(nullptr, mvImplementation::GetGlobalRequestUpdater());

    Completion third;
    StartAsync(server.GetBaseUrl() + "third", third);
    // The updater went away with the second completion, so this start has to create a new one.
    EXPECT_NE(nullptr, mvImplementation::GetGlobalRequestUpdater());
    ASSERT_TRUE(PumpUntil([&] { return third.calls > 0; }));
    EXPECT_EQ("/third", third.response.GetBodyAsString());
}

TEST_F(HttpRequestTest, CallbackMayStartTheNextRequest)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest& request) { return Ok(request.target); });

    Completion chained;
    Completion first;
    Request request(server.GetBaseUrl() + "first", Moravel::Network::HTTP::Get);
    // The callback starts a transfer while the updater is still finishing its only one. The
    // newcomer must be kept and driven on, although the updater normally disappears after its last
    // completion.
    request.PerformAsync(
        [&](Response response)
        {
            first.Callback()(response);
            StartAsync(server.GetBaseUrl() + "chained", chained);
        });

    ASSERT_TRUE(PumpUntil([&] { return chained.calls > 0; }));
    EXPECT_EQ(1, first.calls);
    EXPECT_EQ("/chained", chained.response.GetBodyAsString());
}

TEST_F(HttpRequestTest, HandedOverRequestRefusesFurtherUse)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest&) { return Ok(""); });
    Completion completion;
    Request request(server.GetBaseUrl(), Moravel::Network::HTTP::Get);
    request.PerformAsync(completion.Callback());

    // The transfer now belongs to the updater, so changing or running the request through the old
    // handle is refused. The refused calls must leave the running transfer alone, which the 200
    // below confirms.
    EXPECT_THROW(request.AddHeader("X-Late: 1"), ErroredException);
    EXPECT_THROW(request.Perform(), ErroredException);

    ASSERT_TRUE(PumpUntil([&] { return completion.calls > 0; }));
    EXPECT_EQ(200, completion.response.GetStatusCode());
}

TEST_F(HttpRequestTest, SilentServerCannotHangARequest)
{
    LoopbackHttpServer server(
        [](const ReceivedHttpRequest&)
        {
            HttpReply reply;
            // The server takes the request but sends no answer, so the time-out alone can end the
            // wait.
            reply.silent = true;
            return reply;
        });
    SetTotalTimeout(1);

    const auto start = std::chrono::steady_clock::now();
    Request request(server.GetBaseUrl() + "sync", Moravel::Network::HTTP::Get);
    EXPECT_EQ(0, request.Perform().GetStatusCode());
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound proves that the request really waited and did not fail at once, with a
    // little room below one second for timer rounding. The upper bound lies far below the default
    // of 60 seconds, so the shorter setting must have been used.
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 10.0);
}

TEST_F(HttpRequestTest, TimeOutSettingsNeedAtLeastOneSecond)
{
    const TransferSettings before = Moravel::Network::HTTP::GetTransferSettings();
    TransferSettings endless = before;
    // For libcurl a total time-out of 0 means no limit, which would let a request hang forever.
    endless.totalTimeoutSeconds = 0;

    EXPECT_THROW(Moravel::Network::HTTP::SetTransferSettings(endless), ErroredException);
    Moravel::Core::Error::DisableThrowOnError();
    VantorraTest::StandardErrorCapture capture;
    // With throwing off the call returns after its report, and the previous settings must still be
    // in force: a bad value is rejected, not adjusted.
    Moravel::Network::HTTP::SetTransferSettings(endless);
    EXPECT_NE(std::string::npos, capture.Finish().find("HTTP time-outs must be at least one second"));
    EXPECT_EQ(before.totalTimeoutSeconds, Moravel::Network::HTTP::GetTransferSettings().totalTimeoutSeconds);

    const TransferSettings defaults;
    EXPECT_EQ(10, defaults.connectTimeoutSeconds);
    EXPECT_EQ(60, defaults.totalTimeoutSeconds);
}

TEST_F(HttpRequestTest, CancellingDropsPendingTransfersWithoutCallbacks)
{
    LoopbackHttpServer server(
        [](const ReceivedHttpRequest&)
        {
            HttpReply reply;
            reply.silent = true;
            return reply;
        });

    Completion completion;
    StartAsync(server.GetBaseUrl() + "pending", completion);
    // Waits until the server has the request, so that the cancellation hits a transfer in progress
    // and not one that has yet to connect.
    ASSERT_TRUE(PumpUntil([&] { return !server.GetReceivedRequests().empty(); }));

    Moravel::Network::HTTP::CancelPendingRequests();
    EXPECT_EQ(nullptr, mvImplementation::GetGlobalRequestUpdater());
    Moravel::Network::UpdateNetwork(0.016f);
    EXPECT_EQ(0, completion.calls);

    // Cancelling from inside a completion callback is safe too.
    LoopbackHttpServer quick([](const ReceivedHttpRequest&) { return Ok("done"); });
    Completion cancelled;
    Completion cancelling;
    // Two servers are needed: the silent one keeps this transfer pending while the quick one
    // completes and triggers the cancellation.
    StartAsync(server.GetBaseUrl() + "never", cancelled);
    Request request(quick.GetBaseUrl(), Moravel::Network::HTTP::Get);
    request.PerformAsync(
        [&](Response response)
        {
            cancelling.Callback()(response);
            // Removes the updater while it is delivering this very callback. The other transfer is
            // dropped without being told, so its count stays 0.
            Moravel::Network::HTTP::CancelPendingRequests();
        });
    ASSERT_TRUE(PumpUntil([&] { return cancelling.calls > 0; }));
    EXPECT_EQ(nullptr, mvImplementation::GetGlobalRequestUpdater());
    EXPECT_EQ(0, cancelled.calls);
}

TEST_F(HttpRequestTest, VerboseLogShowsProgressButNoHeadersOrBodies)
{
    LoopbackHttpServer server(
        [](const ReceivedHttpRequest&)
        { return HttpReply::Make(200, "OK", "secret-reply", {"X-Token: secret-token"}); });

    Moravel::Core::DebugLogger& logger = Moravel::Core::DebugLogger::Get();
    // The logger is shared by the process, so the old level is remembered and put back as soon as
    // the output has been collected.
    const int savedLevel = logger.GetChannelLevel("mvInternal");
    logger.SetChannelLevel("mvInternal", 4);

    VantorraTest::StandardOutputCapture capture;
    Request request(server.GetBaseUrl() + "verbose", Moravel::Network::HTTP::Post);
    request.SetVerbose();
    request.AddHeader("X-Api-Key: secret-key");
    // 20 is the length of the whole text: 7 characters up to the equals sign and 13 after it.
    request.SetPostData("player=secret-player", 20);
    const Response response = request.Perform();
    const std::string output = capture.Finish();
    logger.SetChannelLevel("mvInternal", savedLevel);

    EXPECT_EQ("secret-reply", response.GetBodyAsString());
    // These three lines prove that verbose logging was active; without them the absence of secrets
    // below would mean nothing.
    EXPECT_NE(std::string::npos, output.find("mvNetwork Debug: curl == Info: "));
    EXPECT_NE(std::string::npos, output.find("mvNetwork Debug: curl => Send header: "));
    EXPECT_NE(std::string::npos, output.find("mvNetwork Debug: curl <= Recv header: "));
    // Covers both directions, headers and bodies, and the name of the custom header as well as its
    // value.
    for (const char* secret : {"secret-key", "secret-player", "secret-reply", "secret-token", "X-Api-Key"})
    {
        EXPECT_EQ(std::string::npos, output.find(secret)) << secret;
    }
}

TEST_F(HttpRequestTest, CertificatesAreVerified)
{
    // The shell returns 0 when it finds the tool. On a machine without it the test is skipped, not
    // failed.
    if (0 != std::system("command -v openssl >/dev/null 2>&1"))
    {
        GTEST_SKIP() << "openssl is needed to make a test certificate";
    }
    const std::string certificate = mScratch.File("certificate.pem");
    const std::string key = mScratch.File("key.pem");
    // Makes a self-signed certificate for the address the server uses. With the address matching,
    // the unknown issuer is the remaining reason to refuse it.
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                                key + " -out " + certificate + " >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.c_str()));
    WriteFile(mScratch.File("index.txt"), "private");

    VantorraTest::PythonHttpsServer server(mScratch.Path(), certificate, key);
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    const std::string url = server.GetBaseUrl() + "index.txt";

    // The server works for a client that trusts its certificate...
    CURL* trusting = curl_easy_init();
    ASSERT_NE(nullptr, trusting);
    curl_easy_setopt(trusting, CURLOPT_URL, url.c_str());
    // Names the certificate itself as the authority, so this client can verify it.
    curl_easy_setopt(trusting, CURLOPT_CAINFO, certificate.c_str());
    curl_easy_setopt(trusting, CURLOPT_NOPROXY, "*");
    // By default libcurl would print the body; this function drops it and returns the full count,
    // since a smaller number would abort the transfer. The leading plus turns the lambda into a
    // plain function pointer, which is needed because curl_easy_setopt takes variable arguments.
    curl_easy_setopt(
        trusting, CURLOPT_WRITEFUNCTION,
        +[](char*, size_t size, size_t count, void*) { return size * count; });
    const CURLcode trustedResult = curl_easy_perform(trusting);
    // Releases the handle before the assertion, which leaves the test on failure.
    curl_easy_cleanup(trusting);
    ASSERT_EQ(CURLE_OK, trustedResult);

    // ...and our requests, which trust only the system's authorities, refuse it.
    Request request(url, Moravel::Network::HTTP::Get);
    const Response response = request.Perform();
    // A rejected certificate looks like any other failed transfer to the caller: status 0 and no
    // body.
    EXPECT_EQ(0, response.GetStatusCode());
    EXPECT_TRUE(response.GetBody().empty());
}

TEST_F(HttpRequestTest, OnlyWebProtocolsAreFetched)
{
    // The file really exists, so the failure cannot be blamed on a missing file. libcurl can
    // normally read file addresses itself, so the request has to rule them out.
    WriteFile(mScratch.File("local.txt"), "local secret");
    Request request("file://" + mScratch.File("local.txt"), Moravel::Network::HTTP::Get);
    const Response response = request.Perform();
    EXPECT_EQ(0, response.GetStatusCode());
    EXPECT_TRUE(response.GetBody().empty());
}

} // namespace
