/*
 * Builds a sprite sheet from a JSON description and the image it names.
 * LoadTexturePackerSpriteSheet checks the overall structure, loads the texture, then has
 * AddTexturePackerFrame add one sprite per element to a local sheet. Only when every element has
 * been accepted does the sheet go to SpriteManager, so a failure part way registers nothing. Each
 * early return of false comes after a report that names the JSON file.
 */
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"

#include "moravel/core/mv_dynamic_structure.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/graphics/mv_sprite_manager.h"

namespace Moravel
{
namespace Graphics
{

using Core::DynamicStructure;
using Core::Error::ReportError;

namespace
{

// Adds one element of "frames" to the sheet; false when the element lacks its name or rectangle.
bool AddTexturePackerFrame(SpriteSheet& sheet, const DynamicStructure& element, const String& jsonFile)
{
    if (!element.GetMember("filename").IsString())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvDataError: Expected each frame object in the TexturePacker SpriteSheet: \"%s\" to contain a "
            "\"filename\" string.",
            jsonFile.c_str());
        return false;
    }
    const String name = element.GetMember("filename").GetString(true);
    const DynamicStructure& rectangle = element.GetMember("frame");
    if (!rectangle.IsStructure())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: frame object \"%s\" does not contain a \"frame\" structure. TexturePacker "
                    "SpriteSheet: "
                    "\"%s\".",
                    name.c_str(), jsonFile.c_str());
        return false;
    }

    // Same order as the keys below and as the arguments to CreateWith: x, y, width, height.
    PixelSpace values[4] = {0, 0, 0, 0};
    const char* const keys[4] = {"x", "y", "w", "h"};
    for (int i = 0; i < 4; ++i)
    {
        // Built anew for each key, so a report about a bad number can name the key, the frame and
        // the file.
        const String message = String("mvDataError: \"") + keys[i] + "\" for frame \"" + name +
                               "\" on TexturePacker SpriteSheet: \"" + jsonFile + "\"";
        values[i] = rectangle.GetMember(keys[i]).GetIntegerInRange<PixelSpace>(message, 0, 65535, true);
    }
    // Both flags are optional and count as false when absent. Setting one leads only to a report:
    // the frame is still added with its rectangle as read, and loading continues.
    if (element.GetMember("rotated").GetBooleanWithDefault(false, true) ||
        element.GetMember("trimmed").GetBooleanWithDefault(false, true))
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: rotated or trimmed sprites are not supported at this time.");
    }
    sheet.AddSprite(name,
                    SpriteFrame::CreateWith(sheet.GetTexture(), values[0], values[1], values[2], values[3]));
    return true;
}

} // namespace

bool LoadTexturePackerSpriteSheet(const String& sheetName, const String& jsonFile)
{
    const DynamicStructure data = Core::LoadJsonFile(jsonFile);
    const DynamicStructure& meta = data.GetMember("meta");
    // The structure is checked before the image is loaded, so a malformed file costs no texture.
    if (!meta.IsStructure() || !meta.GetMember("image").IsString())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvDataError: Expected TexturePacker SpriteSheet: \"%s\" to contain an structure named \"meta\" "
            "with an \"image\" string.",
            jsonFile.c_str());
        return false;
    }
    const DynamicStructure& frames = data.GetMember("frames");
    // A file that stores its frames as an object keyed by name, not as an array, is refused here.
    if (!frames.IsArray())
    {
        ReportError(
            __FILE__, __LINE__,
            "mvDataError: Expected TexturePacker SpriteSheet: \"%s\" to contain an array named \"frames\".",
            jsonFile.c_str());
        return false;
    }

    // The image name is taken relative to the JSON file's directory, not the working directory. No
    // separator is added here, so DirectoryOfPath has to supply it.
    const String imagePath = Core::DirectoryOfPath(jsonFile) + meta.GetMember("image").GetString(true);
    const TextureHandle texture = theTextureManager.CreateTextureFromFile(imagePath, true);
    if (!texture.IsValid())
    {
        ReportError(__FILE__, __LINE__,
                    "mvDataError: Could not load image \"%s\" from TexturePacker SpriteSheet \"%s\".",
                    imagePath.c_str(), jsonFile.c_str());
        return false;
    }

    // The texture must be valid by now, because each frame is created from the sheet's texture.
    SpriteSheet sheet(texture);
    for (const DynamicStructure& element : frames.GetArray())
    {
        // One bad element abandons the whole sheet, including the sprites already added to it. An
        // empty array passes and registers a sheet without sprites.
        if (!AddTexturePackerFrame(sheet, element, jsonFile))
        {
            return false;
        }
    }
    SpriteManager::AddSpriteSheet(sheetName, sheet);
    return true;
}

} // namespace Graphics
} // namespace Moravel
