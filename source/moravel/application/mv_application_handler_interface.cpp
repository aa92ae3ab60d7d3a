/*
 * Supplies the non-inline parts of the window hooks; an override of the resize hook must call this
 * one to keep the screen size and viewport current.
 */
#include "moravel/application/mv_application_handler_interface.h"

#include "moravel/application/implementation/mvi_platform.h"
#include "moravel/application/mv_screen_size.h"

namespace Moravel
{
namespace Application
{

// Pure virtual, yet derived destructors call it, so it needs this body.
ApplicationHandlerInterface::~ApplicationHandlerInterface() {}

void ApplicationHandlerInterface::OnWindowResized(const Graphics::PixelSpace& width,
                                                  const Graphics::PixelSpace& height)
{
    mvImplementation::SetScreenSize(width, height);
    mvImplementation::SetViewportWhenContextCurrent(width, height);
}

} // namespace Application
} // namespace Moravel
