/*
 * Drops root in a child process before running a check, and opens a folder tree beforehand so that
 * the check can reach it. The ids change only in the child, so the calling test process keeps its
 * own.
 */
#include "support/ordinary_user.h"

#include "support/child_process.h"

#include <dirent.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VantorraTest
{

void RunAsOrdinaryUser(const std::function<void()>& body)
{
    RunInChildProcess(
        [&body]
        {
            if (geteuid() == 0)
            {
                const gid_t group = kOrdinaryUserId;
                // Groups go first and the user id last, because a process that has given up root
                // may no longer change its groups. Setting the real, effective and saved ids
                // together leaves no root id to return to. A failed assertion leaves the lambda,
                // so body does not run.
                ASSERT_EQ(0, setgroups(1, &group));
                ASSERT_EQ(0, setresgid(kOrdinaryUserId, kOrdinaryUserId, kOrdinaryUserId));
                ASSERT_EQ(0, setresuid(kOrdinaryUserId, kOrdinaryUserId, kOrdinaryUserId));
            }
            ASSERT_NE(0u, geteuid()) << "still root: file permissions would not be tested";
            body();
        });
}

void OpenToOrdinaryUser(const std::string& folder)
{
    // The folders above a scratch folder (the system's temporary folder) are open to everyone already.
    ASSERT_EQ(0, chmod(folder.c_str(), 0777)) << folder;
    DIR* directory = opendir(folder.c_str());
    ASSERT_NE(nullptr, directory) << folder;
    while (const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        // Following these entries would recurse into the same folder forever or climb out of it.
        if (name == "." || name == "..")
        {
            continue;
        }
        const std::string path = folder + "/" + name;
        struct stat info;
        // lstat looks at a link itself, not its target, so symbolic links are skipped and the walk
        // stays inside the folder.
        if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        {
            OpenToOrdinaryUser(path);
        }
        else if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        {
            chmod(path.c_str(), 0666);
        }
    }
    closedir(directory);
}

} // namespace VantorraTest
