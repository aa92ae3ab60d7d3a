/*
 * Function-local statics hold the shared board registry and listener list, so both exist at first
 * use, even when a listener is constructed during static initialisation.
 */
#include "fennick/implementation/mvi_leaderboards.h"

Fennick::Leaderboards::NullLeaderboard::NullLeaderboard(const std::string& name) : LeaderboardInterface(name)
{
}

Fennick::Leaderboards::NullLeaderboard::~NullLeaderboard() = default;

Fennick::Leaderboards::Implementation::InvalidLeaderboard::InvalidLeaderboard() : LeaderboardInterface("") {}

Fennick::Leaderboards::Implementation::InvalidLeaderboard::~InvalidLeaderboard() = default;

Fennick::Leaderboards::Implementation::LeaderboardRegistry&
Fennick::Leaderboards::Implementation::GetLeaderboardRegistry()
{
    static LeaderboardRegistry sRegistry;
    return sRegistry;
}

std::vector<Fennick::Leaderboards::LeaderboardListenerInterface*>&
Fennick::Leaderboards::Implementation::GetLeaderboardListeners()
{
    // Plain pointers, not owned: each listener adds itself on construction and removes itself on
    // destruction.
    static std::vector<LeaderboardListenerInterface*> sListeners;
    return sListeners;
}
