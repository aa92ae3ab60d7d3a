#include "game/game_entry.h"

int main(int argc, char** argv)
{
    if (Vantorra::IsTestModeRequested(argc, argv))
    {
        return Vantorra::RunTestMode();
    }
    return 0;
}
