#pragma once

// The queue of best times waiting to go to the store leaderboards. A new best replaces the queued post of
// its board or joins the back; the per-frame update hands the front post over at most once every 61 seconds
// (the first one at once). The queue is kept between runs in "pending.zip" in the leaderboard folder, a
// plain text file despite its name:
//   1 <count>\n
//   <board> <time ms> <ghost file name>\n      one line per post, in queue order
// Ghost files are written by name, relative to the ghosts folder, so no line holds white space; a board
// name or ghost that cannot be written that way is left out of the file (logged). Main thread only.

#include "moravel/core/mv_types.h"

#include <string>
#include <vector>

namespace Fennick
{

struct PendingPost
{
    std::string leaderboardName;
    // The full path of the ghost recorded with the time.
    std::string ghostFile;
    Moravel::Core::int32 time = 0;
};

namespace PendingPosts
{

extern const char* const kQueueFileName;
// Seconds between two hand-overs.
const float kPostInterval = 61.0f;

// The folder of the ghosts that queued posts name (the game's ghosts folder, ending in "/"). Set it before
// the queue is loaded: files are written and read relative to it.
void SetGhostsFolder(const std::string& folder);
std::string GetGhostsFolder();

// Replaces the time and ghost of the board's queued post, keeping its place, or appends a new post.
void Add(const std::string& leaderboardName, const int& timeMs, const std::string& ghostFile);

// Takes every post that names this ghost file off the queue, for a best whose ghost was never written; gives
// how many went.
size_t WithdrawPostsOfGhost(const std::string& ghostFile);

// Counts the post timer down and, when it has run out, hands the front post over: to its store leaderboard
// while the store service is connected, otherwise the post is discarded with a log line that names its time
// and board. A post for a board that is not registered is dropped with a log line instead.
void Update(float deltaSeconds);

// Appends the posts of the queue file. A missing file adds nothing; a damaged file adds the posts before
// the damage (logged); a post whose ghost does not lie in the ghosts folder is dropped (logged). A file
// that lost posts so is kept as it was as "pending.zip.damaged" (logged) before the next save replaces it.
void Load();

// Replaces the queue file in one step (a new file renamed over the old one); false, with a log line and the
// old file kept, when it could not be written. The queue itself is not changed.
bool Save();

const std::vector<PendingPost>& GetPendingPosts();

// Empties the queue and restarts the post timer, as at program start.
void Reset();

} // namespace PendingPosts
} // namespace Fennick
