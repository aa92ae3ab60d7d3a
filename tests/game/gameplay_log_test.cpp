// The game's entries on channel "Gameplay": problems it goes on from at level 1, plain information at level 0,
// so a channel turned down to 0 keeps the information and drops the problems, and one at 1 shows both.

#include "game/gameplay_log.h"
#include "moravel/core/mv_debug_log.h"
#include "support/channel_level_scope.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace
{

std::string LogAtChannelLevel(int level)
{
    VantorraTest::ChannelLevelScope gameplay("Gameplay", level);
    VantorraTest::StandardOutputCapture output;
    Vantorra::LogGameplay("a file could not be read");
    Vantorra::LogGameplayNote("running from here");
    return Moravel::Core::RemoveEscapeSequences(output.Finish());
}

TEST(GameplayLog, ProblemsAreLevelOneAndNotesLevelZero)
{
    EXPECT_EQ("", LogAtChannelLevel(-1));
    EXPECT_EQ("Gameplay: running from here\n", LogAtChannelLevel(0));
    EXPECT_EQ("Gameplay: a file could not be read\nGameplay: running from here\n", LogAtChannelLevel(1));
}

} // namespace
