#include "game/user_folders.h"

#include "game/content_folder.h"
#include "moravel/system/mv_system_utilities.h"

namespace
{

std::string CreatedFolder(const std::string& path)
{
    Moravel::System::CreateDirectory(Moravel::System::CleanPath(path));
    return path;
}

} // namespace

const char* const Vantorra::kGamepadMappingsFileName = "gamecontrollerdb.txt";

std::string Vantorra::GetUserDataFolder()
{
    // Without a configuration folder the path is relative: to the folder the player started from, not to
    // the content folder the game runs in.
    const std::string config = Moravel::System::GetUserConfigFolder();
    return CreatedFolder((config.empty() ? GetStartFolder() : config) + "Quillmoss/VantorraDemo/");
}

std::string Vantorra::GetSavesFolder()
{
    return CreatedFolder(GetUserDataFolder() + "saves/");
}

std::string Vantorra::GetGhostsFolder()
{
    return CreatedFolder(GetUserDataFolder() + "ghosts/");
}

std::string Vantorra::GetDiagnosticsFolder()
{
    return CreatedFolder(GetUserDataFolder() + "diagnostics/");
}

bool Vantorra::IsValidPlayerName(const std::string& name)
{
    return !name.empty();
}
