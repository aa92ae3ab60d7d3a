/*
 * Gives the window's renderer calls empty bodies, so they change no state.
 */
#include "moravel/application/implementation/linux/mvi_window_renderer_bridge.h"

namespace mvImplementation
{

void SetWindowRendererLegacy(bool /*legacy*/) {}

void InitializeWindowRenderer() {}

void CleanupWindowRenderer() {}

} // namespace mvImplementation
