#pragma once

// What must hold before the game opens its window, checked before anything is written: the game's content
// was found, and no other copy of the game runs on the same user-data folder. Where one does not hold, the
// player is told once (standard error and a message window) and the game ends with status 1.

#include "game/content_folder.h"
#include "game/user_folder_lock.h"

#include <string>

namespace Vantorra
{

// Standard error, and a message window titled "Vantorra" where message windows are on.
void TellPlayerBeforeStart(const std::string& message);

// Checks that the content was found (else tells its message), then takes the lock of the user-data folder.
// False, after telling the player, when the game must not start. A lock that could not be taken at all lets
// the game start; the lock's Problem() then says why, for the log.
bool MayStart(const ContentSearch& content, UserFolderLock& lock);

// The log line of a start without the lock: the lock's problem, and that a second copy would not be refused.
std::string UnlockedFolderNote(const std::string& problem);

} // namespace Vantorra
