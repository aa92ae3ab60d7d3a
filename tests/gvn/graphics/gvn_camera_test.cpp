#include "gvn/graphics/gvn_camera.h"
#include "moravel/application/mv_screen_size.h"

#include <gtest/gtest.h>

namespace
{

using Galvanor::Graphics::Camera;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;

// Sets the window size for a test and puts the default back.
class ScreenSizeScope
{
public:
    ScreenSizeScope(Moravel::Graphics::PixelSpace width, Moravel::Graphics::PixelSpace height)
        : mWidth(Moravel::Graphics::ScreenWidth()), mHeight(Moravel::Graphics::ScreenHeight())
    {
        mvImplementation::SetScreenSize(width, height);
    }
    ~ScreenSizeScope() { mvImplementation::SetScreenSize(mWidth, mHeight); }

private:
    Moravel::Graphics::PixelSpace mWidth;
    Moravel::Graphics::PixelSpace mHeight;
};

Vector3 TransformPoint(const Vector3& point, const Matrix4& matrix)
{
    Vector3 result;
    Moravel::Math::TransformPoint(&result, &point, &matrix);
    return result;
}

TEST(Camera, ProjectionDividesTheFieldOfViewByTheAspectRatio)
{
    ScreenSizeScope screen(1920, 1080);
    Camera camera(1.5707964f, 0.1f, 15000.0f);
    const Matrix4& projection = camera.GetViewToProjection();
    EXPECT_NEAR(1.1893064f, projection(0, 0), 1e-5f);
    EXPECT_NEAR(2.1143224f, projection(1, 1), 1e-5f);
    EXPECT_NEAR(-1.0000134f, projection(2, 2), 1e-6f);
    EXPECT_FLOAT_EQ(-1.0f, projection(2, 3));
    EXPECT_NEAR(-0.2000013f, projection(3, 2), 1e-6f);
    EXPECT_FLOAT_EQ(0.0f, projection(3, 3));
    EXPECT_FLOAT_EQ(0.0f, projection(0, 1));

    // A new aspect ratio reaches the projection only with the next rebuild.
    mvImplementation::SetScreenSize(1000, 1000);
    EXPECT_NEAR(1.1893064f, camera.GetViewToProjection()(0, 0), 1e-5f);
    camera.SetFieldOfView(1.5707964f);
    EXPECT_NEAR(1.0f, camera.GetViewToProjection()(0, 0), 1e-5f);
    EXPECT_FLOAT_EQ(1.5707964f, camera.GetFieldOfView());
    camera.SetNearAndFar(1.0f, 3.0f);
    EXPECT_FLOAT_EQ(-2.0f, camera.GetViewToProjection()(2, 2));
    EXPECT_FLOAT_EQ(-3.0f, camera.GetViewToProjection()(3, 2));
}

TEST(Camera, ViewMatrixPutsTheCameraAtTheOriginLookingDownMinusZ)
{
    Camera camera(1.5707964f, 0.1f, 15000.0f);
    camera.LookAt(Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(0, 1, 0));
    const Vector3 origin = TransformPoint(Vector3(0, 0, 0), camera.GetWorldToView());
    EXPECT_NEAR(0.0f, origin.x, 1e-5f);
    EXPECT_NEAR(0.0f, origin.y, 1e-5f);
    EXPECT_NEAR(-10.0f, origin.z, 1e-5f);

    // Looking along +x from (1, 2, 3): a point ahead is in front (-z), one to the right has +x in view space.
    camera.LookAt(Vector3(5, 2, 3), Vector3(1, 2, 3), Vector3(0, 1, 0));
    EXPECT_EQ(Vector3(1, 0, 0), camera.GetForward());
    const Vector3 ahead = TransformPoint(Vector3(4, 2, 3), camera.GetWorldToView());
    EXPECT_NEAR(-3.0f, ahead.z, 1e-5f);
    const Vector3 right = TransformPoint(Vector3(1, 2, 5), camera.GetWorldToView());
    EXPECT_NEAR(2.0f, right.x, 1e-5f);
    const Vector3 above = TransformPoint(Vector3(1, 4, 3), camera.GetWorldToView());
    EXPECT_NEAR(2.0f, above.y, 1e-5f);
}

TEST(Camera, DegenerateDirectionsGiveZeroAxesWithoutAReport)
{
    Camera camera(1.5707964f, 0.1f, 15000.0f);
    camera.LookAt(Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 1, 0));
    EXPECT_EQ(Vector3(0, 0, 0), camera.GetForward());
    Matrix4 view = camera.GetWorldToView();
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            EXPECT_FLOAT_EQ(0.0f, view(row, column)) << row << column;
        }
    }

    // Up along the view direction: no side axis and no up axis, only the backward one.
    camera.LookAt(Vector3(0, 5, 0), Vector3(0, 0, 0), Vector3(0, 1, 0));
    view = camera.GetWorldToView();
    EXPECT_FLOAT_EQ(0.0f, view(1, 0));
    EXPECT_FLOAT_EQ(0.0f, view(1, 1));
    EXPECT_FLOAT_EQ(-1.0f, view(1, 2));
}

} // namespace
