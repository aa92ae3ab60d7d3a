/*
 * Sets throttle, brake, auxiliary and steering values on a controller and checks where
 * RacecarControllerGraphic then draws its bars, caps and steering marker. UpdateFromController
 * does the layout from the controller's values and the current screen size, so a change to either
 * shows only after another call. The screen size is shared by the whole process, which is why the
 * fixture sets it before each test and puts it back afterwards.
 */
#include "corsaline/graphics/racecar_controller_graphic.h"
#include "moravel/application/mv_screen_size.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

using Corsaline::Graphics::RacecarControllerGraphic;
using Moravel::Graphics::BoxShape;

// OnUpdate is empty, so the values a test sets stay as they are.
class SetController : public Corsaline::RacecarControllerInterface
{
protected:
    void OnUpdate() override {}
};

// The position is the top-left corner in pixels with y growing downward: a bar 100 high at y = 620
// ends at the bottom of a 720 screen.
struct Box
{
    float x;
    float y;
    float width;
    float height;
    Moravel::Core::uint32 color;
};

void ExpectBox(const Box& expected, const BoxShape& shape, const std::string& what)
{
    EXPECT_FLOAT_EQ(expected.x, shape.GetPosition().x) << what;
    EXPECT_FLOAT_EQ(expected.y, shape.GetPosition().y) << what;
    // Vertices 2 and 1 are the far and near corners of the strip.
    EXPECT_FLOAT_EQ(expected.width, shape.GetVertices()[2].x) << what;
    EXPECT_FLOAT_EQ(expected.height, shape.GetVertices()[2].y) << what;
    // The near corner is at 0 because the vertices are relative to the shape's position, so the
    // far corner gives the size directly.
    EXPECT_FLOAT_EQ(0.0f, shape.GetVertices()[1].x) << what;
    EXPECT_EQ(expected.color, shape.GetColor().GetColorARGB()) << what;
}

class ControllerGraphicTest : public ::testing::Test
{
protected:
    void SetUp() override { mvImplementation::SetScreenSize(1280, 720); }
    void TearDown() override { mvImplementation::SetScreenSize(1280, 720); }
};

TEST_F(ControllerGraphicTest, EightWhiteShapesInTheirOrder)
{
    RacecarControllerGraphic graphic;
    ASSERT_EQ(8u, graphic.GetGraphics().size());
    EXPECT_EQ(&graphic.GetThrottleBar(), graphic.GetGraphics()[0]);
    EXPECT_EQ(&graphic.GetSteeringMarker(), graphic.GetGraphics()[7]);
    // No update has run yet, so the shapes still have the position, size and colour they were made
    // with.
    ExpectBox({0, 0, 64, 128, 0xFFFFFFFF}, graphic.GetThrottleCap(), "throttle cap");
    ExpectBox({0, 0, 64, 64, 0xFFFFFFFF}, graphic.GetSteeringTrack(), "steering track");
}

TEST_F(ControllerGraphicTest, FullThrottleShowsAFullBarWithItsCap)
{
    RacecarControllerGraphic graphic;
    SetController controller;
    controller.SetThrottle(1.0f);
    controller.SetBrake(0.5f);
    controller.SetAuxiliary1(0.99f);
    graphic.UpdateFromController(controller);

    // The bars are 24 wide and stack leftward from the right edge: 1280 - 24 = 1256, then 1232 and
    // 1208.
    ExpectBox({1256, 620, 24, 100, 0xFF33CC00}, graphic.GetThrottleBar(), "throttle");
    ExpectBox({1256, 620, 24, 4, 0xFFFFFFFF}, graphic.GetThrottleCap(), "throttle cap");
    EXPECT_TRUE(graphic.GetThrottleCap().IsVisible());
    // A brake of 0.5 is stored in a byte as 127, so the bar is about 49.8 high rather than 50.
    const float brake = 100.0f * 127.0f / 255.0f;
    ExpectBox({1232, 720 - brake, 24, brake, 0xFFCC3300}, graphic.GetBrakeBar(), "brake");
    EXPECT_FALSE(graphic.GetBrakeCap().IsVisible());
    // 0.99 stored in a byte reads 252/255, short of full: no cap.
    EXPECT_EQ(1208.0f, graphic.GetExtraBar().GetPosition().x);
    EXPECT_FALSE(graphic.GetExtraCap().IsVisible());

    controller.SetThrottle(0.0f);
    graphic.UpdateFromController(controller);
    EXPECT_FALSE(graphic.GetThrottleCap().IsVisible());
    ExpectBox({1256, 720, 24, 0, 0xFF33CC00}, graphic.GetThrottleBar(), "no throttle");
}

TEST_F(ControllerGraphicTest, SteeringMarkerMovesAlongTheTrack)
{
    RacecarControllerGraphic graphic;
    SetController controller;
    controller.SetSteering(0.0f);
    graphic.UpdateFromController(controller);
    // The track takes three quarters of the screen width, 960 of 1280, centred on 640.
    ExpectBox({640 - 480, 670, 960, 12, 0xFFCCCCCC}, graphic.GetSteeringTrack(), "track");
    // Centred steering reads a hair left of 0.
    EXPECT_NEAR(640 - 12, graphic.GetSteeringMarker().GetPosition().x, 0.01f);
    EXPECT_EQ(0xFF00CC33, graphic.GetSteeringMarker().GetColor().GetColorARGB());

    controller.SetSteering(1.0f);
    graphic.UpdateFromController(controller);
    // Full lock moves the marker by half the track, 0.375 * 1280 = 480, so its centre lands on the
    // track's right end at 1120.
    ExpectBox({640 - 12 + 0.375f * 1280, 670, 24, 12, 0xFFFFFFFF}, graphic.GetSteeringMarker(), "full right");

    // The layout follows the screen size of the moment.
    mvImplementation::SetScreenSize(800, 600);
    controller.SetSteering(-1.0f);
    graphic.UpdateFromController(controller);
    // On the 800 wide screen half the track is 0.375 * 800 = 300, and the marker stays 50 above
    // the bottom edge.
    ExpectBox({400 - 12 - 300, 550, 24, 12, 0xFFFFFFFF}, graphic.GetSteeringMarker(), "full left");
    EXPECT_FLOAT_EQ(776.0f, graphic.GetThrottleBar().GetPosition().x);
}

} // namespace
