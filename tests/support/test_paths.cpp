#include "support/test_paths.h"

#include <cstdlib>

namespace VantorraTest
{

std::string SourceDirectory()
{
    const char* dir = std::getenv("VANTORRA_SOURCE_DIR");
    return dir ? std::string(dir) : std::string(VANTORRA_SOURCE_DIR_DEFAULT);
}

std::string ContentDirectory()
{
    return VANTORRA_CONTENT_DIR;
}

} // namespace VantorraTest
