#pragma once

// Properties every input must keep when it goes through the "ANMA" animation reader, shared by its fuzz
// target and the regression test that replays the committed inputs. The check returns an empty text when
// they hold, else what went wrong. Reports made on the way return to the reader, as they do in the game
// before its error handler is registered, so the reader's paths after a report are run too.

#include "gvn/graphics/gvn_animation.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace VantorraTest
{

// The words of the text that could name a sequence: every sequence the file declares is among them.
inline std::vector<std::string> AnimationWords(const std::string& text)
{
    std::vector<std::string> words;
    std::istringstream stream(text);
    std::string word;
    while (words.size() < 64 && stream >> word)
    {
        words.push_back(word);
    }
    return words;
}

// What a loaded animation holds fits together: bones within the 8-bit range with earlier parents, one pose
// of every bone per keyframe, and sequences inside the keyframes.
inline std::string CheckLoadedAnimation(const Galvanor::Graphics::Animation& animation,
                                        const std::vector<std::string>& words)
{
    using namespace Galvanor::Graphics;
    const std::size_t bones = animation.GetSkeleton().GetAbsoluteTransforms().size();
    if (bones > kMaximumBoneCount)
    {
        return "an animation was read with more bones than an 8-bit index can name";
    }
    for (std::size_t bone = 0; bone < bones; ++bone)
    {
        const uint8 parent = animation.GetBone(static_cast<uint8>(bone)).parent;
        if (kNoBone != parent && parent >= bone)
        {
            return "an animation was read with a bone whose parent is not an earlier bone";
        }
    }
    if (bones > 0 && 0 == animation.GetKeyframeCount())
    {
        return "an animation was read with bones but no keyframe for their bind pose";
    }
    for (uint64 frame = 0; frame < animation.GetKeyframeCount(); ++frame)
    {
        if (animation.GetPose(frame).size() != bones)
        {
            return "an animation was read with a pose that does not hold every bone";
        }
    }
    for (const std::string& word : words)
    {
        const Animation::Sequence* sequence = animation.FindSequence(word);
        if (nullptr != sequence &&
            (sequence->firstFrame > sequence->lastFrame || sequence->lastFrame >= animation.GetKeyframeCount()))
        {
            return "an animation was read with a sequence outside its keyframes";
        }
    }
    return std::string();
}

// Plays every sequence of a loaded animation, in its own mode and looping, through uneven frame times:
// every update leaves one skinning matrix per bone.
inline std::string PlayLoadedAnimation(Galvanor::Graphics::Animation& animation,
                                       const std::vector<std::string>& words)
{
    using namespace Galvanor::Graphics;
    const std::size_t bones = animation.GetSkeleton().GetAbsoluteTransforms().size();
    AnimationInstance instance(&animation);
    static const float kFrameTimes[] = {0.0f, 0.016f, 0.5f, 1e-7f, 3.0f, 0.016f};
    for (const std::string& word : words)
    {
        if (nullptr == animation.FindSequence(word))
        {
            continue;
        }
        for (const bool looping : {false, true})
        {
            if (looping)
            {
                instance.PlaySequence(word, Animation::kLoop);
            }
            else
            {
                instance.PlaySequence(word);
            }
            for (const float frameTime : kFrameTimes)
            {
                instance.Update(frameTime);
                if (instance.GetSkinningMatrices().size() != bones)
                {
                    return "a playing animation did not leave one skinning matrix per bone";
                }
            }
        }
    }
    return std::string();
}

// The bytes are written as an animation file at the path given and read back: a refused file gives no
// animation, an accepted one fits together and plays.
inline std::string CheckAnimationReader(const std::uint8_t* data, std::size_t size, const std::string& path)
{
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!file)
        {
            return "the animation file could not be written for the test";
        }
    }
    const std::unique_ptr<Galvanor::Graphics::Animation> animation =
        Galvanor::Graphics::LoadAnimationFile(path);
    if (nullptr == animation)
    {
        return std::string();
    }
    const std::vector<std::string> words =
        AnimationWords(std::string(reinterpret_cast<const char*>(data), size));
    const std::string broken = CheckLoadedAnimation(*animation, words);
    return broken.empty() ? PlayLoadedAnimation(*animation, words) : broken;
}

} // namespace VantorraTest
