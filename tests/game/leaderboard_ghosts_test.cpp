/*
 * Checks that a leaderboard ghost's path is built only from a plain file name, and that a name
 * with folders, control characters or nothing in it gives an empty path.
 */
#include "game/leaderboard_ghosts.h"
#include "game/user_folders.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(LeaderboardGhosts, OnlyAPlainFileNameIsTakenFromTheGhostsFolder)
{
    // The length 3 keeps the zero byte inside "a\0b"; without it the string would end at "a".
    const std::pair<std::string, bool> names[] = {
        {"rival.rec", true},          {"0.4.8_demo_track_1_p.rec", true}, {"a..b.rec", true},
        {"", false},                  {".", false},                       {"..", false},
        {"../user.dat", false},       {"/etc/passwd", false},             {"saves/user.dat", false},
        {"..\\user.dat", false},      {"ghost\n.rec", false},             {std::string("a\0b", 3), false},
        {"ghost\x7f.rec", false},
    };
    VantorraTest::ScratchFolder scratch;
    // Puts the configuration folder inside the scratch folder, which makes the full path below
    // predictable.
    VantorraTest::EnvironmentVariableScope configHome("XDG_CONFIG_HOME", scratch.Path());
    for (const auto& name : names)
    {
        EXPECT_EQ(name.second, Vantorra::IsPlainGhostFileName(name.first)) << name.first;
        EXPECT_EQ(name.second ? Vantorra::GetGhostsFolder() + name.first : std::string(),
                  Vantorra::GetLeaderboardGhostPath(name.first))
            << name.first;
    }
    EXPECT_EQ(scratch.Path() + "/Quillmoss/VantorraDemo/ghosts/rival.rec", Vantorra::GetLeaderboardGhostPath("rival.rec"));
}

} // namespace
