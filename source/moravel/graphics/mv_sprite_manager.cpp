/*
 * Reads a sheet file into a SpriteSheet and keeps finished sheets in one map that the lookups
 * share. Loading runs in a fixed order, because each step uses what the earlier ones left in the
 * context or the sheet: texture, default sizes, sprite maps, sprites, sheet-wide animations, then
 * the animations of single sprites. The sheet stays a local object until the last step, so a load
 * that fails registers nothing. Lookups go from sheet name to FindSheet and then ask the sheet
 * itself for the sprite.
 */
#include "moravel/graphics/mv_sprite_manager.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"

#include <optional>

namespace Moravel
{
namespace Graphics
{

using Core::DynamicStructure;
using Core::uint16;
using Core::uint32;
using Core::Error::ReportError;

namespace
{

// A function-local static is built on first use, so sheets can be added even while other globals
// are still being initialized. Nothing in this file erases an entry, and std::map does not move
// its elements on insertion, which is what keeps the pointers from FindSheet valid while more
// sheets are added.
std::map<String, SpriteSheet>& SheetRegistry()
{
    static std::map<String, SpriteSheet> sSheets;
    return sSheets;
}

// The allowed range is exactly that of uint16, so an accepted value fits the type without being
// cut. This overload is for keys the file must supply; the one below takes a default for optional
// keys.
uint16 ReadPixelValue(const DynamicStructure& value, const String& message)
{
    return value.GetIntegerInRange<uint16>(message, 0, 65535, true);
}

uint16 ReadPixelValue(const DynamicStructure& value, const String& message, uint16 defaultValue)
{
    return value.GetIntegerInRangeWithDefault<uint16>(message, defaultValue, 0, 65535, true);
}

// Map positions get 32 bits instead of 16, so a cell number such as 70000 is still in range.
uint32 ReadIndex(const DynamicStructure& value, const String& message)
{
    return value.GetIntegerInRange<uint32>(message, 0, 0xFFFFFFFFu, true);
}

} // namespace

// Defined here because it needs SpriteManager, which mv_sprite.cpp does not include. An unknown
// sheet gives a sprite with an empty frame, whose width and height are 0.
Sprite::Sprite(const String& spriteSheetName, const String& spriteName)
    : Sprite(SpriteManager::GetSpriteFrame(spriteSheetName, spriteName))
{
}

bool SpriteManager::AddSpriteSheet(const String& name, const SpriteSheet& sheet)
{
    // Checked first because emplace on a taken key would keep the old sheet without a word; the
    // caller learns of the clash through the report and the false result.
    if (SheetRegistry().count(name) > 0)
    {
        ReportError(__FILE__, __LINE__,
                    "Attempting to add SpriteSheet \"%s\" which already exists in manager.", name.c_str());
        return false;
    }
    SheetRegistry().emplace(name, sheet);
    return true;
}

const SpriteSheet* SpriteManager::FindSheet(const String& sheetName)
{
    const auto found = SheetRegistry().find(sheetName);
    if (SheetRegistry().end() == found)
    {
        ReportError(__FILE__, __LINE__, "SpriteSheet with name %s does not exist.", sheetName.c_str());
        return nullptr;
    }
    // Points into the registry, not at a copy, so the caller must not delete it.
    return &found->second;
}

SpriteFrame SpriteManager::GetSpriteFrame(const String& sheetName, const String& spriteName)
{
    const SpriteSheet* sheet = FindSheet(sheetName);
    // Only an unknown sheet is handled here. What an unknown sprite name yields is decided by the
    // sheet.
    return (nullptr == sheet) ? SpriteFrame() : sheet->GetSpriteFrame(spriteName);
}

Sprite SpriteManager::GetSprite(const String& sheetName, const String& spriteName)
{
    return Sprite(GetSpriteFrame(sheetName, spriteName));
}

// The sheet is looked up once for the frame and once for the animations, so an unknown name
// produces two reports and a sprite with an empty frame and no sequences added from here.
AnimatedSprite SpriteManager::GetAnimatedSprite(const String& sheetName, const String& spriteName)
{
    AnimatedSprite sprite(GetSpriteFrame(sheetName, spriteName));
    AddSpriteAnimations(sheetName, spriteName, sprite);
    return sprite;
}

void SpriteManager::AddSpriteAnimations(const String& sheetName, const String& spriteName,
                                        AnimatedSprite& sprite)
{
    // Resolves the name and leaves the copying to the overload below. After an unknown name the
    // sprite is left as it was.
    if (const SpriteSheet* sheet = FindSheet(sheetName))
    {
        AddSpriteAnimations(*sheet, spriteName, sprite);
    }
}

void SpriteManager::AddSpriteAnimations(const SpriteSheet& sheet, const String& spriteName,
                                        AnimatedSprite& sprite)
{
    for (const auto& animation : sheet.GetSpriteAnimations(spriteName))
    {
        // Each entry pairs an animation name with its sequence.
        sprite.AddSequence(animation.first, animation.second);
    }
}

TextureHandle SpriteManager::GetSpriteSheetTexture(const String& sheetName)
{
    const SpriteSheet* sheet = FindSheet(sheetName);
    // An unknown sheet gives a default-constructed handle, after FindSheet has reported it.
    return (nullptr == sheet) ? TextureHandle() : sheet->GetTexture();
}

bool SpriteManager::HasSpriteSheet(const String& sheetName)
{
    // Searches the map directly instead of through FindSheet, which would report a missing name.
    return SheetRegistry().end() != SheetRegistry().find(sheetName);
}

bool SpriteManager::LoadSpriteSheet(const String& sheetName, const String& filePath)
{
    const DynamicStructure data = Core::LoadJsonFile(filePath);
    if (!data.IsStructure())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected sprite sheet data to be a structure of information.  Sheet: %s",
                    sheetName.c_str());
        return false;
    }

    // Carries the file's settings through the parse steps. Its default rectangle starts with the
    // sheet's sizes and is overwritten for each sprite in the last loop.
    SpriteSheetLoadContext context;
    context.filePath = filePath;
    context.sheetName = sheetName;
    context.version =
        ReadPixelValue(data.GetMember("version"), "mvDataError: SpriteSheet \"" + filePath + "\"version\"");
    // Another version is only logged and reading goes on by the same rules; the later checks for
    // renamed keys run only for versions above 1.
    if (2 != context.version)
    {
        Core::LogInternal(2, "mvDataWarning: SpriteSheet file: \"%s\" is older or newer than version: %d\n",
                          filePath.c_str(), 2);
    }

    const String texturePath = data.GetMember("texture").GetString(true);
    context.texture = theTextureManager.CreateTextureFromFile(texturePath, true);
    if (!context.texture.IsValid())
    {
        ReportError(__FILE__, __LINE__, "Was unable to load texture: %s\n", texturePath.c_str());
        return false;
    }
    // Without \"sprite_width\" a sprite is as wide as the texture. Such a sprite then only fits at
    // x 0: with \"x\" 32 on a 256 pixel texture the limit is 256 - 256 = 0, so
    // SpriteFrame::CreateWith reports it and moves it to 0.
    context.defaultWidth =
        ReadPixelValue(data.GetMember("sprite_width"), "mvDataError: \"sprite_width\" out of range.",
                       theTextureManager.GetTextureWidth(context.texture));
    context.defaultHeight =
        ReadPixelValue(data.GetMember("sprite_height"), "mvDataError: \"sprite_height\" out of range.",
                       theTextureManager.GetTextureHeight(context.texture));

    const DynamicStructure& sprites = data.GetMember("sprites");
    if (!sprites.IsArray())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected sprite sheet to have an array named: sprites. Sheet: \"%s\"",
                    filePath.c_str());
        return false;
    }
    const DynamicStructure& animations = data.GetMember("animations");
    // Rejected here, before any map or sprite is parsed. A missing key is fine, since
    // ParseAnimations accepts nil.
    if (!animations.IsNil() && !animations.IsArray())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvDataError: \"animations\" must be an array if included in sprite sheet. Sheet: \"%s\",",
            filePath.c_str());
        return false;
    }

    // Must come before sprites and animations, as both look up their maps by name in the context.
    if (!ParseSpriteMaps(context, data.GetMember("sprite_maps")))
    {
        return false;
    }

    SpriteSheet sheet(context.texture, sheetName);
    // Every sprite is read before any animation, so a sequence may name a sprite that stands later
    // in the file. The result is not used: a sprite that cannot be read has been reported and is
    // left out, and the load goes on.
    for (const DynamicStructure& sprite : sprites.GetArray())
    {
        ParseSprite(context, sheet, sprite);
    }
    // The empty sprite name marks these as animations of the whole sheet. This has to run before
    // the next loop, while the context still holds the sheet's default size and an origin of 0, 0.
    ParseAnimations(context, sheet, String(), animations);

    for (const DynamicStructure& sprite : sprites.GetArray())
    {
        const String name = sprite.GetMember("name").GetString(true);
        const SpriteFrame& frame = sheet.GetSpriteFrame(name);
        // Mapped animations of this sprite fall back on its rectangle. The numbers come from the
        // finished frame, not from the file, so a position moved onto the texture or one computed
        // by a sprite map is what counts. A sprite at 64, 32 of size 16 x 16 makes a mapped
        // sequence without own numbers start at 64, 32 with 16 x 16 cells.
        context.defaultX = frame.GetPixelLeft();
        context.defaultY = frame.GetPixelTop();
        context.defaultWidth = frame.GetPixelWidth();
        context.defaultHeight = frame.GetPixelHeight();
        if (!ParseAnimations(context, sheet, name, sprite.GetMember("animations")))
        {
            return false;
        }
    }
    // A name that is already taken is noticed only here, after the whole file has been read.
    return AddSpriteSheet(sheetName, sheet);
}

// Fills context.spriteMaps with the named grids. Leaving the key out is allowed, but a map without
// a string name or with a repeated name ends the whole load, since later references by name would
// be unclear.
bool SpriteManager::ParseSpriteMaps(SpriteSheetLoadContext& context, const Value& spriteMaps)
{
    if (spriteMaps.IsNil())
    {
        return true;
    }
    if (!spriteMaps.IsArray())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: \"spriteMaps\" must be an array if included in the sprite sheet. "
                    "SpriteSheet: \"%s\".",
                    context.filePath.c_str());
        return false;
    }

    for (const DynamicStructure& map : spriteMaps.GetArray())
    {
        if (!map.GetMember("name").IsString())
        {
            ReportError(
                __FILE__, __LINE__,
                "mvDataError: Expected each sprite map object to have a string \"name\". SpriteSheet: %s",
                context.filePath.c_str());
            return false;
        }
        const String name = map.GetMember("name").GetString(true);
        if (context.spriteMaps.count(name) > 0)
        {
            ReportError(__FILE__, __LINE__,
                        "mvDataError: Attempting to add SpriteMap \"%s\" which already exists. Make sure "
                        "each map has a "
                        "unique \"name\". SpriteSheet: \"%s\".",
                        name.c_str(), context.filePath.c_str());
            return false;
        }

        // Completes the messages below, giving for example: \"padding_x\" is out of range for
        // SpriteMap \"tiles\" on SpriteSheet \"a.json\".
        const String suffix =
            " is out of range for SpriteMap \"" + name + "\" on SpriteSheet \"" + context.filePath + "\".";
        // Names the missing key in its own report but does not stop; the reads below still take
        // place. A map's size has no default, not even the sheet's \"sprite_width\", while offset
        // and padding default to 0.
        for (const char* key : {"width", "height"})
        {
            if (map.GetMember(key).IsNil())
            {
                ReportError(__FILE__, __LINE__,
                            "mvDataError: Expected SpriteMap object to have a \"%s\". SpriteMap: \"%s\" on "
                            "SpriteSheet: %s",
                            key, name.c_str(), context.filePath.c_str());
            }
        }
        const uint16 width = ReadPixelValue(map.GetMember("width"), "mvDataError: \"width\"" + suffix);
        const uint16 height = ReadPixelValue(map.GetMember("height"), "mvDataError: \"height\"" + suffix);
        const uint16 x = ReadPixelValue(map.GetMember("x"), "mvDataError: \"x\"" + suffix, 0);
        const uint16 y = ReadPixelValue(map.GetMember("y"), "mvDataError: \"y\"" + suffix, 0);
        const uint16 paddingX =
            ReadPixelValue(map.GetMember("padding_x"), "mvDataError: \"padding_x\"" + suffix, 0);
        const uint16 paddingY =
            ReadPixelValue(map.GetMember("padding_y"), "mvDataError: \"padding_y\"" + suffix, 0);
        // The order is size, padding, then position, unlike SpriteFrame::CreateWith, which takes
        // the position first. All six are plain numbers, so the compiler would not notice a
        // mix-up.
        context.spriteMaps.emplace(name, SpriteMap(context.texture, width, height, paddingX, paddingY, x, y));
    }
    return true;
}

// Builds one frame and adds it to the sheet under its name. The frame comes either from a cell of
// a named sprite map or from a rectangle written out in the sprite object; the type of
// \"sprite_map\" decides. False means that nothing was added.
bool SpriteManager::ParseSprite(SpriteSheetLoadContext& context, SpriteSheet& sheet, const Value& sprite)
{
    if (sprite.GetMember("name").IsNil())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvDataError: Expected each sprite frame object to have a string, \"name\". SpriteSheet: \"%s\".",
            context.filePath.c_str());
        return false;
    }
    const String name = sprite.GetMember("name").GetString(true);
    if (name.empty())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected each sprite frame to have a name on SpriteSheet: \"%s\"",
                    context.filePath.c_str());
    }

    const String suffix =
        " is out of range for SpriteFrame \"" + name + "\" on SpriteSheet \"" + context.filePath + "\".";
    SpriteFrame frame;
    const DynamicStructure& mapName = sprite.GetMember("sprite_map");
    // Anything but a string, including a missing key, selects the explicit rectangle below.
    if (mapName.IsString())
    {
        const auto map = context.spriteMaps.find(mapName.GetString(true));
        if (context.spriteMaps.end() == map)
        {
            ReportError(
                __FILE__, __LINE__,
                "mvDataError: Could not find SpriteMap, \"%s\" for SpriteFrame \"%s\" on SpriteSheet \"%s\".",
                mapName.GetString(true).c_str(), name.c_str(), context.filePath.c_str());
            return false;
        }
        const DynamicStructure& index = sprite.GetMember("map_index");
        const DynamicStructure& column = sprite.GetMember("map_column");
        const DynamicStructure& row = sprite.GetMember("map_row");
        // \"map_index\" wins when both forms are present. The other form needs column and row
        // together; one alone counts as neither and the sprite is refused.
        if (index.IsInteger())
        {
            frame = map->second.GetSpriteFrame(ReadIndex(index, "mvDataError: \"map_index\"" + suffix));
        }
        else if (column.IsInteger() && row.IsInteger())
        {
            const size_t mapColumn = ReadIndex(column, "mvDataError: \"map_column\"" + suffix);
            const size_t mapRow = ReadIndex(row, "mvDataError: \"map_row\"" + suffix);
            frame = map->second.GetSpriteFrame(mapColumn, mapRow);
        }
        else
        {
            ReportError(
                __FILE__, __LINE__,
                "mvDataError: Could not create SpriteFrame, \"%s\" from SpriteMap, \"%s\" there was "
                "\"map_index\" or \"map_column\"/\"map_row\" not specified as Integers. SpriteSheet: \"%s\".",
                name.c_str(), map->first.c_str(), context.filePath.c_str());
            return false;
        }
    }
    else
    {
        // Position defaults to the texture's corner, size to the sheet's defaults. An explicit
        // width or height of 0 does not select the sheet default: it reaches CreateWith, which
        // takes it as the full texture size.
        const uint16 x = ReadPixelValue(sprite.GetMember("x"), "mvDataError: \"x\"" + suffix, 0);
        const uint16 y = ReadPixelValue(sprite.GetMember("y"), "mvDataError: \"y\"" + suffix, 0);
        const uint16 width = ReadPixelValue(sprite.GetMember("width"), "mvDataError: \"width\"" + suffix,
                                            context.defaultWidth);
        const uint16 height = ReadPixelValue(sprite.GetMember("height"), "mvDataError: \"height\"" + suffix,
                                             context.defaultHeight);
        frame = SpriteFrame::CreateWith(context.texture, x, y, width, height);
    }
    sheet.AddSprite(name, frame);
    return true;
}

// Serves both the sheet-wide list, with an empty spriteName, and the list of a single sprite.
// Animations defined in place are added to the sheet by ParseAnimation; those merely referred to
// by name are gathered in names and linked to the sprite at the end.
bool SpriteManager::ParseAnimations(SpriteSheetLoadContext& context, SpriteSheet& sheet,
                                    const String& spriteName, const Value& animations)
{
    if (animations.IsNil())
    {
        return true;
    }
    if (!animations.IsArray())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvDataError: \"animations\" must be an array if included in sprite object. SpriteSheet: \"%s\"",
            context.sheetName.c_str());
        return false;
    }

    std::vector<String> names;
    // An upper limit, since only string entries end up in names.
    names.reserve(animations.GetArraySize());
    for (const DynamicStructure& animation : animations.GetArray())
    {
        // The first failure ends the list. Animations added before it stay in the sheet, but the
        // collected names are then not linked.
        if (!ParseAnimation(context, sheet, animation, names, spriteName))
        {
            return false;
        }
    }
    // The sheet-wide list has no sprite to link to, so its collected names are dropped.
    if (!spriteName.empty())
    {
        sheet.AddAnimationsToSprite(spriteName, names);
    }
    return true;
}

// Handles one entry of an animation list. A string refers to an animation by name and goes into
// names; an object defines one, which is added to the sheet under spriteName without touching
// names. The type of \"sequence\" then picks the form: an array lists sprites by name, a structure
// describes cells of a grid.
bool SpriteManager::ParseAnimation(SpriteSheetLoadContext& context, SpriteSheet& sheet,
                                   const Value& animation, std::vector<String>& names,
                                   const String& spriteName)
{
    if (animation.IsString())
    {
        if (spriteName.empty())
        {
            ReportError(__FILE__, __LINE__,
                        "mvDataError: Expected named animationData only in a sprite frame animation array. "
                        "SpriteSheet: "
                        "\"%s\".",
                        context.filePath.c_str());
        }
        names.push_back(animation.GetString(true));
        return true;
    }

    if (animation.GetMember("name").IsNil())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected each animation object to have a name. Sheet: %s",
                    context.filePath.c_str());
    }
    const String animationName = animation.GetMember("name").GetString(true);
    // This concerns \"frames\" directly in the animation object, which is logged and not read.
    // Inside a \"sequence\" structure the same key is valid and is used by ParseMappedSequence.
    if (context.version > 1 && !animation.GetMember("frames").IsNil())
    {
        Core::LogInternal(
            2, "mvDataWarning: \"frames\" has renamed to \"sequence\" and must be changed, the format is "
               "otherwise mostly compatible.");
    }
    const DynamicStructure& sequence = animation.GetMember("sequence");
    // No return is needed: nil is neither array nor structure, so control falls through to the
    // last report and false.
    if (sequence.IsNil())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected each animation object to have \"sequence\". Animation: \"%s\" on "
                    "SpriteSheet: "
                    "\"%s\"",
                    animationName.c_str(), context.filePath.c_str());
    }

    if (sequence.IsArray())
    {
        AnimationSequence frames(context.texture);
        for (const DynamicStructure& item : sequence.GetArray())
        {
            if (!item.IsString())
            {
                ReportError(
                    __FILE__, __LINE__,
                    "mvDataError: Expected each item in Animation \"%s\" sequence array to be strings. "
                    "SpriteSheet: \"%s\"",
                    animationName.c_str(), context.sheetName.c_str());
            }
            // Frames are added in file order and repeats are kept, so [\"a\", \"b\", \"a\"] adds
            // three frames. The sprites must already be in the sheet, which the order in
            // LoadSpriteSheet ensures.
            frames.AddFrame(sheet.GetSpriteFrame(item.GetString(true)));
        }
        sheet.AddAnimation(spriteName, animationName, frames);
        return true;
    }
    if (sequence.IsStructure())
    {
        return ParseMappedSequence(context, sheet, sequence, animationName, spriteName);
    }
    ReportError(__FILE__, __LINE__,
                "mvDataError: Expected animation \"%s\" to have a \"sequence\" array or mapped structure. "
                "SpriteSheet: %s",
                animationName.c_str(), context.filePath.c_str());
    return false;
}

// Works in two steps: first it settles the grid, from a named sprite map or from numbers in the
// sequence itself, then the cells, from a \"frames\" list or from \"start\" and \"count\". The
// context defaults it reads depend on the caller's stage, sheet-wide or single sprite.
bool SpriteManager::ParseMappedSequence(SpriteSheetLoadContext& context, SpriteSheet& sheet,
                                        const Value& sequence, const String& animationName,
                                        const String& spriteName)
{
    const String suffix =
        " is out of range for animation \"" + animationName + "\" on sheet \"" + context.filePath + "\".";
    const DynamicStructure& mapName = sequence.GetMember("sprite_map");

    // Optional because each branch constructs the map in its own way; every path that gets past
    // the branches has filled it, so the dereferences further down are valid.
    std::optional<SpriteMap> map;
    if (mapName.IsString())
    {
        const auto found = context.spriteMaps.find(mapName.GetString(true));
        if (context.spriteMaps.end() == found)
        {
            ReportError(
                __FILE__, __LINE__,
                "mvDataError: Could not find sprite map, \"%s\" for animation \"%s\" on sheet \"%s\".",
                mapName.GetString(true).c_str(), animationName.c_str(), context.filePath.c_str());
            return false;
        }
        map.emplace(found->second);
    }
    else
    {
        // A sprite's own animation can take its size from the sprite's frame, so only sheet-wide
        // ones are told to state it. After the report the sheet's default size is still used.
        if (spriteName.empty())
        {
            for (const char* key : {"width", "height"})
            {
                if (sequence.GetMember(key).IsNil())
                {
                    ReportError(
                        __FILE__, __LINE__,
                        "mvDataError: Expected each global mapped animation object to have a %s. Animation: "
                        "\"%s\" on Sheet: %s",
                        key, animationName.c_str(), context.filePath.c_str());
                }
            }
        }
        const uint16 width = ReadPixelValue(sequence.GetMember("width"), "mvDataError: \"width\"" + suffix,
                                            context.defaultWidth);
        const uint16 height = ReadPixelValue(sequence.GetMember("height"), "mvDataError: \"height\"" + suffix,
                                             context.defaultHeight);
        // The old keys are only logged. The position comes from \"x\" and \"y\" or, without them,
        // from the context.
        if (context.version > 1 && !sequence.GetMember("locationX").IsNil())
        {
            Core::LogInternal(
                2, "mvDataWarning: \"locationX\" has renamed to \"x\" and now defaults to sprite frame "
                   "x. This value is ignored right now.");
        }
        if (context.version > 1 && !sequence.GetMember("locationY").IsNil())
        {
            Core::LogInternal(
                2, "mvDataWarning: \"locationY\" has renamed to \"y\" and now defaults to sprite frame "
                   "y. This value is ignored right now.");
        }
        const uint16 x =
            ReadPixelValue(sequence.GetMember("x"), "mvDataError: \"x\"" + suffix, context.defaultX);
        const uint16 y =
            ReadPixelValue(sequence.GetMember("y"), "mvDataError: \"y\"" + suffix, context.defaultY);
        // A grid made on the spot has no padding and is not stored in the context, so other
        // animations cannot refer to it.
        map.emplace(context.texture, width, height, 0, 0, x, y);
    }

    const DynamicStructure& frames = sequence.GetMember("frames");
    // An explicit list takes precedence: when \"frames\" is present, \"start\" and \"count\" are
    // not looked at.
    if (frames.IsNil())
    {
        if (sequence.GetMember("start").IsNil())
        {
            ReportError(__FILE__, __LINE__,
                        "mvDataError: Expected each mapped animation object to have a start frame. "
                        "Animation: \"%s\" on "
                        "Sheet: \"%s\"",
                        animationName.c_str(), context.filePath.c_str());
        }
        if (sequence.GetMember("count").IsNil())
        {
            ReportError(__FILE__, __LINE__,
                        "mvDataError: Expected each mapped animation object to have a frame count. "
                        "Animation: \"%s\" on "
                        "Sheet: \"%s\"",
                        animationName.c_str(), context.filePath.c_str());
        }
        const uint16 start = ReadPixelValue(sequence.GetMember("start"), "mvDataError: \"start\"");
        const uint16 count = ReadPixelValue(sequence.GetMember("count"), "mvDataError: \"count\"");
        sheet.AddAnimation(spriteName, animationName, AnimationSequence(*map, start, count));
        return true;
    }

    if (!frames.IsArray())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Expected mapped animation object with frames item being an array: %s",
                    context.filePath.c_str());
    }
    std::vector<size_t> indices;
    indices.reserve(frames.GetArraySize());
    // Counts by index so that a bad entry can be named by its position, as in \"frames\" array[2].
    for (size_t i = 0; i < frames.GetArraySize(); ++i)
    {
        const String message = "mvDataError: \"frames\" array[" + std::to_string(i) + "] " + suffix;
        // The range covers all 64-bit values, so nothing here compares an index with the number of
        // cells in the map.
        indices.push_back(
            frames.GetArrayValue(i).GetIntegerInRange<Core::uint64>(message, 0, ~Core::uint64(0), true));
    }
    sheet.AddAnimation(spriteName, animationName, AnimationSequence(*map, indices));
    return true;
}

} // namespace Graphics
} // namespace Moravel
