#include "core/collision_mesh.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/core/mv_debug_log.h"
#include "physics/bullet_visualizer.h"
#include "physics/dynamic_objects.h"
#include "physics/physical_world.h"
#include "scenes/game_startup.h"
#include "support/channel_level_scope.h"
#include "support/log_capture.h"

#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{

TEST(GameStartup, TheWindowFollowsTheSettingsAndAStoredPositionOf65535LetsTheSystemPlace)
{
    Vantorra::UserSettings settings;
    settings.window_width = 1600;
    settings.window_height = 900;
    settings.window_position_x = 65535;
    settings.window_position_y = 40;
    settings.fullscreen = false;
    settings.vertical_sync = true;
    Moravel::Application::WindowProperties window = Vantorra::MakeWindowProperties(settings);
    EXPECT_EQ(1600, window.width);
    EXPECT_EQ(900, window.height);
    EXPECT_EQ(-1, window.positionX);
    EXPECT_EQ(40, window.positionY);
    EXPECT_EQ(0, window.windowMode);
    EXPECT_EQ(1, window.verticalSync);

    settings.fullscreen = true;
    settings.vertical_sync = false;
    window = Vantorra::MakeWindowProperties(settings);
    EXPECT_NE(0, window.windowMode);
    EXPECT_EQ(0, window.verticalSync);
}

// The window opened from the settings goes back into them unchanged at shut-down, whatever size it has.
TEST(GameStartup, TheWindowGeometryGoesBackIntoTheSettingsUnchanged)
{
    Vantorra::UserSettings settings;
    settings.window_width = 640;
    settings.window_height = 360;
    settings.window_position_x = 65535;
    settings.window_position_y = 40;
    settings.fullscreen = true;
    settings.vertical_sync = false;
    const Moravel::Application::WindowProperties window = Vantorra::MakeWindowProperties(settings);

    Vantorra::UserSettings saved;
    saved.fullscreen = false;
    saved.vertical_sync = true;
    Vantorra::WriteWindowGeometry(window, saved);
    EXPECT_EQ(640, saved.window_width);
    EXPECT_EQ(360, saved.window_height);
    EXPECT_EQ(65535, saved.window_position_x);
    EXPECT_EQ(40, saved.window_position_y);
    EXPECT_FALSE(saved.fullscreen);
    EXPECT_TRUE(saved.vertical_sync);
}

TEST(GameStartup, VolumesAreTheSettingsSquared)
{
    Vantorra::UserSettings settings;
    settings.music_volume = 0.5f;
    settings.effect_volume = 0.8f;
    Vantorra::ApplyVolumeSettings(settings);
    EXPECT_FLOAT_EQ(0.25f, Moravel::Audio::theAudioManager.GetMusicVolume());
    EXPECT_FLOAT_EQ(0.64f, Moravel::Audio::theAudioManager.GetEffectVolume());
    settings.music_volume = 1.0f;
    settings.effect_volume = 1.0f;
    Vantorra::ApplyVolumeSettings(settings);
}

TEST(GameStartup, TheLogChannelsGetTheirLevels)
{
    Moravel::Core::DebugLogger& logger = Moravel::Core::DebugLogger::Get();
    const std::pair<const char*, int> levels[] = {{"mvInternal", 3}, {"Fennick", 5}, {"Steam", 5},
                                                  {"Gameplay", 3},   {"Graphics", 3}, {"Physics", 3},
                                                  {"Network", 3},    {"Auth", 3},     {"Secret", 1}};
    // Each level is put back afterwards; the other channels are set to 0 first, so every level is seen set.
    std::vector<std::unique_ptr<VantorraTest::ChannelLevelScope>> restore;
    for (const auto& level : levels)
    {
        restore.push_back(std::make_unique<VantorraTest::ChannelLevelScope>(level.first, 0));
    }
    Vantorra::SetupLogChannels();
    for (const auto& level : levels)
    {
        EXPECT_EQ(level.second, logger.GetChannelLevel(level.first)) << level.first;
    }
    EXPECT_EQ(5, logger.GetChannelLevel(""));
}

// Start-up installs the one physics visualizer: the worlds made after it draw with it and report Bullet's
// warnings through it to the log; once it is taken away a new world has no debug drawer.
TEST(GameStartup, WorldsMadeAfterStartUpWarnThroughTheOnePhysicsVisualizer)
{
    ASSERT_EQ(nullptr, Physics::GetGlobalVisualizer()) << "nothing installs it before start-up";
    struct Removal
    {
        ~Removal() { Vantorra::RemovePhysicsVisualizer(); }
    } removal;
    Vantorra::InstallPhysicsVisualizer();
    Physics::BulletVisualizer* visualizer = Physics::GetGlobalVisualizer();
    ASSERT_NE(nullptr, visualizer);

    Physics::BulletPhysicalWorld world;
    world.CreateWorld(Vantorra::CollisionMesh());
    EXPECT_EQ(visualizer, world.GetDynamicsWorld()->getDebugDrawer());
    EXPECT_EQ(btIDebugDraw::DBG_DrawWireframe, visualizer->getDebugMode());

    // A body far too large to simulate makes Bullet warn.
    Physics::DynamicSphere huge(1.0f, 1e7f);
    world.AddPhysicalObject(huge);
    std::string output;
    {
        VantorraTest::ChannelLevelScope physics("Physics", 3);
        VantorraTest::StandardOutputCapture capture;
        world.Simulate();
        output = Moravel::Core::RemoveEscapeSequences(capture.Finish());
    }
    EXPECT_NE(std::string::npos,
              output.find("Physics: Bullet: Overflow in AABB, object removed from simulation"))
        << output;
    world.RemovePhysicalObject(huge);
    world.DestroyWorld();

    Vantorra::RemovePhysicsVisualizer();
    EXPECT_EQ(nullptr, Physics::GetGlobalVisualizer());
    Physics::BulletPhysicalWorld later;
    later.CreateWorld(Vantorra::CollisionMesh());
    EXPECT_EQ(nullptr, later.GetDynamicsWorld()->getDebugDrawer());
    later.DestroyWorld();
}

} // namespace
