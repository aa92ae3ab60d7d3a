#include "moravel/core/mv_random_numbers.h"
#include "renderer/camera_shake.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{

using Moravel::Math::Matrix4;
using Vantorra::CameraShake;

const float kDegrees = 3.1415927f / 180.0f;

bool IsIdentity(const Matrix4& matrix)
{
    return Matrix4() == matrix;
}

// The yaw a and pitch b of a shake transform (rows (cos a, 0, -sin a), (sin a sin b, cos b, cos a sin b),
// ...).
void AnglesOf(const Matrix4& matrix, float& a, float& b)
{
    a = std::atan2(-matrix.m[2], matrix.m[0]);
    b = std::atan2(-matrix.m[9], matrix.m[5]);
}

struct ShakeCase
{
    unsigned level;
    float duration;
    float expectedMagnitude;
    float expectedDuration;
};

TEST(CameraShake, LevelsPickMagnitudeAndDefaultDuration)
{
    const ShakeCase cases[] = {
        {1, -1.0f, 0.333f, 0.2666f}, {2, -1.0f, 0.666f, 0.3332f}, {3, -1.0f, 1.0f, 0.4f},
        {1, 0.5f, 0.333f, 0.5f},     {3, 2.0f, 1.0f, 2.0f},
    };
    for (const ShakeCase& shake : cases)
    {
        CameraShake camera;
        camera.Shake(shake.level, shake.duration);
        EXPECT_FLOAT_EQ(shake.expectedMagnitude, camera.GetMagnitude()) << shake.level;
        EXPECT_NEAR(shake.expectedDuration, camera.GetDuration(), 1e-6f) << shake.level;
        EXPECT_NEAR(shake.expectedDuration, camera.GetTimeLeft(), 1e-6f) << shake.level;
        EXPECT_TRUE(camera.IsShaking());
    }
}

// Levels outside 1..3 stop a running shake and leave the identity; so does a magnitude of 0.001 or less.
TEST(CameraShake, BadLevelsAndTinyMagnitudesStopTheShake)
{
    for (unsigned level : {0u, 4u, 100u})
    {
        CameraShake camera;
        camera.Shake(3, -1.0f);
        camera.Update(0.01f);
        ASSERT_FALSE(IsIdentity(camera.GetShakeTransform()));
        camera.Shake(level, -1.0f);
        EXPECT_FALSE(camera.IsShaking()) << level;
        EXPECT_TRUE(IsIdentity(camera.GetShakeTransform())) << level;
        EXPECT_FLOAT_EQ(-1.0f, camera.GetDuration());
        EXPECT_FLOAT_EQ(-1.0f, camera.GetTimeLeft());
    }
    CameraShake camera;
    camera.ShakeWithMagnitude(0.001f, 1.0f);
    EXPECT_FALSE(camera.IsShaking());
    camera.ShakeWithMagnitude(0.5f, -1.0f);
    EXPECT_FLOAT_EQ(0.3f, camera.GetDuration());
}

// Shake(3, -1) at full intensity: the first frame of 10 ms draws both angles from +-(0.39 / 0.4 x 1.5)
// degrees, and the bound falls with the time left. The transform is a rotation.
TEST(CameraShake, AnglesStayInsideTheFallingAmplitude)
{
    Moravel::Math::SeedRandom(1234u);
    CameraShake camera;
    camera.Shake(3, -1.0f);
    float largestA = 0.0f;
    float largestB = 0.0f;
    for (int frame = 1; frame <= 39; ++frame)
    {
        camera.Update(0.01f);
        ASSERT_TRUE(camera.IsShaking()) << frame;
        const float timeLeft = 0.4f - 0.01f * frame;
        const float bound = timeLeft / 0.4f * 1.5f * kDegrees;
        float a = 0.0f;
        float b = 0.0f;
        const Matrix4 shake = camera.GetShakeTransform();
        AnglesOf(shake, a, b);
        EXPECT_LE(std::fabs(a), bound + 1e-5f) << frame;
        EXPECT_LE(std::fabs(b), bound + 1e-5f) << frame;
        largestA = std::max(largestA, std::fabs(a));
        largestB = std::max(largestB, std::fabs(b));
        // Rows stay unit length: it only turns the view.
        for (int row = 0; row < 3; ++row)
        {
            const float* r = &shake.m[4 * row];
            EXPECT_NEAR(1.0f, r[0] * r[0] + r[1] * r[1] + r[2] * r[2], 1e-5f);
        }
    }
    EXPECT_GT(largestA, 0.3f * kDegrees) << "angles are drawn over the whole range";
    EXPECT_GT(largestB, 0.3f * kDegrees);
    // A little more than the last 10 ms, so that rounding of the sums cannot leave a sliver of time.
    camera.Update(0.011f);
    EXPECT_FALSE(camera.IsShaking()) << "0.4 s are over";
    EXPECT_TRUE(IsIdentity(camera.GetShakeTransform()));
}

struct EdgeCase
{
    const char* what;
    float intensity;
    float duration;
    float frame;
    bool shakingAfterFirstFrame;
};

TEST(CameraShake, EdgesOfTimeAndIntensity)
{
    const EdgeCase cases[] = {
        {"no intensity", 0.0f, 0.5f, 0.01f, false},
        {"intensity just below 0.01", 0.0099f, 0.5f, 0.01f, false},
        {"intensity 0.01", 0.01f, 0.5f, 0.01f, true},
        {"zero duration", 1.0f, 0.0f, 0.01f, false},
        {"frame longer than the shake", 1.0f, 0.5f, 0.6f, false},
        {"half a second", 1.0f, 0.5f, 0.49f, true},
    };
    for (const EdgeCase& edge : cases)
    {
        CameraShake camera;
        camera.SetShakeIntensity(edge.intensity);
        camera.Shake(1, edge.duration);
        camera.Update(edge.frame);
        EXPECT_EQ(edge.shakingAfterFirstFrame, camera.IsShaking()) << edge.what;
        if (!edge.shakingAfterFirstFrame)
        {
            EXPECT_TRUE(IsIdentity(camera.GetShakeTransform())) << edge.what;
        }
    }
}

TEST(CameraShake, IntensityIsClampedAndScalesTheAmplitude)
{
    const float cases[][2] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}};
    for (const auto& pair : cases)
    {
        CameraShake camera;
        camera.SetShakeIntensity(pair[0]);
        EXPECT_FLOAT_EQ(pair[1], camera.GetShakeIntensity()) << pair[0];
    }
    // A quarter intensity keeps every angle within a quarter of the full bound.
    CameraShake camera;
    camera.SetShakeIntensity(0.25f);
    camera.Shake(3, 10.0f);
    for (int frame = 0; frame < 200; ++frame)
    {
        camera.Update(0.001f);
        float a = 0.0f;
        float b = 0.0f;
        AnglesOf(camera.GetShakeTransform(), a, b);
        EXPECT_LE(std::fabs(a), 0.25f * 1.5f * kDegrees + 1e-6f);
        EXPECT_LE(std::fabs(b), 0.25f * 1.5f * kDegrees + 1e-6f);
    }
}

} // namespace
