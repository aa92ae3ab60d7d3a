#pragma once

// The process-wide registry of sprite sheets by name, and the reader of the framework's own
// sprite-sheet files (JSON, version 2): a texture, named grids of frames on it (sprite maps),
// named frames (sprites) and animations of the sheet or of single sprites. Main thread only;
// sheets live until the process ends.

#include "moravel/graphics/mv_animated_sprite.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_sprite_map.h"
#include "moravel/graphics/mv_sprite_sheet.h"

#include <map>
#include <vector>

namespace Moravel
{
namespace Core
{
class DynamicStructure;
} // namespace Core

namespace Graphics
{

// What every step of reading one sheet file needs.
struct SpriteSheetLoadContext
{
    String filePath;
    String sheetName;
    Core::uint16 version = 0;
    TextureHandle texture;
    // Defaults of mapped animations: the sheet's, or while a sprite's animations are read, the sprite's
    // rectangle.
    Core::uint16 defaultX = 0;
    Core::uint16 defaultY = 0;
    Core::uint16 defaultWidth = 0;
    Core::uint16 defaultHeight = 0;
    std::map<String, SpriteMap> spriteMaps;
};

class SpriteManager
{
public:
    // False when the file's structure is unusable or the name is taken.
    static bool LoadSpriteSheet(const String& sheetName, const String& filePath);
    // Stores a copy; a name already registered is reported and keeps its first sheet.
    static bool AddSpriteSheet(const String& name, const SpriteSheet& sheet);

    // Lookups report an unknown sheet and then answer with an empty frame on the invalid texture.
    static SpriteFrame GetSpriteFrame(const String& sheetName, const String& spriteName);
    static Sprite GetSprite(const String& sheetName, const String& spriteName);
    static AnimatedSprite GetAnimatedSprite(const String& sheetName, const String& spriteName);
    // Adds every animation of the sprite to the animated sprite, in name order.
    static void AddSpriteAnimations(const String& sheetName, const String& spriteName,
                                    AnimatedSprite& sprite);
    static void AddSpriteAnimations(const SpriteSheet& sheet, const String& spriteName,
                                    AnimatedSprite& sprite);
    static TextureHandle GetSpriteSheetTexture(const String& sheetName);
    // Whether a sheet of the name is registered; reports nothing.
    static bool HasSpriteSheet(const String& sheetName);

private:
    using Value = Core::DynamicStructure;

    // The registered sheet, or none after the unknown-name report.
    static const SpriteSheet* FindSheet(const String& sheetName);

    static bool ParseSpriteMaps(SpriteSheetLoadContext& context, const Value& spriteMaps);
    static bool ParseSprite(SpriteSheetLoadContext& context, SpriteSheet& sheet, const Value& sprite);
    static bool ParseAnimations(SpriteSheetLoadContext& context, SpriteSheet& sheet, const String& spriteName,
                                const Value& animations);
    static bool ParseAnimation(SpriteSheetLoadContext& context, SpriteSheet& sheet, const Value& animation,
                               std::vector<String>& names, const String& spriteName);
    static bool ParseMappedSequence(SpriteSheetLoadContext& context, SpriteSheet& sheet,
                                    const Value& sequence, const String& animationName,
                                    const String& spriteName);
};

} // namespace Graphics
} // namespace Moravel
