/*
 * Runs a scene with no content of its own through the framework's application, between two log
 * entries.
 */
#include "scenes/empty_scene.h"

#include "game/game_version.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/game/mv_game_application.h"

namespace Vantorra
{

EmptyScene::EmptyScene() {}

EmptyScene::~EmptyScene() {}

int RunEmptyGame()
{
    {
        Moravel::Core::ScopedLogEntry entry;
        entry << "Started: " << GetVersionBanner();
    }
    {
        // Declared before the application, so it outlives it: locals are destroyed in reverse
        // order.
        EmptyScene firstScene;
        Moravel::Game::GameApplication application(0, 0, 0, 0, false, nullptr);
        application.RunGame(firstScene);
    }
    {
        Moravel::Core::ScopedLogEntry entry;
        entry << "Clean shutdown.";
    }
    return 0;
}

} // namespace Vantorra
