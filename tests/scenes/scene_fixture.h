#pragma once

// The game's ten scenes built by the scene manager on a test graphics context, with a 1280 x 720 window size
// and empty input, as start-up builds them: after the track table (in a user-data folder of the test's own,
// through XDG_CONFIG_HOME, with default settings) and the interface sheets and sounds, with the scene links
// installed. Reports throw, so an unexpected one fails the test. The whole test binary runs in the source
// folder (see scene_manager_test.cpp): the scenes load their pictures, fonts and scripts from "data/".

#include "gvn/graphics/gvn_particle_manager.h"
#include "moravel/application/mv_input.h"
#include "moravel/audio/mv_audio_manager.h"
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/application/mv_screen_size.h"
#include "moravel/game/mv_game_scene.h"
#include "moravel/game/mv_input_action.h"
#include "moravel/graphics/mv_color.h"
#include "game/track_manager.h"
#include "game/user_settings.h"
#include "scenes/scene_links.h"
#include "scenes/scene_manager.h"
#include "support/environment_variable_scope.h"
#include "support/graphics_context_scope.h"
#include "support/log_capture.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace VantorraTest
{

// The content start-up loads before it builds the scenes (sheets, the sound events, the particles), loaded
// once for the test binary: the race's sounds take a while to decode.
inline void LoadSharedSceneContent()
{
    static bool loaded = false;
    if (loaded)
    {
        return;
    }
    loaded = true;
    Moravel::Graphics::Text::CreateGraphicsContext();
    for (const char* sheet : {"interface_sheet", "level_select_sheet", "game_icons_sheet"})
    {
        Moravel::Graphics::SpriteManager::LoadSpriteSheet(sheet, std::string("data/interface/") + sheet + ".json");
    }
    Moravel::Graphics::LoadTexturePackerSpriteSheet("controls_sheet", "data/interface/controls_sheet.json");
    Moravel::Audio::theAudioManager.LoadEventTable("audio_events", "data/audio/audio_events.json");
    Galvanor::Graphics::theParticleManager.LoadParticleSheet("particles", "data/particles.json");
    std::atexit([] { Moravel::Audio::theAudioManager.UnloadEventTable("audio_events"); });
}

class GameScenesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mGraphics.Context().IsValid()) << mGraphics.Context().Error();
        mvImplementation::SetScreenSize(1280, 720);
        LoadSharedSceneContent();
        ClearInput();
        // A suite that built the track table in a folder of its own keeps it.
        mOwnsTracks = 0 == Vantorra::TrackManager::GetNumberOfTracks();
        if (mOwnsTracks)
        {
            mConfigHome.emplace("XDG_CONFIG_HOME", mUserFolder.File("config"));
            Vantorra::ResetUserSettingsToDefaults();
            Vantorra::TrackManager::CreateTracks();
        }
        Vantorra::SceneManager::Create();
        Vantorra::InstallSceneLinks();
    }

    void TearDown() override
    {
        Vantorra::RemoveSceneLinks();
        if (Vantorra::SceneManager::IsCreated())
        {
            Vantorra::SceneManager::Destroy();
        }
        if (mOwnsTracks)
        {
            Vantorra::TrackManager::DestroyTracks();
            mConfigHome.reset();
        }
        ClearInput();
    }

    static void ClearInput()
    {
        Moravel::Application::Input::UpdateInputState();
        Moravel::Application::Input::ClearInputState();
        mvImplementation::SimulateInputActions(0.01f);
    }

    // One 10 ms step of the scene with the keyboard as it is now, then the keyboard rolls over.
    static void Step(Moravel::Game::GameScene& scene)
    {
        mvImplementation::SimulateInputActions(0.01f);
        scene.OnSimulate();
        Moravel::Application::Input::UpdateInputState();
    }

    static void Steps(Moravel::Game::GameScene& scene, int count)
    {
        for (int i = 0; i < count; ++i)
        {
            Step(scene);
        }
    }

    // Carries out a pending scene change without running any step.
    static Moravel::Game::GameScene* PerformSceneChange()
    {
        Moravel::Game::GameScene::RunFrame(0.0f);
        return Moravel::Game::GameScene::GetCurrentScene();
    }

    static Moravel::Game::GameScene* Scene(Vantorra::SceneIdentifier identifier)
    {
        return Vantorra::SceneManager::GetScene(identifier);
    }

    // Opens the scene through the framework, as a scene change does.
    static void Open(Vantorra::SceneIdentifier identifier)
    {
        Vantorra::SceneManager::ChangeToScene(identifier);
        ASSERT_EQ(Scene(identifier), PerformSceneChange());
    }

    GraphicsContextScope mGraphics;
    ScratchFolder mUserFolder;

private:
    bool mOwnsTracks = false;
    std::optional<EnvironmentVariableScope> mConfigHome;
};

} // namespace VantorraTest
