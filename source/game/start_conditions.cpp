#include "game/start_conditions.h"

#include "game/user_folders.h"
#include "moravel/application/mv_message_window.h"
#include "moravel/system/mv_file_utilities.h"

#include <cstdio>

namespace Vantorra
{

bool HasDataFolder(const std::string& workingFolder)
{
    return Moravel::System::DoesDirectoryExist(workingFolder + "data");
}

std::string MissingDataFolderMessage(const std::string& workingFolder)
{
    return "Vantorra must be started from the folder that holds its data/ folder (as scripts/run-game.sh "
           "does). Working folder: " +
           workingFolder;
}

void TellPlayerBeforeStart(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    Moravel::Application::ShowMessageWindow("Vantorra", message);
}

bool MayStart(const std::string& workingFolder, UserFolderLock& lock)
{
    if (!HasDataFolder(workingFolder))
    {
        TellPlayerBeforeStart(MissingDataFolderMessage(workingFolder));
        return false;
    }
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
