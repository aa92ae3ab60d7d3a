#pragma once

// On-screen diagnostic tools drawn with Dear ImGui. Every tool registers itself when it is
// constructed and leaves the registry when it is destroyed; the registry never owns a tool.
// The scene's frame calls UpdateTools after the scene has rendered, and only while the tools
// are visible. Main thread only.

#include "moravel/application/mv_key.h"
#include "moravel/core/mv_noncopyable.h"

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{

class DiagnosticToolInterface : private Core::Noncopyable
{
public:
    DiagnosticToolInterface();
    virtual ~DiagnosticToolInterface() = 0;

    virtual void OnUpdate(float deltaTime) = 0;

    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }

private:
    bool mEnabled;
};

// Calls OnUpdate on every enabled tool in the order the tools were constructed.
void UpdateTools(float deltaTime);

// Hidden at program start; only ToggleTools, by hand or through the tools key, shows them.
bool AreToolsVisible();
void ToggleTools();

// The key whose press shows or hides the tools, looked at once in every scene's frame, whatever the
// scene. InvalidKey, the value at program start, leaves the tools alone: a game names a key only for
// its developers.
void SetToolsKey(Application::Key key);
Application::Key GetToolsKey();
// The scene's frame calls this first: a press of the tools key in this frame toggles the tools.
void HandleToolsKey();

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
