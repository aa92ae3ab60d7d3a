/*
 * Looks after save files on disk in two independent ways: it copies a file that could not be read
 * whole, and it deletes temporary files left by interrupted saves. The clean-up passes each folder
 * with a filter to one shared loop, which judges a temporary file by the name it was meant to
 * become. Both ways share the damaged-copy suffix, so leftovers of an interrupted copy are matched
 * too. Failures are logged and never stop the caller.
 */
#include "game/user_files.h"

#include "fennick/online_services.h"
#include "fennick/pending_posts.h"
#include "game/gameplay_log.h"
#include "game/player_profile.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "moravel/core/mv_binary_file_contents.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace Vantorra
{

namespace
{

bool EndsWith(const std::string& text, const std::string& ending)
{
    // The size test must come first: with a shorter text the subtraction would wrap and compare
    // would throw. For "a.rec" and ".rec" it compares 4 characters from position 1.
    return text.size() >= ending.size() && 0 == text.compare(text.size() - ending.size(), ending.size(), ending);
}

void RemoveAbandoned(const std::string& folder, const std::function<bool(const std::string&)>& isOurs)
{
    for (const std::string& name : Moravel::Core::FindAbandonedTemporaryFiles(folder))
    {
        if (!isOurs(Moravel::Core::TemporaryFileTarget(name)))
        {
            continue;
        }
        // Joined without a separator, so the folder must end in "/".
        const std::string path = folder + name;
        if (0 == std::remove(path.c_str()))
        {
            LogGameplay("Removed \"" + path + "\", left behind by a save that did not finish.");
        }
        else
        {
            LogGameplay("Could not remove \"" + path + "\", left behind by a save that did not finish: " +
                        std::strerror(errno));
        }
    }
}

// The file itself or the copy kept of it when it was damaged.
std::function<bool(const std::string&)> IsFileOrItsCopy(const std::string& name)
{
    const std::string copy = name + Moravel::Core::kDamagedCopySuffix;
    // Captures both names by value, because the returned function outlives them.
    return [name, copy](const std::string& target) { return target == name || target == copy; };
}

} // namespace

bool KeepDamagedCopy(const std::string& path, const std::string& reason)
{
    const std::string copy = path + Moravel::Core::kDamagedCopySuffix;
    if (!Moravel::Core::KeepFileCopy(path, copy))
    {
        LogGameplay("Error: \"" + path + "\" could not be read whole (" + reason +
                    "), and no copy of it could be kept: " + std::strerror(errno) + ".");
        return false;
    }
    LogGameplay("Error: \"" + path + "\" could not be read whole (" + reason +
                "); the file as it was is kept as \"" + copy + "\".");
    return true;
}

// Single files are matched by their whole name, ghosts by their ending. Asking for the user-data,
// saves and ghosts folders also creates them.
void RemoveAbandonedSaveFiles()
{
    RemoveAbandoned(GetUserDataFolder(), IsFileOrItsCopy(kUserSettingsFileName));
    RemoveAbandoned("./", IsFileOrItsCopy(kUserSettingsFileName));
    RemoveAbandoned(GetSavesFolder(), IsFileOrItsCopy(TrackManager::kProfileFileName));
    RemoveAbandoned(Fennick::Leaderboards::GetLeaderboardFolder(),
                    IsFileOrItsCopy(Fennick::PendingPosts::kQueueFileName));
    // Best-run ghosts and the new ones that wait for their profile to be saved.
    RemoveAbandoned(GetGhostsFolder(), [](const std::string& target)
                    { return EndsWith(target, ".rec") || EndsWith(target, ".new"); });
}

} // namespace Vantorra
