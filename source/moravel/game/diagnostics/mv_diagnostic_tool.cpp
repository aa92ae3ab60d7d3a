#include "moravel/game/diagnostics/mv_diagnostic_tool.h"

#include "moravel/application/mv_input.h"

#include <algorithm>
#include <vector>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{
namespace
{

// Built on first use so tools constructed by static initialisers find it.
std::vector<DiagnosticToolInterface*>& ToolRegistry()
{
    static std::vector<DiagnosticToolInterface*> registry;
    return registry;
}

bool sToolsVisible = false;
Application::Key sToolsKey = Application::InvalidKey;

} // namespace

DiagnosticToolInterface::DiagnosticToolInterface() : mEnabled(true)
{
    ToolRegistry().push_back(this);
}

DiagnosticToolInterface::~DiagnosticToolInterface()
{
    std::vector<DiagnosticToolInterface*>& registry = ToolRegistry();
    registry.erase(std::remove(registry.begin(), registry.end(), this), registry.end());
}

void UpdateTools(float deltaTime)
{
    // Indexed: a tool may construct or destroy another tool while it updates.
    std::vector<DiagnosticToolInterface*>& registry = ToolRegistry();
    for (size_t index = 0; index < registry.size(); ++index)
    {
        DiagnosticToolInterface* tool = registry[index];
        if (tool->IsEnabled())
        {
            tool->OnUpdate(deltaTime);
        }
    }
}

bool AreToolsVisible()
{
    return sToolsVisible;
}

void ToggleTools()
{
    sToolsVisible = !sToolsVisible;
}

void SetToolsKey(Application::Key key)
{
    sToolsKey = key;
}

Application::Key GetToolsKey()
{
    return sToolsKey;
}

void HandleToolsKey()
{
    // An invalid code reads as up, so without a tools key nothing is ever toggled.
    if (Application::Input::IsKeyPressed(sToolsKey))
    {
        ToggleTools();
    }
}

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
