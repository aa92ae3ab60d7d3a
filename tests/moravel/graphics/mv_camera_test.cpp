/*
 * Checks the timing and strength of camera shake and who owns the active camera, without drawing
 * anything. Shake offsets are tested against their limits rather than exact values, by stepping
 * the camera with a fixed frame time. The active camera is shared state: it is borrowed when set
 * by reference and handed over when set by pointer, and the tests that replace it end with a null
 * pointer to bring the default back.
 */
#include "moravel/graphics/mv_camera.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

namespace Graphics = Moravel::Graphics;
namespace Math = Moravel::Math;
using Graphics::Camera;
using Graphics::IntensityLevel;

// Counts the frames in which the camera shook and checks every offset against the intensity.
int ShakingFrames(Camera& camera, float deltaTime, float intensity, int frames)
{
    int shaking = 0;
    for (int frame = 0; frame < frames; ++frame)
    {
        camera.Update(deltaTime);
        const Math::Vector2& offset = camera.GetShakeOffset();
        // These checks must be non-fatal: a fatal one returns without a value, which a function
        // returning int cannot do.
        EXPECT_LE(std::fabs(offset.x), intensity);
        EXPECT_LE(std::fabs(offset.y), intensity);
        if (offset.x != 0.0f || offset.y != 0.0f)
        {
            ++shaking;
        }
    }
    return shaking;
}

TEST(CameraTest, ShakeLevelsGiveIntensityAndDefaultDuration)
{
    struct Row
    {
        int level;
        float duration;
        float intensity;
        int framesOfTenthSecond;
    };
    // A frame shakes while the time left before it is not negative.
    const Row rows[] = {{1, 0.0f, 2.0f, 3}, {2, 0.0f, 4.0f, 4}, {3, -1.0f, 8.0f, 5}, {2, 1.5f, 4.0f, 16}};
    for (const Row& row : rows)
    {
        Camera camera;
        camera.SetShake(static_cast<IntensityLevel>(row.level), row.duration);
        // A duration of zero or less picks the default of the level. With 1.5 s there are 15 steps
        // of 0.1 s plus the frame that starts at zero, so 16; the tolerance of 1 covers rounding
        // in the repeated subtraction.
        EXPECT_NEAR(row.framesOfTenthSecond, ShakingFrames(camera, 0.1f, row.intensity, 30), 1)
            << "level " << row.level << " duration " << row.duration;
        EXPECT_EQ(0.0f, camera.GetShakeOffset().x);
    }
}

TEST(CameraTest, LevelZeroStopsAndUnknownLevelsAreReported)
{
    Camera camera;
    camera.SetShake(Graphics::HighIntensity, 10.0f);
    camera.Update(0.1f);
    {
        VantorraTest::ReportRecorder reports;
        // Level 7 does not exist. It is reported and the ten-second shake already running goes on,
        // as the frames counted below show.
        camera.SetShake(static_cast<IntensityLevel>(7), 1.0f);
        ASSERT_EQ(1u, reports.Messages().size());
        EXPECT_EQ("mvInternalError: Unhandled case fo IntensityLevel", reports.Messages()[0]);
    }
    EXPECT_GT(ShakingFrames(camera, 0.1f, 8.0f, 5), 0);
    camera.SetShake(Graphics::StopShaking, 5.0f);
    // An intensity of 0 as the limit means that the very next update must give no offset, whatever
    // duration came with the stop.
    EXPECT_EQ(0, ShakingFrames(camera, 0.1f, 0.0f, 1));
}

TEST(CameraTest, PositionWithShake)
{
    Camera camera;
    camera.SetPosition(Math::Vector2{100, 50});
    camera.SetRotation(12.5f);
    EXPECT_EQ(12.5f, camera.GetRotation());
    camera.SetShake(Graphics::LowIntensity, 1.0f);
    camera.Update(0.1f);
    const Math::Vector2 shaken = camera.GetPositionWithShake();
    EXPECT_FLOAT_EQ(100.0f + camera.GetShakeOffset().x, shaken.x);
    EXPECT_FLOAT_EQ(50.0f + camera.GetShakeOffset().y, shaken.y);
}

// Counts destructor calls in an int of the test, which has to outlive the camera.
class CountedCamera : public Camera
{
public:
    explicit CountedCamera(int* deletions) : mDeletions(deletions) {}
    ~CountedCamera() override { ++*mDeletions; }

private:
    int* mDeletions;
};

TEST(CameraTest, ActiveCameraOwnership)
{
    Camera& defaultCamera = Graphics::GetActiveCamera();
    EXPECT_EQ(0.0f, defaultCamera.GetPosition().x);

    int deletions = 0;
    CountedCamera borrowed(&deletions);
    Graphics::SetActiveCamera(borrowed);
    EXPECT_EQ(&borrowed, &Graphics::GetActiveCamera());
    // The borrowed camera is replaced without being deleted. The new one came by pointer, so it is
    // deleted when something else takes its place, which the next call does.
    Graphics::SetActiveCamera(new CountedCamera(&deletions));
    EXPECT_EQ(0, deletions);
    Graphics::SetActiveCamera(borrowed);
    EXPECT_EQ(1, deletions);
    Graphics::SetActiveCamera(new CountedCamera(&deletions));
    // A null pointer deletes the handed-over camera as well and makes the default one active, the
    // same object as at the start.
    Graphics::SetActiveCamera(nullptr);
    EXPECT_EQ(2, deletions);
    EXPECT_EQ(&defaultCamera, &Graphics::GetActiveCamera());
}

TEST(CameraTest, SettingTheHandedOverCameraAgainKeepsIt)
{
    int deletions = 0;
    auto* handedOver = new CountedCamera(&deletions);
    Graphics::SetActiveCamera(handedOver);
    // Replacing a camera normally deletes the one handed over before; here both are the same
    // object, which must survive.
    Graphics::SetActiveCamera(handedOver);
    Graphics::SetActiveCamera(*handedOver);
    EXPECT_EQ(0, deletions);
    ASSERT_EQ(handedOver, &Graphics::GetActiveCamera());
    // Still alive: the frame moves and shakes the active camera.
    Graphics::GetActiveCamera().SetPosition(Math::Vector2{3.0f, 4.0f});
    EXPECT_EQ(3.0f, handedOver->GetPosition().x);
    Graphics::SetActiveCamera(nullptr);
    // Setting it by reference in between did not turn it into a borrowed camera: it is still
    // deleted, and just once.
    EXPECT_EQ(1, deletions);
}

} // namespace
