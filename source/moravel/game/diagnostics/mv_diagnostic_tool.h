#pragma once

// On-screen diagnostic tools drawn with Dear ImGui. Every tool registers itself when it is
// constructed and leaves the registry when it is destroyed; the registry never owns a tool.
// The scene's frame calls UpdateTools after the scene has rendered, and only while the tools
// are visible. Main thread only.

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

// Hidden at program start; nothing in the framework shows them.
bool AreToolsVisible();
void ToggleTools();

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
