/*
 * Holds bone hierarchies and keyframed poses, and plays named frame ranges of them into skinning
 * matrices for a shader. CreateAnimationFromBones checks the raw arrays and fills the skeleton
 * from keyframe 0 and the poses from all keyframes. An AnimationInstance then picks a sequence
 * with PlaySequence, moves on with Update, and rebuilds its matrices for the exact or blended
 * pose. BindTransforms uploads whatever the last pose left, so Update comes before it in a frame.
 * The animation is shared data that an instance refers to, while time, frame and matrices belong
 * to the instance.
 */
#include "gvn/graphics/gvn_animation.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/math/mv_casts.h"
#include "moravel/math/mv_quaternion.h"

#include <algorithm>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::LogInternal;
using Moravel::Core::Error::ReportError;

const Matrix4 kIdentity = Matrix4::Identity();

// A rigid inverse holds for rotation plus translation only, so bone transforms must not carry
// scale or the result would not undo them.
Matrix4 RigidInverse(const Matrix4& matrix)
{
    Matrix4 inverse;
    Moravel::Math::ComputeRigidInverse(&inverse, &matrix);
    return inverse;
}

// Order matters: the left transform applies first. Local times parent gives an absolute transform,
// and inverse bind times posed gives a skinning matrix.
Matrix4 BoneProduct(const Matrix4& left, const Matrix4& right)
{
    Matrix4 product;
    Moravel::Math::MultiplyMatrices(&product, &left, &right);
    return product;
}

// The rotation of the blend of two quaternions and the straight blend of two translations; no scale.
Matrix4 Interpolate(const Matrix4& from, const Matrix4& to, float t)
{
    using Moravel::Math::Quaternion;
    // Rotations go through quaternions because blending matrix elements directly would not give a
    // pure rotation in between.
    const Quaternion rotation =
        Quaternion::Slerp(Quaternion::FromMatrix(from), Quaternion::FromMatrix(to), t);
    Matrix4 result = rotation.ToMatrix();
    // Elements 12 to 14 hold the translation. Going from 2 to 6 at t = 0.25 gives 2 + 4 * 0.25 =
    // 3.
    for (int element = 12; element < 15; ++element)
    {
        result.m[element] = from.m[element] + (to.m[element] - from.m[element]) * t;
    }
    return result;
}

} // namespace

// Bones must be added parent first, since the local transform is worked out from the parent's
// stored absolute one. A parent index that is not smaller than the new bone's own makes the bone a
// root.
void Skeleton::AddBone(const std::string& name, const Matrix4& absoluteTransform, const uint8& parent)
{
    const uint8 index = static_cast<uint8>(mBones.size());
    mAbsoluteTransforms.push_back(absoluteTransform);
    Bone bone;
    bone.name = name;
    bone.parent = parent;
    // Dividing out the parent means that local times parent gives the absolute transform again.
    // With plain offsets, a parent at 2 and a child at 5 give a local offset of 3.
    bone.localTransform = (parent < index)
                              ? BoneProduct(absoluteTransform, RigidInverse(mAbsoluteTransforms[parent]))
                              : absoluteTransform;
    if (kNoBone != parent && parent < index)
    {
        mBones[parent].children.insert(index);
    }
    mBones.push_back(bone);
}

uint8 Skeleton::GetBoneCount() const
{
    return Moravel::Core::RangedCast<uint8>(mBones.size());
}

// The first match wins if names repeat, and 0xFF means that no bone has the name.
uint8 Skeleton::FindBoneIndex(const std::string& name) const
{
    for (size_t index = 0; index < mBones.size(); ++index)
    {
        if (name == mBones[index].name)
        {
            return static_cast<uint8>(index);
        }
    }
    return 0xFF;
}

const Matrix4& Skeleton::GetBoneTransform(uint8 index) const
{
    return (index < mAbsoluteTransforms.size()) ? mAbsoluteTransforms[index] : kIdentity;
}

const Matrix4& Skeleton::GetBoneLocalTransform(uint8 index) const
{
    return (index < mBones.size()) ? mBones[index].localTransform : kIdentity;
}

// The children keep their local transforms and so move along with this bone.
void Skeleton::SetBoneTransform(uint8 index, const Matrix4& absolute)
{
    if (index >= mBones.size())
    {
        return;
    }
    const uint8 parent = mBones[index].parent;
    mAbsoluteTransforms[index] = absolute;
    // The local transform has to be derived anew, because UpdateBoneTransform rebuilds the
    // absolute one from it and would otherwise bring back the old placement.
    mBones[index].localTransform = (parent < mBones.size())
                                       ? BoneProduct(absolute, RigidInverse(mAbsoluteTransforms[parent]))
                                       : absolute;
    UpdateBoneTransform(index);
}

void Skeleton::SetBoneLocalTransform(uint8 index, const Matrix4& local)
{
    if (index >= mBones.size())
    {
        return;
    }
    mBones[index].localTransform = local;
    UpdateBoneTransform(index);
}

// Recomputes this bone and then its descendants, taking the parent's absolute transform as already
// up to date. Call it on the topmost bone that changed.
void Skeleton::UpdateBoneTransform(uint8 index)
{
    if (index >= mBones.size())
    {
        return;
    }
    const Bone& bone = mBones[index];
    // A root's parent index lies outside the bone list, so identity stands in and its local
    // transform becomes its absolute one.
    const Matrix4& parentTransform =
        (bone.parent < mBones.size()) ? mAbsoluteTransforms[bone.parent] : kIdentity;
    mAbsoluteTransforms[index] = BoneProduct(bone.localTransform, parentTransform);
    // Parents come before their children, so the recursion always moves forward and ends.
    for (uint8 child : bone.children)
    {
        if (child > index)
        {
            UpdateBoneTransform(child);
        }
    }
}

const Animation::Pose& Animation::GetPose(uint64 frameIndex) const
{
    if (frameIndex >= mFrames.size())
    {
        ReportError(__FILE__, __LINE__, "gvnError: Invalid frameIndex for pose retrieval.");
        // A bad index still yields a usable pose, so callers can take the reference without a
        // check.
        return GetBindPose();
    }
    return mFrames[frameIndex];
}

uint64 Animation::GetSequenceFrameCount(const std::string& name) const
{
    const Sequence* sequence = FindSequence(name);
    if (nullptr == sequence)
    {
        ReportError(__FILE__, __LINE__, "mvError: Expected to find the sequence named \"%s\".", name.c_str());
        return 1;
    }
    // Both ends are included: frames 10 to 14 make 14 - 10 + 1 = 5. An unknown name is reported
    // and counts as 1 frame.
    return sequence->lastFrame - sequence->firstFrame + 1;
}

// The pointer leads into this animation's own storage. AnimationInstance keeps it as its current
// sequence, so the animation must outlive that use.
const Animation::Sequence* Animation::FindSequence(const std::string& name) const
{
    const auto found = mSequences.find(name);
    return (mSequences.end() == found) ? nullptr : &found->second;
}

void Animation::AddSequence(const Sequence& sequence)
{
    // Because emplace does not overwrite, a second sequence with an existing name is dropped and
    // the first one stays.
    mSequences.emplace(sequence.name, sequence);
}

std::unique_ptr<Animation> CreateAnimationFromBones(const std::vector<float>* keyframes,
                                                    const std::vector<std::string>* boneNames,
                                                    const std::vector<uint8>* boneParents,
                                                    const std::vector<Matrix4>& boneTransforms)
{
    // The chain tests the pointers before the later branches dereference them, and only the first
    // problem found is reported.
    const char* problem = nullptr;
    if (nullptr == keyframes)
    {
        problem = "gvnError: Expected keyframes parameter to be valid.";
    }
    else if (nullptr == boneNames)
    {
        problem = "gvnError: Expected boneNames parameter to be valid.";
    }
    else if (nullptr == boneParents)
    {
        problem = "gvnError: Expected boneParents parameter to be valid.";
    }
    else if (boneNames->size() > kMaximumBoneCount)
    {
        problem = "gvnError: Expected total number of bones to be less than 255.";
    }
    else if (boneNames->size() != boneParents->size())
    {
        problem = "gvnError: Expected boneNames and boneParents to have identical sizes. 1 to 1 matching.";
    }
    else if (boneTransforms.size() < boneNames->size() * keyframes->size())
    {
        // There must be one matrix per bone and keyframe, so 20 bones over 30 keyframes need at
        // least 600. Extra ones are ignored.
        problem = "gvnError: Expected to have enough bone transform for all bones & frames.";
    }
    else if (keyframes->empty() && !boneNames->empty())
    {
        // Keyframe 0 is the bind pose; without it the bones have no transform at all.
        problem = "gvnError: Expected at least one keyframe to hold the bind pose of the bones.";
    }
    if (nullptr != problem)
    {
        ReportError(__FILE__, __LINE__, "%s", problem);
        return nullptr;
    }
    const size_t boneCount = boneNames->size();
    for (size_t bone = 0; bone < boneCount; ++bone)
    {
        const uint8 parent = (*boneParents)[bone];
        // Bone 0 can therefore only be a root, and each other parent is already in the skeleton
        // when AddBone needs its transform.
        if (kNoBone != parent && parent >= bone)
        {
            ReportError(__FILE__, __LINE__,
                        "gvnError: Expected the parent of bone %u to be an earlier bone or 255, not %u.",
                        static_cast<unsigned>(bone), static_cast<unsigned>(parent));
            return nullptr;
        }
    }

    std::unique_ptr<Animation> animation(new Animation());
    animation->mKeyframeTimes = *keyframes;
    animation->mFrames.assign(keyframes->size(), Animation::Pose(boneCount, kIdentity));
    for (size_t bone = 0; bone < boneCount; ++bone)
    {
        // The first boneCount matrices belong to keyframe 0, so indexing by bone alone picks the
        // bind pose.
        animation->mSkeleton.AddBone((*boneNames)[bone], boneTransforms[bone], (*boneParents)[bone]);
        for (size_t frame = 0; frame < keyframes->size(); ++frame)
        {
            // Matrices are stored keyframe by keyframe. With 3 bones, bone 1 of frame 2 is at 2 *
            // 3 + 1 = 7.
            animation->mFrames[frame][bone] = boneTransforms[frame * boneCount + bone];
        }
    }
    return animation;
}

// The animation must not be null, as its bind pose is read right here. The instance starts unposed
// and not playing.
AnimationInstance::AnimationInstance(Animation* animation)
    : mAnimation(animation), mCurrentSequence(nullptr), mPlaybackMode(0), mCurrentTime(0.0f),
      mCurrentFrame(0), mIsPlaying(false)
{
    ApplyPose(mAnimation->GetBindPose());
}

void AnimationInstance::PlaySequence(const std::string& name)
{
    const Animation::Sequence* sequence = mAnimation->FindSequence(name);
    // An unknown name gets mode 0 only to reach the other overload, which reports it and leaves
    // the current playback untouched.
    PlaySequence(name, (nullptr == sequence) ? 0 : sequence->playbackMode);
}

void AnimationInstance::PlaySequence(const std::string& name, int playbackMode)
{
    const Animation::Sequence* sequence = mAnimation->FindSequence(name);
    if (nullptr == sequence)
    {
        ReportError(__FILE__, __LINE__,
                    "mvError: Expected to find the sequence named \"%s\" to reset current.", name.c_str());
        return;
    }
    mCurrentSequence = sequence;
    mPlaybackMode = static_cast<uint32>(playbackMode);
    Play();
}

// Restarts the current sequence from its first frame, even in the middle of playback, and does
// nothing if none was ever chosen.
void AnimationInstance::Play()
{
    if (nullptr == mCurrentSequence)
    {
        return;
    }
    if (Animation::kPlayBackward == mPlaybackMode)
    {
        ReportError(__FILE__, __LINE__, "mvError: Backward playback is not yet implemented.");
    }
    const uint64 first = mCurrentSequence->firstFrame;
    mIsPlaying = true;
    mCurrentFrame = first;
    // Time runs on the animation's own keyframe clock, so a sequence whose first keyframe is at
    // 2.0 starts at 2.0, not at zero.
    mCurrentTime = (first < mAnimation->GetKeyframeCount()) ? mAnimation->GetKeyframeTime(first) : 0.0f;
    ApplyPose(mAnimation->GetPose(first));
}

void AnimationInstance::Update(float deltaTime)
{
    if (!mIsPlaying || nullptr == mCurrentSequence)
    {
        return;
    }
    const uint64 last = mCurrentSequence->lastFrame;
    // Once last is known to be a valid keyframe, mCurrentFrame + 1 is valid too wherever the
    // current frame is below last, which the reads further down rely on.
    if (mCurrentFrame > last || last >= mAnimation->GetKeyframeCount())
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: CurrentFrame is out-of-range of the sequence.");
        return;
    }
    // A sequence of a single frame is at its end from the start, so its first update lands here.
    if (mCurrentFrame == last)
    {
        ReachEndOfSequence();
        return;
    }
    mCurrentTime += deltaTime;
    // One keyframe at most per update, however long the frame was.
    if (mCurrentTime > mAnimation->GetKeyframeTime(mCurrentFrame + 1))
    {
        ++mCurrentFrame;
        if (mCurrentFrame == last)
        {
            ReachEndOfSequence();
            return;
        }
    }
    // With keyframes at 1.0 and 1.5 and the time at 1.2, the fraction is 0.2 / 0.5 = 0.4. After a
    // long frame the time can lie beyond the next keyframe, and the clamp then holds the pose
    // there instead of overshooting.
    const float start = mAnimation->GetKeyframeTime(mCurrentFrame);
    const float interval = mAnimation->GetKeyframeTime(mCurrentFrame + 1) - start;
    // Two keyframes at one time show the later one rather than dividing by zero.
    const float fraction =
        (interval > 0.0f) ? std::clamp((mCurrentTime - start) / interval, 0.0f, 1.0f) : 1.0f;
    ApplyInterpolatedPose(mAnimation->GetPose(mCurrentFrame), mAnimation->GetPose(mCurrentFrame + 1),
                          fraction);
}

void AnimationInstance::ReachEndOfSequence()
{
    const uint64 last = mCurrentSequence->lastFrame;
    // Time is pinned to the last keyframe, so any overshoot is dropped and not carried into the
    // next loop.
    mCurrentTime = mAnimation->GetKeyframeTime(last);
    ApplyPose(mAnimation->GetPose(last));
    LogInternal(4, "Animation reached end of the sequence.");
    if (Animation::kLoop == mPlaybackMode)
    {
        LogInternal(3, "Animation restarting the sequence to keep looping.");
        // Play applies the first pose at once, so a looping sequence leaves this update showing
        // its first frame and not its last.
        Play();
        return;
    }
    LogInternal(4, "Animation stopped playing.");
    // The last pose stays in the matrices and the sequence stays selected, so a later Play runs it
    // again.
    mIsPlaying = false;
}

void AnimationInstance::BindTransforms(const ShaderHandle& shader)
{
    // Clearing first keeps the matrices of the previous bind from piling up; the new ones go in by
    // bone index.
    mTransforms.Clear();
    for (const Matrix4& matrix : mSkinning)
    {
        mTransforms.AddMatrix(matrix);
    }
    mTransforms.Bind(shader, "ubAnimationTransforms");
}

void AnimationInstance::UnbindTransforms()
{
    mTransforms.Unbind();
}

void AnimationInstance::AppendSkinningMatrix(uint8 bone, const Matrix4& posed)
{
    // The inverse takes a vertex from its bind placement into the bone's space, and the posed
    // matrix puts it where the bone is now. A bone bound at 5 and posed at 7 moves its vertices by
    // 2. The reference is the skeleton's current absolute transform, so editing the skeleton also
    // changes the skinning.
    mSkinning.push_back(BoneProduct(RigidInverse(mAnimation->GetSkeleton().GetBoneTransform(bone)), posed));
}

void AnimationInstance::ApplyPose(const Animation::Pose& pose)
{
    mSkinning.clear();
    const size_t count =
        std::min<size_t>(mAnimation->GetSkeleton().GetAbsoluteTransforms().size(), pose.size());
    for (size_t bone = 0; bone < count; ++bone)
    {
        AppendSkinningMatrix(static_cast<uint8>(bone), pose[bone]);
    }
}

// Works like ApplyPose but blends each bone first. The count is the smallest of the three sizes,
// so none of the arrays is read past its end.
void AnimationInstance::ApplyInterpolatedPose(const Animation::Pose& from, const Animation::Pose& to, float t)
{
    mSkinning.clear();
    const size_t count =
        std::min({mAnimation->GetSkeleton().GetAbsoluteTransforms().size(), from.size(), to.size()});
    for (size_t bone = 0; bone < count; ++bone)
    {
        AppendSkinningMatrix(static_cast<uint8>(bone), Interpolate(from[bone], to[bone], t));
    }
}

} // namespace Graphics
} // namespace Galvanor
