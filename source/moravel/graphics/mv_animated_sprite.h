#pragma once

// An AnimationSequence is the list of frames, all cut from one texture, that one animation
// shows. An AnimatedSprite is a Sprite that keeps named sequences and steps through the one
// playing as time passes: forward or backward, once or looping, at most one frame per update.

#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_sprite_map.h"

#include <cstddef>
#include <map>
#include <vector>

namespace Moravel
{
namespace Graphics
{

class AnimationSequence
{
public:
    explicit AnimationSequence(const TextureHandle& texture);
    AnimationSequence(const SpriteMap& spriteMap, const std::vector<size_t>& frames);
    AnimationSequence(const SpriteMap& spriteMap, const size_t& startFrame, const size_t& frameCount);

    // Appended even after a report.
    void AddFrame(const SpriteFrame& frame);
    void AddFrame(const PixelSpace& frameX, const PixelSpace& frameY, const PixelSpace& frameWidth,
                  const PixelSpace& frameHeight);

    size_t GetFrameCount() const { return mFrames.size(); }
    // An index out of range is reported and answered with an empty frame on the sequence's texture.
    const SpriteFrame& GetFrame(const size_t& frameIndex) const;
    const TextureHandle& GetTexture() const { return mTexture; }

    // A shared sequence without frames on the invalid texture: the answer of lookups that failed.
    static const AnimationSequence& Empty();

private:
    AnimationSequence() = default;

    TextureHandle mTexture;
    std::vector<SpriteFrame> mFrames;
};

class AnimatedSprite : public Sprite
{
public:
    // Sequences may hold at most this many frames without a report.
    static const size_t kMaximumFrameCount = 256;

    explicit AnimatedSprite(const SpriteFrame& frame);
    // The sprite of that sheet with every animation the sheet lists for it.
    AnimatedSprite(const String& spriteSheetName, const String& spriteName);
    // Plays the sequence "automatic" of frameCount frames of frameWidth x frameHeight laid out
    // in rows from (frameX, frameY), looping forward.
    AnimatedSprite(const String& textureFile, const PixelSpace& frameX, const PixelSpace& frameY,
                   const PixelSpace& frameWidth, const PixelSpace& frameHeight, const size_t& frameCount);
    AnimatedSprite(const AnimatedSprite& other);
    AnimatedSprite& operator=(const AnimatedSprite& other);
    ~AnimatedSprite() override;

    void AddSequence(const String& name, const AnimationSequence& sequence);
    void AddSequence(const String& name, const SpriteMap& spriteMap, const std::vector<size_t>& frames);
    void AddSequence(const String& name, const SpriteMap& spriteMap, const size_t& startFrame,
                     const size_t& frameCount);

    void PlayAnimation(const String& name, bool looping, bool forward, float timePerFrame);
    // Once, forward, at the default time per frame.
    void PlayAnimation(const String& name);
    // The frame shown stays.
    void StopAnimation();

    bool IsAnimationPlaying() const { return mIsPlaying; }
    bool IsAnimationPlaying(const String& name) const;
    String GetCurrentAnimationName() const;
    size_t GetCurrentFrameIndex() const { return mFrameIndex; }

    // Later sprites and PlayAnimation(name) calls take 1 / framesPerSecond seconds per frame.
    static void SetDefaultFrameRate(int framesPerSecond);
    static float GetDefaultTimePerFrame();

    void OnUpdate(float deltaTime) override;

private:
    using SequenceTable = std::map<String, AnimationSequence>;

    // The entry of this sprite's own table with that name, or none.
    const SequenceTable::value_type* FindSequence(const String& name) const;
    void ShowFrame(const AnimationSequence& sequence);
    void CopyAnimationState(const AnimatedSprite& other);

    SequenceTable mSequences;
    const SequenceTable::value_type* mCurrentSequence;
    Core::uint64 mFrameIndex;
    float mTimePerFrame;
    float mTimeLeft;
    bool mIsPlaying;
    bool mIsLooping;
    bool mIsForward;
};

} // namespace Graphics
} // namespace Moravel
