/*
 * Two tables, one of sprite sheets and one of single pictures, drive both the list of output files
 * and the writing of them, so an entry added to a table reaches both. GeneratePictures loads the
 * fonts and makes the folders first, then writes sheets, single pictures, track pictures and app
 * icons. GeneratedFiles walks the same four groups in the same order without drawing anything, so
 * a new group has to be added to both functions. The first failure ends the run, and files written
 * before it stay on disk.
 */
#include "picture_catalogue.h"

#include "moravel/system/mv_file_utilities.h"
#include "picture_app_icon.h"
#include "picture_art.h"

namespace Pictures
{

namespace
{

const char* const kInterface = "data/interface/";

struct Sheet
{
    const char* name; // the sheet's files are kInterface + name + ".json" and ".png"
    // The texture's width in pixels; its height comes out of the packing.
    int width;
    void (*add)(const Fonts&, SheetBuilder&);
    // True writes the TexturePacker array format, false the framework's own.
    bool texturePacker;
};

const Sheet kSheets[] = {{"interface_sheet", 2048, &AddInterfaceSprites, false},
                         {"level_select_sheet", 1024, &AddLevelSelectSprites, false},
                         {"game_icons_sheet", 1024, &AddGameIconSprites, false},
                         {"controls_sheet", 512, &AddControlSprites, true}};

struct Picture
{
    std::string path;
    // A plain function pointer, so an entry cannot carry captured values; drawing functions with
    // other parameters need an adapter such as those below.
    Canvas (*draw)(const Fonts&);
};

Canvas FullLife(const Fonts&)
{
    return DrawLifeIcon(true);
}
Canvas EmptyLife(const Fonts&)
{
    return DrawLifeIcon(false);
}
Canvas ColourTable(const Fonts&)
{
    return DrawColourTable();
}

// The drawing function is a template argument, which gives each texture its own function with the
// signature Picture::draw needs.
template <Canvas (*draw)()>
Canvas Surface(const Fonts&)
{
    return draw();
}

const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> kPictures = {
        {"data/thornwick_logo_512.png", &DrawMakerLogo},
        {"data/textures/title/title_splash.png", &DrawTitlePicture},
        {"data/textures/title/title_sides.png", &DrawTitleSides},
        {"data/player_name_prompt.png", &DrawNamePrompt},
        {"data/interface/life_full_icon.png", &FullLife},
        {"data/interface/life_empty_icon.png", &EmptyLife},
        {"data/textures/color_table.png", &ColourTable},
        {"data/textures/surfaces/asphalt.png", &Surface<DrawAsphaltTexture>},
        {"data/textures/surfaces/kerb.png", &Surface<DrawKerbTexture>},
        {"data/textures/surfaces/wood.png", &Surface<DrawWoodTexture>},
        {"data/textures/surfaces/metal.png", &Surface<DrawMetalTexture>},
        {"data/textures/surfaces/hazard_stripes.png", &Surface<DrawHazardStripesTexture>},
        {"data/textures/surfaces/water.png", &Surface<DrawWaterTexture>},
    };
    return kPictures;
}

std::string TrackPicturePath(const TrackPicture& track)
{
    return "data/tracks/images/" + track.fileStem + ".png";
}

bool MakeFolders(const std::string& outputRoot, std::string& error)
{
    // A picture put in a new folder needs that folder here, because WritePng does not create any.
    // On an empty output root data/textures has no entry of its own, so CreateDirectory must make
    // missing parents.
    for (const char* folder : {"data/interface", "data/textures/title", "data/textures/surfaces", "data/tracks/images"})
    {
        if (!Moravel::System::CreateDirectory(outputRoot + "/" + folder))
        {
            error = "cannot create " + outputRoot + "/" + folder;
            return false;
        }
    }
    return true;
}

bool WriteSheet(const Fonts& fonts, const Sheet& sheet, const std::string& outputRoot, std::string& error)
{
    SheetBuilder builder(sheet.width);
    sheet.add(fonts, builder);
    // Must come after the sprites are added and before writing: both writers read the texture and
    // frames that Pack fills.
    builder.Pack();
    const std::string base = std::string(kInterface) + sheet.name;
    if (sheet.texturePacker)
    {
        // The image is named without a folder, as it lies beside its JSON file.
        return builder.WriteTexturePackerSheet(outputRoot + "/" + base + ".json",
                                               outputRoot + "/" + base + ".png",
                                               std::string(sheet.name) + ".png", error);
    }
    return builder.WriteFrameworkSheet(outputRoot + "/" + base + ".json", outputRoot + "/" + base + ".png",
                                       base + ".png", error);
}

} // namespace

std::vector<std::string> GeneratedFiles()
{
    std::vector<std::string> files;
    for (const Sheet& sheet : kSheets)
    {
        files.push_back(std::string(kInterface) + sheet.name + ".png");
        files.push_back(std::string(kInterface) + sheet.name + ".json");
    }
    for (const Picture& picture : Pictures())
    {
        files.push_back(picture.path);
    }
    for (const TrackPicture& track : TrackPictures())
    {
        files.push_back(TrackPicturePath(track));
    }
    for (int size : AppIconSizes())
    {
        files.push_back(AppIconPath(size));
    }
    return files;
}

bool GeneratePictures(const std::string& sourceRoot, const std::string& outputRoot, std::string& error)
{
    Fonts fonts;
    // The fonts come before the folders, so a font that fails to load leaves the output root
    // untouched.
    if (!fonts.display.Load(sourceRoot + "/source/moravel/graphics/fonts/candal.ttf", error) ||
        !fonts.mono.Load(sourceRoot + "/data/courier-prime-bold-italic.ttf", error) ||
        !MakeFolders(outputRoot, error))
    {
        return false;
    }
    for (const Sheet& sheet : kSheets)
    {
        if (!WriteSheet(fonts, sheet, outputRoot, error))
        {
            return false;
        }
    }
    for (const Picture& picture : Pictures())
    {
        if (!WritePng(picture.draw(fonts), outputRoot + "/" + picture.path, error))
        {
            return false;
        }
    }
    for (const TrackPicture& track : TrackPictures())
    {
        if (!WritePng(DrawTrackPicture(fonts, track), outputRoot + "/" + TrackPicturePath(track), error))
        {
            return false;
        }
    }
    return WriteAppIcons(fonts, outputRoot, error);
}

} // namespace Pictures
