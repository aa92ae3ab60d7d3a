#include "gvn/graphics/gvn_full_passes.h"

#include <cstdlib>
#include <cstring>

namespace Galvanor
{
namespace Graphics
{

bool FullPassesAsked()
{
    static const bool asked = []
    {
        const char* value = std::getenv("VANTORRA_FULL_PASSES");
        return nullptr != value && 0 == std::strcmp(value, "1");
    }();
    return asked;
}

} // namespace Graphics
} // namespace Galvanor
