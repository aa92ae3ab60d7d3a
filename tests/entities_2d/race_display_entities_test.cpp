/*
 * Checks the race displays and the rocket indicator through the values they expose, and the
 * indicator also through pixels read back from a GL context. For the displays, text goes in first,
 * Update then lays it out against the window size, and Show and Hide start slides that advance
 * only as Simulate is called. The indicator's screen test, clamping and dot size are checked as
 * static functions, then together in one Render between BeginDrawing and EndDrawing. The tests
 * share the fixture's window, so those that depend on a particular size set it first.
 */
#include "entities_2d/race_display_entities.h"
#include "entities_2d/rocket_indicator_entity.h"

#include "support/game_interface_fixture.h"

#include "corsaline/corsaline_core.h"
#include "game/track_manager.h"
#include "moravel/math/mv_interpolation.h"

#include <gtest/gtest.h>

using Moravel::Math::InterpolationMode;
using Moravel::Math::Vector2;
using Vantorra::RaceDisplayTrackEntity;
using Vantorra::RaceDisplayTrophiesEntity;
using Vantorra::RocketIndicatorEntity;

namespace
{

class RaceDisplayTest : public VantorraTest::GameInterfaceTest
{
protected:
    // Advances an entity without an entity manager. The slide tests count on 10 ms a step: 50
    // steps make a full 500 ms slide, 25 make half.
    static void Steps(Moravel::Game::Entity& entity, int count)
    {
        for (int step = 0; step < count; ++step)
        {
            entity.Simulate();
        }
    }
};

// What the gameplay scene shows when a race on track 1 opens.
TEST_F(RaceDisplayTest, TheDisplaysOfARaceOnTrackOne)
{
    // The tracks must exist before a name or trophy time is asked for. They are destroyed before
    // the checks, so the texts must not depend on them any longer.
    Vantorra::TrackManager::CreateTracks();
    RaceDisplayTrackEntity track;
    RaceDisplayTrophiesEntity trophies;
    track.mTitle.SetText("1. " + Vantorra::TrackManager::GetTrackName(1));
    trophies.SetTimes(Corsaline::Core::TimeToString(Vantorra::TrackManager::GetTrophyTime(1, Vantorra::TrackState::Gold)),
                      Corsaline::Core::TimeToString(Vantorra::TrackManager::GetTrophyTime(1, Vantorra::TrackState::Silver)),
                      Corsaline::Core::TimeToString(Vantorra::TrackManager::GetTrophyTime(1, Vantorra::TrackState::Bronze)));
    Vantorra::TrackManager::DestroyTracks();
    EXPECT_EQ("1. Steady State Driving", track.mTitle.GetText());
    EXPECT_EQ("0:16.000", trophies.GetGoldTime().GetText());
    EXPECT_EQ("0:19.250", trophies.GetSilverTime().GetText());
    EXPECT_EQ("0:25.000", trophies.GetBronzeTime().GetText());
}

// In a 1280 x 720 window: the title's top centre at (640, 80); the times 20 pixels right of their
// icons, 35 pixels apart, the bronze time ending 50 pixels left of the right edge.
TEST_F(RaceDisplayTest, TheDisplaysLayThemselvesOutInWindowPixels)
{
    SetWindowSize(1280, 720);
    RaceDisplayTrackEntity track;
    RaceDisplayTrophiesEntity trophies;
    trophies.SetTimes("0:16.000", "0:19.250", "0:25.000");
    track.Update(0.016f);
    trophies.Update(0.016f);
    EXPECT_FLOAT_EQ(640.0f, track.mTitle.GetPosition().x);
    EXPECT_FLOAT_EQ(80.0f, track.mTitle.GetPosition().y);
    EXPECT_FLOAT_EQ(track.mTitle.GetPixelWidth() * 0.5f, track.mTitle.GetOrigin().x);

    const float width = static_cast<float>(trophies.GetBronzeTime().GetPixelWidth());
    // A text measured as zero wide would let the right-alignment checks pass without testing
    // anything.
    ASSERT_GT(width, 0.0f);
    // The gold position below is worked out from the bronze width, which holds only while both
    // texts are equally wide.
    EXPECT_EQ(trophies.GetGoldTime().GetPixelWidth(), trophies.GetBronzeTime().GetPixelWidth());
    const float x = 1280.0f - width - 60.0f;
    // 16 + 120 = 136 for the gold row; the bronze row, two rows of 35 further down, is at 206.
    const float y = 128.0f * 0.25f * 0.5f + 120.0f;
    EXPECT_FLOAT_EQ(x + 10.0f, trophies.GetGoldTime().GetPosition().x);
    EXPECT_FLOAT_EQ(y, trophies.GetGoldTime().GetPosition().y);
    EXPECT_FLOAT_EQ(x - 10.0f, trophies.GetGoldIcon().GetPosition().x);
    EXPECT_FLOAT_EQ(y + 70.0f, trophies.GetBronzeTime().GetPosition().y);
    EXPECT_FLOAT_EQ(128.0f, trophies.GetGoldIcon().GetOrigin().x);

    // A wider bronze time moves the block left: it stays right-aligned.
    trophies.SetTimes("0:16.000", "0:19.250", "01:25.000");
    trophies.Update(0.016f);
    EXPECT_FLOAT_EQ(1280.0f - 50.0f, trophies.GetBronzeTime().GetPosition().x + trophies.GetBronzeTime().GetPixelWidth());
}

// Slide out over 500 ms with the exponential ease-in, back in with the ease-out.
TEST_F(RaceDisplayTest, TheDisplaysSlideOutAndBack)
{
    RaceDisplayTrackEntity track;
    RaceDisplayTrophiesEntity trophies;
    track.Show();
    trophies.Show();
    Steps(track, 50);
    Steps(trophies, 50);
    EXPECT_EQ(0.0f, track.GetPosition().y);
    // A finished slide is no longer the active behaviour.
    EXPECT_EQ(nullptr, trophies.GetActiveBehavior());

    track.Hide();
    trophies.Hide();
    Steps(track, 25);
    Steps(trophies, 25);
    // 25 of 50 steps is a progress of 0.5. The title leaves upwards (negative y), the trophies to
    // the right (positive x).
    const float halfway = Moravel::Math::Interpolate(InterpolationMode::InExponential, 0.5f);
    EXPECT_NEAR(-500.0f * halfway, track.GetPosition().y, 0.01f);
    EXPECT_NEAR(500.0f * halfway, trophies.GetPosition().x, 0.01f);
    Steps(track, 25);
    Steps(trophies, 25);
    // The end is compared exactly: a slide must land on its target and leave the other axis alone.
    EXPECT_EQ(0.0f, track.GetPosition().x);
    EXPECT_EQ(-500.0f, track.GetPosition().y);
    EXPECT_EQ(500.0f, trophies.GetPosition().x);
    EXPECT_EQ(0.0f, trophies.GetPosition().y);

    trophies.Show();
    Steps(trophies, 10);
    // 10 of 50 steps is 0.2, and the distance still to go is 500 times what the curve leaves.
    const float early = Moravel::Math::Interpolate(InterpolationMode::OutExponential, 0.2f);
    EXPECT_NEAR(500.0f * (1.0f - early), trophies.GetPosition().x, 0.01f);
    Steps(trophies, 40);
    EXPECT_EQ(0.0f, trophies.GetPosition().x);
}

TEST_F(RaceDisplayTest, HidingTwiceStartsOneSlideAndCuttingASlideShort)
{
    RaceDisplayTrophiesEntity trophies;
    trophies.Show();
    Steps(trophies, 10);
    // Hide in the middle of the first slide-in continues from where the display is.
    trophies.Hide();
    // The same pointer after the second Hide shows that the running slide was kept, not replaced
    // by a new one.
    Moravel::Game::EntityBehaviorInterface* slide = trophies.GetActiveBehavior();
    trophies.Hide();
    EXPECT_EQ(slide, trophies.GetActiveBehavior());
    Steps(trophies, 25);
    const float x = trophies.GetPosition().x;
    // Strictly between the two ends, so the jump to 500 after Show can be told from a slide that
    // had already finished.
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 500.0f);
    // Show in the middle of a slide-out first jumps to the hidden position.
    trophies.Show();
    EXPECT_EQ(500.0f, trophies.GetPosition().x);
}

TEST_F(RaceDisplayTest, RocketDotsSitInsideTheBorderAndShrinkWithDistance)
{
    // The edges themselves count as on screen: 1 and 1920 across, 1 and 1080 down. Half a pixel
    // beyond is off.
    EXPECT_FALSE(RocketIndicatorEntity::IsOffScreen(Vector2{1.0f, 1.0f}));
    EXPECT_FALSE(RocketIndicatorEntity::IsOffScreen(Vector2{1920.0f, 1080.0f}));
    EXPECT_TRUE(RocketIndicatorEntity::IsOffScreen(Vector2{0.5f, 540.0f}));
    EXPECT_TRUE(RocketIndicatorEntity::IsOffScreen(Vector2{960.0f, 1080.5f}));

    const Vector2 right{1920.5f, 540.0f};
    const Vector2 dot = RocketIndicatorEntity::ClampToScreen(right);
    // The inset is 70 pixels: 1920 - 70 = 1850 across and 1080 - 70 = 1010 down. A coordinate
    // already inside, like y = 540, is kept.
    EXPECT_FLOAT_EQ(1850.0f, dot.x);
    EXPECT_FLOAT_EQ(540.0f, dot.y);
    // The scale falls with the squared distance from the centre (960, 540): 90000 is 300 squared,
    // and 3910000 is 2000 squared less that. Here 960.5 squared is 922560.25, which gives about
    // 0.787.
    EXPECT_NEAR(1.0f - (960.5f * 960.5f - 90000.0f) / 3910000.0f, RocketIndicatorEntity::DotScale(right), 1e-5f);
    EXPECT_NEAR(0.79f, RocketIndicatorEntity::DotScale(Vector2{1920.0f, 540.0f}), 0.005f);
    // At 1794 pixels the formula gives about 0.1999, so the lower limit of 0.2 applies. At the
    // centre it would give about 1.023, and the upper limit of 1 applies.
    EXPECT_FLOAT_EQ(0.2f, RocketIndicatorEntity::DotScale(Vector2{960.0f + 1794.0f, 540.0f}));
    EXPECT_FLOAT_EQ(1.0f, RocketIndicatorEntity::DotScale(Vector2{960.0f, 540.0f}));

    // Far away along the diagonal: first onto the circle of radius 1850, then into the inset box.
    const Vector2 far = RocketIndicatorEntity::ClampToScreen(Vector2{960.0f + 3000.0f, 540.0f + 3000.0f});
    // The offset (3000, 3000) is about 4243 long; cut to 1850 it is about (1308, 1308), which puts
    // the point near (2268, 1848), still outside the box on both axes.
    EXPECT_FLOAT_EQ(1850.0f, far.x);
    EXPECT_FLOAT_EQ(1010.0f, far.y);
    // About 871 pixels from the centre, so the circle changes nothing and only y is moved.
    const Vector2 above = RocketIndicatorEntity::ClampToScreen(Vector2{500.0f, -200.0f});
    EXPECT_FLOAT_EQ(500.0f, above.x);
    EXPECT_FLOAT_EQ(70.0f, above.y);
}

// Real pixels in a 256 x 256 window: a rocket far left shows a white dot 70 pixels in; one on
// screen shows nothing.
TEST_F(RaceDisplayTest, RocketDotsAreDrawnOnlyForRocketsOffScreen)
{
    SetWindowSize(256, 256);
    VantorraTest::TestGLContext& context = VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
    RocketIndicatorEntity indicator;
    std::vector<Vector2> rockets{{-100.0f, 128.0f}, {200.0f, 200.0f}};
    // The lambda refers to the local list, so the list must be alive whenever the indicator asks
    // for its points.
    indicator.SetRocketPointSource([&rockets](std::vector<Vector2>& points) { points = rockets; });
    VantorraTest::BeginDrawing();
    indicator.Render();
    VantorraTest::EndDrawing();
    EXPECT_EQ(255, context.ReadPixel(70, 128).red);
    EXPECT_EQ(255, context.ReadPixel(70, 128).blue);
    EXPECT_EQ(0, context.ReadPixel(200, 200).red);
    // 40 pixels right of the dot's centre nothing is drawn, which limits the dot's size.
    EXPECT_EQ(0, context.ReadPixel(110, 128).red);
}

} // namespace
