#pragma once

// A controller that drives a car with inputs recorded from another controller, one sample per update, so a
// recorded run can be driven again exactly as it was. It keeps the inputs being recorded and those being
// played back apart, and stores a recording in a recorded-controller file.

#include "corsaline/controllers/recorded_input_file.h"
#include "corsaline/racecar_controller_interface.h"
#include "moravel/core/mv_types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Corsaline
{
namespace Controllers
{

class RecordedController : public RacecarControllerInterface
{
public:
    RecordedController();
    explicit RecordedController(const std::string& path);
    ~RecordedController() override;

    // Appends the source's current buttons, steering and analog bytes.
    void RecordSample(const RacecarControllerInterface& source);
    void ClearRecording();
    void ClearPlayback();
    void RestartPlayback();
    bool IsPlaybackFinished() const;

    // False when nothing is recorded or the file could not be written; the old file then stays as it was.
    bool SaveToFile(const std::string& path) const;
    // False, with an empty playback list, when the file is missing, short, damaged or of another version.
    bool LoadFromFile(const std::string& path);

    const std::vector<RecordedInput>& GetRecordedSamples() const { return mRecordedSamples; }
    const std::vector<RecordedInput>& GetPlaybackSamples() const { return mPlaybackSamples; }

protected:
    void OnUpdate() override;

private:
    std::vector<RecordedInput> mRecordedSamples;
    std::vector<RecordedInput> mPlaybackSamples;
    std::size_t mPlaybackIndex;
};

} // namespace Controllers
} // namespace Corsaline
