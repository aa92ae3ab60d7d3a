// Feeds arbitrary text to the "ANMA" animation reader as an animation file, checks what it accepts and plays
// every sequence of it.

#include "fuzz_scratch_folder.h"
#include "support/animation_file_checks.h"

namespace
{

std::string& AnimationPath()
{
    static std::string path;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    AnimationPath() = VantorraFuzz::MakeScratchFolder("vantorra_animation_fuzz") + "/fuzzed.anm";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckAnimationReader(data, size, AnimationPath()));
    return 0;
}
