#pragma once

// Sets or clears an environment variable for the lifetime of the scope and puts back what it was after: the
// old value, or no variable at all where there was none (an empty value counts as set). Tests give the game a
// user-data folder of their own this way, through XDG_CONFIG_HOME.

#include <cstdlib>
#include <string>

namespace VantorraTest
{

class EnvironmentVariableScope
{
public:
    // Only keeps what the variable holds now, for the test to change it as it likes.
    explicit EnvironmentVariableScope(const char* name) : mName(name)
    {
        const char* value = std::getenv(name);
        mWasSet = nullptr != value;
        mPrevious = mWasSet ? value : "";
    }
    // A null value clears the variable.
    EnvironmentVariableScope(const char* name, const char* value) : EnvironmentVariableScope(name)
    {
        if (nullptr == value)
        {
            unsetenv(name);
        }
        else
        {
            setenv(name, value, 1);
        }
    }
    EnvironmentVariableScope(const char* name, const std::string& value)
        : EnvironmentVariableScope(name, value.c_str())
    {
    }
    ~EnvironmentVariableScope()
    {
        if (mWasSet)
        {
            setenv(mName.c_str(), mPrevious.c_str(), 1);
        }
        else
        {
            unsetenv(mName.c_str());
        }
    }
    EnvironmentVariableScope(const EnvironmentVariableScope&) = delete;
    EnvironmentVariableScope& operator=(const EnvironmentVariableScope&) = delete;

private:
    std::string mName;
    bool mWasSet = false;
    std::string mPrevious;
};

} // namespace VantorraTest
