#pragma once

// The environment pass of the 3D scene: every environment map that needs it gets its six faces drawn from the
// capture point (0, 3, 0) with the graphics that appear in environment maps. A map drawn once is drawn again
// only when it updates every frame or after a new graphics context.

#include "gvn/graphics/gvn_cube_render_target.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"

#include <cstddef>

namespace Galvanor
{
namespace Graphics
{

constexpr size_t kEnvironmentMapCount = 8;

// A map as the scene keeps it: RGBA8 colour and a Depth16 depth attachment, so what is nearer covers what is
// farther on every face.
CubeRenderTarget* CreateEnvironmentMap(const EnvironmentMapSettings& settings);

// The direction and up vector of the camera that draws a face (0 to 5: +x, -x, +y, -y, +z, -z), following
// the cube map layout GL samples.
void GetEnvironmentFaceView(unsigned face, Moravel::Math::Vector3& direction, Moravel::Math::Vector3& up);

// The projection of every face: a square 90-degree view, near 0.1, far 15000.
Moravel::Math::Matrix4 GetEnvironmentFaceProjection();

// Null slots are skipped. The renderer's matrices are left as the last face set them.
void RenderEnvironmentMaps(CubeRenderTarget* const maps[kEnvironmentMapCount],
                           const EnvironmentMapSettings settings[kEnvironmentMapCount],
                           Moravel::Graphics::RenderTarget* decalDepthTarget);

} // namespace Graphics
} // namespace Galvanor
