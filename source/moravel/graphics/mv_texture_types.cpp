/*
 * Two independent switch lookups give a texture format's bytes and channels per texel; a value
 * they don't cover is reported and answered with 0.
 */
#include "moravel/graphics/mv_texture_types.h"

#include "moravel/core/mv_error_report.h"

namespace Moravel
{
namespace Graphics
{

unsigned GetBytesPerPixel(const TextureFormat& format)
{
    switch (format)
    {
    case ColorARGB8: return 4;
    case ColorRGB10A2: return 4;
    case ColorR11G11B10F: return 4;
    case ColorRGBA16F: return 16;
    case Depth16: return 2;
    case Depth24: return 3;
    case Unknown: break;
    }
    // Reached by Unknown and by values outside the enumeration, as the switch has no default.
    Core::Error::ReportError(__FILE__, __LINE__, "mvError: The texture format has an unknown bytes-per-pixel value.");
    return 0;
}

unsigned GetChannelsPerPixel(const TextureFormat& format)
{
    switch (format)
    {
    case ColorARGB8: return 4;
    case ColorRGB10A2: return 4;
    // Three channels share one 4-byte texel, so dividing bytes by channels gives no channel size.
    case ColorR11G11B10F: return 3;
    case ColorRGBA16F: return 4;
    case Depth16: return 1;
    case Depth24: return 1;
    case Unknown: break;
    }
    Core::Error::ReportError(__FILE__, __LINE__,
                             "mvError: The texture format has an unknown number of channels per pixel.");
    return 0;
}

} // namespace Graphics
} // namespace Moravel
