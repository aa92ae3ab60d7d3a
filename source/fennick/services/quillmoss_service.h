#pragma once

// Client of the game maker's web leaderboard service: posts a best time with the ghost that drove it,
// naming the game by its key and the installation by its machine identifier. Posts are asynchronous: the
// transfer runs in the per-frame network update and its reply is only logged. Main thread only.

#include "fennick/services/machine_identifier.h"

#include <string>

namespace Fennick
{
namespace QuillmossService
{

void SetGameKey(const std::string& gameKey);

MachineIdentifier GetMachineIdentifier();
void SetMachineIdentifier(const MachineIdentifier& identifier);

// The fixed name sent with every post.
std::string GetUserName();

// Root of every request, ending in "/". Only https addresses are taken, and plain http to this machine
// (127.0.0.1, localhost, [::1]) for testing; anything else is refused with a log line and false.
bool SetServiceAddress(const std::string& address);
std::string GetServiceAddress();

// Larger ghost files are not posted.
const Moravel::Core::uint64 kMaximumGhostFileBytes = 64ull * 1024 * 1024;

namespace Leaderboards
{

// Starts the post and returns at once. With a ghost file path the body is the file compressed as one zlib
// stream, sent as an upload; a ghost that cannot be read or compressed stops the post (logged), so no time
// goes out without its ghost. An empty path posts the time alone.
void PostBestTimeAndGhost(const std::string& leaderboardName, int timeMilliseconds,
                          const std::string& ghostFilePath);

} // namespace Leaderboards

} // namespace QuillmossService
} // namespace Fennick
