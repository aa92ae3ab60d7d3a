/*
 * Builds a scratch folder of named pipes and id files, points the input device manager at it and
 * opens the devices, so that bytes written by a test reach the manager as joystick events.
 * Construction goes from files, to path and backend settings, to opening the read ends, to opening
 * the write ends, and each step needs the one before. Destruction closes the devices first and
 * then undoes the settings, which belong to the whole process, so two of these objects must not
 * overlap.
 */
#include "support/fake_joysticks.h"

#include "moravel/system/unstable/implementation/linux/mvi_input_device_linux.h"
#include "moravel/system/unstable/mvu_input_device_manager.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace VantorraTest
{

std::string JoystickEvent(Moravel::Core::uint8 type, Moravel::Core::uint8 number, Moravel::Core::int16 value)
{
    // The unsigned copy makes the shift well defined for negative values. The low byte goes first:
    // -32767 is 0x8001 and is sent as 0x01, 0x80. The four zero bytes before it are the event's
    // time stamp.
    const Moravel::Core::uint16 bits = static_cast<Moravel::Core::uint16>(value);
    const char bytes[8] = {0,
                           0,
                           0,
                           0,
                           static_cast<char>(bits & 0xFF),
                           static_cast<char>(bits >> 8),
                           static_cast<char>(type),
                           static_cast<char>(number)};
    return std::string(bytes, sizeof(bytes));
}

void WriteFakeDeviceIds(const std::string& root, const FakeDeviceIds& ids)
{
    const std::filesystem::path folder =
        std::filesystem::path(root) / "class" / "input" / ("js" + std::to_string(ids.node)) / "device" / "id";
    std::filesystem::create_directories(folder);
    const std::pair<const char*, Moravel::Core::uint16> files[] = {
        {"bustype", ids.bus}, {"vendor", ids.vendor}, {"product", ids.product}, {"version", ids.version}};
    for (const auto& file : files)
    {
        // Four hex digits, a newline and the terminator take six bytes, so any 16-bit id fits;
        // 0x45e becomes "045e" and a newline.
        char text[8];
        std::snprintf(text, sizeof(text), "%04x\n", static_cast<unsigned>(file.second));
        std::ofstream(folder / file.first) << text;
    }
}

FakeJoysticks::FakeJoysticks(const std::vector<int>& nodes, Moravel::Core::uint8 buttonCount,
                             Moravel::Core::uint8 axisCount, const std::vector<FakeDeviceIds>& ids)
    : mNodes(nodes), mOpenedCount(0)
{
    char pattern[] = "/tmp/vantorra-joysticks-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
    {
        throw std::runtime_error("cannot make a scratch folder");
    }
    mFolder = pattern;
    mPrefix = mFolder + "/js";
    // The pipes must exist before the devices are opened, since the manager finds them by prefix
    // and number.
    for (int node : mNodes)
    {
        const std::string path = mPrefix + std::to_string(node);
        if (mkfifo(path.c_str(), 0600) != 0)
        {
            throw std::runtime_error("cannot make " + path);
        }
    }
    for (const FakeDeviceIds& device : ids)
    {
        WriteFakeDeviceIds(mFolder + "/sys", device);
    }
    // The manager has to know the paths, counts and backend before OpenDevices runs. The sysfs
    // root is redirected even when no ids are given, so the ids of real pads on the machine cannot
    // leak into a test.
    mvImplementation::SetInputDevicePathPrefix(mPrefix);
    mvImplementation::SetInputDeviceSysfsRoot(mFolder + "/sys");
    mvImplementation::SetUnansweredInputDeviceCounts(buttonCount, axisCount);
    mPreviousBackend = Moravel::System::Unstable::InputDeviceManager::GetBackend();
    Moravel::System::Unstable::InputDeviceManager::SetBackend(
        Moravel::System::Unstable::InputDeviceBackend::JoystickNodes);
    mOpenedCount = Moravel::System::Unstable::InputDeviceManager::OpenDevices();
    // The manager holds the read ends, so the write ends open at once.
    for (int node : mNodes)
    {
        // A non-blocking open for writing fails on a pipe nobody reads. The -1 is stored all the
        // same, which keeps mWriters and mNodes in step by index.
        mWriters.push_back(open((mPrefix + std::to_string(node)).c_str(), O_WRONLY | O_NONBLOCK));
    }
}

FakeJoysticks::~FakeJoysticks()
{
    // Closed while the joystick node backend is still chosen, the one that opened them.
    Moravel::System::Unstable::InputDeviceManager::CloseDevices();
    Moravel::System::Unstable::InputDeviceManager::SetBackend(mPreviousBackend);
    mvImplementation::SetInputDevicePathPrefix("/dev/input/js");
    mvImplementation::SetInputDeviceSysfsRoot("/sys");
    mvImplementation::SetUnansweredInputDeviceCounts(0, 0);
    for (int writer : mWriters)
    {
        if (writer >= 0)
        {
            close(writer);
        }
    }
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
}

void FakeJoysticks::Send(int node, const std::string& events)
{
    for (size_t i = 0; i < mNodes.size(); ++i)
    {
        if (mNodes[i] == node)
        {
            // A full pipe, or a node whose write end did not open, ends here as an exception
            // instead of a silently lost event.
            if (write(mWriters[i], events.data(), events.size()) != static_cast<ssize_t>(events.size()))
            {
                throw std::runtime_error("short write to a fake joystick");
            }
            return;
        }
    }
    throw std::runtime_error("no fake joystick node " + std::to_string(node));
}

void FakeJoysticks::Button(int node, Moravel::Core::uint8 button, bool down)
{
    Send(node, JoystickEvent(kJoystickButton, button, down ? 1 : 0));
}

void FakeJoysticks::Axis(int node, Moravel::Core::uint8 axis, Moravel::Core::int16 value)
{
    Send(node, JoystickEvent(kJoystickAxis, axis, value));
}

} // namespace VantorraTest
