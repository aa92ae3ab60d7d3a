#include "gvn/graphics/gvn_camera.h"
#include "moravel/application/mv_screen_size.h"
#include "support/report_recorder.h"
#include "support/vector_checks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <utility>

namespace
{

using Galvanor::Graphics::Camera;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using VantorraTest::ExpectVector;

// Sets the window size for one test and puts the previous one back.
class ScreenSize
{
public:
    ScreenSize(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height)
        : mWidth(Moravel::Graphics::ScreenWidth()), mHeight(Moravel::Graphics::ScreenHeight())
    {
        mvImplementation::SetScreenSize(width, height);
    }
    ~ScreenSize() { mvImplementation::SetScreenSize(mWidth, mHeight); }

private:
    Moravel::Graphics::PixelSpace mWidth;
    Moravel::Graphics::PixelSpace mHeight;
};

Vector3 Transformed(const Vector3& point, const Matrix4& matrix)
{
    Vector3 result;
    Moravel::Math::TransformPoint(&result, &point, &matrix);
    return result;
}

// Clip-space x, y, z and w of a view-space point.
void Project(const Vector3& view, const Matrix4& projection, float clip[4])
{
    const float p[4] = {view.x, view.y, view.z, 1.0f};
    for (int column = 0; column < 4; ++column)
    {
        clip[column] = 0.0f;
        for (int row = 0; row < 4; ++row)
        {
            clip[column] += p[row] * projection(row, column);
        }
    }
}

TEST(CameraTest, DefaultProjectionDividesTheFieldOfViewByTheAspectRatio)
{
    ScreenSize screen(1920, 1080);
    const Camera camera;
    const Matrix4& m = camera.GetViewToProjection();
    EXPECT_FLOAT_EQ(1.5707964f, camera.GetFieldOfView());
    EXPECT_NEAR(1.1893064f, m(0, 0), 1e-5f);
    EXPECT_NEAR(2.1143224f, m(1, 1), 1e-5f);
    EXPECT_NEAR(-1.0000134f, m(2, 2), 1e-6f);
    EXPECT_FLOAT_EQ(-1.0f, m(2, 3));
    EXPECT_NEAR(-0.2000013f, m(3, 2), 1e-6f);
    EXPECT_FLOAT_EQ(0.0f, m(3, 3));
    for (const int index : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13})
    {
        EXPECT_EQ(0.0f, m.m[index]) << "element " << index;
    }

    // The near and far planes land on the ends of the depth range.
    for (const auto& plane : {std::make_pair(0.1f, -1.0f), std::make_pair(15000.0f, 1.0f)})
    {
        float clip[4];
        Project(Vector3(0, 0, -plane.first), m, clip);
        EXPECT_NEAR(plane.second, clip[2] / clip[3], 1e-4f) << "distance " << plane.first;
    }
}

TEST(CameraTest, TheProjectionFollowsTheWindowOnlyWhenRebuilt)
{
    ScreenSize screen(1000, 1000);
    Camera camera(1.0f, 1.0f, 101.0f);
    const float square = camera.GetViewToProjection()(1, 1);
    EXPECT_NEAR(1.0f / std::tan(0.5f), square, 1e-5f);
    EXPECT_FLOAT_EQ(square, camera.GetViewToProjection()(0, 0));
    EXPECT_NEAR(-1.02f, camera.GetViewToProjection()(2, 2), 1e-6f);
    EXPECT_NEAR(-2.02f, camera.GetViewToProjection()(3, 2), 1e-6f);

    mvImplementation::SetScreenSize(2000, 1000);
    EXPECT_FLOAT_EQ(square, camera.GetViewToProjection()(1, 1)) << "a resize alone changes nothing";
    camera.SetFieldOfView(2.0f);
    EXPECT_NEAR(1.0f / std::tan(0.5f), camera.GetViewToProjection()(1, 1), 1e-5f)
        << "twice the angle over twice the aspect ratio";
    EXPECT_NEAR(0.5f / std::tan(0.5f), camera.GetViewToProjection()(0, 0), 1e-5f);

    camera.SetNearAndFar(2.0f, 6.0f);
    EXPECT_FLOAT_EQ(2.0f, camera.GetNearPlane());
    EXPECT_FLOAT_EQ(6.0f, camera.GetFarPlane());
    EXPECT_FLOAT_EQ(-2.0f, camera.GetViewToProjection()(2, 2));
    EXPECT_FLOAT_EQ(-6.0f, camera.GetViewToProjection()(3, 2));
}

TEST(CameraTest, LookAtBuildsTheViewFromPositionForwardAndUp)
{
    Camera camera;
    EXPECT_EQ(Matrix4(), camera.GetWorldToView()) << "at the origin looking down -z";

    camera.LookAt(Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(0, 1, 0));
    ExpectVector(Vector3(0, 0, -1), camera.GetForward());
    const Matrix4 view = camera.GetWorldToView();
    ExpectVector(Vector3(0, 0, -10), Transformed(Vector3(0, 0, 0), view));
    // Right is +x, up is +y.
    ExpectVector(Vector3(3, 2, -10), Transformed(Vector3(3, 2, 0), view));

    // Looking along +x from (1, 2, 3) with a tilted, unnormalised up: the eye goes to the view origin,
    // points ahead go down -z, and the up vector keeps its stored length.
    camera.LookAt(Vector3(11, 2, 3), Vector3(1, 2, 3), Vector3(0, 2, 2));
    EXPECT_EQ(Vector3(0, 2, 2), camera.GetUp());
    const Matrix4 turned = camera.GetWorldToView();
    ExpectVector(Vector3(0, 0, 0), Transformed(Vector3(1, 2, 3), turned));
    ExpectVector(Vector3(0, 0, -4), Transformed(Vector3(5, 2, 3), turned));
    // The side axis is forward x up = (0, -1, 1) / sqrt(2), the view's up axis (0, 1, 1) / sqrt(2).
    ExpectVector(Vector3(0, 1.4142135f, 0), Transformed(Vector3(1, 3, 4), turned));
    ExpectVector(Vector3(1.4142135f, 0, 0), Transformed(Vector3(1, 1, 4), turned));
}

TEST(CameraTest, ATargetAtTheEyeKeepsThePreviousForward)
{
    VantorraTest::ThrowOnErrorScope anyReportFails;
    Camera camera;
    camera.LookAt(Vector3(4, 5, 16), Vector3(4, 5, 6), Vector3(0, 1, 0));
    // Target on the eye, and a target closer than the smallest direction the camera normalises.
    const Vector3 targets[] = {Vector3(4, 5, 6), Vector3(4.000001f, 5, 6)};
    for (const Vector3& target : targets)
    {
        camera.LookAt(target, Vector3(4, 5, 6), Vector3(0, 1, 0));
        ExpectVector(Vector3(0, 0, 1), camera.GetForward());
        // The view keeps a whole rotation: a point ahead of the eye lies down the view's -z.
        ExpectVector(Vector3(0, 0, -3), Transformed(Vector3(4, 5, 9), camera.GetWorldToView()));
    }

    // Moving the eye onto the target with the one-argument form keeps the forward too.
    camera.SetPosition(Vector3(1, 1, 1));
    camera.LookAt(Vector3(1, 1, 1));
    ExpectVector(Vector3(0, 0, 1), camera.GetForward());
}

TEST(CameraTest, UpAlongForwardGivesAZeroSideWithoutAReport)
{
    VantorraTest::ThrowOnErrorScope anyReportFails;
    Camera camera;
    // Up along forward: no side and no up axis, only the depth axis is left.
    camera.LookAt(Vector3(0, 10, 0), Vector3(0, 0, 0), Vector3(0, 1, 0));
    const Matrix4 upward = camera.GetWorldToView();
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(0.0f, upward(row, 0));
        EXPECT_EQ(0.0f, upward(row, 1));
    }
    EXPECT_FLOAT_EQ(-1.0f, upward(1, 2));
}

TEST(CameraTest, CopiesAreIndependentValues)
{
    Camera first(1.2f, 0.5f, 50.0f);
    first.LookAt(Vector3(0, 0, 0), Vector3(0, 0, 5), Vector3(0, 1, 0));
    Camera second = first;
    second.SetPosition(Vector3(0, 0, 9));
    EXPECT_EQ(first.GetViewToProjection(), second.GetViewToProjection());
    ExpectVector(Vector3(0, 0, -5), Transformed(Vector3(0, 0, 0), first.GetWorldToView()));
    ExpectVector(Vector3(0, 0, -9), Transformed(Vector3(0, 0, 0), second.GetWorldToView()));
    EXPECT_FALSE(second.IsLeftHanded());
}

} // namespace
