#pragma once

#include "support/test_gl_context.h"

namespace VantorraTest
{

// A graphics context set up the way the game's window sets one up: the shared test GL
// context of the profile made current, the 2D renderer initialised on it (the legacy path
// for Profile::Legacy), then the texture manager's and the render targets' contexts created.
// The destructor takes them down in reverse order. Error reports throw meanwhile, so an
// unexpected report fails the test.
class GraphicsContextScope
{
public:
    explicit GraphicsContextScope(TestGLContext::Profile profile = TestGLContext::Profile::Core32);
    // The same on a context of the test's own, made current first: a new GL context, as the game's window
    // makes when its settings change.
    explicit GraphicsContextScope(TestGLContext& context);
    ~GraphicsContextScope();
    GraphicsContextScope(const GraphicsContextScope&) = delete;
    GraphicsContextScope& operator=(const GraphicsContextScope&) = delete;

    TestGLContext& Context() { return mContext; }

    // Viewport over the whole context, cleared to opaque black with depth 1.
    void ClearScreen();

private:
    TestGLContext& mContext;
    bool mWasThrowing;
};

} // namespace VantorraTest
