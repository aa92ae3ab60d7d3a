#pragma once

// The per-user data folder of the game and its fixed sub-folders, below the user's configuration folder:
//   <config>/Quillmoss/VantorraDemo/              settings (when the start folder has none) and extra
//                                                gamepad mappings (kGamepadMappingsFileName)
//   <config>/Quillmoss/VantorraDemo/saves/        the player profile
//   <config>/Quillmoss/VantorraDemo/ghosts/       ghosts of best runs
//   <config>/Quillmoss/VantorraDemo/diagnostics/  the log and the diagnostics settings
// Every call builds the path afresh and creates the folders (mode 0755, parents first). A folder that cannot
// be created is logged by the framework; the path is returned all the same and the file operations in it
// fail on their own terms. Without a configuration folder (neither XDG_CONFIG_HOME nor HOME) <config> is the
// folder the game was started from.

#include <string>

namespace Vantorra
{

std::string GetUserDataFolder();
// Mapping lines for pads SDL's database does not know, in its text format (the community's file name).
extern const char* const kGamepadMappingsFileName;
std::string GetSavesFolder();
std::string GetGhostsFolder();
std::string GetDiagnosticsFolder();

// True for any name with at least one character.
bool IsValidPlayerName(const std::string& name);

} // namespace Vantorra
