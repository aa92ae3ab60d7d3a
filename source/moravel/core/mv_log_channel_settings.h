#pragma once

// The debug log's channel table kept in a small JSON file, "debug_log.settings" in the working
// directory: { "channels": [ { "level": 3, "name": "Gameplay" }, ... ] }.

#include "moravel/core/mv_types.h"

#include <utility>
#include <vector>

namespace Moravel
{
namespace Core
{

extern const char* const kLogChannelSettingsFile;

using LogChannelLevels = std::vector<std::pair<String, int>>;

// Sets the level of every channel named in the file; a missing or malformed file changes nothing.
void LoadLogChannelSettings();

// Writes the channels in the order given (the channel table's iteration order).
bool SaveLogChannelSettings(const LogChannelLevels& channels);

} // namespace Core
} // namespace Moravel
