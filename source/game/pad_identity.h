#pragma once

// Which pad a binding of raw numbers belongs to: a pad the mapping database does not know numbers its
// buttons and axes its own way, so its bindings follow the pad into any slot, not the slot. A pad is known
// by its GUID (the identity mapping lines use) together with its name, which tells apart pads of different
// makes that share a GUID. The joystick nodes make the GUID from the device's ids as SDL lays them out; a
// node whose ids cannot be read has none, and there a binding stays with the slot.

#include "moravel/core/mv_types.h"

#include <string>

namespace Vantorra
{

// "GUID/name" of the pad in a slot; empty for an empty slot or a pad without a GUID.
std::string GetPadIdentity(Moravel::Core::uint8 device);
// The slot holds a pad of that identity.
bool IsPadOfIdentity(Moravel::Core::uint8 device, const std::string& identity);

} // namespace Vantorra
