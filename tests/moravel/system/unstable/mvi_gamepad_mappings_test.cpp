// The player's file of mapping lines: read as SDL's own file reader reads one (this platform's lines only),
// cut at limits no real database comes near, and added a slice at a time so that a big file holds nothing up.
#if VANTORRA_SDL_GAMEPADS

#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"
#include "support/child_process.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"
#include "support/virtual_gamepads.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
// for the same pad, or one with no platform, maps nothing. The log gives one line for the file, which counts
// the lines without a platform apart from those for other platforms.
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
                                    " taken; 1 lines for other platforms and 1 lines without a platform "
                                    "skipped; 1 lines are no mappings (the first, line 4: ";
        EXPECT_EQ(1u, Occurrences(log, summary)) << log;
        EXPECT_EQ(1u, Occurrences(log, "Gamepad mappings from")) << log;
    }
}

// Files past the limits are cut with a log line for each limit reached: one longer than the byte limit (its
// last line, beyond the limit, is not read), one with more of this platform's lines than the line limit, and
// one past both. None holds up the pads' opening, and the file ends being added while the game runs.
TEST(GamepadMappings, FilesPastTheLimitsAreCutWithALogLineForEachLimit)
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
        std::vector<const char*> cuts;
        int taken;
    } rows[] = {
        {"bytes", big + VantorraTest::XpadMapping(guid) + "\n", {"cut after 8 MiB;"}, 0},
        {"lines",
         FillerLines(mvImplementation::kMostMappingLines) + VantorraTest::XpadMapping(guid) + "\n",
         {"cut after 10000 lines for Linux;"},
         mvImplementation::kMostMappingLines},
        // Past both: a line for each.
        {"bytes and lines",
         FillerLines(95000),
         {"cut after 8 MiB;", "cut after 10000 lines for Linux;"},
         mvImplementation::kMostMappingLines},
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
        for (const char* cut : row.cuts)
        {
            EXPECT_EQ(1u, Occurrences(log, cut)) << log.substr(0, 2000);
        }
        EXPECT_EQ(row.cuts.size(), Occurrences(log, " are cut after ")) << log.substr(0, 2000);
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

// The thread's own processor time: other processes on a busy machine do not count.
double ThreadSeconds()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Each update's wall time and the thread's own processor time in it, in seconds.
struct SliceTimes
{
    std::vector<double> wall;
    std::vector<double> processor;
};

double Percentile(std::vector<double> values, double part)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[static_cast<size_t>(part * static_cast<double>(values.size() - 1))];
}

// While big files load (SDL_GAMECONTROLLERCONFIG_FILE's and the player's, the line limit each), every
// update adds a slice of about the 4 ms a frame gives them, and the files take many updates. Nine updates in
// ten take under 50 ms (a slice a hundred times too long takes 0.4 s in every update), and none takes a
// quarter of a second of the thread's own time (other processes of a busy machine do not count there).
TEST(GamepadMappings, EachUpdatesSliceOfABigFileIsShort)
{
    const std::string lines = FillerLines(mvImplementation::kMostMappingLines);
    MappingsFile variableFile(lines);
    VantorraTest::EnvironmentVariableScope variable("SDL_GAMECONTROLLERCONFIG_FILE", variableFile.Path());
    MappingsFile file(lines);
    VantorraTest::StandardOutputCapture capture;
    VirtualGamepads pads;
    pads.AttachRaw(VantorraTest::kXpadLayout);
    SliceTimes times;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (mvImplementation::AreGamepadMappingsPending() && std::chrono::steady_clock::now() < end)
    {
        const double startProcessor = ThreadSeconds();
        const auto start = std::chrono::steady_clock::now();
        pads.Update();
        times.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        times.processor.push_back(ThreadSeconds() - startProcessor);
    }
    const std::string log = capture.Finish();
    const double typical = Percentile(times.wall, 0.9);
    const double longest = Percentile(times.processor, 1.0);
    std::printf("%d updates added the files: 9 in 10 under %.1f ms, the longest %.1f ms of processor time\n",
                static_cast<int>(times.wall.size()), typical * 1e3, longest * 1e3);
    EXPECT_FALSE(mvImplementation::AreGamepadMappingsPending());
    EXPECT_GT(times.wall.size(), 10u);
    EXPECT_LT(typical, 0.05);
    EXPECT_LT(longest, 0.25);
    EXPECT_EQ(1u, Occurrences(log, "(SDL_GAMECONTROLLERCONFIG_FILE): 10000 taken;")) << log;
    // The player's lines are the same pads again: each replaces the first file's.
    EXPECT_EQ(1u,
              Occurrences(log, "\": 10000 taken (10000 of them replace a mapping SDL had for the same pad)"))
        << log;
}

// A child that has waited a minute has waited on a pipe: all the rows take a second.
void EndOnWaitingForAPipe(int)
{
    const char message[] = "the pads waited on a named pipe for a minute\n";
    (void)!write(STDERR_FILENO, message, sizeof(message) - 1);
    _exit(1);
}

// The file the player's path names exists but cannot be read: the log names it and why, and no mapping is
// taken; a pipe without a writer is not waited for. A missing file is no fault of the player's file (nothing
// logged); the file SDL_GAMECONTROLLERCONFIG_FILE names is one, logged.
TEST(GamepadMappings, AFileThatCannotBeReadIsLoggedWithWhy)
{
    VantorraTest::RunInChildProcess(
        []
        {
            char folder[] = "/tmp/vantorra-unreadable-mappings-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(folder));
            const std::string base = folder;
            ASSERT_EQ(0, mkdir((base + "/folder").c_str(), 0755));
            ASSERT_EQ(0, mkfifo((base + "/fifo").c_str(), 0644));
            ASSERT_EQ(0, symlink("loop", (base + "/loop").c_str()));
            ASSERT_EQ(0, symlink("fifo", (base + "/link-to-fifo").c_str()));
            std::signal(SIGALRM, EndOnWaitingForAPipe);
            alarm(60);
            const struct
            {
                const char* name;
                bool byVariable;
                const char* why;
            } rows[] = {
                {"folder", false, "it is a folder"},
                {"fifo", false, "it is a FIFO"},
                {"fifo", true, "it is a FIFO"},
                {"link-to-fifo", false, "it is a FIFO"},
                {"loop", false, std::strerror(ELOOP)},
                {"missing", true, std::strerror(ENOENT)},
                {"missing", false, nullptr},
            };
            for (const auto& row : rows)
            {
                SCOPED_TRACE(std::string(row.name) +
                             (row.byVariable ? " by the variable" : " as the player's"));
                const std::string path = base + "/" + row.name;
                VantorraTest::EnvironmentVariableScope variable("SDL_GAMECONTROLLERCONFIG_FILE",
                                                                row.byVariable ? path.c_str() : nullptr);
                InputDeviceManager::SetMappingsFile(row.byVariable ? std::string() : path);
                VantorraTest::StandardOutputCapture capture;
                {
                    VirtualGamepads pads;
                    pads.Update();
                }
                InputDeviceManager::SetMappingsFile("");
                const std::string log = capture.Finish();
                const std::string label =
                    "\"" + path + "\"" + (row.byVariable ? " (SDL_GAMECONTROLLERCONFIG_FILE)" : "");
                if (nullptr == row.why)
                {
                    EXPECT_EQ(0u, Occurrences(log, "Gamepad mappings")) << log;
                    continue;
                }
                EXPECT_EQ(1u, Occurrences(log, "Gamepad mappings file " + label + " cannot be read (" +
                                                   row.why + "); no mappings are taken from it."))
                    << log;
                EXPECT_EQ(1u, Occurrences(log, "Gamepad mappings")) << log;
            }
            alarm(0);
            std::filesystem::remove_all(base);
        });
}

// A file the player cannot read (permissions, as after a run under sudo) is logged with the system's reason.
// Permissions do not stop root, so the child drops to an ordinary user first, and fails if it cannot.
TEST(GamepadMappings, AFileWithoutReadPermissionIsLoggedWithWhy)
{
    VantorraTest::RunInChildProcess(
        []
        {
            char folder[] = "/tmp/vantorra-unreadable-mappings-XXXXXX";
            ASSERT_NE(nullptr, mkdtemp(folder));
            ASSERT_EQ(0, chmod(folder, 0777));
            const std::string path = std::string(folder) + "/gamecontrollerdb.txt";
            std::ofstream(path) << VantorraTest::XpadMapping(RawPadGuid()) << "\n";
            ASSERT_EQ(0, chmod(path.c_str(), 0));
            if (0 == geteuid())
            {
                const uid_t nobody = 65534;
                ASSERT_EQ(0, setresgid(nobody, nobody, nobody));
                ASSERT_EQ(0, setresuid(nobody, nobody, nobody));
            }
            ASSERT_NE(0u, geteuid());
            InputDeviceManager::SetMappingsFile(path);
            VantorraTest::StandardOutputCapture capture;
            {
                VirtualGamepads pads;
                pads.AttachRaw(VantorraTest::kXpadLayout);
                pads.Update();
                EXPECT_FALSE(InputDeviceManager::IsMapped(0));
            }
            InputDeviceManager::SetMappingsFile("");
            const std::string log = capture.Finish();
            EXPECT_EQ(1u, Occurrences(log, "Gamepad mappings file \"" + path + "\" cannot be read (" +
                                               std::strerror(EACCES) + "); no mappings are taken from it."))
                << log;
        });
}

// SDL_GAMECONTROLLERCONFIG_FILE is read by the game, not by SDL: its lines are counted, and SDL, which would
// add the file whole as the pads open, does not (the pads open quickly with a file past the line limit,
// which is cut with a log line). A line of SDL_GAMECONTROLLERCONFIG for the same pad as the file's wins, as
// in SDL.
TEST(GamepadMappings, TheVariablesAreReadByTheGameWithItsLimits)
{
    const std::string guid = RawPadGuid();
    MappingsFile variableFile(FillerLines(mvImplementation::kMostMappingLines) +
                              VantorraTest::XpadMapping(guid) + "\n");
    VantorraTest::EnvironmentVariableScope variable("SDL_GAMECONTROLLERCONFIG_FILE", variableFile.Path());
    VantorraTest::StandardOutputCapture capture;
    const auto start = std::chrono::steady_clock::now();
    VirtualGamepads pads;
    const double openSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pads.AttachRaw(VantorraTest::kXpadLayout);
    UpdateUntilMappingsAdded(pads, 60.0);
    pads.Update();
    const std::string log = capture.Finish();
    EXPECT_LT(openSeconds, 1.5);
    EXPECT_FALSE(InputDeviceManager::IsMapped(0)) << log;
    const std::string label = "\"" + variableFile.Path() + "\" (SDL_GAMECONTROLLERCONFIG_FILE)";
    EXPECT_EQ(1u, Occurrences(log, label + " are cut after 10000 lines for Linux;")) << log;
    EXPECT_EQ(1u, Occurrences(log, label + ": 10000 taken;")) << log;
}

// A "default" line maps every pad no other line maps, as in SDL; and it still does, rightly, after the pads
// are closed and opened again, even without the file: SDL 2.26 would use its freed memory for it had it quit
// in between. In a child: the line stays for the process.
TEST(GamepadMappings, ADefaultLineMapsEveryPadAfterTheyOpenAgain)
{
    VantorraTest::RunInChildProcess(
        []
        {
            std::unique_ptr<MappingsFile> file =
                std::make_unique<MappingsFile>("default,Any pad,a:b3,b:b2,platform:Linux,\n");
            for (int opening = 0; opening < 3; ++opening)
            {
                SCOPED_TRACE(opening);
                VirtualGamepads pads;
                UpdateUntilMappingsAdded(pads, 10.0);
                file.reset();
                const int pad = pads.AttachRaw(VantorraTest::kXpadLayout);
                pads.Update();
                pads.Button(pad, 3, true);
                pads.Update();
                ASSERT_TRUE(InputDeviceManager::IsMapped(0));
                EXPECT_TRUE(InputDeviceManager::IsPadButtonDown(0, Pads::PadA));
                EXPECT_FALSE(InputDeviceManager::IsPadButtonDown(0, Pads::PadB));
            }
        });
}

} // namespace

#endif
