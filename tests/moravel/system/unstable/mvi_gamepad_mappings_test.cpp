// The player's file of mapping lines: read as SDL's own file reader reads one (this platform's lines only),
// cut at limits no real database comes near, and added a slice at a time so that a big file holds nothing up.
#if VANTORRA_SDL_GAMEPADS

#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/log_capture.h"
#include "support/virtual_gamepads.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace
{

using Moravel::System::Unstable::InputDeviceManager;
using VantorraTest::VirtualGamepads;
namespace Pads = Moravel::System::Unstable;

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    {
        ++count;
    }
    return count;
}

// The file the pads read when they open, for the scope's lifetime.
class MappingsFile
{
public:
    explicit MappingsFile(const std::string& text)
    {
        char folder[] = "/tmp/vantorra-mappings-XXXXXX";
        if (nullptr == mkdtemp(folder))
        {
            throw std::runtime_error("no temporary folder");
        }
        mFolder = folder;
        mPath = mFolder + "/gamecontrollerdb.txt";
        std::ofstream(mPath, std::ios::binary) << text;
        InputDeviceManager::SetMappingsFile(mPath);
    }
    ~MappingsFile()
    {
        InputDeviceManager::SetMappingsFile("");
        std::remove(mPath.c_str());
        rmdir(mFolder.c_str());
    }
    MappingsFile(const MappingsFile&) = delete;
    MappingsFile& operator=(const MappingsFile&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mFolder;
    std::string mPath;
};

std::string RawPadGuid()
{
    VirtualGamepads probe;
    return probe.Guid(probe.AttachRaw(VantorraTest::kXpadLayout));
}

// Lines for this platform of pads that do not exist, each with its own identity.
std::string FillerLines(int count)
{
    std::ostringstream text;
    for (int line = 0; line < count; ++line)
    {
        char guid[33] = {};
        std::snprintf(guid, sizeof(guid), "05000000%08x0000%08x0000", line * 7919u + 1u, line);
        text << guid << ",Filler pad " << line << ",a:b0,b:b1,x:b2,y:b3,leftx:a0,lefty:a1,platform:Linux,\n";
    }
    return text.str();
}

// Updates until the file is added whole (at most the seconds given).
void UpdateUntilMappingsAdded(const VirtualGamepads& pads, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (mvImplementation::AreGamepadMappingsPending() && std::chrono::steady_clock::now() < end)
    {
        pads.Update();
    }
}

// Only lines naming this platform are taken, as SDL's own file reader takes them: another platform's line
// for the same pad, or one with no platform, maps nothing. The log gives one line for the file.
TEST(GamepadMappings, OnlyThisPlatformsLinesAreTaken)
{
    const std::string guid = RawPadGuid();
    const std::string xpad = VantorraTest::XpadMapping(guid);
    const std::string windows = xpad.substr(0, xpad.find("platform:")) + "platform:Windows,";
    const std::string none = xpad.substr(0, xpad.find("platform:"));
    for (const bool withLinuxLine : {false, true})
    {
        SCOPED_TRACE(withLinuxLine ? "with this platform's line" : "other platforms' lines only");
        const std::string text = "# mappings\n" + windows + "\n" + none + "\nno mapping,platform:Linux,\n" +
                                 (withLinuxLine ? xpad + "\n" : std::string());
        MappingsFile file(text);
        VantorraTest::StandardOutputCapture capture;
        VirtualGamepads pads;
        const int pad = pads.AttachRaw(VantorraTest::kXpadLayout);
        pads.Button(pad, 0, true);
        pads.Update();
        UpdateUntilMappingsAdded(pads, 10.0);
        pads.Update();
        const std::string log = capture.Finish();
        EXPECT_EQ(withLinuxLine, InputDeviceManager::IsMapped(0)) << log;
        EXPECT_EQ(withLinuxLine, InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
        const std::string summary = "Gamepad mappings from \"" + file.Path() +
                                    "\": " + (withLinuxLine ? "1" : "0") +
                                    " taken; 2 lines for other platforms skipped; 1 lines are no mappings "
                                    "(the first, line 4: ";
        EXPECT_EQ(1u, Occurrences(log, summary)) << log;
        EXPECT_EQ(1u, Occurrences(log, "Gamepad mappings from")) << log;
    }
}

// Files past the limits are cut with one log line: one longer than the byte limit (its last line, beyond
// the limit, is not read) and one with more of this platform's lines than the line limit. Neither holds up
// the pads' opening, and the file ends being added while the game runs.
TEST(GamepadMappings, FilesPastTheLimitsAreCutWithOneLogLine)
{
    const std::string guid = RawPadGuid();
    const std::string comment(1000, '#');
    std::string big;
    while (big.size() <= static_cast<size_t>(mvImplementation::kMostMappingBytes))
    {
        big += comment + "\n";
    }
    const struct
    {
        const char* what;
        std::string text;
        const char* cut;
        int taken;
    } rows[] = {
        {"bytes", big + VantorraTest::XpadMapping(guid) + "\n", "cut after 8 MiB;", 0},
        {"lines", FillerLines(mvImplementation::kMostMappingLines) + VantorraTest::XpadMapping(guid) + "\n",
         "cut after 10000 lines for Linux;", mvImplementation::kMostMappingLines},
        // Past both: the one line says where the file was cut first.
        {"bytes and lines", FillerLines(95000), "cut after 8 MiB;", mvImplementation::kMostMappingLines},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        MappingsFile file(row.text);
        VantorraTest::StandardOutputCapture capture;
        const auto start = std::chrono::steady_clock::now();
        VirtualGamepads pads;
        const double openSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        pads.AttachRaw(VantorraTest::kXpadLayout);
        UpdateUntilMappingsAdded(pads, 60.0);
        pads.Update();
        const std::string log = capture.Finish();
        std::printf("%s: the pads opened in %.3f s\n", row.what, openSeconds);
        EXPECT_FALSE(mvImplementation::AreGamepadMappingsPending());
        EXPECT_LT(openSeconds, 1.5);
        EXPECT_EQ(1u, Occurrences(log, row.cut)) << log.substr(0, 2000);
        EXPECT_EQ(1u, Occurrences(log, " are cut after ")) << log.substr(0, 2000);
        EXPECT_EQ(1u, Occurrences(log, "\": " + std::to_string(row.taken) + " taken;"))
            << log.substr(0, 2000);
        EXPECT_FALSE(InputDeviceManager::IsMapped(0));
    }
}

// A pad plugged in before the file's line for it is added is read by its numbers until then, and with the
// standard layout after, in the same slot.
TEST(GamepadMappings, APadMappedByALineAddedLaterGetsTheLayout)
{
    const std::string guid = RawPadGuid();
    MappingsFile file(FillerLines(mvImplementation::kMostMappingLines - 1) + VantorraTest::XpadMapping(guid) +
                      "\n");
    VirtualGamepads pads;
    pads.AttachStandard("Pad in slot 0");
    const int pad = pads.AttachRaw(VantorraTest::kXpadLayout);
    pads.Update();
    ASSERT_TRUE(InputDeviceManager::IsConnected(1));
    if (mvImplementation::AreGamepadMappingsPending())
    {
        EXPECT_FALSE(InputDeviceManager::IsMapped(1));
    }
    UpdateUntilMappingsAdded(pads, 60.0);
    pads.Button(pad, 0, true);
    pads.Update();
    ASSERT_TRUE(InputDeviceManager::IsMapped(1));
    EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(1, Pads::PadA));
    EXPECT_STREQ("Pad in slot 0", InputDeviceManager::GetDeviceName(0));
}

} // namespace

#endif
