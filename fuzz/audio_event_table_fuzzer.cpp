// Feeds arbitrary text to the audio event table reader as a table file next to a few short sounds, plays the
// events of what it accepts and checks that unloading gives every sound back. No audio device is opened.

#include "fuzz_scratch_folder.h"
#include "support/audio_event_table_checks.h"

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The committed tables name their sounds relative to the working directory.
    const std::string folder = VantorraFuzz::MakeScratchFolder("vantorra_audio_events_fuzz");
    if (0 != chdir(folder.c_str()) || !VantorraTest::WriteEventTableFixtureSounds())
    {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckAudioEventTableReader(data, size, "fuzzed_events.json"));
    return 0;
}
