// A program linked with SDL2 as the game once was: what the check of the game's libraries must refuse.
#include <SDL2/SDL.h>

int main(void)
{
    SDL_version version;
    SDL_GetVersion(&version);
    return version.major == 2 ? 0 : 1;
}
