#pragma once

// The leaderboard registry and listener list behind the leaderboard functions, and the two boards without
// behaviour: the NullLeaderboard registered for every name while the store is not connected, and the
// invalid leaderboard that stands in for unregistered names.

#include "fennick/leaderboards.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Fennick
{
namespace Leaderboards
{

class NullLeaderboard : public LeaderboardInterface
{
public:
    explicit NullLeaderboard(const std::string& name);
    ~NullLeaderboard() override;
};

namespace Implementation
{

class InvalidLeaderboard : public LeaderboardInterface
{
public:
    InvalidLeaderboard();
    ~InvalidLeaderboard() override;
};

using LeaderboardRegistry = std::unordered_map<std::string, std::unique_ptr<LeaderboardInterface>>;

// Built on first use, destroyed at program exit with every registered board.
LeaderboardRegistry& GetLeaderboardRegistry();
std::vector<LeaderboardListenerInterface*>& GetLeaderboardListeners();

} // namespace Implementation
} // namespace Leaderboards
} // namespace Fennick
