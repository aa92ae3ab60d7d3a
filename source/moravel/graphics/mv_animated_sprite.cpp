/*
 * Builds frame lists cut from one texture and plays them by swapping the sprite's frame as time
 * passes. Sequences are added under a name first; PlayAnimation then points mCurrentSequence at an
 * entry of the sprite's own table, shows the starting frame and sets the direction, looping and
 * time per frame that OnUpdate works from. OnUpdate counts mTimeLeft down and hands the next frame
 * to SetSpriteFrame. Several checks only report and carry on, so a report does not mean that a
 * call had no effect.
 */
#include "moravel/graphics/mv_animated_sprite.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_sprite_manager.h"

namespace Moravel
{
namespace Graphics
{

using Core::Error::ReportError;

namespace
{

// Shared by all animated sprites. Each sprite copies it into mTimePerFrame when built or played,
// so a change does not alter an animation already running.
float sDefaultTimePerFrame = 1.0f / 30.0f;

const char* const kFrameIndexMessage =
    "mvExternalError: Expected frameIndex to be within range: (0 <= frameIndex < frameCount";

// Only reports: the constructors go on with an invalid texture, and AddFrame then reports again
// for each frame.
void CheckSequenceTexture(const TextureHandle& texture)
{
    if (!texture.IsValid())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected parameter texture to be a valid texture.");
    }
}

} // namespace

AnimationSequence::AnimationSequence(const TextureHandle& texture) : mTexture(texture)
{
    CheckSequenceTexture(mTexture);
}

// Keeps the order and the repeats of the list: {0, 1, 2, 1} gives four frames, with map frame 1
// shown twice per run.
AnimationSequence::AnimationSequence(const SpriteMap& spriteMap, const std::vector<size_t>& frames)
    : mTexture(spriteMap.GetTexture())
{
    CheckSequenceTexture(mTexture);
    mFrames.reserve(frames.size());
    for (const size_t index : frames)
    {
        AddFrame(spriteMap.GetSpriteFrame(index));
    }
}

// Takes consecutive map frames: startFrame 4 with frameCount 3 gives map frames 4, 5 and 6 as
// sequence indices 0, 1 and 2.
AnimationSequence::AnimationSequence(const SpriteMap& spriteMap, const size_t& startFrame,
                                     const size_t& frameCount)
    : mTexture(spriteMap.GetTexture())
{
    CheckSequenceTexture(mTexture);
    mFrames.reserve(frameCount);
    for (size_t index = startFrame; index < startFrame + frameCount; ++index)
    {
        AddFrame(spriteMap.GetSpriteFrame(index));
    }
}

// At most one report per frame, as the textures are compared only when the sequence's own is
// valid. The frame is stored either way, so sequence indices stay in step with the caller's list.
void AnimationSequence::AddFrame(const SpriteFrame& frame)
{
    if (!mTexture.IsValid())
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected texture handle to be valid before a frame is added.");
    }
    else if (frame.texture != mTexture)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalErro: Expected frame texture to be the same as the texture of sequence.");
    }
    mFrames.push_back(frame);
}

// The frame is cut from mTexture itself, so there is no mismatch to check for, only validity.
void AnimationSequence::AddFrame(const PixelSpace& frameX, const PixelSpace& frameY,
                                 const PixelSpace& frameWidth, const PixelSpace& frameHeight)
{
    if (!mTexture.IsValid())
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected texture handle to be valid before a frame is added.");
    }
    mFrames.push_back(SpriteFrame::CreateWith(mTexture, frameX, frameY, frameWidth, frameHeight));
}

const AnimationSequence& AnimationSequence::Empty()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const AnimationSequence kEmpty;
    return kEmpty;
}

const SpriteFrame& AnimationSequence::GetFrame(const size_t& frameIndex) const
{
    if (frameIndex >= mFrames.size())
    {
        ReportError(__FILE__, __LINE__, "%s", kFrameIndexMessage);
        // One object serves the failed lookups of all sequences. It is reset on each failure, so a
        // caller who needs the answer beyond the next failed lookup must copy it.
        static SpriteFrame sEmptyFrame;
        sEmptyFrame = SpriteFrame();
        sEmptyFrame.texture = mTexture;
        return sEmptyFrame;
    }
    return mFrames[frameIndex];
}

AnimatedSprite::AnimatedSprite(const SpriteFrame& frame)
    : Sprite(frame), mCurrentSequence(nullptr), mFrameIndex(0), mTimePerFrame(sDefaultTimePerFrame),
      mTimeLeft(-1.0f), mIsPlaying(false), mIsLooping(false), mIsForward(true)
{
}

AnimatedSprite::AnimatedSprite(const String& spriteSheetName, const String& spriteName)
    : AnimatedSprite(SpriteManager::GetSpriteFrame(spriteSheetName, spriteName))
{
    // The delegated constructor has finished by now, so the sequence table exists and can take
    // what is added through *this.
    SpriteManager::AddSpriteAnimations(spriteSheetName, spriteName, *this);
}

AnimatedSprite::AnimatedSprite(const String& textureFile, const PixelSpace& frameX, const PixelSpace& frameY,
                               const PixelSpace& frameWidth, const PixelSpace& frameHeight,
                               const size_t& frameCount)
    : AnimatedSprite(Sprite(textureFile, frameX, frameY, frameWidth, frameHeight).GetSpriteFrame())
{
    const SpriteFrame& frame = GetSpriteFrame();
    // A zero width or height is replaced by that of the frame the temporary Sprite ended up with,
    // so the map has a real cell size to step by.
    const SpriteMap map(frame.texture, (0 == frameWidth) ? frame.GetPixelWidth() : frameWidth,
                        (0 == frameHeight) ? frame.GetPixelHeight() : frameHeight, 0, 0, frameX, frameY);
    AddSequence("automatic", AnimationSequence(map, 0, frameCount));
    PlayAnimation("automatic", true, true, sDefaultTimePerFrame);
}

// The table must be copied before CopyAnimationState runs, because that looks the current name up
// in it.
AnimatedSprite::AnimatedSprite(const AnimatedSprite& other)
    : Sprite(other), mSequences(other.mSequences), mCurrentSequence(nullptr)
{
    CopyAnimationState(other);
}

AnimatedSprite& AnimatedSprite::operator=(const AnimatedSprite& other)
{
    if (this != &other)
    {
        Sprite::operator=(other);
        // Replacing the table can free the entry mCurrentSequence points to; CopyAnimationState
        // must follow at once to point it into the new table.
        mSequences = other.mSequences;
        CopyAnimationState(other);
    }
    return *this;
}

AnimatedSprite::~AnimatedSprite() = default;

void AnimatedSprite::CopyAnimationState(const AnimatedSprite& other)
{
    // The copy points into its own table, never into the source's.
    mCurrentSequence =
        (nullptr == other.mCurrentSequence) ? nullptr : FindSequence(other.mCurrentSequence->first);
    // Index and remaining time come along too, so a copy made in mid-animation goes on from the
    // same point as its source.
    mFrameIndex = other.mFrameIndex;
    mTimePerFrame = other.mTimePerFrame;
    mTimeLeft = other.mTimeLeft;
    mIsPlaying = other.mIsPlaying;
    mIsLooping = other.mIsLooping;
    mIsForward = other.mIsForward;
}

const AnimatedSprite::SequenceTable::value_type* AnimatedSprite::FindSequence(const String& name) const
{
    const auto found = mSequences.find(name);
    return (mSequences.end() == found) ? nullptr : &*found;
}

// None of the checks stops the insert. With a name already taken the map keeps its first sequence
// and drops the new one.
void AnimatedSprite::AddSequence(const String& name, const AnimationSequence& sequence)
{
    if (name.empty())
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected sequenceName to not be an empty string.");
    }
    if (nullptr != FindSequence(name))
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: A sequence with name \"%s\" already exists in this AnimatedSprite.",
                    name.c_str());
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Expected not to find an AnimationSequence with name \"%s\" already existing.",
            name.c_str());
    }
    // 256 frames pass and 257 are reported, but the longer sequence is still stored.
    if (sequence.GetFrameCount() > kMaximumFrameCount)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected sequence to contain no more than 256 frames of animation.");
    }

    // The current sequence is remembered by name and looked up again after the insert, so the
    // pointer does not depend on how the table stores its entries.
    const String currentName = (nullptr == mCurrentSequence) ? String() : mCurrentSequence->first;
    mSequences.insert(SequenceTable::value_type(name, sequence));
    if (nullptr != mCurrentSequence)
    {
        mCurrentSequence = FindSequence(currentName);
        if (nullptr == mCurrentSequence)
        {
            ReportError(__FILE__, __LINE__,
                        "mvInternalError: Expected to find the sequence by name to reset current.");
        }
    }
}

void AnimatedSprite::AddSequence(const String& name, const SpriteMap& spriteMap,
                                 const std::vector<size_t>& frames)
{
    // Compared with the texture of the frame shown now; on a mismatch the sequence is added all
    // the same.
    if (spriteMap.GetTexture() != GetSpriteFrame().texture)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: SpriteMap Texture is different from AnimatedSprite texture.");
    }
    AddSequence(name, AnimationSequence(spriteMap, frames));
}

void AnimatedSprite::AddSequence(const String& name, const SpriteMap& spriteMap, const size_t& startFrame,
                                 const size_t& frameCount)
{
    if (spriteMap.GetTexture() != GetSpriteFrame().texture)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: SpriteMap Texture is different from AnimatedSprite texture.");
    }
    AddSequence(name, AnimationSequence(spriteMap, startFrame, frameCount));
}

// An unknown name changes nothing, so a running animation goes on. Playing the current name again
// restarts it from its first frame.
void AnimatedSprite::PlayAnimation(const String& name, bool looping, bool forward, float timePerFrame)
{
    const SequenceTable::value_type* sequence = FindSequence(name);
    if (nullptr == sequence)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected to find an animation named %s to play.",
                    name.c_str());
        return;
    }
    // Written as a negated range so that NaN is reported too. The value is used even after a
    // report.
    if (!(timePerFrame > 0.0f && timePerFrame <= 1.0f))
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Expected timePerFrame to be within range: (0.0f < timePerFrame <= 1.0)");
    }

    mCurrentSequence = sequence;
    mIsLooping = looping;
    mIsForward = forward;
    mTimePerFrame = timePerFrame;
    const size_t frameCount = sequence->second.GetFrameCount();
    // Backward play of 8 frames starts at index 7. The test for zero keeps 0 - 1 from wrapping to
    // a huge index.
    mFrameIndex = (forward || 0 == frameCount) ? 0 : frameCount - 1;
    ShowFrame(sequence->second);
    mIsPlaying = true;
}

void AnimatedSprite::PlayAnimation(const String& name)
{
    PlayAnimation(name, false, true, sDefaultTimePerFrame);
}

// The sequence and index are kept, so GetCurrentAnimationName still answers after a stop.
void AnimatedSprite::StopAnimation()
{
    mIsPlaying = false;
    mTimeLeft = -1.0f;
}

bool AnimatedSprite::IsAnimationPlaying(const String& name) const
{
    return mIsPlaying && nullptr != mCurrentSequence && mCurrentSequence->first == name;
}

String AnimatedSprite::GetCurrentAnimationName() const
{
    return (nullptr == mCurrentSequence) ? String() : mCurrentSequence->first;
}

void AnimatedSprite::SetDefaultFrameRate(int framesPerSecond)
{
    if (framesPerSecond <= 0)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected framesPerSecond to be at least 1.");
        return;
    }
    // A rate of 1 gives 1.0, the top of the range PlayAnimation accepts; higher rates give less,
    // so a default set here never triggers its range report.
    sDefaultTimePerFrame = 1.0f / static_cast<float>(framesPerSecond);
}

float AnimatedSprite::GetDefaultTimePerFrame()
{
    return sDefaultTimePerFrame;
}

void AnimatedSprite::ShowFrame(const AnimationSequence& sequence)
{
    // An empty sequence keeps the frame already shown.
    if (mFrameIndex >= sequence.GetFrameCount())
    {
        ReportError(__FILE__, __LINE__, "%s", kFrameIndexMessage);
        return;
    }
    SetSpriteFrame(sequence.GetFrame(mFrameIndex));
}

void AnimatedSprite::OnUpdate(float deltaTime)
{
    // The base update runs whether or not an animation is playing.
    Sprite::OnUpdate(deltaTime);
    if (!mIsPlaying)
    {
        return;
    }
    if (nullptr == mCurrentSequence)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected mCurrentSequence to be a valid sequence when playing.");
        return;
    }
    mTimeLeft -= deltaTime;
    // A step is due only once the time left falls below zero; at exactly zero the frame stays for
    // another update.
    if (mTimeLeft >= 0.0f)
    {
        return;
    }

    const AnimationSequence& sequence = mCurrentSequence->second;
    const size_t frameCount = sequence.GetFrameCount();
    if (mIsForward)
    {
        // Adding to the index rather than subtracting from frameCount keeps an empty sequence from
        // wrapping around.
        if (mFrameIndex + 1 < frameCount)
        {
            ++mFrameIndex;
        }
        else if (mIsLooping)
        {
            mFrameIndex = 0;
        }
        else
        {
            // Reached only after the last frame has had its own time: with 3 frames, the step
            // after index 2 ends play and leaves index 2 showing.
            mIsPlaying = false;
        }
    }
    else
    {
        if (mFrameIndex > 0)
        {
            --mFrameIndex;
        }
        else if (mIsLooping)
        {
            mFrameIndex = (0 == frameCount) ? 0 : frameCount - 1;
        }
        else
        {
            mIsPlaying = false;
        }
    }

    // An empty sequence ends up here with index 0, and the sprite keeps the frame it had.
    if (mFrameIndex >= frameCount)
    {
        ReportError(__FILE__, __LINE__, "%s", kFrameIndexMessage);
        return;
    }
    SetSpriteFrame(sequence.GetFrame(mFrameIndex));
    // The full time is set again and any overshoot is dropped: at 0.1 per frame, an update of 0.25
    // moves one frame and leaves 0.1 to wait.
    mTimeLeft = mTimePerFrame;
}

} // namespace Graphics
} // namespace Moravel
