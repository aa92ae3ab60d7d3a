/*
 * Reads two environment variables and hands the results to the engine layers' setters.
 */
#include "game/engine_switches.h"

#include "gvn/graphics/gvn_full_passes.h"
#include "moravel/graphics/mv_renderer_kind.h"

#include <cstdlib>
#include <cstring>

namespace Vantorra
{

void PassEngineSwitchesFromEnvironment()
{
    Moravel::Graphics::SetRendererKindOverride(std::getenv("VANTORRA_RENDERER_KIND"));
    const char* fullPasses = std::getenv("VANTORRA_FULL_PASSES");
    // strcmp cannot take the null of an unset variable, so that test comes first.
    Galvanor::Graphics::SetFullPassesAsked(nullptr != fullPasses && 0 == std::strcmp(fullPasses, "1"));
}

} // namespace Vantorra
