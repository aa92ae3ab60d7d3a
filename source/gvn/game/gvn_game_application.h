#pragma once

// The application object of a 3D game: the framework's game application built around the engine's
// handler, so every engine layer gets its GPU resources with the window's graphics context and frees them
// before the context goes away. The game's own handler, if any, is attached behind the engine's.

#include "moravel/game/mv_game_application.h"

namespace Galvanor
{
namespace Game
{

class GameApplication : public Moravel::Game::GameApplication
{
public:
    GameApplication(const Moravel::Application::WindowProperties& properties, bool resizable,
                    Moravel::Application::ApplicationHandlerInterface* handler);
    // All zero: the framework's default window.
    GameApplication(const Moravel::Application::WindowMode& windowMode, const Moravel::Core::uint16& width,
                    const Moravel::Core::uint16& height, Moravel::Core::uint8 flag, bool resizable,
                    Moravel::Application::ApplicationHandlerInterface* handler);
    ~GameApplication() override;
};

} // namespace Game
} // namespace Galvanor
