/*
 * Checks recording controller input, saving it to a file and playing it back. A test sets the
 * scripted controller's next input and updates it, and the recorder then takes a sample of its
 * state. Saved recordings are read back either as raw bytes, which pins down the file layout, or
 * by a second controller, whose updates step through the samples one at a time. The remaining
 * tests damage the file or make saving fail, and check what is left in memory and on disk.
 */
#include "corsaline/controllers/recorded_controller.h"
#include "support/file_size_limit.h"
#include "support/log_capture.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{

using Corsaline::Controllers::RecordedController;
using Corsaline::Controllers::RecordedInput;
using VantorraTest::ReadTextFile;
using VantorraTest::ScratchFolder;

// Fills its state from whatever the test sets before each update.
class ScriptedController : public Corsaline::RacecarControllerInterface
{
public:
    RecordedInput next;

protected:
    void OnUpdate() override
    {
        SetButtons(next.buttons);
        SetSteeringValue(next.steering);
        SetThrottleValue(next.throttle);
        SetBrakeValue(next.brake);
        SetAuxiliary1Value(next.auxiliary1);
        SetAuxiliary2Value(next.auxiliary2);
    }
};

RecordedInput Input(Moravel::Core::uint32 buttons, Moravel::Core::uint16 steering,
                    Moravel::Core::uint8 throttle, Moravel::Core::uint8 brake, Moravel::Core::uint8 aux1,
                    Moravel::Core::uint8 aux2)
{
    RecordedInput input;
    input.buttons = buttons;
    input.steering = steering;
    input.throttle = throttle;
    input.brake = brake;
    input.auxiliary1 = aux1;
    input.auxiliary2 = aux2;
    return input;
}

// The steering, throttle and brake values reach both ends of their ranges, and the differing bytes
// of 0x12345678 would show a wrong byte order.
const RecordedInput kInputs[] = {Input(0x80000001u, 0, 255, 0, 1, 2), Input(0, 65535, 0, 255, 250, 3),
                                 Input(0x12345678u, 1234, 17, 34, 51, 68)};

RecordedController RecordAll()
{
    RecordedController recorder;
    ScriptedController source;
    for (const RecordedInput& input : kInputs)
    {
        source.next = input;
        // The update must come before the sample, or the recorder would store the previous input.
        source.Update();
        recorder.RecordSample(source);
    }
    return recorder;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the bytes as given, and the unnamed stream closes at the end of the
    // statement, so the file is complete before it is loaded.
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(RecordedController, SavedFileIsVersionCountAndTenBytesPerSample)
{
    ScratchFolder folder;
    const RecordedController recorder = RecordAll();
    ASSERT_TRUE(recorder.SaveToFile(folder.File("inputs.rec")));
    const std::string bytes = ReadTextFile(folder.File("inputs.rec"));
    // The header is one version byte and a four-byte count; a sample is 4 bytes of buttons, 2 of
    // steering and 1 for each of the other four values, so three samples make 35 bytes.
    ASSERT_EQ(5u + 10u * 3u, bytes.size());
    // The lengths are passed because the bytes include zeros, at which a plain literal would end.
    // The count 3 is stored lowest byte first.
    EXPECT_EQ(std::string("\x01\x03\x00\x00\x00", 5), bytes.substr(0, 5));
    // First sample: buttons 0x80000001, steering 0, throttle 255, brake 0, then 1 and 2.
    EXPECT_EQ(std::string("\x01\x00\x00\x80\x00\x00\xff\x00\x01\x02", 10), bytes.substr(5, 10));
}

TEST(RecordedController, ReplaysTheRecordingThenGoesNeutral)
{
    ScratchFolder folder;
    ASSERT_TRUE(RecordAll().SaveToFile(folder.File("inputs.rec")));

    RecordedController player(folder.File("inputs.rec"));
    ASSERT_EQ(3u, player.GetPlaybackSamples().size());
    for (const RecordedInput& input : kInputs)
    {
        EXPECT_FALSE(player.IsPlaybackFinished());
        player.Update();
        EXPECT_EQ(input.buttons, player.GetButtons());
        EXPECT_EQ(input.steering, player.GetSteeringValue());
        EXPECT_EQ(input.throttle, player.GetThrottleValue());
        EXPECT_EQ(input.brake, player.GetBrakeValue());
        EXPECT_EQ(input.auxiliary1, player.GetAuxiliary1Value());
        EXPECT_EQ(input.auxiliary2, player.GetAuxiliary2Value());
    }
    // Playback counts as finished once the last sample is taken, while its values are still the
    // current ones.
    EXPECT_TRUE(player.IsPlaybackFinished());
    for (int i = 0; i < 2; ++i)
    {
        player.Update();
        EXPECT_EQ(0u, player.GetButtons());
        // Neutral steering is the middle of 0 to 65535, not 0, which is one end of the axis.
        EXPECT_EQ(32767, player.GetSteeringValue());
        EXPECT_EQ(0, player.GetThrottleValue());
        EXPECT_EQ(0, player.GetBrakeValue());
        EXPECT_EQ(0, player.GetAuxiliary1Value());
        EXPECT_EQ(0, player.GetAuxiliary2Value());
    }
    player.RestartPlayback();
    player.Update();
    EXPECT_EQ(kInputs[0].buttons, player.GetButtons());
}

TEST(RecordedController, EmptyRecordingWritesNothingAndEmptyPlaybackIsFinished)
{
    ScratchFolder folder;
    RecordedController controller;
    EXPECT_TRUE(controller.IsPlaybackFinished());
    EXPECT_FALSE(controller.SaveToFile(folder.File("none.rec")));
    EXPECT_FALSE(VantorraTest::FileExists(folder.File("none.rec")));
    EXPECT_FALSE(controller.LoadFromFile(folder.File("missing.rec")));
}

TEST(RecordedController, RefusesEveryTruncationAndDamagedHeader)
{
    ScratchFolder folder;
    ASSERT_TRUE(RecordAll().SaveToFile(folder.File("good.rec")));
    const std::string good = ReadTextFile(folder.File("good.rec"));

    std::vector<std::string> broken;
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        broken.push_back(good.substr(0, length));
    }
    std::string wrongVersion = good;
    wrongVersion[0] = 2;
    broken.push_back(wrongVersion);
    std::string hugeCount = good;
    // Byte 4 is the highest byte of the count, which becomes 0x7f000003, over two thousand million
    // samples in a file that holds three.
    hugeCount[4] = '\x7f';
    broken.push_back(hugeCount);
    broken.push_back(good + "x");

    RecordedController player;
    // The player starts out loaded, so the first refusal also shows that the old samples are
    // dropped.
    ASSERT_TRUE(player.LoadFromFile(folder.File("good.rec")));
    for (const std::string& bytes : broken)
    {
        WriteFile(folder.File("bad.rec"), bytes);
        EXPECT_FALSE(player.LoadFromFile(folder.File("bad.rec"))) << bytes.size() << " bytes";
        EXPECT_TRUE(player.GetPlaybackSamples().empty());
        EXPECT_TRUE(player.IsPlaybackFinished());
    }
}

TEST(RecordedController, FailedSaveKeepsTheOldFile)
{
    ScratchFolder folder;
    RecordedController small;
    ScriptedController source;
    source.Update();
    small.RecordSample(source);
    ASSERT_TRUE(small.SaveToFile(folder.File("inputs.rec")));
    const std::string before = ReadTextFile(folder.File("inputs.rec"));

    RecordedController large;
    for (int i = 0; i < 200; ++i)
    {
        large.RecordSample(source);
    }
    {
        // The large recording needs 5 + 10 * 200 = 2005 bytes, far over the limit. The block ends
        // the limit's scope before the old file is read again.
        VantorraTest::FileSizeLimitScope limit(100);
        ASSERT_TRUE(limit.IsActive());
        EXPECT_FALSE(large.SaveToFile(folder.File("inputs.rec")));
    }
    EXPECT_EQ(before, ReadTextFile(folder.File("inputs.rec")));
}

} // namespace
