#pragma once

// Each test of the track table starts from a fresh process-wide table, an empty pending queue and a user-data
// folder of its own (through XDG_CONFIG_HOME), with posting to the leaderboards allowed.

#include "fennick/pending_posts.h"
#include "game/track_manager.h"
#include "game/user_folders.h"
#include "game/user_settings.h"
#include "support/channel_level_scope.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"

#include <functional>
#include <gtest/gtest.h>

namespace VantorraTest
{

class TrackTableTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Vantorra::TrackManager::DestroyTracks();
        Fennick::PendingPosts::Reset();
        Fennick::PendingPosts::SetGhostsFolder(Vantorra::GetGhostsFolder());
        Vantorra::ResetUserSettingsToDefaults();
        Vantorra::GetUserSettings().post_to_leaderboards = true;
    }

    void TearDown() override
    {
        Vantorra::TrackManager::DestroyTracks();
        Fennick::PendingPosts::Reset();
        Fennick::PendingPosts::SetGhostsFolder("");
    }

    std::string ProfilePath() const { return mScratch.File("config/Quillmoss/VantorraDemo/saves/user.dat"); }

    // The log the action wrote, without colours.
    static std::string LogOf(const std::function<void()>& action)
    {
        StandardOutputCapture output;
        action();
        return Moravel::Core::RemoveEscapeSequences(output.Finish());
    }

    ScratchFolder mScratch;
    ChannelLevelScope mGameplayLog{"Gameplay", 1};

private:
    EnvironmentVariableScope mConfigHome{"XDG_CONFIG_HOME", mScratch.File("config")};
};

} // namespace VantorraTest
