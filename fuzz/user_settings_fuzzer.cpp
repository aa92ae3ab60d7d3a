// Feeds arbitrary text to the user settings reader as "user_settings.cfg" and checks the settings record it
// makes of it (values in range, usable bindings), and that saving and loading the record again changes
// nothing.

#include "fuzz_scratch_folder.h"
#include "support/save_file_checks.h"

#include <unistd.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The settings are read from the working directory when a copy lies there.
    const std::string folder = VantorraFuzz::MakeScratchFolder("vantorra_settings_fuzz");
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    if (0 != chdir(folder.c_str()))
    {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(VantorraTest::CheckUserSettingsReader(data, size));
    return 0;
}
