// Feeds arbitrary bytes to the recorded-controller file reader and checks what it accepts.

#include "support/racing_file_checks.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string broken = VantorraTest::CheckRecordedInputReader(data, size);
    if (!broken.empty())
    {
        std::fprintf(stderr, "%s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
