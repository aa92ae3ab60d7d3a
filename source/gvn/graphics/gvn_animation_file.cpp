// The "ANMA" animation text: the magic word, a version, the bones with their parents, the sequences, the
// keyframe times and one matrix per bone per keyframe, all as white-space separated tokens. Every count and
// index is checked against what the file really holds before it is used.

#include "gvn/graphics/gvn_animation.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_casts.h"

#include <fstream>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::Error::ReportError;

// Reads tokens and remembers the first one that was missing or not a number.
class AnimationTextReader
{
public:
    // The reader starts after the magic word and the version, which LoadAnimationFile takes from
    // the stream itself, so a file of another kind is refused there without a report.
    AnimationTextReader(std::istream& stream, const std::string& path) : mStream(stream), mPath(path) {}

    // After the first failure mGood stays false: later calls leave the stream alone, report
    // nothing and return a zero value. Callers can therefore read a whole group of tokens and ask
    // IsGood once at its end.
    template <typename Value> Value Read(const char* what)
    {
        Value value{};
        if (mGood && !(mStream >> value))
        {
            ReportError(__FILE__, __LINE__, "gvnDataError: Animation file \"%s\" is missing a valid %s.",
                        mPath.c_str(), what);
            mGood = false;
        }
        // A number too large for its type leaves that type's limit in value, so a failed read
        // returns a fresh zero instead; a bad count then gives a loop of no rounds.
        return mGood ? value : Value{};
    }

    bool IsGood() const { return mGood; }
    const std::string& Path() const { return mPath; }

private:
    std::istream& mStream;
    // A reference, so the path string must outlive the reader.
    const std::string& mPath;
    bool mGood = true;
};

bool ReadBones(AnimationTextReader& reader, std::vector<std::string>& names, std::vector<uint8>& parents)
{
    // The label only takes up its token; its text is not compared with anything.
    reader.Read<std::string>("bone label");
    const uint64 count = reader.Read<uint64>("bone count");
    if (count > kMaximumBoneCount)
    {
        ReportError(__FILE__, __LINE__, "gvnError: Expected total number of bones to be less than 255.");
        return false;
    }
    for (uint64 bone = 0; bone < count && reader.IsGood(); ++bone)
    {
        names.push_back(reader.Read<std::string>("bone name"));
        // Read as 64 bits because stream extraction into an 8-bit type takes one character: "12"
        // would give the code of '1'. A root bone is written as 255, which passes through as
        // kNoBone.
        const uint64 parent = reader.Read<uint64>("bone parent");
        // The low eight bits of a parent too large for a bone index, after the report.
        Moravel::Core::RangedCast<uint8>(parent);
        parents.push_back(static_cast<uint8>(parent & 0xFF));
    }
    return reader.IsGood();
}

// Sequences come before the keyframes they name, so they are checked once the keyframe count is known.
bool ReadSequences(AnimationTextReader& reader, std::vector<Animation::Sequence>& sequences)
{
    reader.Read<std::string>("sequence label");
    // The count has no upper limit of its own. The loop ends at the first missing token, so a
    // count larger than the file only costs the entries that are really there.
    const uint64 count = reader.Read<uint64>("sequence count");
    for (uint64 index = 0; index < count && reader.IsGood(); ++index)
    {
        Animation::Sequence sequence;
        sequence.name = reader.Read<std::string>("sequence name");
        sequence.firstFrame = reader.Read<uint64>("sequence first frame");
        sequence.lastFrame = reader.Read<uint64>("sequence last frame");
        // Read wider than int32, so that a huge mode reaches the range test below rather than
        // failing the whole file. Modes outside 0 to 3, such as 4 or -1, become 0, which is
        // kPlayOnce.
        const int64_t mode = reader.Read<int64_t>("sequence playback mode");
        sequence.playbackMode =
            (mode >= Animation::kPlayOnce && mode <= Animation::kPlayOnceKept) ? static_cast<int32>(mode) : 0;
        sequences.push_back(sequence);
    }
    return reader.IsGood();
}

bool ReadKeyframes(AnimationTextReader& reader, size_t boneCount, std::vector<float>& times,
                   std::vector<Matrix4>& transforms)
{
    reader.Read<std::string>("keyframe label");
    const uint64 count = reader.Read<uint64>("keyframe count");
    for (uint64 frame = 0; frame < count && reader.IsGood(); ++frame)
    {
        times.push_back(reader.Read<float>("keyframe time"));
    }
    // All times come first, then the matrices keyframe by keyframe, the order
    // CreateAnimationFromBones expects. With 3 bones, bone 1 of keyframe 1 lands at index 1 x 3 +
    // 1 = 4.
    for (uint64 frame = 0; frame < count && reader.IsGood(); ++frame)
    {
        for (size_t bone = 0; bone < boneCount && reader.IsGood(); ++bone)
        {
            Matrix4 matrix;
            for (float& element : matrix.m)
            {
                element = reader.Read<float>("bone transform");
            }
            // After a failed read this matrix is partly zeros, but the function then returns false
            // and the caller drops the whole list.
            transforms.push_back(matrix);
        }
    }
    return reader.IsGood();
}

bool AreSequencesInRange(const std::vector<Animation::Sequence>& sequences, size_t keyframeCount,
                         const std::string& path)
{
    for (const Animation::Sequence& sequence : sequences)
    {
        // The two tests together bound firstFrame as well. With 10 keyframes, 0 to 9 passes and 0
        // to 10 fails; with no keyframes every sequence fails.
        if (sequence.firstFrame > sequence.lastFrame || sequence.lastFrame >= keyframeCount)
        {
            ReportError(
                __FILE__, __LINE__,
                "gvnDataError: Animation file \"%s\": sequence \"%s\" spans frames %llu to %llu of %llu "
                "keyframes.",
                path.c_str(), sequence.name.c_str(), static_cast<unsigned long long>(sequence.firstFrame),
                static_cast<unsigned long long>(sequence.lastFrame),
                static_cast<unsigned long long>(keyframeCount));
            return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<Animation> LoadAnimationFile(const std::string& path)
{
    std::ifstream stream(path);
    if (!stream)
    {
        return nullptr;
    }
    std::string magic;
    unsigned long version = 0;
    if (!(stream >> magic) || "ANMA" != magic || !(stream >> version) || 0 == version)
    {
        return nullptr;
    }

    AnimationTextReader reader(stream, path);
    std::vector<std::string> names;
    std::vector<uint8> parents;
    std::vector<Animation::Sequence> sequences;
    std::vector<float> times;
    std::vector<Matrix4> transforms;
    // The calls follow the order of the file, since all of them read on from one stream position.
    if (!ReadBones(reader, names, parents) || !ReadSequences(reader, sequences))
    {
        return nullptr;
    }
    // The bone count tells how many matrices each keyframe has, and the sequences can be checked
    // only after the times have been read.
    if (!ReadKeyframes(reader, names.size(), times, transforms) ||
        !AreSequencesInRange(sequences, times.size(), path))
    {
        return nullptr;
    }

    std::unique_ptr<Animation> animation = CreateAnimationFromBones(&times, &names, &parents, transforms);
    if (nullptr != animation)
    {
        for (const Animation::Sequence& sequence : sequences)
        {
            // Added in file order: as the first of two equal names wins, the earlier entry in the
            // file is the one kept.
            animation->AddSequence(sequence);
        }
    }
    return animation;
}

} // namespace Graphics
} // namespace Galvanor
