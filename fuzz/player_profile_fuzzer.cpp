// Feeds arbitrary bytes to the player profile reader as "user.dat" and checks the track table it makes of
// them, and that saving and loading that table again changes nothing.

#include "fuzz_scratch_folder.h"
#include "support/save_file_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The profile lies below the user-data folder, which follows XDG_CONFIG_HOME.
    setenv("XDG_CONFIG_HOME", VantorraFuzz::MakeScratchFolder("vantorra_profile_fuzz").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckProfileReader(data, size));
    return 0;
}
