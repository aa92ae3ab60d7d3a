#pragma once

// The game's pictures, each drawn from shapes and the two fonts: the interface sprites, the icons,
// the control hints, the logos, the title and prompt pictures, the life icons, the colour table
// and the track pictures. Every function draws the same pixels on every call.

#include "picture_canvas.h"
#include "picture_files.h"
#include "picture_text.h"

#include <string>

namespace Pictures
{

// Half a turn, for the angles of the drawings.
constexpr float kPi = 3.14159265f;

struct Fonts
{
    Font display; // Candal, the interface's caption font
    Font mono;    // Courier Prime Bold Italic, the font of times and numbers
};

// Sprite sheets.
void AddInterfaceSprites(const Fonts& fonts, SheetBuilder& sheet);
void AddLevelSelectSprites(const Fonts& fonts, SheetBuilder& sheet);
void AddGameIconSprites(const Fonts& fonts, SheetBuilder& sheet);
void AddControlSprites(const Fonts& fonts, SheetBuilder& sheet);
// The pictures of the other pad families, added to the control sprites (picture_pad_buttons.cpp).
void AddPadFamilySprites(const Fonts& fonts, SheetBuilder& sheet);
// The gamepad shoulder and trigger pictures every family shares, with its own short name
// (picture_controls_sheet.cpp).
Canvas ShoulderButton(const Fonts& fonts, const std::string& caption, bool left);
Canvas TriggerButton(const Fonts& fonts, const std::string& caption);

// Icons shared by several sheets, drawn on a square of the given side.
Canvas DrawStopwatch(int side);
enum class TrophyRank
{
    Gold,
    Silver,
    Bronze
};
Canvas DrawTrophy(const Fonts& fonts, TrophyRank rank, int side);
// A ring of dots fading round the circle, for waiting.
Canvas DrawSpinner(int side, const Colour& colour);

// Pictures.
Canvas DrawMakerLogo(const Fonts& fonts);
Canvas DrawTitlePicture(const Fonts& fonts);
// The landscape beside the title picture: 1920 x 1080 of what lies left of it, then 960 x 1080 of what lies
// right of it, for windows wider than 16:9.
Canvas DrawTitleSides(const Fonts& fonts);
Canvas DrawNamePrompt(const Fonts& fonts);
Canvas DrawLifeIcon(bool full);
Canvas DrawColourTable();
// Seamless surface textures for the 3D world (picture_surfaces.cpp).
Canvas DrawAsphaltTexture();
Canvas DrawKerbTexture();
Canvas DrawWoodTexture();
Canvas DrawMetalTexture();
Canvas DrawHazardStripesTexture();
Canvas DrawWaterTexture();

struct TrackPicture
{
    std::string fileStem; // the picture is "data/tracks/images/" + fileStem + ".png"
    int theme;            // which scene is drawn; see DrawTrackPicture
};
const std::vector<TrackPicture>& TrackPictures();
Canvas DrawTrackPicture(const Fonts& fonts, const TrackPicture& track);

// Small scenery shared by the title and the track pictures.
namespace Props
{
// A car seen from the side, facing right, its wheels standing on the baseline at y.
void Car(Canvas& canvas, float x, float y, float length, const Colour& body);
// A traffic cone standing on the ground at (x, y).
void Cone(Canvas& canvas, float x, float y, float height);
// An upright barrel standing on the ground at (x, y).
void Barrel(Canvas& canvas, float x, float y, float height);
// A burst of flame and smoke centred on (x, y).
void Explosion(Canvas& canvas, float x, float y, float radius);
} // namespace Props

} // namespace Pictures
