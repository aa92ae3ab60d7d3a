#include "moravel/graphics/mv_renderer_kind.h"

#include "moravel/core/mv_debug_log.h"

#include <GL/glew.h>
#include <cstring>
#include <string>

namespace Moravel
{
namespace Graphics
{

namespace
{

// Parts of the names software rasterisers give themselves ("llvmpipe (LLVM 15.0.6, 256 bits)"). A hardware
// driver built on LLVM names it too ("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, ...)"): only whole names of
// rasterisers count.
const char* const kSoftwareRasteriserNames[] = {
    "llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader", "Basic Render Driver"};

RendererKind sRendererKind = RendererKind::Hardware;
// Empty for none.
std::string sRendererKindOverride;

} // namespace

RendererKind JudgeRendererKind(const char* rendererName, const char* override)
{
    if (nullptr != override && 0 == std::strcmp(override, "software"))
    {
        return RendererKind::Software;
    }
    if (nullptr != override && 0 == std::strcmp(override, "hardware"))
    {
        return RendererKind::Hardware;
    }
    for (const char* name : kSoftwareRasteriserNames)
    {
        if (nullptr != rendererName && nullptr != std::strstr(rendererName, name))
        {
            return RendererKind::Software;
        }
    }
    return RendererKind::Hardware;
}

RendererKind GetRendererKind()
{
    return sRendererKind;
}

void SetRendererKindOverride(const char* override)
{
    sRendererKindOverride = nullptr == override ? "" : override;
}

} // namespace Graphics
} // namespace Moravel

namespace mvImplementation
{

void JudgeRendererKindOfContext()
{
    using Moravel::Graphics::RendererKind;
    const GLubyte* name = glGetString(GL_RENDERER);
    const std::string& given = Moravel::Graphics::sRendererKindOverride;
    const char* override = given.empty() ? nullptr : given.c_str();
    Moravel::Graphics::sRendererKind =
        Moravel::Graphics::JudgeRendererKind(reinterpret_cast<const char*>(name), override);
    const char* kind = RendererKind::Software == Moravel::Graphics::sRendererKind ? "software" : "hardware";
    if (nullptr == override)
    {
        Moravel::Core::LogInternal(3, "> Renderer kind: %s", kind);
        return;
    }
    Moravel::Core::LogInternal(3, "> Renderer kind: %s (asked for: %s)", kind, override);
}

} // namespace mvImplementation
