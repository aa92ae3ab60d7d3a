#include "renderer/blur_post_process.h"

#include "gvn/graphics/gvn_mesh.h"
#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <memory>

namespace Vantorra
{

namespace
{

const int kBlurRepeats = 4;
// Sampling steps of the two passes, in texels.
const float kPassStep = 2.0f;

using Galvanor::Graphics::theShaderManager;

// Lives until program exit; made with the size of the target it blurs, and made again when that size changes
// (the window was resized), so the passes step over the same texels at any size.
std::unique_ptr<Moravel::Graphics::RenderTarget>& BlurTarget()
{
    static std::unique_ptr<Moravel::Graphics::RenderTarget> sTarget;
    return sTarget;
}

Galvanor::Graphics::ShaderHandle& BlurShader()
{
    static Galvanor::Graphics::ShaderHandle sShader;
    return sShader;
}

// One pass: reads the source's colour texture and draws it, shifted along the direction, into the destination.
void BlurPass(Moravel::Graphics::RenderTarget& source, Moravel::Graphics::RenderTarget& destination, float x, float y)
{
    destination.BindRenderTarget(0);
    Moravel::Graphics::theTextureManager.BindTexture(source.GetColorTexture(0), 0);
    theShaderManager.SetShaderUniformVector2(BlurShader(), "uDirection", x, y);
    Galvanor::Graphics::RenderMeshInstanced(Galvanor::Graphics::GetUnitQuadMesh(), 1);
    destination.UnbindRenderTarget();
}

} // namespace

void BlurRenderTarget(Moravel::Graphics::RenderTarget& target)
{
    // Its GL state changes come after the 2D draws before it.
    mvImplementation::Renderer::FlushQuadBatch();
    std::unique_ptr<Moravel::Graphics::RenderTarget>& blurTarget = BlurTarget();
    if (!blurTarget || blurTarget->GetWidth() != target.GetWidth() || blurTarget->GetHeight() != target.GetHeight())
    {
        blurTarget = std::make_unique<Moravel::Graphics::RenderTarget>(
            target.GetWidth(), target.GetHeight(), Moravel::Graphics::ColorARGB8, Moravel::Graphics::Unknown);
    }
    Galvanor::Graphics::ShaderHandle& shader = BlurShader();
    if (!shader.IsValid())
    {
        shader = theShaderManager.CreateShaderFromFiles("data/shaders/blur_post_gl3_2.vert",
                                                        "data/shaders/blur_post_gl3_2.frag", "");
        if (!shader.IsValid())
        {
            glEnable(GL_DEPTH_TEST);
            return;
        }
        theShaderManager.SetShaderUniform(shader, "sAlbedoTexture", 0);
        theShaderManager.SetShaderUniformVector2(shader, "uDirection", 1.0f, 0.0f);
    }

    glDisable(GL_DEPTH_TEST);
    // The quad's winding may face away under the 2D pass's culling; every pass must cover the whole target.
    // Each pass replaces its target's pixels, so blending is off too.
    const GLboolean culling = glIsEnabled(GL_CULL_FACE);
    const GLboolean blending = glIsEnabled(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    theShaderManager.PushShader(shader);
    for (int repeat = 0; repeat < kBlurRepeats; ++repeat)
    {
        BlurPass(target, *blurTarget, kPassStep, 0.0f);
        BlurPass(*blurTarget, target, 0.0f, kPassStep);
    }
    theShaderManager.PopShader();
    if (GL_TRUE == culling)
    {
        glEnable(GL_CULL_FACE);
    }
    if (GL_TRUE == blending)
    {
        glEnable(GL_BLEND);
    }
    glEnable(GL_DEPTH_TEST);
}

} // namespace Vantorra
