/*
 * Keeps two separate lists of inputs, one filled by recording and one consumed by playback, and
 * moves data from the first to the second only through a file. RecordSample appends to the
 * recording and SaveToFile writes it out; LoadFromFile fills the playback list, which OnUpdate
 * hands to the controller's setters one sample per call. A recording made here can therefore be
 * played back only after it has been saved and loaded.
 */
#include "corsaline/controllers/recorded_controller.h"

#include "moravel/core/mv_binary_file_contents.h"

namespace Corsaline
{
namespace Controllers
{

namespace
{

// Far beyond any recording: an hour of inputs at 100 updates a second is 3.6 MB.
const std::size_t kMaximumRecordingFileBytes = 64u * 1024u * 1024u;

} // namespace

RecordedController::RecordedController() : mPlaybackIndex(0) {}

RecordedController::RecordedController(const std::string& path) : mPlaybackIndex(0)
{
    LoadFromFile(path);
}

RecordedController::~RecordedController() = default;

// With three samples, the first three calls apply them and the fourth sets neutral values;
// IsPlaybackFinished is already true after the third.
void RecordedController::OnUpdate()
{
    if (mPlaybackIndex < mPlaybackSamples.size())
    {
        const RecordedInput& sample = mPlaybackSamples[mPlaybackIndex++];
        SetButtons(sample.buttons);
        SetSteeringValue(sample.steering);
        SetThrottleValue(sample.throttle);
        SetBrakeValue(sample.brake);
        SetAuxiliary1Value(sample.auxiliary1);
        SetAuxiliary2Value(sample.auxiliary2);
        return;
    }
    // The last sample is not held once the list has run out, or when it was empty from the start.
    SetSteering(0.0f);
    SetThrottleValue(0);
    SetBrakeValue(0);
    SetAuxiliary1Value(0);
    SetAuxiliary2Value(0);
    SetButtons(0);
}

void RecordedController::RecordSample(const RacecarControllerInterface& source)
{
    RecordedInput sample;
    sample.buttons = source.GetButtons();
    sample.steering = source.GetSteeringValue();
    sample.throttle = source.GetThrottleValue();
    sample.brake = source.GetBrakeValue();
    sample.auxiliary1 = source.GetAuxiliary1Value();
    sample.auxiliary2 = source.GetAuxiliary2Value();
    mRecordedSamples.push_back(sample);
}

void RecordedController::ClearRecording()
{
    mRecordedSamples.clear();
}

void RecordedController::ClearPlayback()
{
    mPlaybackSamples.clear();
    mPlaybackIndex = 0;
}

void RecordedController::RestartPlayback()
{
    mPlaybackIndex = 0;
}

bool RecordedController::IsPlaybackFinished() const
{
    return mPlaybackIndex >= mPlaybackSamples.size();
}

bool RecordedController::SaveToFile(const std::string& path) const
{
    if (mRecordedSamples.empty())
    {
        return false;
    }
    const std::vector<char> bytes = RecordedInputFile::Format(mRecordedSamples);
    return Moravel::Core::mvImplementation::ReplaceFileContents(path, bytes.data(), bytes.size()) ==
           Moravel::Core::mvImplementation::FileReplaceResult::Replaced;
}

bool RecordedController::LoadFromFile(const std::string& path)
{
    // Clearing before the read means a failure cannot leave the previous run playing, and a
    // success starts from sample 0.
    ClearPlayback();
    std::vector<Moravel::Core::uint8> contents;
    if (!Moravel::Core::ReadBinaryFileContentsUpTo(path, kMaximumRecordingFileBytes, contents))
    {
        return false;
    }
    return RecordedInputFile::Parse(contents.data(), contents.size(), mPlaybackSamples);
}

} // namespace Controllers
} // namespace Corsaline
