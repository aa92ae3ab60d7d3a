#pragma once

// Sets a log channel's level while it lives, so a test can see (and capture) the entries of that channel.

#include "moravel/core/mv_debug_log.h"

#include <sstream>
#include <string>

namespace VantorraTest
{

class ChannelLevelScope
{
public:
    ChannelLevelScope(const std::string& channel, int level)
        : mChannel(channel), mPreviousLevel(Moravel::Core::DebugLogger::Get().GetChannelLevel(channel))
    {
        Moravel::Core::DebugLogger::Get().SetChannelLevel(channel, level);
    }
    ~ChannelLevelScope() { Moravel::Core::DebugLogger::Get().SetChannelLevel(mChannel, mPreviousLevel); }
    ChannelLevelScope(const ChannelLevelScope&) = delete;
    ChannelLevelScope& operator=(const ChannelLevelScope&) = delete;

private:
    std::string mChannel;
    int mPreviousLevel;
};

// The lines of a captured log that belong to the channel ("Channel: ..."), each with its line feed; error
// report blocks and other channels are left out.
inline std::string LinesOfChannel(const std::string& log, const std::string& channel)
{
    std::istringstream lines(log);
    std::string kept;
    for (std::string line; std::getline(lines, line);)
    {
        if (0 == line.compare(0, channel.size() + 2, channel + ": "))
        {
            kept += line + "\n";
        }
    }
    return kept;
}

} // namespace VantorraTest
