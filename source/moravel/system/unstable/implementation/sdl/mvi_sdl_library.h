#pragma once

// SDL2 is loaded when the gamepads open, not linked: linked, it made every start of the game map three dozen
// libraries that only SDL uses (Wayland, PulseAudio, DRM, ...) before the first frame. SDL's header gives the
// functions' types; the functions themselves are taken from the library into one table. Only the files of
// this folder include it.

#include <SDL2/SDL.h>

namespace mvImplementation
{

// Every SDL function the gamepads call, by its name without "SDL_".
#define MVI_SDL_FUNCTIONS(FUNCTION)                                                                          \
    FUNCTION(GetError)                                                                                       \
    FUNCTION(SetHint)                                                                                        \
    FUNCTION(InitSubSystem)                                                                                  \
    FUNCTION(QuitSubSystem)                                                                                  \
    FUNCTION(Quit)                                                                                           \
    FUNCTION(EventState)                                                                                     \
    FUNCTION(PumpEvents)                                                                                     \
    FUNCTION(PeepEvents)                                                                                     \
    FUNCTION(FlushEvents)                                                                                    \
    FUNCTION(PushEvent)                                                                                      \
    FUNCTION(NumJoysticks)                                                                                   \
    FUNCTION(JoystickGetDeviceInstanceID)                                                                    \
    FUNCTION(JoystickNameForIndex)                                                                           \
    FUNCTION(JoystickOpen)                                                                                   \
    FUNCTION(JoystickClose)                                                                                  \
    FUNCTION(JoystickInstanceID)                                                                             \
    FUNCTION(JoystickNumAxes)                                                                                \
    FUNCTION(JoystickNumHats)                                                                                \
    FUNCTION(JoystickNumButtons)                                                                             \
    FUNCTION(JoystickGetAxis)                                                                                \
    FUNCTION(JoystickGetHat)                                                                                 \
    FUNCTION(JoystickGetButton)                                                                              \
    FUNCTION(JoystickGetGUID)                                                                                \
    FUNCTION(JoystickGetGUIDString)                                                                          \
    FUNCTION(JoystickAttachVirtualEx)                                                                        \
    FUNCTION(JoystickDetachVirtual)                                                                          \
    FUNCTION(JoystickSetVirtualAxis)                                                                         \
    FUNCTION(JoystickSetVirtualButton)                                                                       \
    FUNCTION(JoystickSetVirtualHat)                                                                          \
    FUNCTION(IsGameController)                                                                               \
    FUNCTION(GameControllerOpen)                                                                             \
    FUNCTION(GameControllerClose)                                                                            \
    FUNCTION(GameControllerGetJoystick)                                                                      \
    FUNCTION(GameControllerGetType)                                                                          \
    FUNCTION(GameControllerGetVendor)                                                                        \
    FUNCTION(GameControllerGetAxis)                                                                          \
    FUNCTION(GameControllerGetButton)                                                                        \
    FUNCTION(GameControllerAddMapping)

struct SdlFunctions
{
#define MVI_SDL_FUNCTION_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    MVI_SDL_FUNCTIONS(MVI_SDL_FUNCTION_POINTER)
#undef MVI_SDL_FUNCTION_POINTER
};

// SDL2's library as Debian's runtime package installs it.
constexpr const char* kSdlLibraryFile = "libSDL2-2.0.so.0";

// Opens the library and takes every function of the table, once; true when the table is whole. A missing
// library or function gives one log line and false (and a later call tries again). The library is never
// unloaded: SDL leaves threads and handlers behind it.
bool LoadSdl();
bool IsSdlLoaded();
// The table; whole only after LoadSdl returned true.
const SdlFunctions& Sdl();

// For tests: the library file the next LoadSdl opens (nullptr: kSdlLibraryFile). The table is forgotten, so
// call it only while the gamepads are closed.
void SetSdlLibraryFileForTesting(const char* file);

} // namespace mvImplementation
