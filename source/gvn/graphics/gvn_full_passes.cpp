/*
 * Holds one switch and one running count per FrameSaving value; the enum value is the array index,
 * so a new saving needs a longer array. Nothing here resets the counts.
 */
#include "gvn/graphics/gvn_full_passes.h"

namespace Galvanor
{
namespace Graphics
{
namespace
{

bool sFullPassesAsked = false;
unsigned long sFrameSavingCounts[2] = {0, 0};

} // namespace

void SetFullPassesAsked(bool asked)
{
    sFullPassesAsked = asked;
}

bool FullPassesAsked()
{
    return sFullPassesAsked;
}

void CountFrameSaving(FrameSaving saving)
{
    ++sFrameSavingCounts[static_cast<int>(saving)];
}

unsigned long GetFrameSavingCount(FrameSaving saving)
{
    return sFrameSavingCounts[static_cast<int>(saving)];
}

} // namespace Graphics
} // namespace Galvanor
