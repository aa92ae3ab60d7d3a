#pragma once

// Skeletal animation for skinned meshes. An Animation holds a skeleton of named bones with parent links, the
// keyframe times, one pose per keyframe (an object-space matrix per bone) and named sequences; it is read
// from an "ANMA" text file or built from arrays. An AnimationInstance plays one sequence of an Animation,
// blending the two keyframes around its clock, and keeps one skinning matrix per bone in its own uniform
// buffer, which the animation shader reads as "ubAnimationTransforms". Bone transforms are rotations and
// translations: every inverse here is the rigid one. Main thread only.

#include "gvn/graphics/implementation/gvy_uniform_buffer.h"
#include "moravel/core/mv_types.h"
#include "moravel/math/mv_matrix.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::int32;
using Moravel::Core::uint32;
using Moravel::Core::uint64;
using Moravel::Core::uint8;
using Moravel::Math::Matrix4;

// The parent of a root bone.
constexpr uint8 kNoBone = 255;
// Bone counts and indices are 8 bits wide and 255 means none.
constexpr size_t kMaximumBoneCount = 254;

struct Bone
{
    std::string name;
    // Relative to the parent: absolute = local x parent's absolute.
    Matrix4 localTransform;
    uint8 parent = kNoBone;
    std::unordered_set<uint8> children;
};

class Skeleton
{
public:
    // Parents come before their children: parent is kNoBone or an earlier bone.
    void AddBone(const std::string& name, const Matrix4& absoluteTransform, const uint8& parent);

    uint8 GetBoneCount() const;
    // Unchecked.
    Bone& GetBone(uint8 index) { return mBones[index]; }
    const Bone& GetBone(uint8 index) const { return mBones[index]; }
    // The first bone of that name, or 255 when none has it.
    uint8 FindBoneIndex(const std::string& name) const;
    // The identity for an index outside the skeleton.
    const Matrix4& GetBoneTransform(uint8 index) const;
    const Matrix4& GetBoneLocalTransform(uint8 index) const;
    const std::vector<Matrix4>& GetAbsoluteTransforms() const { return mAbsoluteTransforms; }

    void SetBoneTransform(uint8 index, const Matrix4& absolute);
    void SetBoneLocalTransform(uint8 index, const Matrix4& local);
    // Recomputes the absolute transform of the bone and then of its descendants.
    void UpdateBoneTransform(uint8 index);

private:
    std::vector<Bone> mBones;
    // At creation, the transforms of keyframe 0: the bind pose.
    std::vector<Matrix4> mAbsoluteTransforms;
};

class Animation
{
public:
    // Playback modes: play once, backward (not supported, plays once), loop, and a fourth kept as read.
    enum PlaybackMode : int32
    {
        kPlayOnce = 0,
        kPlayBackward = 1,
        kLoop = 2,
        kPlayOnceKept = 3
    };

    struct Sequence
    {
        std::string name;
        // Keyframe indices, both inclusive.
        uint64 firstFrame = 0;
        uint64 lastFrame = 0;
        int32 playbackMode = kPlayOnce;
    };

    using Pose = std::vector<Matrix4>;

    const Skeleton& GetSkeleton() const { return mSkeleton; }
    Skeleton& GetSkeleton() { return mSkeleton; }
    const Pose& GetBindPose() const { return mSkeleton.GetAbsoluteTransforms(); }
    // The bind pose, after a report, for an index past the keyframes.
    const Pose& GetPose(uint64 frameIndex) const;
    uint64 GetKeyframeCount() const { return mKeyframeTimes.size(); }
    // Unchecked.
    float GetKeyframeTime(uint64 index) const { return mKeyframeTimes[index]; }
    uint8 GetBoneCount() const { return mSkeleton.GetBoneCount(); }
    const Bone& GetBone(uint8 index) const { return mSkeleton.GetBone(index); }
    // lastFrame - firstFrame + 1; 1 after a report for a name not in the animation.
    uint64 GetSequenceFrameCount(const std::string& name) const;
    // Null for a name not in the animation.
    const Sequence* FindSequence(const std::string& name) const;
    // The first of two sequences with one name wins.
    void AddSequence(const Sequence& sequence);

private:
    friend std::unique_ptr<Animation> CreateAnimationFromBones(const std::vector<float>*,
                                                               const std::vector<std::string>*,
                                                               const std::vector<uint8>*,
                                                               const std::vector<Matrix4>&);

    std::vector<float> mKeyframeTimes;
    std::vector<Pose> mFrames;
    Skeleton mSkeleton;
    std::unordered_map<std::string, Sequence> mSequences;
};

// Builds an animation from keyframe times, bone names and parents, and keyframe count x bone count
// transforms, keyframe-major; keyframe 0 is the bind pose. Null after a report when the arrays do not fit
// together (a missing array, too many bones, unequal name and parent counts, too few transforms, no
// keyframe for the bones, a parent that is not an earlier bone).
std::unique_ptr<Animation> CreateAnimationFromBones(const std::vector<float>* keyframes,
                                                    const std::vector<std::string>* boneNames,
                                                    const std::vector<uint8>* boneParents,
                                                    const std::vector<Matrix4>& boneTransforms);

// Reads an "ANMA" text file. Null without a report when the file cannot be opened, the first word is not
// "ANMA" or the version is 0; null after a report when a number is missing or unreadable or an index
// points outside the file's bones or keyframes.
std::unique_ptr<Animation> LoadAnimationFile(const std::string& path);

class AnimationInstance
{
public:
    explicit AnimationInstance(Animation* animation);
    ~AnimationInstance() = default;
    AnimationInstance(const AnimationInstance&) = delete;
    AnimationInstance& operator=(const AnimationInstance&) = delete;

    // With the sequence's own playback mode, or the given one.
    void PlaySequence(const std::string& name);
    void PlaySequence(const std::string& name, int playbackMode);
    // Restarts the current sequence from its first frame.
    void Play();
    void Update(float deltaTime);

    // Connects the shader's "ubAnimationTransforms" to the buffer and uploads the matrices.
    void BindTransforms(const ShaderHandle& shader);
    void UnbindTransforms();

    // Rewrite the buffer with one skinning matrix per bone: inverse(bind pose) x pose.
    void ApplyPose(const Animation::Pose& pose);
    void ApplyInterpolatedPose(const Animation::Pose& from, const Animation::Pose& to, float t);

    bool IsPlaying() const { return mIsPlaying; }
    uint64 GetCurrentFrame() const { return mCurrentFrame; }
    float GetCurrentTime() const { return mCurrentTime; }
    uint32 GetPlaybackMode() const { return mPlaybackMode; }
    const Animation::Sequence* GetCurrentSequence() const { return mCurrentSequence; }
    const UniformBuffer& GetTransforms() const { return mTransforms; }
    // The matrices written so far, in bone order.
    const std::vector<Matrix4>& GetSkinningMatrices() const { return mSkinning; }

private:
    void AppendSkinningMatrix(uint8 bone, const Matrix4& posed);
    void ReachEndOfSequence();

    UniformBuffer mTransforms;
    Animation* mAnimation;
    const Animation::Sequence* mCurrentSequence;
    uint32 mPlaybackMode;
    float mCurrentTime;
    uint64 mCurrentFrame;
    bool mIsPlaying;
    // What the buffer holds, kept beside it so the buffer is only touched when bound.
    std::vector<Matrix4> mSkinning;
};

} // namespace Graphics
} // namespace Galvanor
