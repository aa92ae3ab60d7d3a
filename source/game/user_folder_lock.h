#pragma once

// One running copy of the game per user-data folder. A second copy started on the same folder (a double click
// on the launcher) would later save its own, older profile and settings over what the first copy kept, and a
// race the player finished there would be gone without a word. The first copy holds an advisory lock on a
// lock file in the folder for as long as it runs; the kernel lets go of it when the process ends in any way,
// so a crash never leaves a stale lock behind.

#include <string>

namespace Vantorra
{

// The lock file's name in the user-data folder.
extern const char* const kUserFolderLockName;

// What a second copy tells the player, on standard error and in a message window.
extern const char* const kAlreadyRunningMessage;

// The call that locks the opened lock file, flock() in the game. Only tests change it, for the failures of
// file systems that no test machine has (such as ENOLCK from a network file system without locks).
extern int (*theFolderLockCall)(int descriptor, int operation);

class UserFolderLock
{
public:
    enum class Result
    {
        Taken,
        // Another process holds the lock: another copy of the game runs on this folder.
        HeldByAnother,
        // No lock could be taken here (a folder that cannot be opened, a file system without locks): the game
        // runs on without one, and Problem() says why.
        Unavailable,
    };

    UserFolderLock() = default;
    ~UserFolderLock();
    UserFolderLock(const UserFolderLock&) = delete;
    UserFolderLock& operator=(const UserFolderLock&) = delete;

    // Takes the lock of the folder (a path that ends in "/"), without waiting. The lock file is made when it
    // is missing; where it cannot be (a read-only or full folder), the folder itself is locked instead.
    Result Take(const std::string& folder);
    // Lets go of the lock (also done by the destructor, and by the kernel when the process ends).
    void Release();
    const std::string& Problem() const { return mProblem; }

private:
    int mDescriptor = -1;
    std::string mProblem;
};

} // namespace Vantorra
