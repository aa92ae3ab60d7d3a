#include "game/game_entry.h"
#include "scenes/empty_scene.h"

int main(int argc, char** argv)
{
    if (Vantorra::IsTestModeRequested(argc, argv))
    {
        return Vantorra::RunTestMode();
    }
    return Vantorra::RunEmptyGame();
}
