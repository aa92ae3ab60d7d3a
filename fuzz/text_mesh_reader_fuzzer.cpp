// Feeds arbitrary bytes to the text mesh reader and checks what it accepts.

#include "support/mesh_reader_checks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = VantorraTest::CheckTextMeshReader(data, size);
    if (!broken.empty())
    {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
