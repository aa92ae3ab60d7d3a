#pragma once

// Owns the game's ten scenes, one per SceneIdentifier, and is the one way to switch screens or reach another
// scene's object. Start-up creates it once the window exists and destroys it after the realtime loop returns.
// A scene is built the first time it is asked for and then kept until the manager is destroyed: each scene's
// constructor loads its own content and makes its own render targets, so a scene the player never visits
// costs neither start-up time nor memory. Before a scene other than the splash is built, the preparation that
// start-up installs runs (the content that scene needs). Misuse is reported; while the game
// application exists a report ends the program, so no caller goes on with a missing or wrongly typed scene.
// Main thread only.

#include "moravel/core/mv_error_report.h"
#include "moravel/game/mv_game_scene.h"
#include "scenes/scene_identifiers.h"

#include <vector>

namespace Vantorra
{

class SceneManager
{
public:
    static void Create();
    static void Destroy();
    // True between Create and Destroy.
    static bool IsCreated();

    // The scene, built now when it has not been asked for before.
    static Moravel::Game::GameScene* GetScene(const SceneIdentifier& identifier);
    // The scene when it has been built, else null; builds nothing. For callers that only tell a scene
    // something a new scene starts with anyway.
    static Moravel::Game::GameScene* FindBuiltScene(const SceneIdentifier& identifier);

    // The scene as the class the caller expects; a scene of another class is reported and gives null.
    template <typename SceneType> static SceneType* GetScene(const SceneIdentifier& identifier)
    {
        SceneType* scene = dynamic_cast<SceneType*>(GetScene(identifier));
        if (nullptr == scene)
        {
            Moravel::Core::Error::ReportError(__FILE__, __LINE__, "Expected the scene from identifier to match Type.");
        }
        return scene;
    }

    // The built scene as the class the caller expects, else null; a built scene of another class is reported.
    template <typename SceneType> static SceneType* FindBuiltScene(const SceneIdentifier& identifier)
    {
        Moravel::Game::GameScene* built = FindBuiltScene(identifier);
        if (nullptr == built)
        {
            return nullptr;
        }
        SceneType* scene = dynamic_cast<SceneType*>(built);
        if (nullptr == scene)
        {
            Moravel::Core::Error::ReportError(__FILE__, __LINE__,
                                              "Expected the scene from identifier to match Type.");
        }
        return scene;
    }

    // Runs before a scene other than the splash is built, with the scene's identifier (null: nothing runs).
    // Start-up uses it to finish loading what the scene needs when it is wanted before the loading is done.
    static void SetPreparation(void (*prepare)(SceneIdentifier));

    // The framework closes the current scene and opens this one at the start of the next frame, also when it
    // is the current one.
    static void ChangeToScene(const SceneIdentifier& identifier);
    // The current frame completes, then the scene and the window close and the realtime loop returns.
    static void QuitGame();

private:
    SceneManager() = default;
    ~SceneManager() = default;

    void Build(const SceneIdentifier& identifier);

    std::vector<Moravel::Game::GameScene*> mScenes;
    // One bit per scene whose constructor runs now (a constructor may ask for another scene).
    unsigned mBuilding = 0;
};

} // namespace Vantorra
