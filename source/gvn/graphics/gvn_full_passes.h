#pragma once

// Whether the frame's savings that must leave the picture as it is are turned off: with VANTORRA_FULL_PASSES=1
// in the environment, bloom blurs its two largest levels whole and the sea looks up the shadow map at every
// pixel, so the picture can be compared with the one the savings draw. Read once per process; no setting of
// the game's offers it.

namespace Galvanor
{
namespace Graphics
{

bool FullPassesAsked();

} // namespace Graphics
} // namespace Galvanor
