#include "moravel/system/unstable/implementation/sdl/mvi_sdl_library.h"

#include "moravel/core/mv_debug_log.h"

#include <dlfcn.h>

namespace
{

mvImplementation::SdlFunctions sSdlFunctions;
bool sSdlLoaded = false;
const char* sSdlLibraryFile = mvImplementation::kSdlLibraryFile;

// The address of a function of the library into its place in the table.
template <typename Function> bool TakeSdlFunction(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (nullptr == function)
    {
        Moravel::Core::LogInternal(1, "mvInfo: SDL2 (\"%s\") has no function %s; gamepads go without SDL.\n",
                                   sSdlLibraryFile, name);
        return false;
    }
    return true;
}

} // namespace

namespace mvImplementation
{

bool LoadSdl()
{
    if (sSdlLoaded)
    {
        return true;
    }
    // Local: SDL's names stay out of the lookups of everything loaded after it (the GL driver's among them).
    void* library = dlopen(sSdlLibraryFile, RTLD_NOW | RTLD_LOCAL);
    if (nullptr == library)
    {
        const char* reason = dlerror();
        Moravel::Core::LogInternal(
            1, "mvInfo: SDL2 (\"%s\") could not be loaded: %s; gamepads go without SDL.\n", sSdlLibraryFile,
            nullptr != reason ? reason : "no reason given");
        return false;
    }
    SdlFunctions functions;
    bool whole = true;
#define MVI_TAKE_SDL_FUNCTION(name) whole = whole && TakeSdlFunction(library, "SDL_" #name, functions.name);
    MVI_SDL_FUNCTIONS(MVI_TAKE_SDL_FUNCTION)
#undef MVI_TAKE_SDL_FUNCTION
    if (!whole)
    {
        // Kept open all the same: closing a library SDL may have started threads in is not safe.
        return false;
    }
    sSdlFunctions = functions;
    sSdlLoaded = true;
    return true;
}

bool IsSdlLoaded()
{
    return sSdlLoaded;
}

const SdlFunctions& Sdl()
{
    return sSdlFunctions;
}

void SetSdlLibraryFileForTesting(const char* file)
{
    sSdlLibraryFile = (nullptr != file) ? file : kSdlLibraryFile;
    sSdlFunctions = SdlFunctions();
    sSdlLoaded = false;
}

} // namespace mvImplementation
