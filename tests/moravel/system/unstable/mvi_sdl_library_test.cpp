// SDL2 loaded when the gamepads open: the table of its functions taken whole from the real library, and a
// library that is missing or is not SDL's sending the gamepads to the joystick nodes with one log line.
#if VANTORRA_SDL_GAMEPADS

#include "moravel/system/unstable/implementation/sdl/mvi_game_controllers.h"
#include "moravel/system/unstable/implementation/sdl/mvi_sdl_library.h"
#include "moravel/system/unstable/implementation/sdl/mvi_virtual_gamepads.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/fake_joysticks.h"
#include "support/log_capture.h"
#include "support/virtual_gamepads.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Moravel::System::Unstable::InputDeviceBackend;
using Moravel::System::Unstable::InputDeviceManager;

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

// The library the gamepads load, pointed elsewhere for the test's lifetime; SDL's own again afterwards.
class SdlLibraryFileScope
{
public:
    explicit SdlLibraryFileScope(const char* file) { mvImplementation::SetSdlLibraryFileForTesting(file); }
    ~SdlLibraryFileScope() { mvImplementation::SetSdlLibraryFileForTesting(nullptr); }
    SdlLibraryFileScope(const SdlLibraryFileScope&) = delete;
    SdlLibraryFileScope& operator=(const SdlLibraryFileScope&) = delete;
};

TEST(SdlLibrary, EveryFunctionOfTheTableIsSdlsOwn)
{
    InputDeviceManager::CloseDevices();
    mvImplementation::SetSdlLibraryFileForTesting(nullptr);
    ASSERT_TRUE(mvImplementation::LoadSdl());
    void* library = dlopen(mvImplementation::kSdlLibraryFile, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, library) << "the library is not loaded";
    const mvImplementation::SdlFunctions& sdl = mvImplementation::Sdl();
#define EXPECT_SDL_FUNCTION(name)                                                                            \
    EXPECT_EQ(dlsym(library, "SDL_" #name), reinterpret_cast<void*>(sdl.name)) << "SDL_" #name;
    MVI_SDL_FUNCTIONS(EXPECT_SDL_FUNCTION)
#undef EXPECT_SDL_FUNCTION
    dlclose(library);
}

// What the gamepads do when SDL2 is not there, and when the file found is not SDL's: one line says why, the
// joystick nodes are read as when SDL's game controllers cannot start, and pads made in the process are
// refused. With the library back the game controllers start again.
TEST(SdlLibrary, WithoutSdlThePadsAreReadFromTheJoystickNodes)
{
    const struct
    {
        const char* file;
        std::string reason;
    } rows[] = {
        {"libSDL2-not-installed.so.0",
         "mvInfo: SDL2 (\"libSDL2-not-installed.so.0\") could not be loaded: libSDL2-not-installed.so.0: "
         "cannot open shared object file"},
        // A library that is there but is not SDL's: its first function is missing.
        {"libz.so.1",
         "mvInfo: SDL2 (\"libz.so.1\") has no function SDL_GetError; gamepads go without SDL.\n"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        VantorraTest::InputDeviceBackendScope controllers(InputDeviceBackend::GameControllers);
        {
            SdlLibraryFileScope missing(row.file);
            InputDeviceManager::CloseDevices();
            VantorraTest::StandardOutputCapture capture;
            EXPECT_EQ(0u, InputDeviceManager::OpenDevices());
            EXPECT_FALSE(InputDeviceManager::FindsNewDevices());
            EXPECT_FALSE(mvImplementation::IsSdlLoaded());
            mvImplementation::VirtualGamepadDescription pad;
            pad.name = "Pad without SDL";
            EXPECT_EQ(mvImplementation::kNoVirtualGamepad, mvImplementation::AttachVirtualGamepad(pad));
            EXPECT_EQ(0, mvImplementation::AddGamepadMappings("# nothing\n", "of the test"));
            InputDeviceManager::UpdateDevices();
            InputDeviceManager::CloseDevices();
            const std::string log = capture.Finish();
            EXPECT_EQ(1u, Occurrences(log, row.reason)) << log;
            EXPECT_EQ(1u, Occurrences(log, "mvInfo: SDL2 (")) << log;
            EXPECT_EQ(1u, Occurrences(log, "mvInfo: Gamepads are read from the joystick nodes instead.\n"));
            EXPECT_NE(std::string::npos, log.find("attempting to open file: \"/dev/input/js0\"")) << log;
            EXPECT_NE(
                std::string::npos,
                log.find("mvInfo: The virtual gamepad \"Pad without SDL\" could not be attached: SDL2 is "
                         "not loaded.\n"));
            EXPECT_EQ(std::string::npos, log.find("SDL's game controllers could not start")) << log;
        }
        VantorraTest::VirtualGamepads pads;
        pads.AttachStandard("Pad with SDL back");
        pads.Update();
        EXPECT_TRUE(mvImplementation::IsSdlLoaded());
        EXPECT_STREQ("Pad with SDL back", InputDeviceManager::GetDeviceName(0));
    }
}

} // namespace

#endif
