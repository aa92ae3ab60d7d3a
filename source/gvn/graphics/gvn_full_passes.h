#pragma once

// The frame's savings that must leave the picture as it is, and the switch that turns them off: with the
// full passes asked for, bloom blurs its two largest levels whole and the sea looks up the shadow map at
// every pixel, so the picture can be compared with the one the savings draw. The program that uses the
// engine passes the switch in before its scenes are made (no setting of the game's offers it). Each saving
// counts the times it ran, so a comparison can tell that the savings were really taken. Main thread only.

namespace Galvanor
{
namespace Graphics
{

void SetFullPassesAsked(bool asked);
bool FullPassesAsked();

enum class FrameSaving
{
    // Bloom's blurs of its largest levels limited to the tiles that need them.
    BloomTiles,
    // A receiver drawn in two runs, the parts no shadow reaches without the shadow lookup.
    ShadowLookupSplit,
};

void CountFrameSaving(FrameSaving saving);
unsigned long GetFrameSavingCount(FrameSaving saving);

} // namespace Graphics
} // namespace Galvanor
