#pragma once

// The world island and its two menus as the game runs them: the engine's graphics contexts, its internal
// shaders and the world shaders under the scenes, the menu navigation actions installed, a small 256 x 144
// window (a window pixel is 7.5 interface pixels), and frames run through the framework with the keyboard and
// mouse rolling over after each, as the realtime loop does.

#include "game/menu_navigation.h"
#include "gvn/game/implementation/gvy_game_application_handler.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/level_information_scene.h"
#include "scenes/level_select_scene.h"
#include "scenes/scene_fixture.h"
#include "scenes/world_island_scene.h"
#include "scenes/world_shaders.h"

namespace VantorraTest
{

class LevelMenusTest : public GameScenesTest
{
protected:
    void SetUp() override
    {
        gvnImplementation::CreateEngineGraphicsContexts();
        Vantorra::CreateWorldShaders();
        // As start-up does: the engine's set gives every live program its default uniforms.
        Galvanor::Graphics::LoadInternalShaders();
        GameScenesTest::SetUp();
        mvImplementation::SetScreenSize(256, 144);
        Vantorra::SetupMenuNavigationActions(Vantorra::GetInterfaceInput());
        Moravel::Application::Input::OnMouseMove(0, 0);
        Moravel::Application::Input::UpdateInputState();
    }

    void TearDown() override
    {
        // The island leaves its colour table bound for the world programs; later tests start without it.
        Moravel::Graphics::theTextureManager.BindTexture(Moravel::Graphics::TextureHandle::InvalidHandle(),
                                                         Vantorra::WorldIslandScene::kColorTableUnit);
        GameScenesTest::TearDown();
        Vantorra::DestroyWorldShaders();
        gvnImplementation::DestroyEngineGraphicsContexts();
    }

    static Vantorra::WorldIslandScene& Island()
    {
        return *Vantorra::SceneManager::GetScene<Vantorra::WorldIslandScene>(Vantorra::kWorldIslandScene);
    }
    static Vantorra::LevelSelectScene& LevelSelect()
    {
        return *Vantorra::SceneManager::GetScene<Vantorra::LevelSelectScene>(Vantorra::kLevelSelectScene);
    }
    static Vantorra::LevelInformationScene& LevelInformation()
    {
        return *Vantorra::SceneManager::GetScene<Vantorra::LevelInformationScene>(
            Vantorra::kLevelInformationScene);
    }
    static Vantorra::GameplayScene& Gameplay()
    {
        return *Vantorra::SceneManager::GetScene<Vantorra::GameplayScene>(Vantorra::kGameplayScene);
    }

    // Opens the island with the child, as the menus do.
    static void ShowOverIsland(Vantorra::SceneIdentifier child)
    {
        Vantorra::WorldIslandScene::SetChildScene(child);
        Open(Vantorra::kWorldIslandScene);
    }

    // One frame of the realtime loop: pending scene change, fixed steps, update and render; then the
    // platform's key and pointer state rolls over.
    static void Frame(float deltaTime = 0.016f)
    {
        Moravel::Game::GameScene::RunFrame(deltaTime);
        Moravel::Application::Input::UpdateInputState();
    }

    // The key goes down in one frame and up in the next, each frame taking one 10 ms step.
    static void Tap(Moravel::Application::Key key)
    {
        Moravel::Application::Input::SetKeyDown(key);
        Frame(0.011f);
        Moravel::Application::Input::SetKeyUp(key);
        Frame(0.011f);
    }

    // "Go Race!" first shows that the race is loading, and the race opens once that has been drawn: a couple
    // of frames after the choice. Runs frames until it is open, a few at most.
    static void FramesUntilTheRaceOpens()
    {
        for (int frame = 0; frame < 4 && Scene(Vantorra::kGameplayScene) != Moravel::Game::GameScene::GetCurrentScene();
             ++frame)
        {
            Frame();
        }
    }

    // The pointer at a point of the 1920 x 1080 interface (a 16:9 window shows all of it).
    static void PointAt(float x, float y)
    {
        Moravel::Application::Input::OnMouseMove(static_cast<int>(x / 7.5f), static_cast<int>(y / 7.5f));
    }

    static void SetTrackState(int track, Vantorra::TrackState state)
    {
        Vantorra::TrackManager::GetTrackRecords()[static_cast<size_t>(Vantorra::TrackManager::GetTrackIndex(track))]
            .state = state;
    }
};

} // namespace VantorraTest
