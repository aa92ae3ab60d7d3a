#include "game/user_folder_lock.h"

#include "moravel/core/mv_error_report.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Vantorra
{

const char* const kUserFolderLockName = "vantorra.lock";
const char* const kAlreadyRunningMessage = "Vantorra is already running. Close the other copy first.";

namespace
{

// The lock file when it can be made or is there already (a read-only folder still opens it for reading, which
// is enough for the lock); else the folder itself.
int OpenLockTarget(const std::string& folder, std::string& problem)
{
    const std::string path = folder + kUserFolderLockName;
    int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
    {
        descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (descriptor < 0)
    {
        descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (descriptor < 0)
    {
        problem = "cannot open " + folder + ": " + Moravel::Core::Error::ErrnoToString(errno);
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
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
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
