#pragma once

// The blur behind menus drawn over the 3D world: blurs a colour render target in place with a separable
// two-pass program ("data/shaders/blur_post_gl3_2.*"), four times over (eight full-target passes). The
// intermediate target has the size of the target passed: made at the first call and again when a call passes
// a target of another size (the window was resized); the
// program is built at the first call and again after a failed build. Call it inside the frame's rendering
// with a graphics context; it leaves the window framebuffer bound, depth testing on and the program that was
// bound before bound again. Main thread only.

#include "moravel/graphics/mv_render_target.h"

namespace Vantorra
{

void BlurRenderTarget(Moravel::Graphics::RenderTarget& target);

} // namespace Vantorra
