/*
 * Puts the engine's application handler between the framework's application and the game's
 * handler. Both constructors hand the engine's handler to the framework and then attach the game's
 * handler to it, so the framework itself is never given the game's handler.
 */
#include "gvn/game/gvn_game_application.h"

#include "gvn/game/implementation/gvy_game_application_handler.h"

namespace Galvanor
{
namespace Game
{

GameApplication::GameApplication(const Moravel::Application::WindowProperties& properties, bool resizable,
                                 Moravel::Application::ApplicationHandlerInterface* handler)
    : Moravel::Game::GameApplication(properties, resizable, &gvnImplementation::GetEngineApplicationHandler())
{
    // The base constructor has already run here, so whatever it sends to the engine's handler
    // comes before the game's handler is attached.
    gvnImplementation::GetEngineApplicationHandler().AttachHandler(handler);
}

GameApplication::GameApplication(const Moravel::Application::WindowMode& windowMode,
                                 const Moravel::Core::uint16& width, const Moravel::Core::uint16& height,
                                 Moravel::Core::uint8 flag, bool resizable,
                                 Moravel::Application::ApplicationHandlerInterface* handler)
    : Moravel::Game::GameApplication(windowMode, width, height, flag, resizable,
                                     &gvnImplementation::GetEngineApplicationHandler())
{
    gvnImplementation::GetEngineApplicationHandler().AttachHandler(handler);
}

GameApplication::~GameApplication() {}

} // namespace Game
} // namespace Galvanor
