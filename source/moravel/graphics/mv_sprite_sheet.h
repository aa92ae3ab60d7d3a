#pragma once

// Named frames ("sprites") of one texture, named animations of the sheet as a whole and named
// animations that belong to a single sprite. Sheets are values: the sprite manager keeps copies.

#include "moravel/graphics/mv_animated_sprite.h"
#include "moravel/graphics/mv_sprite.h"

#include <map>
#include <vector>

namespace Moravel
{
namespace Graphics
{

class SpriteSheet
{
public:
    using AnimationTable = std::map<String, AnimationSequence>;

    explicit SpriteSheet(const TextureHandle& texture, const String& name = String());

    void SetTexture(const TextureHandle& texture) { mTexture = texture; }
    TextureHandle GetTexture() const { return mTexture; }
    const String& GetName() const { return mName; }

    // A repeated name is reported and replaces the earlier frame.
    void AddSprite(const String& name, const SpriteFrame& frame);
    // An unknown name is reported and answered with an empty frame on the invalid texture.
    const SpriteFrame& GetSpriteFrame(const String& name) const;
    bool HasSprite(const String& name) const { return mSprites.count(name) > 0; }

    // An empty spriteName adds to the sheet's own animations. A repeated name is reported and the
    // first sequence stays.
    void AddAnimation(const String& spriteName, const String& animationName,
                      const AnimationSequence& sequence);
    // Copies the named sheet animations into the sprite; false (after one report naming every
    // missing animation) unless all were found.
    bool AddAnimationsToSprite(const String& spriteName, const std::vector<String>& animationNames);

    const AnimationSequence& GetAnimation(const String& animationName) const;
    const AnimationSequence& GetSpriteAnimation(const String& spriteName, const String& animationName) const;
    // The sprite's own animations; a shared empty table when it has none.
    const AnimationTable& GetSpriteAnimations(const String& spriteName) const;

private:
    std::map<String, SpriteFrame> mSprites;
    AnimationTable mAnimations;
    std::map<String, AnimationTable> mSpriteAnimations;
    String mName;
    TextureHandle mTexture;
};

} // namespace Graphics
} // namespace Moravel
