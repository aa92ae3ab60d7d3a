/*
 * Draws the scene into cube maps as six square views from one fixed point, and passes over the
 * maps whose picture can be kept. RenderEnvironmentMaps sets the state shared by the whole pass
 * (the bound shader, the queue's useGraphicShaders switch, the depth test), hands each due map to
 * RenderFaces, then puts the switch and the depth test back. RenderFaces binds and clears a face
 * and sets its matrices before the render queue draws into it. Drawing and GetEnvironmentFaceView
 * read the same table, so they agree on every face.
 */
#include "gvn/graphics/gvn_environment_maps.h"

#include "gvn/graphics/gvn_camera.h"
#include "gvn/graphics/gvn_graphic.h"
#include "gvn/graphics/gvn_internal_shaders.h"
#include "gvn/graphics/gvn_render_queue.h"
#include "gvn/graphics/gvn_transform_uniforms.h"

#include <GL/glew.h>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Math::Vector3;

const float kFaceNear = 0.1f;
const float kFaceFar = 15000.0f;
const Vector3 kCapturePoint(0.0f, 3.0f, 0.0f);

struct FaceView
{
    Vector3 direction;
    Vector3 up;
};

// Each face's right and up axes must match the s and t axes GL gives that face, or lookups come out turned.
const FaceView kFaceViews[6] = {
    {Vector3(1, 0, 0), Vector3(0, -1, 0)},  {Vector3(-1, 0, 0), Vector3(0, -1, 0)},
    {Vector3(0, 1, 0), Vector3(0, 0, 1)},   {Vector3(0, -1, 0), Vector3(0, 0, -1)},
    {Vector3(0, 0, 1), Vector3(0, -1, 0)},  {Vector3(0, 0, -1), Vector3(0, -1, 0)},
};

void RenderFaces(CubeRenderTarget& map, Moravel::Graphics::RenderTarget* decalDepthTarget)
{
    // The camera supplies just the view matrix; the projection sent to the renderer is
    // GetEnvironmentFaceProjection, which makes each face cover exactly 90 degrees.
    Camera camera(Camera::kDefaultFieldOfView, kFaceNear, kFaceFar);
    map.BindRenderTarget();
    for (unsigned face = 0; face < 6; ++face)
    {
        map.BindRenderTargetFace(face);
        map.ClearRenderTarget(Moravel::Graphics::Color());
        camera.LookAt(kCapturePoint + kFaceViews[face].direction, kCapturePoint, kFaceViews[face].up);
        SetViewToProjection(GetEnvironmentFaceProjection());
        SetWorldToView(camera.GetWorldToView());
        GetRenderQueue().Render(camera.GetWorldToView(), decalDepthTarget, InEnvironmentMaps, 1);
    }
    map.UnbindRenderTarget();
}

} // namespace

CubeRenderTarget* CreateEnvironmentMap(const EnvironmentMapSettings& settings)
{
    return new CubeRenderTarget(settings, Moravel::Graphics::ColorARGB8, Moravel::Graphics::Depth16);
}

void GetEnvironmentFaceView(unsigned face, Vector3& direction, Vector3& up)
{
    // The remainder keeps the index inside the table: face 7 reads entry 1.
    direction = kFaceViews[face % 6].direction;
    up = kFaceViews[face % 6].up;
}

Moravel::Math::Matrix4 GetEnvironmentFaceProjection()
{
    // tan(45 degrees) is 1: x and y keep their scale.
    Moravel::Math::Matrix4 projection(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    projection(0, 0) = 1.0f;
    projection(1, 1) = 1.0f;
    // Row vectors are multiplied from the left, so w becomes -z and depth after the divide runs
    // from -1 to 1: z = -0.1 gives about (0.1 - 0.2) / 0.1 = -1, and z = -15000 gives 1.
    projection(2, 2) = -(kFaceFar + kFaceNear) / (kFaceFar - kFaceNear);
    projection(2, 3) = -1.0f;
    projection(3, 2) = -(2.0f * kFaceFar * kFaceNear) / (kFaceFar - kFaceNear);
    return projection;
}

void RenderEnvironmentMaps(CubeRenderTarget* const maps[kEnvironmentMapCount],
                           const EnvironmentMapSettings settings[kEnvironmentMapCount],
                           Moravel::Graphics::RenderTarget* decalDepthTarget)
{
    theShaderManager.BindShader(gvnImplementation::GetInternalShader(gvnImplementation::InternalShader::NoDetail));
    RenderQueue& queue = GetRenderQueue();
    // The queue is process-wide, so this switch outlives the function unless it is set back after
    // the last map.
    queue.useGraphicShaders = false;
    const GLboolean depthWasOn = glIsEnabled(GL_DEPTH_TEST);
    glEnable(GL_DEPTH_TEST);
    for (size_t index = 0; index < kEnvironmentMapCount; ++index)
    {
        CubeRenderTarget* map = maps[index];
        if (nullptr == map || (map->HasBeenRendered() && !settings[index].updateEveryFrame))
        {
            continue;
        }
        RenderFaces(*map, decalDepthTarget);
    }
    if (!depthWasOn)
    {
        glDisable(GL_DEPTH_TEST);
    }
    queue.useGraphicShaders = true;
}

} // namespace Graphics
} // namespace Galvanor
