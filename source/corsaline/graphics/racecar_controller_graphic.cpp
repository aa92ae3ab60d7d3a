/*
 * Keeps eight member boxes registered with the base list and lays them out again from the
 * controller's values on each UpdateFromController. The three input columns go through SetColumn
 * and the steering pair is placed directly. The screen size is read afresh each time, so a resized
 * window is followed at the next update. Until the first update the boxes have only the
 * constructor's placeholder colours and sizes.
 */
#include "corsaline/graphics/racecar_controller_graphic.h"

#include "moravel/application/mv_screen_size.h"

namespace Corsaline
{
namespace Graphics
{

using Moravel::Core::uint32;
using Moravel::Graphics::BoxShape;
using Moravel::Graphics::Color;
using Moravel::Math::Vector2;

namespace
{

const float kColumnWidth = 24.0f;
const float kBarHeight = 100.0f;
const float kCapHeight = 4.0f;
const float kSteeringHeight = 12.0f;
const float kSteeringFromBottom = 50.0f;
const uint32 kWhite = 0xFFFFFFFF;
const uint32 kThrottleColor = 0xFF33CC00;
const uint32 kBrakeColor = 0xFFCC3300;
const uint32 kTrackColor = 0xFFCCCCCC;
const uint32 kMarkerColor = 0xFF00CC33;

// A box of that colour, place and size, as a new one would be.
void Shape(BoxShape& box, uint32 color, float x, float y, float width, float height)
{
    box.SetColor(Color(color));
    box.SetPosition(Vector2{x, y});
    box.SetSize(width, height);
}

} // namespace

RacecarControllerGraphic::RacecarControllerGraphic()
    : mThrottleBar(Moravel::Graphics::White, Vector2{0, 0}, 64, 128),
      mThrottleCap(Moravel::Graphics::White, Vector2{0, 0}, 64, 128),
      mBrakeBar(Moravel::Graphics::White, Vector2{0, 0}, 64, 64),
      mBrakeCap(Moravel::Graphics::White, Vector2{0, 0}, 64, 64),
      mExtraBar(Moravel::Graphics::White, Vector2{0, 0}, 64, 64),
      mExtraCap(Moravel::Graphics::White, Vector2{0, 0}, 64, 64),
      mSteeringTrack(Moravel::Graphics::White, Vector2{0, 0}, 64, 64),
      mSteeringMarker(Moravel::Graphics::White, Vector2{0, 0}, 64, 64)
{
    // Each bar goes in before its cap and the track before its marker, as the two boxes of each
    // pair overlap.
    for (BoxShape* shape : {&mThrottleBar, &mThrottleCap, &mBrakeBar, &mBrakeCap, &mExtraBar, &mExtraCap,
                            &mSteeringTrack, &mSteeringMarker})
    {
        AddGraphic(*shape);
    }
}

RacecarControllerGraphic::~RacecarControllerGraphic()
{
    // The shapes are members: they leave the list before they go.
    ClearGraphics();
}

// Columns count from 1 at the right edge: on a screen 1280 wide, column 1 starts at x = 1256 and
// column 3 at 1208.
void RacecarControllerGraphic::SetColumn(int column, float value, uint32 color, BoxShape& bar, BoxShape& cap)
{
    const float width = static_cast<float>(Moravel::Graphics::ScreenWidth());
    const float height = static_cast<float>(Moravel::Graphics::ScreenHeight());
    const float x = width - kColumnWidth * static_cast<float>(column);
    // The y given is the top of the box, so it rises as the bar grows: at height 720 a value of
    // 0.5 puts the top at 670, and the 50 below it reach the bottom edge.
    Shape(bar, color, x, height - kBarHeight * value, kColumnWidth, kBarHeight * value);
    bar.SetVisible(true);
    if (value > 0.99f)
    {
        // The cap covers the top 4 units of where a full bar stands, whatever the exact value
        // above 0.99.
        Shape(cap, kWhite, x, height - kBarHeight, kColumnWidth, kCapHeight);
        cap.SetVisible(true);
    }
    else
    {
        // A hidden cap may keep an outdated place, because it is laid out again before it is next
        // shown.
        cap.SetVisible(false);
    }
}

void RacecarControllerGraphic::UpdateFromController(const RacecarControllerInterface& controller)
{
    SetColumn(1, controller.GetThrottle(), kThrottleColor, mThrottleBar, mThrottleCap);
    SetColumn(2, controller.GetBrake(), kBrakeColor, mBrakeBar, mBrakeCap);
    SetColumn(3, controller.GetAuxiliary1(), kBrakeColor, mExtraBar, mExtraCap);

    const float height = static_cast<float>(Moravel::Graphics::ScreenHeight());
    const float centre = Moravel::Graphics::ScreenCenter().x;
    const float track = 0.75f * static_cast<float>(Moravel::Graphics::ScreenWidth());
    const float y = height - kSteeringFromBottom;
    // On a screen 1280 wide with its centre at 640, the track is 960 long and runs from 160 to
    // 1120.
    Shape(mSteeringTrack, kTrackColor, centre - track / 2.0f, y, track, kSteeringHeight);
    const float steering = controller.GetSteering();
    const bool fullLock = steering < -0.99f || steering > 0.99f;
    // The marker's middle travels half the track to each side. In the same example full right puts
    // its left edge at 640 - 12 + 480 = 1108, so it reaches 12 past the track's end.
    Shape(mSteeringMarker, fullLock ? kWhite : kMarkerColor,
          centre - kColumnWidth / 2.0f + track / 2.0f * steering, y, kColumnWidth, kSteeringHeight);
}

} // namespace Graphics
} // namespace Corsaline
