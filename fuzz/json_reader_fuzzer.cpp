// Feeds arbitrary text to the JSON reader and checks that what it reads writes back stably.

#include "support/data_reader_checks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = VantorraTest::CheckJsonReader(data, size);
    if (!broken.empty())
    {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
