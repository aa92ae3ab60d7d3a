// Feeds arbitrary bytes to the texture manager's image decoding (PNG and the other formats of the image
// library) and checks the pixels it gives.

#include "fuzz_scratch_folder.h"
#include "support/image_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckImageDecoder(data, size));
    return 0;
}
