/*
 * Stores frames and animation sequences by name and answers lookups by reference. The add methods
 * report a conflict and carry on, while a failed lookup hands back a shared empty object instead
 * of null, so callers get something they can read. Animations live in two places, one table for
 * the sheet and one table per sprite; AddAnimationsToSprite copies from the first into the second
 * through AddAnimation.
 */
#include "moravel/graphics/mv_sprite_sheet.h"

#include "moravel/core/mv_error_report.h"

namespace Moravel
{
namespace Graphics
{

using Core::Error::ReportError;

namespace
{

// Lives as long as the program, so GetSpriteAnimations can return a reference to it for a sprite
// without a table.
const SpriteSheet::AnimationTable kNoAnimations;

const AnimationSequence& EmptySequence()
{
    return AnimationSequence::Empty();
}

} // namespace

SpriteSheet::SpriteSheet(const TextureHandle& texture, const String& name) : mName(name), mTexture(texture) {}

// None of the three checks returns early: after a report the frame is still stored under its name.
void SpriteSheet::AddSprite(const String& name, const SpriteFrame& frame)
{
    if (mSprites.count(name) > 0)
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Attempting to add sprite frame %s which already exists on sprite sheet.",
            name.c_str());
    }
    if (!mTexture.IsValid())
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Cannot add sprite %s without setting a texture first.", name.c_str());
    }
    // Compared with the sheet's texture at this moment; a later SetTexture does not look at the
    // frames already stored.
    if (frame.texture != mTexture)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Cannot add sprite %s with different texture than sheet.", name.c_str());
    }
    // Assignment overwrites an existing entry, unlike the insert used for animations, which keeps
    // the first one.
    mSprites[name] = frame;
}

const SpriteFrame& SpriteSheet::GetSpriteFrame(const String& name) const
{
    const auto found = mSprites.find(name);
    if (mSprites.end() == found)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Sprite with name %s does not exist on sprite sheet.", name.c_str());
        // Static because the method returns a reference, which must stay valid after the call.
        static const SpriteFrame kEmptyFrame;
        return kEmptyFrame;
    }
    return found->second;
}

void SpriteSheet::AddAnimation(const String& spriteName, const String& animationName,
                               const AnimationSequence& sequence)
{
    if (spriteName.empty())
    {
        if (mAnimations.count(animationName) > 0)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Attempting to add animation \"%s\" which already exists on "
                        "SpriteSheet: \"%s\".",
                        animationName.c_str(), mName.c_str());
        }
        // insert leaves an existing entry untouched, so after the report above the earlier
        // sequence remains.
        mAnimations.insert(AnimationTable::value_type(animationName, sequence));
        return;
    }

    // Creates the sprite's table on first use. The name is not looked up in mSprites, so
    // animations may be added before the frame of that name.
    AnimationTable& spriteAnimations = mSpriteAnimations[spriteName];
    if (spriteAnimations.count(animationName) > 0)
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Attempting to add animation \"%s\" which already exists in sprite \"%s\" on "
            "SpriteSheet: \"%s\".",
            animationName.c_str(), spriteName.c_str(), mName.c_str());
    }
    spriteAnimations.insert(AnimationTable::value_type(animationName, sequence));
}

// Works name by name and keeps what it found even when others are missing. For "walk", "run" and
// "jump" with no "jump" on the sheet, two are copied, found is 2 against 3 names, and the result
// is false. An empty list gives true without a report.
bool SpriteSheet::AddAnimationsToSprite(const String& spriteName, const std::vector<String>& animationNames)
{
    size_t found = 0;
    String missing;
    for (const String& name : animationNames)
    {
        const auto animation = mAnimations.find(name);
        if (mAnimations.end() != animation)
        {
            AddAnimation(spriteName, name, animation->second);
            ++found;
            continue;
        }
        if (!missing.empty())
        {
            missing += " ";
        }
        missing += "\"" + name + "\"";
    }
    // Reported after the loop so that one message can carry the whole list of missing names.
    if (found != animationNames.size())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Could not add animations to sprite with name \"%s\" because the animation(s) "
            "with name(s): %s do not exist on SpriteSheet: \"%s\"",
            spriteName.c_str(), missing.c_str(), mName.c_str());
    }
    return found == animationNames.size();
}

const AnimationSequence& SpriteSheet::GetAnimation(const String& animationName) const
{
    const auto found = mAnimations.find(animationName);
    if (mAnimations.end() == found)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Animation with name \"%s\" does not exist in SpriteSheet: \"%s\".",
                    animationName.c_str(), mName.c_str());
        return EmptySequence();
    }
    return found->second;
}

// Looks up in two steps so that the report can tell an unknown sprite from a known sprite that
// lacks this animation. A sprite counts as known here once AddAnimation has made a table for it.
const AnimationSequence& SpriteSheet::GetSpriteAnimation(const String& spriteName,
                                                         const String& animationName) const
{
    const auto sprite = mSpriteAnimations.find(spriteName);
    if (mSpriteAnimations.end() == sprite)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Sprite with name \"%s\" does not exist in SpriteSheet: \"%s\"",
                    spriteName.c_str(), mName.c_str());
        return EmptySequence();
    }
    const auto found = sprite->second.find(animationName);
    if (sprite->second.end() == found)
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Animation with name \"%s\" does not exist on the sprite with name: \"%s\" in "
            "SpriteSheet: \"%s\".",
            animationName.c_str(), spriteName.c_str(), mName.c_str());
        return EmptySequence();
    }
    return found->second;
}

// Having no animations is a normal answer here and is not reported, unlike in GetSpriteAnimation.
const SpriteSheet::AnimationTable& SpriteSheet::GetSpriteAnimations(const String& spriteName) const
{
    const auto found = mSpriteAnimations.find(spriteName);
    // Both branches are const tables of the same type, so the expression yields a reference to one
    // of them and not a temporary copy.
    return (mSpriteAnimations.end() == found) ? kNoAnimations : found->second;
}

} // namespace Graphics
} // namespace Moravel
