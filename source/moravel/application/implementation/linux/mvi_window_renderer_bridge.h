#pragma once

// The window's calls into the 2D renderer around every GL context: settle the
// legacy path, initialise after a context is made current, clean up before
// it is destroyed.

namespace mvImplementation
{

void SetWindowRendererLegacy(bool legacy);
void InitializeWindowRenderer();
void CleanupWindowRenderer();

} // namespace mvImplementation
