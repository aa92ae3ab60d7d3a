/*
 * Builds a framebuffer over an optional colour and an optional depth cube map, lets a caller draw
 * into it one face at a time and hands the results out as textures. The constructor puts a record
 * on a shared list and makes the GL objects from it; the two static context functions walk that
 * list to drop and remake them from the stored size and formats. A pass runs BindRenderTarget,
 * then a face, a clear and the drawing for each side, then UnbindRenderTarget, which builds the
 * mipmaps and returns to framebuffer 0. Calls out of that order go to ReportError, which may
 * return or throw.
 */
#include "gvn/graphics/gvn_cube_render_target.h"

#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_gl_viewport.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <list>
#include <memory>

namespace gvnImplementation
{

using Moravel::Graphics::TextureFormat;

// Holds the size and formats from which the GL objects can be made again in a new context; the
// drawn contents are not kept. A GL name of 0 means that the object is absent, and the attach and
// destroy steps test for it.
struct CubeRenderTargetData
{
    Galvanor::Graphics::CubeRenderTarget* owner = nullptr;
    std::unique_ptr<Moravel::Core::uint8[]> pixelData;
    Moravel::Core::uint16 size = 0;
    TextureFormat colorFormat = Moravel::Graphics::Unknown;
    TextureFormat depthFormat = Moravel::Graphics::Unknown;
    GLuint framebuffer = 0;
    GLuint colorTexture = 0;
    GLuint depthTexture = 0;
    // Set when a pass is completed and cleared whenever the textures are made or dropped, because
    // new textures have undefined contents.
    bool hasBeenRendered = false;
    // Pairs the bind and unbind calls of this target alone; it does not notice another framebuffer
    // being bound in between.
    bool isBound = false;
    bool managedPixelData = false;
};

} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{
namespace
{

using gvnImplementation::CubeRenderTargetData;
using Moravel::Core::Error::ReportError;
namespace Renderer = mvImplementation::Renderer;

// With a size of 256 the colour cube counts as 65536 * 24 = 1572864 bytes and the depth cube as
// 65536 * 12 = 786432.
const Moravel::Core::uint32 kColorBytesPerTexel = 24; // six faces of four bytes
const Moravel::Core::uint32 kDepthBytesPerTexel = 12; // six faces of two bytes

// The list does not own its records: each belongs to its CubeRenderTarget, which takes it off the
// list before deleting it.
std::list<CubeRenderTargetData*> sLiveTargets;

Moravel::Core::uint32 TexelCount(const CubeRenderTargetData& data)
{
    // Widened before multiplying, since two uint16 values would be promoted to int, and 65535 *
    // 65535 = 4294836225 fits in 32 bits only unsigned.
    return static_cast<Moravel::Core::uint32>(data.size) * data.size;
}

// Allocates level 0 of the six faces and returns the new name, still bound to the active texture
// unit; the caller has to unbind it. A minFilter that uses mipmaps needs the further levels
// generated before the texture can be sampled.
GLuint MakeCubeTexture(GLint minFilter, GLint internalFormat, GLenum format, GLenum type, GLsizei size)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    for (GLenum face = 0; face < 6; ++face)
    {
        // The six face targets are consecutive GL constants, so adding the index reaches each one.
        // The null pointer reserves storage without filling it.
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internalFormat, size, size, 0, format, type, nullptr);
    }
    return texture;
}

void CreateGLObjects(CubeRenderTargetData& data)
{
    // Leaves before any name is generated, so a later DestroyGLObjects finds only zeros and
    // releases nothing.
    if (Renderer::IsLegacyOpenGL())
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: CubeRenderTarget not supported or implemented in Legacy OpenGL.");
        return;
    }
    data.hasBeenRendered = false;
    // Filters across face borders instead of stopping at each edge. This is context state, so it
    // is enabled again with every rebuild.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    const GLsizei size = data.size;
    if (Moravel::Graphics::Unknown != data.colorFormat)
    {
        if (Moravel::Graphics::ColorARGB8 != data.colorFormat)
        {
            ReportError(__FILE__, __LINE__,
                        "gvnCubeRenderTarget is currently only supporting ARGB8 color textures, see todo.");
        }
        data.colorTexture = MakeCubeTexture(GL_LINEAR_MIPMAP_LINEAR, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, size);
        mvImplementation::AddTextureMemory(TexelCount(data) * kColorBytesPerTexel);
    }
    if (Moravel::Graphics::Unknown != data.depthFormat)
    {
        if (Moravel::Graphics::Depth16 != data.depthFormat)
        {
            ReportError(__FILE__, __LINE__, "gvnCubeRenderTarget is currently only supporting Depth16 textures, see todo.");
        }
        data.depthTexture =
            MakeCubeTexture(GL_LINEAR, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, size);
        mvImplementation::AddTextureMemory(TexelCount(data) * kDepthBytesPerTexel);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);

    glGenFramebuffers(1, &data.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, data.framebuffer);
    if (0 != data.colorTexture)
    {
        // Attaches the whole cube as a layered image. BindRenderTargetFace later replaces this
        // with a single face, and colour and depth must change together, as a framebuffer cannot
        // mix layered and plain attachments.
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, data.colorTexture, 0);
    }
    if (0 != data.depthTexture)
    {
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, data.depthTexture, 0);
    }
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);
    // Also catches a target with both formats Unknown or a size of 0, which has nothing complete
    // to draw into.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (GL_FRAMEBUFFER_COMPLETE != status)
    {
        ReportError(__FILE__, __LINE__, "mvError: RenderTarget FrameBuffer was not used, won't work. Status: %d",
                    static_cast<int>(status));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Renderer::DebugMarker("gvn Cube Render Target Create");
}

// Each name is reset to 0 as it is deleted, so a second call neither deletes it again nor releases
// its memory count twice. The size must be the one used at creation for the count to balance.
void DestroyGLObjects(CubeRenderTargetData& data)
{
    data.hasBeenRendered = false;
    // GL calls need a context, so without one the names are left alone.
    if (!Renderer::HasGraphicsContext())
    {
        return;
    }
    if (0 != data.colorTexture)
    {
        glDeleteTextures(1, &data.colorTexture);
        data.colorTexture = 0;
        mvImplementation::ReleaseTextureMemory(TexelCount(data) * kColorBytesPerTexel);
    }
    if (0 != data.depthTexture)
    {
        glDeleteTextures(1, &data.depthTexture);
        data.depthTexture = 0;
        mvImplementation::ReleaseTextureMemory(TexelCount(data) * kDepthBytesPerTexel);
    }
    if (0 != data.framebuffer)
    {
        glDeleteFramebuffers(1, &data.framebuffer);
        data.framebuffer = 0;
    }
}

// Reports and returns false when the target is not bound, so that callers can back out in case the
// report returns.
bool CheckBound(const CubeRenderTargetData& data)
{
    if (!data.isBound)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnExternalError: CubeRenderTarget is not yet bound for rendering, call BindRenderTarget() first.");
    }
    return data.isBound;
}

// Leaves unit 0 active, whichever unit was active before.
void BindCubeTexture(GLuint texture, bool bind, Moravel::Core::uint8 textureUnit)
{
    glActiveTexture(GL_TEXTURE0 + textureUnit);
    glBindTexture(GL_TEXTURE_CUBE_MAP, bind ? texture : 0);
    glActiveTexture(GL_TEXTURE0);
}

} // namespace

CubeRenderTarget::CubeRenderTarget(const EnvironmentMapSettings& settings,
                                   const Moravel::Graphics::TextureFormat& colorFormat,
                                   const Moravel::Graphics::TextureFormat& depthFormat)
    : mData(new CubeRenderTargetData)
{
    // Owns the record until construction succeeds: the destructor does not run for an object whose
    // constructor throws, so this pointer has to free it.
    std::unique_ptr<CubeRenderTargetData> data(mData);
    // The limit is asked of GL, so a context must be current when a target is constructed.
    GLint maximumSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maximumSize);
    if (settings.size > maximumSize)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected size to be less than max render buffer size.");
    }
    data->owner = this;
    data->size = settings.size;
    data->colorFormat = colorFormat;
    data->depthFormat = depthFormat;
    sLiveTargets.push_back(data.get());
    // A report that throws (unit-test mode) must not leave the record on the live list.
    try
    {
        CreateGLObjects(*data);
    }
    catch (...)
    {
        DestroyGLObjects(*data);
        sLiveTargets.remove(data.get());
        throw;
    }
    // From here on mData is the sole owner and the destructor deletes the record.
    data.release();
}

CubeRenderTarget::~CubeRenderTarget()
{
    DestroyGLObjects(*mData);
    sLiveTargets.remove(mData);
    delete mData;
}

// Run once the new context is current. The rebuilt targets report HasBeenRendered as false until
// they are drawn again.
void CubeRenderTarget::CreateGraphicsContext()
{
    for (CubeRenderTargetData* data : sLiveTargets)
    {
        CreateGLObjects(*data);
        if (data->managedPixelData)
        {
            ReportError(__FILE__, __LINE__, "gvnInternalError: Not Yet Implemented, need to hold a lot more pixel data.");
        }
    }
}

void CubeRenderTarget::DestroyGraphicsContext()
{
    for (CubeRenderTargetData* data : sLiveTargets)
    {
        DestroyGLObjects(*data);
    }
}

void CubeRenderTarget::BindRenderTarget()
{
    if (mData->isBound)
    {
        ReportError(__FILE__, __LINE__, "gvnExternalError: CubeRenderTarget is already bound for rendering.");
        return;
    }
    mData->isBound = true;
    glBindFramebuffer(GL_FRAMEBUFFER, mData->framebuffer);
}

// A face above 5 is ignored without a report. The attachments stay on the last face chosen, even
// into the next pass, so a face should be picked before clearing or drawing.
void CubeRenderTarget::BindRenderTargetFace(unsigned face)
{
    if (!CheckBound(*mData) || face >= 6)
    {
        return;
    }
    // Face 3, for example, gives GL_TEXTURE_CUBE_MAP_NEGATIVE_Y.
    const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    if (0 != mData->colorTexture)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, mData->colorTexture, 0);
    }
    if (0 != mData->depthTexture)
    {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, target, mData->depthTexture, 0);
    }
}

void CubeRenderTarget::UnbindRenderTarget()
{
    if (!CheckBound(*mData))
    {
        return;
    }
    if (mData->managedPixelData)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnInternalError: Not Yet Implemented, need to hold more pixel data and implement "
                    "LoadDataIntoTexture().");
        return;
    }
    if (0 != mData->colorTexture)
    {
        glBindTexture(GL_TEXTURE_CUBE_MAP, mData->colorTexture);
        // Only level 0 was allocated and drawn, while the colour texture's minifying filter reads
        // the smaller levels too; without this step it would be incomplete when sampled.
        glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
    }
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    mData->hasBeenRendered = true;
    mData->isBound = false;
    // Undoes the face-sized viewport of ClearRenderTarget. The screen's size is set, not whatever
    // viewport was in use before the pass.
    Moravel::Graphics::GLViewport::Set(0, 0, Moravel::Graphics::ScreenWidth(), Moravel::Graphics::ScreenHeight());
    mData->pixelData.reset();
}

void CubeRenderTarget::ClearRenderTarget(const Moravel::Graphics::Color& color)
{
    // The clear itself ignores the viewport; it is set here for the drawing that follows, and the
    // bind calls do not set it.
    Moravel::Graphics::GLViewport::Set(0, 0, mData->size, mData->size);
    glClearColor(color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CubeRenderTarget::BindColorTexture(bool bind, Moravel::Core::uint8 textureUnit)
{
    if (Moravel::Graphics::Unknown == mData->colorFormat)
    {
        ReportError(__FILE__, __LINE__, "gvnExternalError: Cannot bind color texture as it was not created.");
    }
    else if (0 == mData->colorTexture)
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: CubeRenderTarget Color texture not created as it should be.");
    }
    // When a report above returns, the name here is 0, which leaves the unit without a cube
    // texture.
    BindCubeTexture(mData->colorTexture, bind, textureUnit);
}

void CubeRenderTarget::BindDepthTexture(bool bind, Moravel::Core::uint8 textureUnit)
{
    if (Moravel::Graphics::Unknown == mData->depthFormat)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Cannot bind depth texture as it was not created.");
    }
    else if (0 == mData->depthTexture)
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: CubeRenderTarget Depth texture not created as it should be.");
    }
    BindCubeTexture(mData->depthTexture, bind, textureUnit);
}

bool CubeRenderTarget::HasBeenRendered() const { return mData->hasBeenRendered; }

void CubeRenderTarget::SetManagedPixelData(bool managed)
{
    if (managed)
    {
        mData->managedPixelData = true;
        ReportError(__FILE__, __LINE__, "gvnInternalError: This is not fully implemented or tested.");
        return;
    }
    mData->managedPixelData = false;
    mData->pixelData.reset();
}

Moravel::Core::uint16 CubeRenderTarget::GetWidth() const { return mData->size; }

Moravel::Core::uint16 CubeRenderTarget::GetHeight() const { return mData->size; }

// The name changes when the context is rebuilt, so callers should ask again and not keep it.
unsigned CubeRenderTarget::GetOpenGLColorTexture() const { return mData->colorTexture; }

unsigned CubeRenderTarget::GetOpenGLDepthTexture() const { return mData->depthTexture; }

} // namespace Graphics
} // namespace Galvanor
