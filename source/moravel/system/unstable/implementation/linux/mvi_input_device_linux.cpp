#include "moravel/system/unstable/implementation/linux/mvi_input_device_linux.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <linux/input.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

using Moravel::Core::LogInternal;

namespace
{

const int kMaximumDevices = Moravel::System::Unstable::kPadCount;
const size_t kEventSize = 8;

// -1 for a slot without a node open.
struct Descriptors
{
    Descriptors() { std::fill(std::begin(fd), std::end(fd), -1); }
    int fd[kMaximumDevices];
};
Descriptors sDescriptors;
bool sDescriptorsReset = false;
Moravel::Core::uint8 sOpenedCount = 0;
Moravel::String sPathPrefix = "/dev/input/js";
Moravel::String sSysfsRoot = "/sys";
// A sysfs id file holds four hex digits and a line end.
const size_t kIdFileLimit = 64;
Moravel::Core::uint8 sUnansweredButtonCount = 0;
Moravel::Core::uint8 sUnansweredAxisCount = 0;

// The event is decoded from its bytes so that the record layout of the
// kernel header does not matter: time (4), value (2, signed), type, number.
void ApplyEvent(mvImplementation::InputDevice& device, const unsigned char* bytes)
{
    const Moravel::Core::int16 value =
        static_cast<Moravel::Core::int16>(static_cast<Moravel::Core::uint16>(bytes[4] | (bytes[5] << 8)));
    const unsigned char type = bytes[6];
    const unsigned char number = bytes[7];

    if ((type & JS_EVENT_BUTTON) != 0 && number < mvImplementation::InputDevice::kMaximumButtons)
    {
        // The state a node reports as it opens is where the button is, not a press.
        if ((type & JS_EVENT_INIT) != 0)
        {
            mvImplementation::SetRawButtonUnchanged(device, number, value != 0);
        }
        else
        {
            mvImplementation::SetRawButton(device, number, value != 0);
        }
    }
    else if ((type & JS_EVENT_AXIS) != 0 && number < mvImplementation::InputDevice::kMaximumAxes)
    {
        device.axes[number] = static_cast<Moravel::Core::int32>(value) + 32767;
    }
}

Moravel::Core::uint8 QueryCount(int fd, unsigned long request, Moravel::Core::uint8 unanswered)
{
    unsigned char count = 0;
    if (ioctl(fd, request, &count) < 0)
    {
        return unanswered;
    }
    return count;
}

// The node numbers its axes in the order of the kernel's axis codes; the map tells which is the first hat.
Moravel::Core::uint8 FindFirstHatAxis(int fd, Moravel::Core::uint8 axisCount)
{
    Moravel::Core::uint8 map[ABS_CNT] = {};
    if (ioctl(fd, JSIOCGAXMAP, map) < 0)
    {
        return 255;
    }
    for (int axis = 0; axis + 1 < axisCount && axis < ABS_CNT; ++axis)
    {
        if (ABS_HAT0X == map[axis])
        {
            return static_cast<Moravel::Core::uint8>(axis);
        }
    }
    return 255;
}

// One of the device's ids ("045e\n"), or -1 when it cannot be read or is no 16-bit hex number.
long ReadDeviceId(const Moravel::String& folder, const char* name)
{
    const Moravel::Core::FileReadResult id = Moravel::Core::ReadRegularFile(folder + name, kIdFileLimit);
    if (Moravel::Core::FileReadStatus::Read != id.status || id.bytes.empty())
    {
        return -1;
    }
    const std::string text(id.bytes.begin(), id.bytes.end());
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 16);
    const bool whole = end != text.c_str() && (*end == '\0' || *end == '\n');
    return whole && value >= 0 && value <= 0xffff ? value : -1;
}

// CRC-16 (polynomial 0xA001, reflected, starting at 0), as SDL sums a pad's name into its GUID.
unsigned NameChecksum(const Moravel::String& name)
{
    unsigned crc = 0;
    for (const unsigned char byte : name)
    {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xA001u : crc >> 1;
        }
    }
    return crc & 0xffffu;
}

} // namespace

namespace mvImplementation
{

Moravel::String MakeInputDeviceGuid(const Moravel::String& nodeName, const Moravel::String& deviceName)
{
    const Moravel::String folder = sSysfsRoot + "/class/input/" + nodeName + "/device/id/";
    const long words[] = {ReadDeviceId(folder, "bustype"), static_cast<long>(NameChecksum(deviceName)),
                          ReadDeviceId(folder, "vendor"),  0,
                          ReadDeviceId(folder, "product"), 0,
                          ReadDeviceId(folder, "version"), 0};
    char guid[InputDevice::kGuidLength] = {};
    for (size_t i = 0; i < sizeof(words) / sizeof(words[0]); ++i)
    {
        if (words[i] < 0)
        {
            return Moravel::String();
        }
        // Each 16-bit word little-endian: low byte first.
        std::snprintf(guid + 4 * i, sizeof(guid) - 4 * i, "%02lx%02lx", words[i] & 0xff, (words[i] >> 8) & 0xff);
    }
    return guid;
}

void OpenInputDevices(std::vector<InputDevice>& devices)
{
    devices.clear();
    sOpenedCount = 0;
    // Descriptors of an earlier open that was never closed would leak.
    if (sDescriptorsReset)
    {
        CloseInputDevices();
    }
    if (!sDescriptorsReset)
    {
        for (int& fd : sDescriptors.fd)
        {
            fd = -1;
        }
        sDescriptorsReset = true;
    }

    for (int i = 0; i < kMaximumDevices; ++i)
    {
        const Moravel::String path = sPathPrefix + std::to_string(i);
        LogInternal(3, "mvInfo: InputDevice: %d attempting to open file: \"%s\"\n", i, path.c_str());
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
        {
            LogInternal(3, "mvInfo: Could not open \"%s\"; %s\n", path.c_str(),
                        ErrorNumberName(errno).c_str());
            continue;
        }

        const Moravel::String name = GetInputDeviceName(fd);
        LogInternal(3, "mvInfo: Connected with \"%s\"\n\tDevice: %s\n", path.c_str(), name.c_str());
        fcntl(fd, F_SETFL, O_NONBLOCK);

        InputDevice device;
        device.slot = sOpenedCount;
        SetInputDeviceName(device, name.c_str());
        const Moravel::String guid = MakeInputDeviceGuid("js" + std::to_string(i), name);
        std::strncpy(device.guid, guid.c_str(), InputDevice::kGuidLength - 1);
        device.axisCount = QueryCount(fd, JSIOCGAXES, sUnansweredAxisCount);
        LogInternal(3, "\tAxes: %d\n", device.axisCount);
        device.buttonCount = QueryCount(fd, JSIOCGBUTTONS, sUnansweredButtonCount);
        device.firstHatAxis = FindFirstHatAxis(fd, device.axisCount);
        LogInternal(3, "\tButtons: %d\n", device.buttonCount);

        sDescriptors.fd[device.slot] = fd;
        UpdateInputDeviceState(device, fd);
        SettleInputDevice(device);
        // The initial-state events tell where the axes rest.
        std::copy(std::begin(device.axes), std::end(device.axes), std::begin(device.restingAxes));
        devices.push_back(device);
        ++sOpenedCount;
    }
}

void CloseInputDevices()
{
    for (int& fd : sDescriptors.fd)
    {
        if (fd != -1)
        {
            close(fd);
            fd = -1;
        }
    }
    sDescriptorsReset = false;
}

bool UpdateInputDeviceState(InputDevice& device, int fd)
{
    if (!device.connected)
    {
        return false;
    }
    BeginInputDeviceUpdate(device);
    unsigned char bytes[kEventSize];
    ssize_t result = 0;
    // A short read cannot come from the joystick driver; it ends the batch.
    while ((result = read(fd, bytes, kEventSize)) == static_cast<ssize_t>(kEventSize))
    {
        ApplyEvent(device, bytes);
    }
    if (result < 0 && errno == ENODEV)
    {
        // Pulled out: every read from now on would fail the same way.
        LogInternal(1, "mvInfo: Gamepad %d (\"%s\") was pulled out; it is no longer read.\n",
                    static_cast<int>(device.slot), device.name);
        device.connected = false;
        ReleaseInputDevice(device);
        return true;
    }
    if (result < 0 && errno != EAGAIN)
    {
        LogInternal(1, "Error in UpdateInputDeviceState() while reading joypad: %s\n",
                    ErrorNumberName(errno).c_str());
    }
    return false;
}

Moravel::String GetInputDeviceName(int fd)
{
    char name[128] = {};
    if (ioctl(fd, JSIOCGNAME(sizeof(name)), name) < 0)
    {
        return "Unknown Input Device";
    }
    name[sizeof(name) - 1] = '\0';
    return name;
}

Moravel::String ErrorNumberName(int errorNumber)
{
    return (errorNumber == EACCES) ? "EACCES" : "UNKNOWN_UNSPECIFIED_OR_UNHANDLED";
}

int GetInputDeviceDescriptor(const Moravel::Core::uint8& slot)
{
    return (slot < kMaximumDevices) ? sDescriptors.fd[slot] : -1;
}

void SetInputDevicePathPrefix(const Moravel::String& prefix)
{
    sPathPrefix = prefix;
}

void SetInputDeviceSysfsRoot(const Moravel::String& root)
{
    sSysfsRoot = root;
}

void SetUnansweredInputDeviceCounts(Moravel::Core::uint8 buttons, Moravel::Core::uint8 axes)
{
    sUnansweredButtonCount = buttons;
    sUnansweredAxisCount = axes;
}

} // namespace mvImplementation
