#include "corsaline/ghost.h"

#include "corsaline/racecar_interface.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_player_file.h"

namespace Corsaline
{

using Moravel::Math::Matrix4;
using Moravel::Math::Quaternion;

namespace
{

// Far beyond any race: an hour of samples every 40 ms is 1.6 MB.
const std::size_t kMaximumGhostFileBytes = 16u * 1024u * 1024u;
// White at alpha 64.
const Moravel::Core::uint32 kGhostTint = 0x40FFFFFF;

// Every ghost shares the one record; building another ghost writes the same values again.
Galvanor::Graphics::MaterialHandle RegisterGhostMaterial()
{
    Galvanor::Graphics::Material material(Moravel::Graphics::Color(kGhostTint),
                                          Moravel::Graphics::TextureHandle::InvalidHandle());
    // Without this the car would be drawn in the opaque pass, solid white.
    material.SetTransparent(true);
    return Galvanor::Graphics::AddOrReplaceMaterial("ghost_material", material);
}

// Fixed steps of 10 ms in two minutes.
const int kReservedRecordingSteps = 12000;

} // namespace

Ghost::Ghost(const std::string& meshFile, int intervalMinusOne)
    : mMeshFile(meshFile), mPlaybackIndex(0), mRecordCountdown(0), mPlaybackCountdown(0),
      mSampleInterval(intervalMinusOne + 1), mVisible(true)
{
    mGraphic.SetMesh(meshFile);
    mGraphic.SetMaterial(RegisterGhostMaterial());
    // Nothing to show until playback reaches its first sample.
    mGraphic.SetVisible(false);
    // Room for a two-minute recording up front: growing it mid-race would allocate during a race frame
    // (clearing keeps the room for the next attempt).
    mRecordedSamples.reserve(static_cast<size_t>(kReservedRecordingSteps / mSampleInterval));
}

Ghost::~Ghost() = default;

void Ghost::RecordSample(const Matrix4& transform)
{
    if (mRecordCountdown != 0)
    {
        --mRecordCountdown;
        return;
    }
    mRecordedSamples.push_back(GhostSample::FromTransform(transform));
    mRecordCountdown = mSampleInterval - 1;
}

void Ghost::RecordSample(const RacecarInterface& racecar)
{
    RecordSample(racecar.GetTransform());
}

void Ghost::ClearRecording()
{
    mRecordedSamples.clear();
    mRecordCountdown = 0;
}

void Ghost::Show(const Matrix4& transform)
{
    mGraphic.SetTransform(transform);
    mGraphic.SetVisible(mVisible);
}

void Ghost::UpdatePlayback()
{
    const std::size_t count = mPlaybackSamples.size();
    if (0 == mPlaybackCountdown)
    {
        if (mPlaybackIndex < count)
        {
            Show(mPlaybackSamples[mPlaybackIndex].GetTransform());
            ++mPlaybackIndex;
        }
        mPlaybackCountdown = mSampleInterval - 1;
        return;
    }
    if (mPlaybackIndex < count)
    {
        if (mPlaybackIndex == count - 1)
        {
            Show(mPlaybackSamples.back().GetTransform());
        }
        else if (mPlaybackIndex >= 2)
        {
            const GhostSample& a = mPlaybackSamples[mPlaybackIndex - 1];
            const GhostSample& b = mPlaybackSamples[mPlaybackIndex];
            const float t =
                1.0f - static_cast<float>(mPlaybackCountdown) / static_cast<float>(mSampleInterval);
            const Quaternion rotation = Moravel::Math::Implementation::NormalizedOrIdentity(
                Quaternion::Slerp(a.GetRotation(), b.GetRotation(), t));
            Show(RigidTransform(rotation, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t,
                                a.z + (b.z - a.z) * t));
        }
    }
    --mPlaybackCountdown;
}

void Ghost::RestartPlayback()
{
    mPlaybackIndex = 0;
    mPlaybackCountdown = 0;
    mGraphic.SetVisible(false);
}

void Ghost::ClearPlayback()
{
    mPlaybackSamples.clear();
    RestartPlayback();
}

bool Ghost::SaveToFile(const std::string& path) const
{
    if (mRecordedSamples.empty())
    {
        return false;
    }
    const std::vector<char> bytes = GhostFile::Format(mRecordedSamples, mSampleInterval);
    return Moravel::Core::mvImplementation::ReplaceFileContents(path, bytes.data(), bytes.size()) ==
           Moravel::Core::mvImplementation::FileReplaceResult::Replaced;
}

bool Ghost::LoadFromFile(const std::string& path, std::string* problem)
{
    ClearPlayback();
    // Whatever stands in the ghost's place that is no ghost file has been reported (and moved aside or left
    // alone) by the rule every player file follows; only a file that was read can be damaged.
    std::vector<Moravel::Core::uint8> contents;
    if (Moravel::Core::ReadPlayerFile(Moravel::Core::PlayerFile{path, "Ghosts", kMaximumGhostFileBytes}, contents) !=
        Moravel::Core::PlayerFileOutcome::Read)
    {
        return false;
    }
    return GhostFile::Parse(contents.data(), contents.size(), mSampleInterval, mPlaybackSamples, problem);
}

} // namespace Corsaline
