// Feeds arbitrary bytes to the music streaming as an OGG file on disk: the sound is loaded for streaming and
// decoded half a second at a time, looping and once through, as the audio thread does. A file the decoder
// fails on must be reported with its name, never go silent, and no decode may leave its buffer.

#include "fuzz_scratch_folder.h"
#include "support/audio_stream_checks.h"

namespace
{

std::string sPath;

} // namespace

// The decoder sizes its tables from the file's header, so a damaged header can ask for more memory than any
// machine has. The game's malloc then returns null, which the decoder reports as a lack of memory; the fuzzer
// must see the same rather than the sanitizer's refusal of the size.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sPath = VantorraFuzz::MakeScratchFolder("vantorra_audio_stream_fuzz") + "/fuzzed_music.ogg";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckAudioStream(data, size, sPath));
    return 0;
}
