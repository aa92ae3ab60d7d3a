/*
 * Gives tests scratch folders, whole-file access and captured output streams, each tied to an
 * object's lifetime. Ordinary scratch folders go with their object, while kept ones nest in one
 * process-wide folder removed at exit. The captures wrap GoogleTest's own and end in Finish or,
 * failing that, in the destructor.
 */
#include "support/log_capture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace VantorraTest
{

namespace
{

std::string MakeFolderBelow(const std::filesystem::path& parent)
{
    // mkdtemp overwrites the six X characters in place, so it needs a writable string.
    std::string pattern = (parent / "vantorra_test_XXXXXX").string();
    if (nullptr == mkdtemp(pattern.data()))
    {
        throw std::runtime_error("cannot create a scratch folder");
    }
    return pattern;
}

// Holds the folders kept until exit; removed by the process that made it, not by a child that exits.
class ProcessFolder
{
public:
    ProcessFolder() : mPath(MakeFolderBelow(std::filesystem::temp_directory_path())), mOwner(getpid()) {}
    ~ProcessFolder()
    {
        if (getpid() == mOwner)
        {
            // The error_code overload reports failure without throwing a filesystem error out of a
            // destructor.
            std::error_code ignored;
            std::filesystem::remove_all(mPath, ignored);
        }
    }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
    pid_t mOwner;
};

} // namespace

ScratchFolder::ScratchFolder() : mPath(MakeFolderBelow(std::filesystem::temp_directory_path()))
{
}

ScratchFolder::ScratchFolder(KeptUntilExit) : mKept(true)
{
    // Created on the first kept folder and shared by later ones, so one removal at exit clears
    // them all.
    static const ProcessFolder sProcessFolder;
    mPath = MakeFolderBelow(sProcessFolder.Path());
}

ScratchFolder::~ScratchFolder()
{
    if (!mKept)
    {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
}

std::string ScratchFolder::File(const std::string& name) const
{
    return mPath + "/" + name;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteTextFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool FileExists(const std::string& path)
{
    return std::filesystem::exists(path);
}

StandardOutputCapture::StandardOutputCapture() : mActive(true)
{
    // Text still buffered from before would otherwise be flushed into the capture.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
}

StandardOutputCapture::~StandardOutputCapture()
{
    // Without this, a test that leaves early would keep the stream redirected.
    if (mActive)
    {
        Finish();
    }
}

std::string StandardOutputCapture::Finish()
{
    // Cleared first so that the destructor does not fetch the capture again; call Finish once
    // only.
    mActive = false;
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

StandardErrorCapture::StandardErrorCapture() : mActive(true)
{
    std::fflush(stderr);
    testing::internal::CaptureStderr();
}

StandardErrorCapture::~StandardErrorCapture()
{
    if (mActive)
    {
        Finish();
    }
}

std::string StandardErrorCapture::Finish()
{
    mActive = false;
    std::fflush(stderr);
    return testing::internal::GetCapturedStderr();
}

} // namespace VantorraTest
