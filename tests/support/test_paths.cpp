#include "support/test_paths.h"

#include "moravel/game/diagnostics/mv_game_diagnostics.h"
#include "support/log_capture.h"

#include <cstdlib>

namespace VantorraTest
{

namespace
{

// The framework keeps the diagnostics windows' layout in the working folder unless told another place; a
// test that works in the repository would leave it there, so the first to ask for the repository moves it
// into a scratch folder of the process.
void KeepDiagnosticSettingsOutOfTheRepository()
{
    static const ScratchFolder folder{KeptUntilExit{}};
    static const bool moved = [] {
        Moravel::Game::Diagnostics::SetDiagnosticSettingsPath(folder.File("diagnostic_settings.txt"));
        return true;
    }();
    (void)moved;
}

} // namespace

std::string SourceDirectory()
{
    KeepDiagnosticSettingsOutOfTheRepository();
    const char* dir = std::getenv("VANTORRA_SOURCE_DIR");
    return dir ? std::string(dir) : std::string(VANTORRA_SOURCE_DIR_DEFAULT);
}

std::string ContentDirectory()
{
    return VANTORRA_CONTENT_DIR;
}

} // namespace VantorraTest
