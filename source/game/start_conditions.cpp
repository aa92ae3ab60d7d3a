/*
 * Refuses the start when the content is missing or another copy holds the user-data folder,
 * checking the content first so that missing content ends it before the lock is tried.
 */
#include "game/start_conditions.h"

#include "game/user_folders.h"
#include "moravel/application/mv_message_window.h"

#include <cstdio>

namespace Vantorra
{

void TellPlayerBeforeStart(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    Moravel::Application::ShowMessageWindow("Vantorra", message);
}

bool MayStart(const ContentSearch& content, UserFolderLock& lock)
{
    if (!content.found)
    {
        TellPlayerBeforeStart(content.message);
        return false;
    }
    // Only HeldByAnother refuses; a lock that failed for another reason falls through to true.
    if (lock.Take(GetUserDataFolder()) == UserFolderLock::Result::HeldByAnother)
    {
        TellPlayerBeforeStart(kAlreadyRunningMessage);
        return false;
    }
    return true;
}

std::string UnlockedFolderNote(const std::string& problem)
{
    return "The user-data folder is not locked (" + problem +
           "): a second copy of the game started on it would not be refused, and both would run.";
}

} // namespace Vantorra
