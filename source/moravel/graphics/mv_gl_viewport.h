#pragma once

// The viewport of GL as the engine's own calls left it, kept per GL context with the program cache
// (mv_gl_programs.h), so that a 2D pass need not ask GL for it (a question waits for a threaded driver).
// Every viewport change of ours goes through Set; code that sets it otherwise (another library, a test's
// own GL, viewports set by index) calls Forget, and the next Get asks GL. Builds with the state checks
// compare every answer given without asking with GL and report a mismatch. Main thread only.

namespace Moravel
{
namespace Graphics
{
namespace GLViewport
{

// glViewport, remembered.
void Set(int x, int y, int width, int height);
// x, y, width and height of the viewport; asks GL only when it is not known.
void Get(int viewport[4]);
// The next Get asks GL.
void Forget();

} // namespace GLViewport
} // namespace Graphics
} // namespace Moravel
