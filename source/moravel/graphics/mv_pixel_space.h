#pragma once

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Graphics
{

// Pixel measure for widths, heights and text sizes.
using PixelSpace = Core::uint16;

} // namespace Graphics
} // namespace Moravel
