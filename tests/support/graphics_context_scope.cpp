/*
 * Brings the renderer, the texture manager and the render targets up on a test context for the
 * life of one object. Both constructors end in the one that takes a context, and the destructor
 * undoes its steps. The state is global, so it also puts back the error mode it found.
 */
#include "support/graphics_context_scope.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_render_target.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <stdexcept>
#include <string>

namespace VantorraTest
{

namespace Renderer = mvImplementation::Renderer;
namespace Error = Moravel::Core::Error;

GraphicsContextScope::GraphicsContextScope(TestGLContext::Profile profile)
    : GraphicsContextScope(SharedGLContext(profile))
{
}

// The check for a valid context comes before any global change, because a constructor that throws
// gets no destructor call to undo one.
GraphicsContextScope::GraphicsContextScope(TestGLContext& context)
    : mContext(context), mWasThrowing(Error::IsThrowOnErrorEnabled())
{
    // Without a context every GL entry point is null: the test fails here with the reason
    // rather than crashing in its first GL call.
    if (!context.IsValid())
    {
        throw std::runtime_error(std::string("no test GL context: ") + context.Error());
    }
    const TestGLContext::Profile profile = context.GetProfile();
    context.MakeCurrent();
    Error::EnableThrowOnError();
    // Errors an earlier test provoked on purpose stay with that test.
    TestGLContext::TakeGLError();
    // The path is chosen before the renderer initialises on it.
    Renderer::SetLegacyOpenGL(profile == TestGLContext::Profile::Legacy);
    Renderer::InitializeBasicRenderer();
    Moravel::Graphics::theTextureManager.CreateGraphicsContext();
    Moravel::Graphics::RenderTarget::CreateGraphicsContext();
    ClearScreen();
}

GraphicsContextScope::~GraphicsContextScope()
{
    Moravel::Graphics::RenderTarget::DestroyGraphicsContext();
    Moravel::Graphics::theTextureManager.DestroyGraphicsContext();
    Renderer::CleanupBasicRenderer();
    Renderer::SetLegacyOpenGL(false);
    // Stays on if it was on before, so an enclosing scope keeps its throwing reports.
    if (!mWasThrowing)
    {
        Error::DisableThrowOnError();
    }
}

void GraphicsContextScope::ClearScreen()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Moravel::Graphics::GLViewport::Set(0, 0, mContext.Width(), mContext.Height());
    // glClear obeys the depth mask: with depth writes left off, the old depth would stay.
    glDepthMask(GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

} // namespace VantorraTest
