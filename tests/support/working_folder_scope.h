#pragma once

// Enters a folder for the lifetime of the scope and returns to the previous working folder after.

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace VantorraTest
{

class WorkingFolderScope
{
public:
    explicit WorkingFolderScope(const std::string& folder)
    {
        char previous[4096];
        mPrevious = nullptr != getcwd(previous, sizeof(previous)) ? previous : "";
        mEntered = 0 == chdir(folder.c_str());
    }
    ~WorkingFolderScope()
    {
        if (mEntered && !mPrevious.empty() && 0 != chdir(mPrevious.c_str()))
        {
            ADD_FAILURE() << "cannot return to " << mPrevious;
        }
    }
    WorkingFolderScope(const WorkingFolderScope&) = delete;
    WorkingFolderScope& operator=(const WorkingFolderScope&) = delete;
    bool Entered() const { return mEntered; }

private:
    std::string mPrevious;
    bool mEntered = false;
};

} // namespace VantorraTest
