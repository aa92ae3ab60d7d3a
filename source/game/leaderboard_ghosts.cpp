#include "game/leaderboard_ghosts.h"

#include "game/user_folders.h"

#include <algorithm>

bool Vantorra::IsPlainGhostFileName(const std::string& name)
{
    if (name.empty() || "." == name || ".." == name)
    {
        return false;
    }
    // Control characters include the terminator, which would cut the name short in the file calls.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return '/' == c || '\\' == c || static_cast<unsigned char>(c) < 0x20u || 0x7F == c;
    });
}

std::string Vantorra::GetLeaderboardGhostPath(const std::string& name)
{
    return IsPlainGhostFileName(name) ? GetGhostsFolder() + name : std::string();
}
