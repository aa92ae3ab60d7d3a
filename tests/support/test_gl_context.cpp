/*
 * Builds an OpenGL context on an unmapped X window and reads its pixels back with rows counted
 * from the top. The constructor goes from display to configuration, window, context and GLEW in
 * that order, and a failed step leaves its reason in mError and mValid false. Whatever was made by
 * then sits in PlatformState, from which the destructor releases it in reverse. GL calls act on
 * the current context, so a test that switches between contexts calls MakeCurrent or
 * SharedGLContext before it draws or reads.
 */
#include "support/test_gl_context.h"
#include "moravel/graphics/mv_gl_viewport.h"

#include "moravel/graphics/mv_gl_programs.h"
#include "support/test_display_connection.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <map>
#include <memory>

namespace VantorraTest
{
namespace
{

// The function is a GLX extension, so its address is asked for at run time and called through this
// type.
typedef GLXContext (*CreateContextAttribsProc)(Display*, GLXFBConfig, GLXContext, Bool, const int*);

const int kContextMajorVersion = 0x2091;
const int kContextMinorVersion = 0x2092;
const int kContextProfileMask = 0x9126;
const int kCoreProfileBit = 0x00000001;
const int kCompatibilityProfileBit = 0x00000002;

// Context creation failures arrive as X errors; note them instead of letting Xlib exit.
bool sContextCreationFailed = false;
// Xlib takes a plain function for the whole process, which is why the result goes into a
// file-level flag. Xlib ignores the returned value.
int IgnoreXError(Display*, XErrorEvent*)
{
    sContextCreationFailed = true;
    return 0;
}

} // namespace

// Null or zero means not created. The destructor tests each member on that basis, so a new
// resource needs the same kind of empty default.
struct TestGLContext::PlatformState
{
    Display* display = nullptr;
    Window window = 0;
    Colormap colormap = 0;
    GLXContext context = nullptr;
};

// May return early at several points; mState already holds what was created, and the destructor
// still runs because the constructor returns normally.
TestGLContext::TestGLContext(Profile profile, int width, int height)
    : mState(new PlatformState), mProfile(profile), mWidth(width), mHeight(height)
{
    mState->display = OpenTestDisplay(mError);
    if (nullptr == mState->display)
    {
        return;
    }
    Display* display = mState->display;

    // Depth and stencil as the game's window has them.
    const int fbAttributes[] = {GLX_X_RENDERABLE, True,  GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_RENDER_TYPE,
                                GLX_RGBA_BIT,     GLX_RED_SIZE, 8,           GLX_GREEN_SIZE, 8,
                                GLX_BLUE_SIZE,    8,     GLX_ALPHA_SIZE,    8,              GLX_DEPTH_SIZE,
                                24,               GLX_STENCIL_SIZE, 8,      GLX_DOUBLEBUFFER, True,
                                None};
    int configCount = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), fbAttributes, &configCount);
    if (nullptr == configs || configCount == 0)
    {
        mError = "No matching GLX frame buffer configuration.";
        return;
    }
    GLXFBConfig config = configs[0];
    // Frees only the array that held the handles; the copied configuration stays usable.
    XFree(configs);

    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (nullptr == visual)
    {
        mError = "No visual for the GLX configuration.";
        return;
    }
    Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes attributes = {};
    // The chosen visual may differ from the root window's. X then refuses a window that inherits
    // the parent's colormap or border, so both are given explicitly.
    mState->colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    attributes.colormap = mState->colormap;
    attributes.border_pixel = 0;
    // Never mapped: the window only gives the context a drawable of the right size.
    mState->window = XCreateWindow(display, root, 0, 0, width, height, 0, visual->depth, InputOutput,
                                   visual->visual, CWColormap | CWBorderPixel, &attributes);
    XFree(visual);

    auto createContext = reinterpret_cast<CreateContextAttribsProc>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    const int coreAttributes[] = {kContextMajorVersion, 3, kContextMinorVersion, 2, kContextProfileMask,
                                  kCoreProfileBit, None};
    const int legacyAttributes[] = {kContextMajorVersion, 2, kContextMinorVersion, 1, kContextProfileMask,
                                    kCompatibilityProfileBit, None};
    auto oldHandler = XSetErrorHandler(IgnoreXError);
    sContextCreationFailed = false;
    // Without the extension function a Legacy context can still come from the older GLX call,
    // while Core32 has no such fallback: its context stays null and is reported as a failure
    // below.
    if (nullptr != createContext)
    {
        mState->context = createContext(display, config, nullptr, True,
                                        profile == Profile::Core32 ? coreAttributes : legacyAttributes);
    }
    else if (profile == Profile::Legacy)
    {
        mState->context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    }
    // X errors arrive asynchronously. The round trip brings in those of the creation call while
    // IgnoreXError is still installed; restoring the old handler first could let a late error end
    // the process.
    XSync(display, False);
    XSetErrorHandler(oldHandler);
    // A non-null handle alone proves nothing, since the server's refusal may arrive only as an X
    // error.
    if (nullptr == mState->context || sContextCreationFailed)
    {
        mError = "The GLX context could not be created.";
        return;
    }

    glXMakeCurrent(display, mState->window, mState->context);
    // A context made at the address of a destroyed one starts with nothing known.
    Moravel::Graphics::GLPrograms::ForgetAll();
    // Makes GLEW load entry points without relying on the old extension string, which a core
    // context does not provide. It has to be set before glewInit.
    glewExperimental = GL_TRUE;
    if (GLEW_OK != glewInit())
    {
        mError = "GLEW could not load the GL entry points.";
        return;
    }
    // glewInit on a core context leaves GL_INVALID_ENUM behind.
    TakeGLError();
    Moravel::Graphics::GLViewport::Set(0, 0, width, height);
    // Drawing and reading both use the back buffer, so a test sees its pixels without swapping.
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    mValid = true;
}

// The context goes before its window, and the display is closed last because every other release
// goes through it. Afterwards no context is current on this thread, so a test going on with
// another one has to make that current again.
TestGLContext::~TestGLContext()
{
    if (nullptr != mState->display)
    {
        if (nullptr != mState->context)
        {
            // What the cache knew of this context goes with it.
            glXMakeCurrent(mState->display, mState->window, mState->context);
            Moravel::Graphics::GLPrograms::ForgetAll();
            // GLX puts off destroying a context that is still current, so it is let go first.
            glXMakeCurrent(mState->display, None, nullptr);
            glXDestroyContext(mState->display, mState->context);
        }
        if (0 != mState->window)
        {
            XDestroyWindow(mState->display, mState->window);
        }
        if (0 != mState->colormap)
        {
            XFreeColormap(mState->display, mState->colormap);
        }
        XCloseDisplay(mState->display);
    }
    delete mState;
}

// On an invalid context this does nothing, and whichever context was current stays so.
void TestGLContext::MakeCurrent()
{
    if (mValid)
    {
        // The cache keeps a record per context: the one made current finds what its own binds left.
        glXMakeCurrent(mState->display, mState->window, mState->context);
    }
}

// Turns y from the top into GL's row from the bottom: in a 256-row window y = 0 reads row 255. For
// an off-screen target with viewport (0, 0, 64, 32), y = 0 reads row 31, so the viewport must
// reach the target's top edge.
Pixel TestGLContext::ReadPixel(int x, int y) const
{
    Pixel pixel;
    GLint viewport[4] = {0, 0, mWidth, mHeight};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint framebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    // The window's rows count from the bottom; an off-screen target is as tall as its viewport.
    const int height = (0 == framebuffer) ? mHeight : viewport[1] + viewport[3];
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

// Unlike ReadPixel, this takes the window's size whatever framebuffer is bound. At 256 by 256 the
// result has 262144 bytes.
std::vector<std::uint8_t> TestGLContext::ReadPixels() const
{
    std::vector<std::uint8_t> bottomUp(static_cast<size_t>(mWidth) * mHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<std::uint8_t> topDown(bottomUp.size());
    const size_t rowBytes = static_cast<size_t>(mWidth) * 4;
    for (int row = 0; row < mHeight; ++row)
    {
        // With 256 rows, output row 0 is copied from GL row 255 and output row 255 from GL row 0.
        std::copy_n(bottomUp.data() + (mHeight - 1 - row) * rowBytes, rowBytes, topDown.data() + row * rowBytes);
    }
    return topDown;
}

// GL can hold several error flags at once, so all are drained and the first one read is returned.
// The constructor calls it just to discard what glewInit left.
unsigned TestGLContext::TakeGLError()
{
    unsigned first = GL_NO_ERROR;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    {
        if (first == GL_NO_ERROR)
        {
            first = error;
        }
    }
    return first;
}

// Keeps one context per profile, in the default size. One that failed to open is kept too and not
// tried again, so callers check IsValid().
TestGLContext& SharedGLContext(TestGLContext::Profile profile)
{
    // Kept to the very end of the process: closing the display unloads the GL driver, after
    // which the leak checker can no longer tell the driver's own allocations apart.
    static auto* sContexts = new std::map<TestGLContext::Profile, std::unique_ptr<TestGLContext>>();
    std::unique_ptr<TestGLContext>& slot = (*sContexts)[profile];
    if (!slot)
    {
        slot.reset(new TestGLContext(profile));
    }
    // Needed on every call, as another context may have been made current since the last one.
    slot->MakeCurrent();
    return *slot;
}

} // namespace VantorraTest
