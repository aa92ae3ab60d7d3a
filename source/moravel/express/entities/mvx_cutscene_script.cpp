// Reading cutscene scripts: the JSON document of objects, their graphics, initial states and key
// frames. A script comes from disk, so every value is checked before it is used: a broken script
// is reported and builds what it could up to the fault.

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/express/entities/mvx_cutscene_entity.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite.h"
#include "moravel/graphics/mv_text.h"
#include "moravel/graphics/mv_text_font.h"
#include "moravel/math/mv_angles.h"

namespace MoravelExpress
{
namespace Entities
{
namespace Unstable
{

using Moravel::Core::DynamicStructure;
using Moravel::Core::uint16;
using Moravel::Core::uint32;
using Moravel::Core::Error::ReportError;
using Moravel::Game::GameTimer;
using Moravel::Graphics::AnchorLocation;
using Moravel::Graphics::Graphic;
using Moravel::Math::Vector2;

namespace
{

// The position of a name in this list is the numeric value of its AnchorLocation:
// ParseAnchorLocation casts the index straight to the enum. "TopRight" sits at index 3 and becomes
// AnchorLocation 3. Names must therefore stay in the order of the enum.
const char* const kAnchorNames[] = {"Center",      "TopLeft",    "TopCenter",    "TopRight",   "CenterLeft",
                                    "CenterRight", "BottomLeft", "BottomCenter", "BottomRight"};

float ReadFloat(const DynamicStructure& owner, const char* member, float defaultValue)
{
    return owner.GetMember(member).GetFloatWithDefault(defaultValue, true);
}

} // namespace

// Loads the file, checks the outer shape, then hands each entry of "objects" to ReadObject in
// array order. It clears nothing itself, so objects are added to whatever scene is present when it
// is called.
void CutsceneEntity::ReadScript()
{
    const char* const path = mScriptFile.c_str();
    // The loaded document is held by value for the whole method, because the references taken
    // below, and those passed down through ReadObject, refer to data inside it.
    const DynamicStructure script = Moravel::Core::LoadJsonFile(mScriptFile);
    if (!script.IsStructure())
    {
        ReportError(__FILE__, __LINE__,
                    "mvxDataError: Expected script \"%s\" to be a json object, did it fail to load file.",
                    path);
        return;
    }
    const DynamicStructure& objects = script.GetMember("objects");
    if (!objects.IsArray())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvxDataError: Expected script \"%s\" to contain an array of structures named \"objects\".",
            path);
        return;
    }
    for (size_t index = 0; index < objects.Size(); ++index)
    {
        // The first object that is refused ends the reading. With five objects and no name on the
        // third, the first two stay in the scene and the last three are not built.
        if (!ReadObject(objects.GetArrayValue(index)))
        {
            return;
        }
    }
}

// False when reading the script must stop here.
bool CutsceneEntity::ReadObject(const DynamicStructure& objectData)
{
    // Nothing is added to the entity until the last steps, so each early return below leaves the
    // scene as it was before this object. The order in the middle matters too: initial state
    // first, then the initial key frame, then the scripted key frames, which build on both.
    const char* const path = mScriptFile.c_str();
    if (!objectData.IsStructure())
    {
        ReportError(__FILE__, __LINE__,
                    "mvxDataError: Expected script \"%s\" objects array to contain only structure objects.",
                    path);
        return false;
    }
    const DynamicStructure& name = objectData.GetMember("name");
    if (!name.IsString())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvxDataError: Expected every object to contain a \"name\" string; failed in script \"%s\".",
            path);
        return false;
    }
    const DynamicStructure& graphicData = objectData.GetMember("graphic");
    if (!graphicData.IsStructure())
    {
        ReportError(__FILE__, __LINE__,
                    "mvxDataError: Expected every object to contain a \"graphic\" structure; failed in "
                    "script \"%s\".",
                    path);
        return false;
    }
    // Held here until the entity takes it, so a report that throws does not leak it.
    std::unique_ptr<Graphic> graphic = CreateGraphic(graphicData);
    if (!graphic)
    {
        ReportError(__FILE__, __LINE__,
                    "mvxDataError: Expected every object to have a valid graphic. Cutscene Script: \"%s\".",
                    path);
        return false;
    }
    // This has to run before any key frame is made, since KeyFrameFromGraphic copies the state the
    // graphic has at that moment and ParseKeyFrame may go back to it.
    ApplyInitialState(objectData, *graphic);

    SceneProp sceneProp;
    sceneProp.graphic = graphic.get();
    // Unless the script sets "initial" to false, the timeline opens with a key frame at time 0
    // holding the initial state. Without it, the first scripted key frame opens the timeline, and
    // ParseKeyFrame fills its absent values from the graphic instead.
    if (objectData.GetMember("initial").GetBooleanWithDefault(true, true))
    {
        AppendKeyFrame(sceneProp, KeyFrameFromGraphic(*graphic, GameTimer(0)));
    }
    const DynamicStructure& keyFrames = objectData.GetMember("key_frames");
    // A missing "key_frames", or one that is not an array, is passed over without a report; the
    // object then has at most its initial key frame.
    if (keyFrames.IsArray())
    {
        for (size_t index = 0; index < keyFrames.Size(); ++index)
        {
            KeyFrame keyFrame;
            // A key frame that is refused is left out while the rest are still read, unlike a bad
            // object, which stops the script. The next one then inherits from the last key frame
            // that was accepted.
            if (ParseKeyFrame(keyFrames.GetArrayValue(index), keyFrame, sceneProp))
            {
                AppendKeyFrame(sceneProp, keyFrame);
            }
        }
    }
    // A repeated name is reported; its graphic is still shown, in its initial state.
    InsertSceneProp(name.GetString(false), sceneProp);
    // Ownership moves to the entity here. The pointer stored in the scene prop remains valid,
    // because release() gives up the object without destroying it.
    AddManagedGraphic(graphic.release());
    return true;
}

// The kinds are tried in a fixed order: sprite, text, box, circle. The first member present
// decides alone, so a graphic with both "box" and "circle" becomes a box, and a malformed "sprite"
// returns null rather than falling through to "text". A null result makes ReadObject stop the
// script.
std::unique_ptr<Graphic> CutsceneEntity::CreateGraphic(const DynamicStructure& graphicData) const
{
    const DynamicStructure& sprite = graphicData.GetMember("sprite");
    if (!sprite.IsNil())
    {
        return CreateSprite(sprite);
    }
    const DynamicStructure& text = graphicData.GetMember("text");
    if (!text.IsNil())
    {
        return CreateText(text);
    }
    const char* const path = mScriptFile.c_str();
    const DynamicStructure& box = graphicData.GetMember("box");
    if (!box.IsNil())
    {
        if (!box.IsStructure())
        {
            ReportError(
                __FILE__, __LINE__,
                "mvxDataError: Expected box graphic to be a structure object. Cutscene Script: \"%s\".",
                path);
            return nullptr;
        }
        // Colour and position are only starting values here; ApplyInitialState sets the position
        // afterwards, and the colour when the script gives one. A missing width or height counts
        // as 0.
        return std::make_unique<Moravel::Graphics::BoxShape>(Moravel::Graphics::White, Vector2{0.0f, 0.0f},
                                                             ReadFloat(box, "width", 0.0f),
                                                             ReadFloat(box, "height", 0.0f));
    }
    const DynamicStructure& circle = graphicData.GetMember("circle");
    if (!circle.IsNil())
    {
        if (!circle.IsStructure())
        {
            ReportError(
                __FILE__, __LINE__,
                "mvDataError: Expected circle graphic to be a structure object. Cutscene Script: \"%s\".",
                path);
            return nullptr;
        }
        return std::make_unique<Moravel::Graphics::CircleShape>(Moravel::Graphics::White, Vector2{0.0f, 0.0f},
                                                                30, ReadFloat(circle, "radius", 0.0f));
    }
    ReportError(__FILE__, __LINE__, "mvxDataError: Unhandled Graphic Object in Cutscene Script: \"%s\"",
                path);
    return nullptr;
}

// Accepts three forms: a plain string with the file name, a structure with "texture" and an
// optional frame, or a structure naming a sheet and a sprite in it. "texture" is looked at first,
// so when it is present the sheet names are not read.
std::unique_ptr<Graphic> CutsceneEntity::CreateSprite(const DynamicStructure& spriteData) const
{
    const char* const path = mScriptFile.c_str();
    if (spriteData.IsString())
    {
        // The four zeros are the same frame values that the "texture" form below passes when x, y,
        // width and height are all absent, so both spellings make the same sprite.
        return std::make_unique<Moravel::Graphics::Sprite>(spriteData.GetString(false), 0, 0, 0, 0);
    }
    if (!spriteData.IsStructure())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvxDataError: Expected sprite graphic to be a string filename or structure of info. Cutscene "
            "Script: \"%s\".",
            path);
        return nullptr;
    }
    const DynamicStructure& texture = spriteData.GetMember("texture");
    if (!texture.IsNil())
    {
        if (!texture.IsString())
        {
            ReportError(
                __FILE__, __LINE__,
                "mvxDataError: Expected sprite with texture field to be a string with filename. Cutscene "
                "Script: \"%s\".",
                path);
            return nullptr;
        }
        // Each frame value is checked against 16 bits; one outside is reported and its low bits used.
        uint16 frame[4] = {0, 0, 0, 0};
        // The order of the keys is the order of the constructor arguments below: frame[0] is x,
        // frame[1] is y, frame[2] is width and frame[3] is height.
        const char* const keys[4] = {"x", "y", "width", "height"};
        for (int i = 0; i < 4; ++i)
        {
            const std::string message = std::string("mvxDataError: \"") + keys[i] +
                                        "\" is out of range for Sprite Graphic on Cutscene Script: \"" +
                                        mScriptFile + "\"";
            frame[i] = spriteData.GetMember(keys[i]).GetIntegerInRangeWithDefault<uint16>(message, 0, 0,
                                                                                          65535, true);
        }
        return std::make_unique<Moravel::Graphics::Sprite>(texture.GetString(false), frame[0], frame[1],
                                                           frame[2], frame[3]);
    }
    const DynamicStructure& sheetName = spriteData.GetMember("sheet_name");
    const DynamicStructure& spriteName = spriteData.GetMember("sprite_name");
    // IsString is false for an absent member as well, so this one test covers a missing name and a
    // name of the wrong type.
    if (!sheetName.IsString() || !spriteName.IsString())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvxDataError: Expected to have to have two strings, \"sheet_name\" and \"sprite_name\" for this "
            "sprite graphic. Cutscene Script: \"%s\".",
            path);
        return nullptr;
    }
    return std::make_unique<Moravel::Graphics::Sprite>(sheetName.GetString(false),
                                                       spriteName.GetString(false));
}

// Only "message" is required; size and font have defaults.
std::unique_ptr<Graphic> CutsceneEntity::CreateText(const DynamicStructure& textData) const
{
    const char* const path = mScriptFile.c_str();
    if (!textData.IsStructure())
    {
        ReportError(__FILE__, __LINE__,
                    "mvxDataError: Expected text graphic to be a structure object. Cutscene Script: \"%s\".",
                    path);
        return nullptr;
    }
    const DynamicStructure& message = textData.GetMember("message");
    if (!message.IsString())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvxDataError: Expected text graphic to contain a string \"message\". Cutscene Script: \"%s\".",
            path);
        return nullptr;
    }
    const float size = ReadFloat(textData, "size", 25.0f);
    const std::string font =
        textData.GetMember("font").GetStringWithDefault(Moravel::Graphics::BuiltInFontName, true);
    // Parameters are put into the message alone, not into the font name. With the parameters
    // {"12"}, the message "Score: ^0" becomes "Score: 12".
    return std::make_unique<Moravel::Graphics::Text>(ReplaceParameters(message.GetString(false), mParameters),
                                                     font, size);
}

// Position, scale, rotation and depth are set even when the script leaves them out, using 0, or 1
// for scale. Colour and origin are touched only when their members are present.
void CutsceneEntity::ApplyInitialState(const DynamicStructure& objectData, Graphic& graphic) const
{
    graphic.SetPosition(ReadFloat(objectData, "position.x", 0.0f), ReadFloat(objectData, "position.y", 0.0f));
    graphic.SetScale(ReadFloat(objectData, "scale.x", 1.0f), ReadFloat(objectData, "scale.y", 1.0f));
    graphic.SetRotation(ReadFloat(objectData, "rotation", 0.0f));
    const DynamicStructure& color = objectData.GetMember("color");
    if (!color.IsNil())
    {
        // A colour that does not parse leaves opaque white, which every graphic made here has anyway.
        Moravel::Graphics::Color parsed;
        Moravel::Graphics::ParseColor(parsed, color, true);
        graphic.SetColor(parsed);
    }
    graphic.SetDepth(ReadFloat(objectData, "depth", 0.0f));
    const DynamicStructure& anchorData = objectData.GetMember("anchor");
    // This value is only a placeholder: SetOrigin is reached only after ParseAnchorLocation has
    // overwritten it. A missing or unknown anchor keeps the origin the graphic was created with.
    AnchorLocation anchor = Moravel::Graphics::TopLeft;
    if (!anchorData.IsNil() && ParseAnchorLocation(anchorData, anchor))
    {
        graphic.SetOrigin(anchor, Vector2{0.0f, 0.0f});
    }
}

// A key frame starts as a copy and the script overrides single members. The copy comes from the
// last accepted key frame, or from the graphic if there is none yet or "original" is true. After a
// frame at position (10, 20), one giving only position.x = 50 lands at (50, 20). Interpolation
// modes are inherited too, so a tween lasts until a later frame changes it; "original" puts the
// modes back to Linear. On false the caller must discard keyFrame, which may be partly filled.
bool CutsceneEntity::ParseKeyFrame(const DynamicStructure& keyFrameData, KeyFrame& keyFrame,
                                   const SceneProp& sceneProp) const
{
    const char* const path = mScriptFile.c_str();
    if (!keyFrameData.IsStructure())
    {
        ReportError(__FILE__, __LINE__,
                    "mvxDataError: Expected keyFrameData to be a structure object. Cutscene Script: \"%s\".",
                    path);
        return false;
    }
    // The graphic still holds the initial state: playback has not started yet.
    const bool original = keyFrameData.GetMember("original").GetBooleanWithDefault(false, true);
    keyFrame = (sceneProp.keyFrames.empty() || original)
                   ? KeyFrameFromGraphic(*sceneProp.graphic, GameTimer(0))
                   : sceneProp.keyFrames.back();

    const DynamicStructure& time = keyFrameData.GetMember("time");
    // The time has no default, unlike the other members: the copied one is the absolute time of
    // the earlier frame and would be wrong as a delay.
    if (!time.IsInteger())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvxDataError: Expected keyFrameData to contain an integer value for time in milliseconds beyond "
            "previous keyframe. Cutscene Script: \"%s\".",
            path);
        return false;
    }
    // Replaces the copied absolute time with the delay from the script; it becomes absolute when
    // the frame is appended. After an initial frame at 0, delays of 500 and 250 give frames at 500
    // and 750 milliseconds.
    keyFrame.time = GameTimer(
        time.GetIntegerInRange<uint32>("mvxDataError: \"time\" is out of range.", 0, 0xFFFFFFFFu, true));

    keyFrame.position.x = ReadFloat(keyFrameData, "position.x", keyFrame.position.x);
    keyFrame.position.y = ReadFloat(keyFrameData, "position.y", keyFrame.position.y);
    keyFrame.scale.x = ReadFloat(keyFrameData, "scale.x", keyFrame.scale.x);
    keyFrame.scale.y = ReadFloat(keyFrameData, "scale.y", keyFrame.scale.y);
    // Scripts give degrees while the key frame stores radians, so 90 is kept as about 1.5708. The
    // inherited default is turned into degrees first, so that the outer conversion brings it back
    // to the same angle apart from rounding.
    keyFrame.rotation = Moravel::Math::DegreesToRadians(
        ReadFloat(keyFrameData, "rotation", Moravel::Math::RadiansToDegrees(keyFrame.rotation)));

    const DynamicStructure& color = keyFrameData.GetMember("color");
    if (!color.IsNil())
    {
        Moravel::Graphics::ParseColor(keyFrame.color, color, true);
    }
    const struct
    {
        const char* member;
        // A reference, so that ParseInterpolationMode writes directly into keyFrame.
        Moravel::Math::InterpolationMode& mode;
    } tweens[] = {{"tween.position", keyFrame.positionMode},
                  {"tween.rotation", keyFrame.rotationMode},
                  {"tween.scale", keyFrame.scaleMode}};
    for (const auto& tween : tweens)
    {
        const DynamicStructure& modeData = keyFrameData.GetMember(tween.member);
        if (!modeData.IsNil())
        {
            // The result is deliberately unused: a bad mode is reported, but the key frame with
            // its time and other values is still accepted.
            ParseInterpolationMode(modeData, tween.mode);
        }
    }
    return true;
}

// A value that is not a string leaves mode untouched; otherwise the lookup by name fills it.
bool CutsceneEntity::ParseInterpolationMode(const DynamicStructure& interpolationData,
                                            Moravel::Math::InterpolationMode& mode) const
{
    if (!interpolationData.IsString())
    {
        ReportError(__FILE__, __LINE__, "mvxDataError: Expected interpolationData to be a string value.");
        return false;
    }
    const std::string name = interpolationData.GetString(false);
    if (!Moravel::Math::FindInterpolationMode(name, mode))
    {
        ReportError(__FILE__, __LINE__,
                    "mvxDataError: Expected to find a valid interpolationMode, none exist for \"%s\".",
                    name.c_str());
        return false;
    }
    return true;
}

// The name must match an entry of kAnchorNames exactly, including upper and lower case. The anchor
// is written only on success.
bool CutsceneEntity::ParseAnchorLocation(const DynamicStructure& anchorData, AnchorLocation& anchor) const
{
    if (!anchorData.IsString())
    {
        ReportError(__FILE__, __LINE__, "mvxDataError: Expected anchorData to be a string value.");
        return false;
    }
    const std::string name = anchorData.GetString(false);
    // The bound is the number of entries in kAnchorNames and has to change together with it.
    for (int value = 0; value < 9; ++value)
    {
        if (name == kAnchorNames[value])
        {
            anchor = static_cast<AnchorLocation>(value);
            return true;
        }
    }
    ReportError(__FILE__, __LINE__,
                "mvxDataError: Expected to find a valid anchorLocation, none exist for \"%s\".",
                name.c_str());
    return false;
}

} // namespace Unstable
} // namespace Entities
} // namespace MoravelExpress
