#pragma once

// Records the path of the player's car during a race and replays a stored path as a translucent car. Both
// are counted in physics steps, not wall-clock time: a sample is taken every `sampleInterval` steps and
// playback advances one step per call, so a ghost recorded in one run replays in lockstep with the next.
// Between samples playback blends position and rotation. The recording is stored in a ghost file.
//
// The ghost car is a node of the 3D scene with the mesh given at construction and the shared white,
// quarter-opaque "ghost_material"; the render queue draws it with the other transparent nodes.

#include "corsaline/ghost_file.h"
#include "gvn/graphics/gvn_graphic.h"
#include "moravel/math/mv_matrix.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Corsaline
{

class RacecarInterface;

class Ghost
{
public:
    // intervalMinusOne is 0 or more and below 65536; the game records every fourth step with 3.
    Ghost(const std::string& meshFile, int intervalMinusOne);
    ~Ghost();
    Ghost(const Ghost&) = delete;
    Ghost& operator=(const Ghost&) = delete;

    void RecordSample(const Moravel::Math::Matrix4& transform);
    void RecordSample(const RacecarInterface& racecar);
    void ClearRecording();

    void UpdatePlayback();
    // Back to the first sample, hidden; the samples stay.
    void RestartPlayback();
    void ClearPlayback();

    // Takes effect at the next playback step that moves the car.
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }

    void Update() {}
    void Render() {}

    // False for an empty recording (no file is touched) or when writing failed; the old file then stays.
    bool SaveToFile(const std::string& path) const;
    // False, with an empty playback list, for a missing, short or damaged file, another version or another
    // sample interval. For a file that is there but refused, problem (when given) says why; it is left empty
    // when there is no file.
    bool LoadFromFile(const std::string& path, std::string* problem = nullptr);

    const std::string& GetMeshFile() const { return mMeshFile; }
    // Where the ghost car is shown and whether it is shown at all.
    const Moravel::Math::Matrix4& GetShownTransform() const { return mGraphic.GetTransform(); }
    bool IsShown() const { return mGraphic.IsVisible(); }
    const Galvanor::Graphics::Graphic& GetGraphic() const { return mGraphic; }

    int GetSampleInterval() const { return mSampleInterval; }
    const std::vector<GhostSample>& GetRecordedSamples() const { return mRecordedSamples; }
    const std::vector<GhostSample>& GetPlaybackSamples() const { return mPlaybackSamples; }

private:
    void Show(const Moravel::Math::Matrix4& transform);

    Galvanor::Graphics::Graphic mGraphic;
    std::string mMeshFile;
    std::vector<GhostSample> mRecordedSamples;
    std::vector<GhostSample> mPlaybackSamples;
    std::size_t mPlaybackIndex;
    int mRecordCountdown;
    int mPlaybackCountdown;
    int mSampleInterval;
    bool mVisible;
};

} // namespace Corsaline
