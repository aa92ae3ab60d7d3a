// Feeds arbitrary bytes to the WAV reader, from a file stream and as a sound in memory, and checks that what
// it accepts can be played.

#include "fuzz_scratch_folder.h"
#include "support/audio_file_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckWavReader(data, size));
    return 0;
}
