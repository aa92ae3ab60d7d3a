#include "game/user_folder_lock.h"

#include "moravel/core/mv_error_report.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vantorra
{

const char* const kUserFolderLockName = "vantorra.lock";
const char* const kAlreadyRunningMessage = "Vantorra is already running. Close the other copy first.";
int (*theFolderLockCall)(int descriptor, int operation) = flock;

namespace
{

// Why a folder that does not exist could not be made: the error of making the first missing folder on its
// way (a read-only or full disk, no permission), or empty when that can be made after all.
std::string WhyFolderCannotBeMade(const std::string& folder)
{
    std::string missing = folder;
    while (!missing.empty() && missing.back() == '/')
    {
        missing.pop_back();
    }
    // Up to the first folder on the way that exists.
    for (;;)
    {
        const size_t slash = missing.rfind('/');
        if (slash == std::string::npos || slash == 0)
        {
            break;
        }
        const std::string parent = missing.substr(0, slash);
        if (access(parent.c_str(), F_OK) == 0)
        {
            break;
        }
        missing = parent;
    }
    if (mkdir(missing.c_str(), 0755) == 0)
    {
        rmdir(missing.c_str());
        return std::string();
    }
    return Moravel::Core::Error::ErrnoToString(errno);
}

// The lock file when it can be made or is there already (a read-only folder still opens it for reading, which
// is enough for the lock); else the folder itself.
int OpenLockTarget(const std::string& folder, std::string& problem)
{
    const std::string path = folder + kUserFolderLockName;
    // Never waits on a FIFO or device someone left in its place; such a thing is not locked, the folder is.
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (descriptor < 0)
    {
        descriptor = open(path.c_str(), O_RDONLY | flags);
    }
    struct stat info;
    if (descriptor >= 0 && (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)))
    {
        close(descriptor);
        descriptor = -1;
    }
    if (descriptor < 0)
    {
        descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (descriptor < 0)
    {
        const int error = errno;
        problem = "cannot open " + folder + ": " + Moravel::Core::Error::ErrnoToString(error);
        const std::string why = (error == ENOENT) ? WhyFolderCannotBeMade(folder) : std::string();
        if (!why.empty())
        {
            problem += "; the folder cannot be made there: " + why;
        }
    }
    return descriptor;
}

} // namespace

UserFolderLock::~UserFolderLock()
{
    Release();
}

UserFolderLock::Result UserFolderLock::Take(const std::string& folder)
{
    Release();
    mProblem.clear();
    const int descriptor = OpenLockTarget(folder, mProblem);
    if (descriptor < 0)
    {
        return Result::Unavailable;
    }
    if (theFolderLockCall(descriptor, LOCK_EX | LOCK_NB) == 0)
    {
        mDescriptor = descriptor;
        return Result::Taken;
    }
    const int error = errno;
    close(descriptor);
    if (error == EWOULDBLOCK)
    {
        return Result::HeldByAnother;
    }
    mProblem =
        "cannot lock " + folder + kUserFolderLockName + ": " + Moravel::Core::Error::ErrnoToString(error);
    return Result::Unavailable;
}

void UserFolderLock::Release()
{
    if (mDescriptor >= 0)
    {
        close(mDescriptor);
        mDescriptor = -1;
    }
}

} // namespace Vantorra
