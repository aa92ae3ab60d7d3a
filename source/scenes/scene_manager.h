#pragma once

// Owns the game's ten scenes for the whole run, one per SceneIdentifier, and is the one way to switch
// screens or reach another scene's object. Start-up creates it once the window, the world shaders and the
// shared content exist (each scene's constructor loads its own content) and destroys it after the realtime
// loop returns. Misuse is reported; while the game application exists a report ends the program, so no
// caller goes on with a missing or wrongly typed scene. Main thread only.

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

    static Moravel::Game::GameScene* GetScene(const SceneIdentifier& identifier);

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

    // The framework closes the current scene and opens this one at the start of the next frame, also when it
    // is the current one.
    static void ChangeToScene(const SceneIdentifier& identifier);
    // The current frame completes, then the scene and the window close and the realtime loop returns.
    static void QuitGame();

private:
    SceneManager() = default;
    ~SceneManager() = default;

    std::vector<Moravel::Game::GameScene*> mScenes;
};

} // namespace Vantorra
