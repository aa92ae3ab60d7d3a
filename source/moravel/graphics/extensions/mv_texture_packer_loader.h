#pragma once

// Reads a sprite sheet exported by the TexturePacker tool in its JSON "array" layout and
// registers it with the sprite manager under a name of the caller's choosing.

#include "moravel/core/mv_types.h"

namespace Moravel
{
namespace Graphics
{

// True when the sheet was read completely and handed to the sprite manager (also when the
// manager refused the name as a duplicate). A partly read sheet is discarded; its texture
// stays loaded.
bool LoadTexturePackerSpriteSheet(const String& sheetName, const String& jsonFile);

} // namespace Graphics
} // namespace Moravel
