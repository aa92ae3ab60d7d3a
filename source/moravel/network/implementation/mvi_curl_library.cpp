/*
 * Opens libcurl on demand and hands out a table of its functions. One process-wide loader holds
 * the table, the library name and the outcome, and its lock guards them while they are loaded or
 * replaced. The first call for the table triggers the load, and the outcome, good or bad, is kept
 * until a test function changes it.
 */
#include "moravel/network/implementation/mvi_curl_library.h"

#include "moravel/core/mv_debug_log.h"

#include <dlfcn.h>
#include <mutex>
#include <string>

namespace
{

const char* const kCurlLibraryName = "libcurl.so.4";

struct CurlLoader
{
    std::mutex lock;
    std::string libraryName = kCurlLibraryName;
    bool tried = false;
    bool loaded = false;
    mvImplementation::CurlFunctions functions = {};
};

CurlLoader& TheCurlLoader()
{
    static CurlLoader loader;
    return loader;
}

template <typename Function> bool FindCurlFunction(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return nullptr != function;
}

bool FindAllCurlFunctions(void* library, mvImplementation::CurlFunctions& functions)
{
    bool whole = true;
#define MVI_FIND_CURL_FUNCTION(name, symbol)                                                                 \
    whole = whole && FindCurlFunction(library, #symbol, functions.name);
    // Expands to one lookup per table entry, such as FindCurlFunction(library, "curl_easy_init",
    // functions.easyInit). The && skips the lookups after the first miss, so dlerror still
    // describes that symbol.
    MVI_CURL_FUNCTIONS(MVI_FIND_CURL_FUNCTION)
#undef MVI_FIND_CURL_FUNCTION
    return whole;
}

// The table is filled only when every function is found. The library is opened local, so its names stay out
// of the lookups of everything loaded after it.
bool LoadCurlLibrary(const std::string& name, mvImplementation::CurlFunctions& functions)
{
    void* library = dlopen(name.c_str(), RTLD_LAZY | RTLD_LOCAL);
    mvImplementation::CurlFunctions found = {};
    if (nullptr != library && FindAllCurlFunctions(library, found))
    {
        functions = found;
        return true;
    }
    // Read before dlclose, which can replace the pending error text.
    const char* reason = dlerror();
    Moravel::Core::LogInternal(2, "mvWarning: Could not load libcurl (%s); HTTP requests fail.\n",
                               nullptr == reason ? name.c_str() : reason);
    if (nullptr != library)
    {
        dlclose(library);
    }
    return false;
}

} // namespace

const mvImplementation::CurlFunctions* mvImplementation::GetCurlFunctions()
{
    CurlLoader& loader = TheCurlLoader();
    // Held through the load, so threads arriving meanwhile wait for its result instead of opening
    // the library again.
    std::lock_guard<std::mutex> locked(loader.lock);
    if (!loader.tried)
    {
        loader.tried = true;
        loader.loaded = LoadCurlLibrary(loader.libraryName, loader.functions);
    }
    // Points into the static loader, so the address stays valid, though a test function can change
    // the entries behind it.
    return loader.loaded ? &loader.functions : nullptr;
}

void mvImplementation::UseCurlLibraryForTesting(const char* libraryName)
{
    CurlLoader& loader = TheCurlLoader();
    std::lock_guard<std::mutex> locked(loader.lock);
    loader.libraryName = (nullptr == libraryName) ? kCurlLibraryName : libraryName;
    // The previous library is not closed, so functions already taken from it can still be called.
    loader.tried = false;
    loader.loaded = false;
}

void mvImplementation::UseCurlFunctionsForTesting(const CurlFunctions& functions)
{
    CurlLoader& loader = TheCurlLoader();
    std::lock_guard<std::mutex> locked(loader.lock);
    loader.functions = functions;
    loader.tried = true;
    loader.loaded = true;
}
