/*
 * Turns a best time into one HTTP request, with the values in the query and the compressed ghost
 * attached. The game key, machine identifier and service root are shared variables that the
 * setters replace and a post reads as it starts, so a change reaches later posts but not one
 * already under way. The game key has to be set before the first post. A post compresses the
 * ghost, builds the address and starts the transfer; the reply handler later decides whether it
 * counted and logs the outcome.
 */
#include "fennick/services/quillmoss_service.h"

#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/network/mv_http_request.h"

#include <sstream>
#include <vector>
#include <zlib.h>

namespace
{

using Moravel::Core::uint8;
namespace HTTP = Moravel::Network::HTTP;

std::string sGameKey;
// Drawn anew at each program start, so the installation keeps one identity between runs only if a
// stored identifier is put back through SetMachineIdentifier before posting.
Fennick::QuillmossService::MachineIdentifier sMachineIdentifier =
    Fennick::QuillmossService::CreateMachineIdentifier();
std::string sServiceAddress = "https://leaderboards.quillmoss.example/";
const char* const kLeaderboardPath = "api/1/leaderboard/";
const char* const kUserName = "VantorraDemo";
// What the log shows in place of the machine identifier.
const char* const kMaskedMachine = "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx";

void LogFennick(int level, const std::string& text)
{
    Moravel::Core::ScopedLogEntry entry("Fennick", level);
    entry << text;
}

bool StartsWith(const std::string& text, const std::string& prefix)
{
    // compare shortens the range to the text's own length, so a text shorter than the prefix
    // compares unequal instead of reading past its end.
    return 0 == text.compare(0, prefix.size(), prefix);
}

bool IsLoopbackHttpAddress(const std::string& address)
{
    for (const char* host : {"http://127.0.0.1", "http://localhost", "http://[::1]"})
    {
        const std::string prefix = host;
        if (StartsWith(address, prefix) && address.size() > prefix.size() &&
            (':' == address[prefix.size()] || '/' == address[prefix.size()]))
        {
            return true;
        }
    }
    return false;
}

bool IsAcceptableAddress(const std::string& address)
{
    for (const char character : address)
    {
        // Without the cast, bytes above 0x7F would be negative where char is signed and would be
        // refused along with the control characters and the space.
        if (static_cast<unsigned char>(character) <= 0x20 || 0x7F == character)
        {
            return false;
        }
    }
    const std::string secureScheme = "https://";
    const bool secure = StartsWith(address, secureScheme) && address.size() > secureScheme.size() &&
                        '/' != address[secureScheme.size()];
    // The closing slash is required because PostAddress appends the path directly to the root. The
    // empty test must stay ahead of back(), which is undefined on an empty string.
    return !address.empty() && '/' == address.back() && (secure || IsLoopbackHttpAddress(address));
}

// The machine text is a parameter so that the same address can be built twice, once with the real
// identifier for the request and once with the mask for the log.
std::string PostAddress(const std::string& leaderboardName, const std::string& timeText,
                        const std::string& machineText)
{
    const std::pair<const char*, std::string> query[] = {
        {"gamename", sGameKey},   {"track", leaderboardName}, {"track_version", "1"},
        {"machine", machineText}, {"username", kUserName},    {"time", timeText},
    };
    std::string address = sServiceAddress + kLeaderboardPath + "post_result.php";
    char separator = '?';
    for (const auto& parameter : query)
    {
        address += separator;
        address += parameter.first;
        address += '=';
        // Only the values need encoding, since the names are plain literals. A board name holding
        // "&" or "=" would otherwise split into further parameters.
        address += HTTP::PercentEncode(parameter.second);
        separator = '&';
    }
    return address;
}

// The ghost compressed as one zlib stream at the default level; false (logged) when the file cannot be read,
// is empty or too large, or the compression fails.
bool CompressGhost(const std::string& path, std::vector<uint8>& compressed)
{
    std::vector<uint8> ghost;
    if (!Moravel::Core::ReadBinaryFileContentsUpTo(path, Fennick::QuillmossService::kMaximumGhostFileBytes,
                                                   ghost) ||
        ghost.empty())
    {
        LogFennick(1, "Score Post Error: The ghost file \"" + path +
                          "\" could not be read (missing, empty or too large); the time was not posted.");
        return false;
    }

    // compressBound gives the worst-case output size, so the buffer cannot be too small. The ghost
    // size limit of 64 MB keeps the casts to uLong from losing bits even where that type has 32
    // bits.
    uLongf size = compressBound(static_cast<uLong>(ghost.size()));
    compressed.resize(size);
    // size goes in as the buffer's capacity and comes back as the number of bytes written, which
    // the resize below uses to cut off the unused tail.
    if (Z_OK != compress2(compressed.data(), &size, ghost.data(), static_cast<uLong>(ghost.size()),
                          Z_DEFAULT_COMPRESSION))
    {
        LogFennick(1, "Score Post Error: The ghost file \"" + path +
                          "\" could not be compressed; the time was not posted.");
        return false;
    }
    compressed.resize(size);
    return true;
}

// Only a 2xx reply whose body is JSON without a true "error" member counts as posted.
void HandlePostReply(const HTTP::Response& response, const std::string& leaderboardName, int timeMilliseconds)
{
    const std::string& body = response.GetBodyAsString();
    const Moravel::Core::DynamicStructure reply = Moravel::Core::ParseJson(body);
    // An empty object reads as Nil too, but it is a well-formed reply.
    if (reply.IsNil() && !Moravel::Core::IsWellFormedJson(body))
    {
        LogFennick(1, "Score Post Error: Likely a problem with API.");
        return;
    }
    // Tested before the HTTP status so that a refusal carrying both an error status and a JSON
    // explanation is logged with the service's own message.
    if (reply.GetMember("error").GetBooleanWithDefault(false, true))
    {
        LogFennick(1, "Score Post Error: " + reply.GetMember("message").GetStringWithDefault("", true));
        return;
    }
    const int status = response.GetStatusCode();
    // Catches a failure status whose body reports no error: a 404 answered with "{}" passes both
    // earlier tests and is stopped here.
    if (status < 200 || status > 299)
    {
        LogFennick(1,
                   "Score Post Error: The service answered with HTTP status " + std::to_string(status) + ".");
        return;
    }
    LogFennick(3, std::string("Leaderboard score posted: ") + kUserName + " with time " +
                      std::to_string(timeMilliseconds) + " on " + leaderboardName);
}

} // namespace

void Fennick::QuillmossService::SetGameKey(const std::string& gameKey)
{
    sGameKey = gameKey;
}

Fennick::QuillmossService::MachineIdentifier Fennick::QuillmossService::GetMachineIdentifier()
{
    return sMachineIdentifier;
}

void Fennick::QuillmossService::SetMachineIdentifier(const MachineIdentifier& identifier)
{
    sMachineIdentifier = identifier;
}

std::string Fennick::QuillmossService::GetUserName()
{
    return kUserName;
}

// A refused address leaves the previous one in use.
bool Fennick::QuillmossService::SetServiceAddress(const std::string& address)
{
    if (!IsAcceptableAddress(address))
    {
        LogFennick(1, "Refused the leaderboard service address \"" + address +
                          "\": it must be an https address ending in \"/\".");
        return false;
    }
    sServiceAddress = address;
    return true;
}

std::string Fennick::QuillmossService::GetServiceAddress()
{
    return sServiceAddress;
}

void Fennick::QuillmossService::Leaderboards::PostBestTimeAndGhost(const std::string& leaderboardName,
                                                                   int timeMilliseconds,
                                                                   const std::string& ghostFilePath)
{
    if (sGameKey.empty())
    {
        Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                          "Error: Can't PostBestTimeAndGhost without calling SetGameKey().");
    }

    std::vector<uint8> body;
    // An empty path skips compression and leaves the body empty, so nothing is attached below.
    // With a path, a failed compression has already been logged by CompressGhost.
    if (!ghostFilePath.empty() && !CompressGhost(ghostFilePath, body))
    {
        return;
    }

    std::ostringstream timeText;
    timeText << timeMilliseconds;
    const std::string address = PostAddress(leaderboardName, timeText.str(), ToString(sMachineIdentifier));
    LogFennick(3, "Posting BestTime to Quillmoss: " +
                      PostAddress(leaderboardName, timeText.str(), kMaskedMachine));

    HTTP::Request request(address, HTTP::Get);
    if (!body.empty())
    {
        request.AddFileContents(body.data(), body.size());
    }
    // The board name and time are captured by value because the reply is handled after this
    // function has returned, when references to its parameters could dangle.
    request.PerformAsync([leaderboardName, timeMilliseconds](HTTP::Response response)
                         { HandlePostReply(response, leaderboardName, timeMilliseconds); });
}
