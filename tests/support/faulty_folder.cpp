/*
 * Runs a test body in a child process whose folder refuses new data. The child first tries to save
 * the folder's tree in memory, mount a tmpfs over it and write the tree back, then fills or locks
 * that mount. If a mount is refused it falls back to a file-size limit and removed write
 * permissions. Both ways change process-wide state, which is why they run only inside the child.
 * The body is skipped when the set-up has recorded a failed check.
 */
#include "support/faulty_folder.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace VantorraTest
{

namespace
{

namespace fs = std::filesystem;

// One file or folder held in memory while the mount hides the original; bytes stays empty for a
// folder.
struct SavedEntry
{
    fs::path relative;
    bool isFolder = false;
    std::string bytes;
};

// A folder is listed before what it contains. An error ends the walk and what was gathered so far
// is returned; a missing folder gives an empty list.
std::vector<SavedEntry> SaveTree(const fs::path& folder)
{
    std::vector<SavedEntry> entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        SavedEntry entry;
        entry.relative = fs::relative(it->path(), folder);
        entry.isFolder = it->is_directory();
        if (!entry.isFolder)
        {
            std::ifstream file(it->path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            entry.bytes = bytes.str();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool RestoreTree(const fs::path& folder, const std::vector<SavedEntry>& entries)
{
    for (const SavedEntry& entry : entries)
    {
        const fs::path path = folder / entry.relative;
        if (entry.isFolder)
        {
            fs::create_directories(path);
            continue;
        }
        // Does nothing when the parent is already there, as it is for entries in SaveTree's order.
        fs::create_directories(path.parent_path());
        std::ofstream file(path, std::ios::binary);
        file << entry.bytes;
        if (!file.good())
        {
            return false;
        }
    }
    return true;
}

// Writes zeros into a hidden file at the folder's top until the tmpfs has no room left.
void FillUp(const fs::path& folder)
{
    // The file stays in place after closing, since its blocks are what keeps the tmpfs full.
    std::FILE* filler = std::fopen((folder / ".filler").c_str(), "wb");
    if (filler == nullptr)
    {
        return;
    }
    static const char zeros[4096] = {};
    // A short count means that a write failed, which is how running out of room shows.
    while (std::fwrite(zeros, 1, sizeof(zeros), filler) == sizeof(zeros))
    {
    }
    std::fclose(filler);
}

// A tmpfs of the child's own over the folder, holding what the folder held; false where mounting is not
// allowed (no privilege, no mount namespaces).
bool MountFaultyCopy(const fs::path& folder, FolderFault fault)
{
    // The new namespace starts with copies of the parent's mounts that may still share changes
    // with it. Making them all private keeps the tmpfs from appearing outside the child.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    {
        return false;
    }
    // Has to come before the mount, which hides the folder's own files.
    const std::vector<SavedEntry> entries = SaveTree(folder);
    size_t bytes = 0;
    for (const SavedEntry& entry : entries)
    {
        // The extra 4096 bytes allow for a file's last, partly used page. A folder and a 10-byte
        // file give 4096 + 4106 = 8202, and the 256 KiB of slack below makes the size 270346.
        bytes += entry.bytes.size() + 4096;
    }
    const std::string options = "size=" + std::to_string(bytes + 256 * 1024);
    if (mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
    {
        return false;
    }
    if (!RestoreTree(folder, entries))
    {
        ADD_FAILURE() << "could not copy " << folder << " onto its tmpfs";
    }
    if (fault == FolderFault::Full)
    {
        FillUp(folder);
        return true;
    }
    // Made read-only by a second mount call because the copy above needs a writable tmpfs.
    if (mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
    {
        ADD_FAILURE() << "could not make the tmpfs over " << folder << " read-only: " << std::strerror(errno);
    }
    return true;
}

void LimitFileSizesToNothing(const fs::path& folder)
{
    // The signal's default action would kill the child at its first write; ignored, the write
    // fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit drops. The hard limit stays as read, so no privilege is needed.
    limit.rlim_cur = 0;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
    {
        ADD_FAILURE() << "no file-size limit could be set";
    }
    // Root passes over permission bits, so removing them would change nothing for it.
    if (geteuid() != 0)
    {
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        {
            if (it->is_directory())
            {
                // Read and search permission stay, so the walk can still go down into the folder
                // and its files remain readable. Without write permission no entry can be created,
                // renamed or removed in it.
                fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::remove, error);
            }
        }
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove, error);
    }
}

} // namespace

const char* FolderFaultName(FolderFault fault)
{
    return fault == FolderFault::Full ? "full" : "read-only";
}

void RunWithFaultyFolder(const std::string& folder, FolderFault fault, const std::function<void()>& body)
{
    std::error_code error;
    // Made in the parent so that the child has a mount point even if the test never created the
    // folder.
    fs::create_directories(folder, error);
    SCOPED_TRACE(std::string("the ") + FolderFaultName(fault) + " folder " + folder);
    RunInChildProcess(
        [&]
        {
            if (!MountFaultyCopy(folder, fault))
            {
                LimitFileSizesToNothing(folder);
            }
            // MountFaultyCopy also returns true after a failed copy or remount, so the recorded
            // failure decides whether the body runs.
            if (!::testing::Test::HasFailure())
            {
                body();
            }
        });
}

} // namespace VantorraTest
