/*
 * Reads one of the player's files and turns the low-level read status into an outcome the caller
 * can act on. A file that cannot be used goes through Unusable, which blocks later writes, logs
 * the problem and records a notice; an oversized one goes through MoveAside, which falls back to
 * Unusable if the rename fails. The notices and the protected paths last for the whole run.
 */
#include "moravel/core/mv_player_file.h"

#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace Moravel
{
namespace Core
{

namespace
{

std::vector<String> sNotices;

// Both places: the log may be a file the player never opens, stderr a terminal they never see.
void Report(const String& text)
{
    LogInternal(1, "%s", text.c_str());
    std::fprintf(stderr, "%s\n", text.c_str());
}

// Lets a subject stand mid-sentence: "Settings" becomes "settings". Only ASCII capitals change,
// and empty text passes through.
String LowerFirst(String text)
{
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z')
    {
        text[0] = static_cast<char>(text[0] - 'A' + 'a');
    }
    return text;
}

// Compares the whole text, so reading the same file again with the same problem adds nothing.
void AddNotice(const String& text)
{
    if (std::find(sNotices.begin(), sNotices.end(), text) == sNotices.end())
    {
        sNotices.push_back(text);
    }
}

PlayerFileOutcome Unusable(const PlayerFile& file, const String& problem)
{
    // Protected before anything is reported, so a later save that checks the path finds it
    // blocked.
    ProtectFromWrites(file.path);
    Report("mvDataError: \"" + file.path + "\" " + problem + ". The game goes on without it and leaves it as it " +
           "is: " + LowerFirst(file.subject) + " cannot be saved until it can be read.");
    AddNotice(String(file.subject) + " cannot be saved until this file can be read:\n" +
              ShortenHomePath(file.path) + "\nIt " + problem + ".");
    return PlayerFileOutcome::Unusable;
}

PlayerFileOutcome MoveAside(const PlayerFile& file, const FileReadResult& read)
{
    const String aside = file.path + kDamagedCopySuffix;
    const String size = read.size > 0 ? " (" + std::to_string(read.size) + " bytes)" : String();
    // If the file cannot be moved it is still in place, so it is handed to Unusable and protected
    // instead of being replaced by a save.
    if (std::rename(file.path.c_str(), aside.c_str()) != 0)
    {
        return Unusable(file, "is " + read.reason + size + " and could not be moved aside: " +
                                  Error::ErrnoToString(errno));
    }
    Report("mvDataError: \"" + file.path + "\" is " + read.reason + size + ", too large to be one of the game's " +
           "files; it was moved aside as \"" + aside + "\" with all its bytes, and the defaults are used.");
    return PlayerFileOutcome::MovedAside;
}

} // namespace

PlayerFileOutcome ReadPlayerFile(const PlayerFile& file, std::vector<uint8>& bytes)
{
    // Cleared up front, so bytes stays empty for all outcomes but Read.
    bytes.clear();
    FileReadResult read = ReadRegularFile(file.path, file.largestSize);
    switch (read.status)
    {
    case FileReadStatus::Read:
        bytes.swap(read.bytes);
        return PlayerFileOutcome::Read;
    case FileReadStatus::Missing:
        return PlayerFileOutcome::Missing;
    case FileReadStatus::NotRegularFile:
        return Unusable(file, "is " + read.reason + ", not a file");
    case FileReadStatus::Unreadable:
        return Unusable(file, "cannot be read: " + read.reason);
    case FileReadStatus::TooLarge:
        return MoveAside(file, read);
    }
    return PlayerFileOutcome::Missing;
}

const std::vector<String>& GetPlayerFileNotices()
{
    return sNotices;
}

String ShortenHomePath(const String& path)
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
    {
        return path;
    }
    String prefix(home);
    if (prefix.back() != '/')
    {
        // The closing slash makes the match end at a folder name: with HOME as /home/player,
        // /home/player/a becomes ~/a, but /home/player2/a stays whole.
        prefix += '/';
    }
    return path.compare(0, prefix.size(), prefix) == 0 ? "~/" + path.substr(prefix.size()) : path;
}

// Both are cleared together, since a notice says that a path is protected.
void ForgetPlayerFileProblems()
{
    sNotices.clear();
    ForgetProtectedPaths();
}

} // namespace Core
} // namespace Moravel
