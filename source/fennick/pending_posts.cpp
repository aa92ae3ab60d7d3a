#include "fennick/pending_posts.h"

#include "fennick/leaderboards.h"
#include "fennick/online_services.h"
#include "fennick/services/steam_service.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_player_file.h"
#include "moravel/core/mv_time_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sstream>

namespace
{

using Fennick::PendingPost;
using Moravel::Core::uint32;

std::vector<PendingPost> sQueue;
std::string sGhostsFolder;
// Starts run out, so the first update hands a post over at once.
float sPostTimer = -1.0f;

const unsigned kQueueFileVersion = 1;

void LogQueue(const std::string& text)
{
    Moravel::Core::ScopedLogEntry entry("Fennick", 1);
    entry << text;
}

bool IsWord(const std::string& text)
{
    if (text.empty())
    {
        return false;
    }
    for (const char character : text)
    {
        if (std::isspace(static_cast<unsigned char>(character)) || '\0' == character)
        {
            return false;
        }
    }
    return true;
}

// The text with control bytes shown as "?", for the log, which would end a line at a NUL byte.
std::string Printable(std::string text)
{
    for (char& character : text)
    {
        if (std::iscntrl(static_cast<unsigned char>(character)))
        {
            character = '?';
        }
    }
    return text;
}

// A file name directly inside the ghosts folder: a word without "/" that is not "." or "..".
bool IsPlainGhostName(const std::string& name)
{
    return IsWord(name) && std::string::npos == name.find('/') && "." != name && ".." != name;
}

// The ghost's name relative to the ghosts folder; empty when the ghost does not lie directly in it.
std::string RelativeGhostName(const std::string& ghostFile)
{
    if (sGhostsFolder.empty() || 0 != ghostFile.compare(0, sGhostsFolder.size(), sGhostsFolder))
    {
        return std::string();
    }
    const std::string name = ghostFile.substr(sGhostsFolder.size());
    return IsPlainGhostName(name) ? name : std::string();
}

// A stored ghost word: a name in the ghosts folder, or (from files that kept whole paths) a path inside it.
std::string ResolveGhostWord(const std::string& word)
{
    if (sGhostsFolder.empty())
    {
        return std::string();
    }
    if (IsPlainGhostName(word))
    {
        return sGhostsFolder + word;
    }
    return RelativeGhostName(word).empty() ? std::string() : word;
}

// Decimal digits only, up to the largest 32-bit value.
bool ParseUnsigned(const std::string& word, uint32& value)
{
    if (word.empty() || word.size() > 10)
    {
        return false;
    }
    unsigned long long number = 0;
    for (const char character : word)
    {
        if (character < '0' || character > '9')
        {
            return false;
        }
        number = number * 10 + static_cast<unsigned>(character - '0');
    }
    if (number > std::numeric_limits<uint32>::max())
    {
        return false;
    }
    value = static_cast<uint32>(number);
    return true;
}

std::string QueueFilePath()
{
    return Fennick::Leaderboards::GetLeaderboardFolder() + Fennick::PendingPosts::kQueueFileName;
}

// Reads the entries after the header, appending each whole one; false when a post was dropped or the rest of
// the file was damaged.
bool ReadEntries(std::istream& file, uint32 count, const std::string& path)
{
    bool whole = true;
    for (uint32 i = 0; i < count; ++i)
    {
        std::string name;
        std::string timeWord;
        std::string ghostWord;
        uint32 time = 0;
        if (!(file >> name >> timeWord >> ghostWord) || !ParseUnsigned(timeWord, time))
        {
            LogQueue("The pending leaderboard queue \"" + path + "\" is damaged after " + std::to_string(i) +
                     " of its " + std::to_string(count) + " posts; the rest is dropped.");
            return false;
        }
        // A word may hold a NUL byte, which Save refuses: such a post would be lost at the next save
        // without a word, so it is dropped here, where the log says why.
        if (!IsWord(name))
        {
            LogQueue("Dropped the queued post for \"" + Printable(name) +
                     "\": its board name cannot be kept.");
            whole = false;
            continue;
        }
        const std::string ghostFile = ResolveGhostWord(ghostWord);
        if (sGhostsFolder.empty())
        {
            LogQueue("Dropped the queued post for \"" + name + "\": the ghosts folder is not set.");
            whole = false;
            continue;
        }
        if (ghostFile.empty())
        {
            LogQueue("Dropped the queued post for \"" + name + "\": its ghost \"" + ghostWord +
                     "\" does not lie in the ghosts folder \"" + sGhostsFolder + "\".");
            whole = false;
            continue;
        }
        sQueue.push_back(PendingPost{name, ghostFile, static_cast<Moravel::Core::int32>(time)});
    }
    return whole;
}

// The queue file as it was, before the next save writes only the posts that could be read.
void KeepDamagedQueue(const std::string& path)
{
    const std::string copy = path + Moravel::Core::kDamagedCopySuffix;
    if (Moravel::Core::KeepFileCopy(path, copy))
    {
        LogQueue("The pending leaderboard queue as it was is kept as \"" + copy + "\".");
    }
    else
    {
        LogQueue("No copy of the damaged pending leaderboard queue \"" + path +
                 "\" could be kept: " + std::strerror(errno) + ".");
    }
}

} // namespace

namespace Fennick
{
namespace PendingPosts
{

const char* const kQueueFileName = "pending.zip";

void SetGhostsFolder(const std::string& folder)
{
    sGhostsFolder = folder;
}

std::string GetGhostsFolder()
{
    return sGhostsFolder;
}

void Add(const std::string& leaderboardName, const int& timeMs, const std::string& ghostFile)
{
    for (PendingPost& post : sQueue)
    {
        if (post.leaderboardName == leaderboardName)
        {
            post.time = timeMs;
            post.ghostFile = ghostFile;
            return;
        }
    }
    sQueue.push_back(PendingPost{leaderboardName, ghostFile, timeMs});
}

size_t WithdrawPostsOfGhost(const std::string& ghostFile)
{
    const size_t before = sQueue.size();
    sQueue.erase(std::remove_if(sQueue.begin(), sQueue.end(),
                                [&](const PendingPost& post) { return post.ghostFile == ghostFile; }),
                 sQueue.end());
    return before - sQueue.size();
}

void Update(float deltaSeconds)
{
    // Once below -1 the timer stops falling.
    if (sPostTimer >= -1.0f)
    {
        sPostTimer -= deltaSeconds;
    }
    if (sQueue.empty() || sPostTimer >= 0.0f)
    {
        return;
    }

    sPostTimer = kPostInterval;
    const PendingPost post = sQueue.front();
    sQueue.erase(sQueue.begin());
    if (!Leaderboards::IsLeaderboardRegistered(post.leaderboardName))
    {
        LogQueue("Dropped the queued post for \"" + post.leaderboardName + "\": no such leaderboard.");
        return;
    }
    if (SteamService::IsConnected())
    {
        Leaderboards::FindLeaderboard(post.leaderboardName).PostBestTimeAndGhost(post.time, post.ghostFile);
        return;
    }
    // The player reads here that the time never reached the store (the demo never connects to it).
    LogQueue("Discarded the queued post of " +
             Moravel::Core::FormatTime(static_cast<uint32>(post.time), true) + " for the leaderboard \"" +
             Printable(post.leaderboardName) + "\": the store service is not connected, so it was not posted.");
}

void Load()
{
    const std::string path = QueueFilePath();
    // A line per queued best time, a few at most; a megabyte is no queue of ours.
    std::vector<Moravel::Core::uint8> bytes;
    if (Moravel::Core::ReadPlayerFile(Moravel::Core::PlayerFile{path, "Leaderboard times", 1024u * 1024u},
                                      bytes) != Moravel::Core::PlayerFileOutcome::Read)
    {
        return;
    }
    std::istringstream file(std::string(bytes.begin(), bytes.end()));
    std::string versionWord;
    std::string countWord;
    uint32 version = 0;
    uint32 count = 0;
    if (!(file >> versionWord >> countWord) || !ParseUnsigned(versionWord, version) ||
        !ParseUnsigned(countWord, count))
    {
        LogQueue("The pending leaderboard queue \"" + path + "\" is damaged; no post was read from it.");
        KeepDamagedQueue(path);
        return;
    }
    if (!ReadEntries(file, count, path))
    {
        KeepDamagedQueue(path);
    }
}

bool Save()
{
    std::ostringstream lines;
    uint32 count = 0;
    for (const PendingPost& post : sQueue)
    {
        const std::string ghostName = RelativeGhostName(post.ghostFile);
        if (!IsWord(post.leaderboardName) || ghostName.empty())
        {
            LogQueue("The queued post for \"" + post.leaderboardName + "\" with the ghost \"" +
                     post.ghostFile +
                     "\" cannot be kept: names with white space and ghosts outside the ghosts folder are not "
                     "saved.");
            continue;
        }
        lines << post.leaderboardName << ' ' << static_cast<uint32>(post.time) << ' ' << ghostName << '\n';
        ++count;
    }

    const std::string path = QueueFilePath();
    const std::string text =
        std::to_string(kQueueFileVersion) + " " + std::to_string(count) + "\n" + lines.str();
    if (!Moravel::Core::WriteFileContents(path, text))
    {
        LogQueue("Failed to save the pending leaderboard queue at \"" + path + "\"; the old file is kept.");
        return false;
    }
    return true;
}

const std::vector<PendingPost>& GetPendingPosts()
{
    return sQueue;
}

void Reset()
{
    sQueue.clear();
    sPostTimer = -1.0f;
}

} // namespace PendingPosts
} // namespace Fennick
