/*
 * Drives the score service against a loopback HTTP server and checks both ends of each post: the
 * request as the server received it and the lines the client logged. A fixture pins the
 * identifier, game key, log level and transfer settings, and the helpers post, pump the network
 * until nothing is in flight, and take requests and bodies apart again. Service settings are
 * shared by the whole process, so tests that change them have to put them back. The last tests
 * need no server and cover which addresses are accepted and the fixed user name.
 */
#include "fennick/services/quillmoss_service.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/network/implementation/mvi_request_updater.h"
#include "moravel/network/mv_http_request.h"
#include "moravel/network/mv_network_updatable.h"
#include "support/hang_limit.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"
#include "support/report_recorder.h"

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace
{

using Fennick::QuillmossService::MachineIdentifier;
using VantorraTest::HttpReply;
using VantorraTest::LoopbackHttpServer;
using VantorraTest::ReceivedHttpRequest;
namespace Quillmoss = Fennick::QuillmossService;

const char* const kBoard = "0.4.8_demo_track_3";
const char* const kPostPath = "/api/1/leaderboard/post_result.php";
const char* const kMachineText = "01234567-89ab-cdef-fedc-ba9876543210";

// Bytes of every value, so that the compression has something to chew on.
std::string GhostBytes()
{
    std::string bytes = "GHST";
    for (int i = 0; i < 4000; ++i)
    {
        // 7 and 256 share no factor, so the values run through all 256 before they repeat. The
        // repeats are what lets the packed body come out smaller than the 4004 bytes here.
        bytes += static_cast<char>((i * 7) & 0xFF);
    }
    return bytes;
}

// Unpacks a zlib stream. The 16 spare bytes let a result slightly longer than expected unpack and
// show up as a difference; a broken stream, or one longer still, gives the marker text instead.
std::string Inflate(const std::string& compressed, size_t expectedSize)
{
    std::string bytes(expectedSize + 16, '\0');
    uLongf size = static_cast<uLongf>(bytes.size());
    if (Z_OK != uncompress(reinterpret_cast<Bytef*>(&bytes[0]), &size,
                           reinterpret_cast<const Bytef*>(compressed.data()),
                           static_cast<uLong>(compressed.size())))
    {
        return "<not a zlib stream>";
    }
    bytes.resize(size);
    return bytes;
}

// Takes upper-case digits only, so an escape such as %2f gives -1 and ends up as "<bad>" in
// SplitTarget. That holds the encoder to upper case.
int HexValue(char digit)
{
    return (digit >= '0' && digit <= '9')   ? digit - '0'
           : (digit >= 'A' && digit <= 'F') ? digit - 'A' + 10
                                            : -1;
}

// The path of a request target and its query values, decoded; a malformed escape stays visible as "<bad>".
std::string SplitTarget(const std::string& target, std::vector<std::pair<std::string, std::string>>& query)
{
    const size_t mark = target.find('?');
    // The added "&" closes the last pair, so the loop needs no special case for it: "a=1&b=2"
    // becomes "a=1&b=2&" and gives two pairs. Without a "?" the rest is empty and the loop does
    // not run.
    std::string rest = (std::string::npos == mark) ? "" : target.substr(mark + 1) + "&";
    for (size_t end = rest.find('&'); std::string::npos != end; end = rest.find('&'))
    {
        const std::string pair = rest.substr(0, end);
        rest.erase(0, end + 1);
        const size_t equals = pair.find('=');
        std::string value;
        // For a pair without "=", equals is npos and adding 1 wraps to 0, so the whole text
        // becomes both name and value.
        for (size_t i = equals + 1; i < pair.size(); ++i)
        {
            if ('%' != pair[i])
            {
                value += pair[i];
                continue;
            }
            // An escape cut short by the end of the value counts as malformed, and pair is not
            // read past its end. For "%2F" high is 2 and low is 15, which gives 47, a slash.
            const int high = (i + 2 < pair.size()) ? HexValue(pair[i + 1]) : -1;
            const int low = (i + 2 < pair.size()) ? HexValue(pair[i + 2]) : -1;
            value += (high < 0 || low < 0) ? std::string("<bad>")
                                           : std::string(1, static_cast<char>(high * 16 + low));
            // Steps over the two digits, good or bad; the loop's own increment passes the percent
            // sign.
            i += 2;
        }
        query.emplace_back(pair.substr(0, equals), value);
    }
    return target.substr(0, mark);
}

// Runs the network update until every transfer has completed; false after the hang limit.
bool PumpUntilIdle()
{
    const auto deadline = std::chrono::steady_clock::now() + VantorraTest::kHangLimit;
    // A null updater is taken to mean that no transfer is left, so a call with nothing in flight
    // returns true at once. That is what lets posts refused before sending go through PostAndWait
    // as well.
    while (nullptr != mvImplementation::GetGlobalRequestUpdater())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            return false;
        }
        Moravel::Network::UpdateNetwork(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Saves the process-wide settings that the tests change and restores them afterwards, so that the
// order of tests does not matter. The game key is the exception: it is emptied, not restored.
class QuillmossServiceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mSavedSettings = Moravel::Network::HTTP::GetTransferSettings();
        Moravel::Network::HTTP::TransferSettings settings = mSavedSettings;
        // The wildcard covers every host, so a proxy set in the environment does not come between
        // the client and the loopback server.
        settings.noProxyHosts = "*";
        Moravel::Network::HTTP::SetTransferSettings(settings);

        mSavedIdentifier = Quillmoss::GetMachineIdentifier();
        mSavedAddress = Quillmoss::GetServiceAddress();
        MachineIdentifier identifier;
        // These two halves are kMachineText in binary; the expected queries and log lines rely on
        // the two staying equal.
        identifier.first = 0x0123456789abcdefull;
        identifier.second = 0xfedcba9876543210ull;
        Quillmoss::SetMachineIdentifier(identifier);
        Quillmoss::SetGameKey("vantorra_demo");

        mSavedLevel = Moravel::Core::DebugLogger::Get().GetChannelLevel("Fennick");
        // The tests compare the lines of this channel, so its level must not depend on what ran
        // before.
        Moravel::Core::DebugLogger::Get().SetChannelLevel("Fennick", 3);

        mGhostPath = mScratch.File("0.4.8_demo_track_3.rec");
        std::ofstream(mGhostPath, std::ios::binary) << GhostBytes();
    }

    void TearDown() override
    {
        // Cancelled first, because a test that ran into the hang limit can leave a transfer
        // behind, which must not go on under the restored settings or into the next test.
        Moravel::Network::HTTP::CancelPendingRequests();
        Moravel::Network::HTTP::SetTransferSettings(mSavedSettings);
        Quillmoss::SetMachineIdentifier(mSavedIdentifier);
        Quillmoss::SetServiceAddress(mSavedAddress);
        Quillmoss::SetGameKey("");
        Moravel::Core::DebugLogger::Get().SetChannelLevel("Fennick", mSavedLevel);
    }

    // Posts to the server and runs the network until the reply is handled; the log, without colours.
    std::string PostAndWait(LoopbackHttpServer& server, const std::string& board, int time,
                            const std::string& ghost)
    {
        EXPECT_TRUE(Quillmoss::SetServiceAddress(server.GetBaseUrl()));
        // Started after the address is set and finished after the pump, so the returned log covers
        // the post and the handling of its reply.
        VantorraTest::StandardOutputCapture output;
        Quillmoss::Leaderboards::PostBestTimeAndGhost(board, time, ghost);
        EXPECT_TRUE(PumpUntilIdle());
        return Moravel::Core::RemoveEscapeSequences(output.Finish());
    }

    VantorraTest::ScratchFolder mScratch;
    std::string mGhostPath;

private:
    Moravel::Network::HTTP::TransferSettings mSavedSettings;
    MachineIdentifier mSavedIdentifier;
    std::string mSavedAddress;
    int mSavedLevel = 0;
};

// With a ghost the post is a PUT: the query carries the time and the names, and the body is the
// ghost file as a zlib stream.
TEST_F(QuillmossServiceTest, PostsTheTimeWithItsCompressedGhost)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest&) { return HttpReply::Make(200, "OK", "{}"); });
    const std::string log = PostAndWait(server, kBoard, 16250, mGhostPath);

    const std::vector<ReceivedHttpRequest> received = server.GetReceivedRequests();
    ASSERT_EQ(1u, received.size());
    const ReceivedHttpRequest& request = received[0];
    EXPECT_EQ("PUT", request.method);
    // Today's names need no escaping, so the wire shows them as they are.
    const std::string query = std::string("?gamename=vantorra_demo&track=") + kBoard +
                              "&track_version=1&machine=" + kMachineText +
                              "&username=VantorraDemo&time=16250";
    EXPECT_EQ(kPostPath + query, request.target);
    std::vector<std::pair<std::string, std::string>> values;
    EXPECT_EQ(kPostPath, SplitTarget(request.target, values));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"gamename", "vantorra_demo"}, {"track", kBoard}, {"track_version", "1"}, {"machine", kMachineText},
        {"username", "VantorraDemo"},  {"time", "16250"}};
    // Comparing the whole list checks the order and the number of values too, so an added
    // parameter fails here.
    EXPECT_EQ(expected, values);
    EXPECT_LT(request.body.size(), GhostBytes().size());
    EXPECT_EQ(GhostBytes(), Inflate(request.body, GhostBytes().size()));
    EXPECT_EQ("libcurl-agent/1.0", request.GetHeaderValue("User-Agent"));

    // The log shows the address with the machine identifier masked.
    const std::string masked = server.GetBaseUrl() + "api/1/leaderboard/post_result.php" + query;
    // The identifier text is 36 characters, 32 digits and 4 dashes. Cutting out exactly that many
    // keeps the rest of the address in the comparison.
    const std::string shown = masked.substr(0, masked.find(kMachineText)) +
                              "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" +
                              masked.substr(masked.find(kMachineText) + 36);
    EXPECT_EQ("Fennick: Posting BestTime to Quillmoss: " + shown +
                  "\nFennick: Leaderboard score posted: VantorraDemo with time 16250 on " + kBoard + "\n",
              log);
    EXPECT_EQ(std::string::npos, log.find(kMachineText));
}

TEST_F(QuillmossServiceTest, QueryValuesArePercentEncoded)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest&) { return HttpReply::Make(200, "OK", "{}"); });
    Quillmoss::SetGameKey("a/b c");
    PostAndWait(server, "track 1&x=y", -5, "");

    const std::vector<ReceivedHttpRequest> received = server.GetReceivedRequests();
    ASSERT_EQ(1u, received.size());
    EXPECT_NE(std::string::npos, received[0].target.find("?gamename=a%2Fb%20c&track=track%201%26x%3Dy&"));
    std::vector<std::pair<std::string, std::string>> values;
    SplitTarget(received[0].target, values);
    // An unescaped "&" in the board name would split "track 1&x=y" into two pairs and make this
    // seven.
    ASSERT_EQ(6u, values.size());
    EXPECT_EQ("a/b c", values[0].second);
    EXPECT_EQ("track 1&x=y", values[1].second);
    // A negative time is sent as it is, neither refused nor clamped.
    EXPECT_EQ("-5", values[5].second);
}

TEST_F(QuillmossServiceTest, WithoutAGhostPathTheTimeGoesAloneAsAPlainRequest)
{
    // The extra field shows that a reply without "error" counts as success, whatever else it
    // holds.
    LoopbackHttpServer server([](const ReceivedHttpRequest&)
                              { return HttpReply::Make(200, "OK", "{\"rank\": 4}"); });
    const std::string log = PostAndWait(server, kBoard, 0, "");
    const std::vector<ReceivedHttpRequest> received = server.GetReceivedRequests();
    ASSERT_EQ(1u, received.size());
    EXPECT_EQ("GET", received[0].method);
    EXPECT_EQ("", received[0].body);
    // The tail is seven characters long, so this also shows that the time is the last parameter
    // and that zero is not left out.
    EXPECT_EQ("&time=0", received[0].target.substr(received[0].target.size() - 7));
    EXPECT_NE(std::string::npos, log.find("Fennick: Leaderboard score posted: VantorraDemo with time 0 on " +
                                          std::string(kBoard) + "\n"));
}

TEST_F(QuillmossServiceTest, RepliesAreJudgedByStatusAndBody)
{
    // The rows fix an order of judgement. A body that is empty or not JSON is an API problem
    // whatever the status, as with 502. Next, a set "error" wins and its message is shown, so the
    // 404 row gives "no such board" and not its status; the string "true" counts as set, and a
    // missing message leaves the text empty. Only then does a status such as 500 or 403 fail the
    // post on its own.
    const struct
    {
        int status;
        const char* body;
        const char* line;
    } rows[] = {
        {200, "{}", "Fennick: Leaderboard score posted: VantorraDemo with time 9000 on 0.4.8_demo_track_3"},
        {201, "{\"error\": false}",
         "Fennick: Leaderboard score posted: VantorraDemo with time 9000 on 0.4.8_demo_track_3"},
        {200, "{\"error\": true, \"message\": \"bad track\"}", "Fennick: Score Post Error: bad track"},
        {200, "{\"error\": \"true\"}", "Fennick: Score Post Error: "},
        {200, "", "Fennick: Score Post Error: Likely a problem with API."},
        {200, "<html>busy</html>", "Fennick: Score Post Error: Likely a problem with API."},
        {404, "{\"error\": true, \"message\": \"no such board\"}",
         "Fennick: Score Post Error: no such board"},
        {500, "{\"ok\": 1}", "Fennick: Score Post Error: The service answered with HTTP status 500."},
        {403, "{}", "Fennick: Score Post Error: The service answered with HTTP status 403."},
        {502, "Bad gateway", "Fennick: Score Post Error: Likely a problem with API."},
    };
    for (const auto& row : rows)
    {
        LoopbackHttpServer server([&row](const ReceivedHttpRequest&)
                                  { return HttpReply::Make(row.status, "Reason", row.body); });
        const std::string log = PostAndWait(server, kBoard, 9000, mGhostPath);
        // Drops the first line, which shows the address and so changes with the server's port. If
        // there were no newline, npos + 1 would be 0 and the whole log would be compared.
        const std::string lastLine = log.substr(log.find('\n') + 1);
        EXPECT_EQ(std::string(row.line) + "\n", lastLine) << row.status << " " << row.body;
    }
}

TEST_F(QuillmossServiceTest, NoAnswerIsAnApiProblem)
{
    // Nothing is expected to listen on a free port, so the connection itself fails. PostAndWait
    // takes its address from a running server, hence the same steps by hand.
    Quillmoss::SetServiceAddress("http://127.0.0.1:" + std::to_string(VantorraTest::FindFreeLoopbackPort()) +
                                 "/");
    VantorraTest::StandardOutputCapture output;
    Quillmoss::Leaderboards::PostBestTimeAndGhost(kBoard, 100, mGhostPath);
    EXPECT_TRUE(PumpUntilIdle());
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());
    // The leading newline demands an earlier line: the post was begun and then failed, unlike one
    // refused up front.
    EXPECT_NE(std::string::npos, log.find("\nFennick: Score Post Error: Likely a problem with API.\n"));
}

TEST_F(QuillmossServiceTest, AGhostThatCannotBeSentStopsThePost)
{
    LoopbackHttpServer server([](const ReceivedHttpRequest&) { return HttpReply::Make(200, "OK", "{}"); });
    // Opening the file for writing is enough to create it with no bytes.
    std::ofstream(mScratch.File("empty.rec"), std::ios::binary).flush();
    // A sparse file one byte over the cap costs no disk space.
    const std::string huge = mScratch.File("huge.rec");
    const int fd = open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(Quillmoss::kMaximumGhostFileBytes + 1)));
    close(fd);

    // One path for each kind of refusal: no file, no bytes, too many bytes, and a folder in place
    // of a file.
    for (const std::string& ghost :
         {mScratch.File("missing.rec"), mScratch.File("empty.rec"), huge, mScratch.Path()})
    {
        const std::string log = PostAndWait(server, kBoard, 100, ghost);
        // The error is the entire log. There is no "Posting" line before it, so the ghost is
        // checked before the request is announced.
        EXPECT_EQ("Fennick: Score Post Error: The ghost file \"" + ghost +
                      "\" could not be read (missing, empty or too large); the time was not posted.\n",
                  log);
    }
    // The one server stayed up for all four posts, so an empty list proves that none of them sent
    // the time without its ghost.
    EXPECT_TRUE(server.GetReceivedRequests().empty());
}

TEST_F(QuillmossServiceTest, AnEmptyGameKeyIsReported)
{
    // SetUp has already given a key, so it has to be cleared again here.
    Quillmoss::SetGameKey("");
    EXPECT_EQ(
        "Error: Can't PostBestTimeAndGhost without calling SetGameKey().",
        VantorraTest::FirstReportOf([] { Quillmoss::Leaderboards::PostBestTimeAndGhost(kBoard, 1, ""); }));
}

TEST(QuillmossServiceAddress, OnlySecureOrLoopbackAddressesAreTaken)
{
    // This test does not use the fixture, so it saves the address itself and restores it at the
    // end. The two checks below also hold the address found here to the https scheme and the
    // closing slash.
    const std::string saved = Quillmoss::GetServiceAddress();
    EXPECT_EQ(0u, saved.find("https://"));
    EXPECT_EQ('/', saved.back());
    const char* taken[] = {"https://scores.example.org/", "http://127.0.0.1:8080/", "http://localhost/",
                           "http://[::1]:99/"};
    // Refused in turn: plain http to another host, no closing slash, two names that merely begin
    // like a loopback host, another scheme even on loopback, a space in the host, two forms with
    // an empty host, and no text at all.
    const char* refused[] = {"http://scores.example.org/",
                             "https://scores.example.org",
                             "http://127.0.0.1.example.org/",
                             "http://localhost.example.org/",
                             "ftp://127.0.0.1/",
                             "https://a b/",
                             "https:///",
                             "https:////x/",
                             ""};
    for (const char* address : taken)
    {
        EXPECT_TRUE(Quillmoss::SetServiceAddress(address)) << address;
        EXPECT_EQ(address, Quillmoss::GetServiceAddress());
    }
    VantorraTest::StandardOutputCapture output;
    for (const char* address : refused)
    {
        EXPECT_FALSE(Quillmoss::SetServiceAddress(address)) << address;
        // A refusal leaves the address as it was, which is the last entry of the taken list; a new
        // entry at the end of that list means changing this text too.
        EXPECT_EQ("http://[::1]:99/", Quillmoss::GetServiceAddress());
    }
    output.Finish();
    EXPECT_TRUE(Quillmoss::SetServiceAddress(saved));
}

TEST(QuillmossServiceState, UserNameIsFixed)
{
    EXPECT_EQ(12u, Quillmoss::GetUserName().size());
    // The expected queries and log lines above spell out this name, so a new one has to be changed
    // there as well.
    EXPECT_EQ("VantorraDemo", Quillmoss::GetUserName());
}

} // namespace
