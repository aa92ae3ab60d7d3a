#include "game/game_entry.h"
#include "scenes/game_startup.h"

int main(int argc, char** argv)
{
    if (Vantorra::IsTestModeRequested(argc, argv))
    {
        return Vantorra::RunTestMode();
    }
    return Vantorra::RunLoggedGame(argc, argv);
}
