#pragma once

#include <X11/Xlib.h>

// What the window code of this test binary asked of GLX and GLEW, counted by linker wraps
// (tests/CMakeLists.txt) around the calls it makes itself.

namespace VantorraTest
{

struct GlxCallCounts
{
    int legacyContexts = 0;         // glXCreateContext
    int contextAttribsRequests = 0; // glXCreateContextAttribsARB through an entry glXGetProcAddressARB gave
    int glewInits = 0;
};

// Counted since the last reset (each test process starts from zero).
const GlxCallCounts& CountedGlxCalls();
void ResetGlxCallCounts();
// While true, glXQueryExtensionsString answers without "GLX_ARB_create_context", as an old driver does.
void HideContextAttribsExtension(bool hide);

class X11TestDisplay;
// Top-level windows created since the watcher began to listen on the root window for substructure changes
// (or since the last count); last becomes the newest of them.
int CountCreatedWindows(X11TestDisplay& watcher, Window& last);

} // namespace VantorraTest
