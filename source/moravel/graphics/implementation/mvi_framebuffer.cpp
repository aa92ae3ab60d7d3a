/*
 * Turns render-target work into OpenGL calls that mostly act on whatever framebuffer or
 * GL_TEXTURE_2D texture is bound, so a caller binds first and keeps that binding through the calls
 * that follow. A target is built by creating and binding a framebuffer, attaching textures or a
 * depth renderbuffer, choosing draw buffers and checking the status. Pixel transfers share two
 * helpers that pack rows tightly and put the alignment back. Viewport changes go through
 * GLViewport rather than straight to GL, which keeps its remembered viewport true.
 */
#include "moravel/graphics/implementation/mvi_framebuffer.h"
#include "moravel/graphics/mv_gl_viewport.h"

#include <GL/glew.h>

#include <algorithm>

namespace mvImplementation
{
namespace Framebuffer
{
namespace
{

// Index 2 gives GL_COLOR_ATTACHMENT0 + 2; 4 and everything above it give the depth attachment, so
// a larger index never reaches a colour attachment.
GLenum ToAttachment(unsigned attachmentIndex)
{
    return (attachmentIndex >= kDepthAttachment) ? GL_DEPTH_ATTACHMENT : GL_COLOR_ATTACHMENT0 + attachmentIndex;
}

// The destination must hold width * height pixels without row padding. With GL's default alignment
// of 4, a depth row 5 pixels wide would take 8 bytes instead of 5 and the read would run past the
// buffer. The previous alignment is restored for other readers.
void ReadFramebufferPixels(unsigned width, unsigned height, GLenum format, uint8* destination)
{
    GLint previousAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), format, GL_UNSIGNED_BYTE,
                 destination);
    glPixelStorei(GL_PACK_ALIGNMENT, previousAlignment);
}

// Defines level 0 of the bound texture. Rows are read without padding, hence alignment 1 during
// the call.
void Upload(unsigned width, unsigned height, GLint internalFormat, GLenum format, const uint8* pixels)
{
    GLint previousAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &previousAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, previousAlignment);
}

} // namespace

unsigned GetMaximumRenderbufferSize()
{
    GLint size = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &size);
    // The size stays 0 if GL gives no answer; the clamp keeps a negative value from turning into a
    // huge unsigned one.
    return static_cast<unsigned>(std::max(size, 0));
}

unsigned CreateAndBind()
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    // A generated name becomes a framebuffer object only at its first bind. It stays bound, so the
    // attach calls that follow reach it.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    return framebuffer;
}

void Bind(unsigned framebuffer) { glBindFramebuffer(GL_FRAMEBUFFER, framebuffer); }

// The caller's variable is zeroed, which makes a second delete do nothing.
void Delete(unsigned& framebuffer)
{
    if (0 != framebuffer)
    {
        const GLuint name = framebuffer;
        glDeleteFramebuffers(1, &name);
    }
    framebuffer = 0;
}

// Needs the target framebuffer bound. The caller owns the returned name and gives it back through
// DeleteRenderbuffer.
unsigned CreateDepthRenderbuffer(unsigned width, unsigned height)
{
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, renderbuffer);
    // Unbinding does not detach: the framebuffer keeps its own reference to the renderbuffer.
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return renderbuffer;
}

void DeleteRenderbuffer(unsigned& renderbuffer)
{
    if (0 != renderbuffer)
    {
        const GLuint name = renderbuffer;
        glDeleteRenderbuffers(1, &name);
    }
    renderbuffer = 0;
}

// Texture 0 detaches what the attachment point held.
void AttachTexture(unsigned attachmentIndex, unsigned texture, unsigned mipLevel)
{
    glFramebufferTexture2D(GL_FRAMEBUFFER, ToAttachment(attachmentIndex), GL_TEXTURE_2D, texture,
                           static_cast<GLint>(mipLevel));
}

// Lets a framebuffer without colour attachments be used for depth alone. Draw and read buffers are
// stored in the framebuffer object, so this holds for the bound one only.
void SetNoDrawOrReadBuffers()
{
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
}

void SetDrawBuffers(const bool colorPresent[4])
{
    GLenum buffers[4];
    for (unsigned i = 0; i < 4; ++i)
    {
        // The position in the list is the fragment output number, so gaps are kept: attachments 0
        // and 2 give {0, none, 2, none}, and output 2 still lands on attachment 2.
        buffers[i] = colorPresent[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(4, buffers);
    // Read-backs of managed pixel data come from colour attachment 0 when there is one.
    glReadBuffer(colorPresent[0] ? GL_COLOR_ATTACHMENT0 : GL_NONE);
}

unsigned GetStatus() { return glCheckFramebufferStatus(GL_FRAMEBUFFER); }

bool IsComplete(unsigned status) { return GL_FRAMEBUFFER_COMPLETE == status; }

unsigned SetupMipmaps(bool createMipmaps, unsigned width, unsigned height)
{
    if (!createMipmaps)
    {
        // GL's default minification filter expects mipmaps; a texture with level 0 alone would be
        // incomplete when sampled with it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        return 1;
    }
    // GL's default maximum level (1000) says nothing about how many levels the texture has.
    unsigned levels = 1;
    // Halving the longer side counts the levels: 300 x 100 goes 300, 150, 75, 37, 18, 9, 4, 2, 1,
    // which is 9 levels, with 8 as the maximum level.
    for (unsigned side = std::max(width, height); side > 1; side >>= 1)
    {
        ++levels;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glGenerateMipmap(GL_TEXTURE_2D);
    return levels;
}

void GenerateMipmaps() { glGenerateMipmap(GL_TEXTURE_2D); }

void SetDepthTextureReadsDepth() { glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_DEPTH_COMPONENT); }

void SetViewport(int x, int y, int width, int height) { Moravel::Graphics::GLViewport::Set(x, y, width, height); }

// The clear colour stays set in GL afterwards. glClear obeys the scissor test and the write masks,
// which ClearRegion relies on.
void Clear(float red, float green, float blue, float alpha)
{
    glClearColor(red, green, blue, alpha);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void ClearRegion(float red, float green, float blue, float alpha, const int region[4])
{
    glEnable(GL_SCISSOR_TEST);
    glScissor(region[0], region[1], region[2], region[3]);
    Clear(red, green, blue, alpha);
    glDisable(GL_SCISSOR_TEST);
}

// Needs the new framebuffer bound. It ends with no draw or read buffers, so call SetDrawBuffers
// before drawing colour into it.
void ClearNewAttachments(const bool colorPresent[4], unsigned width, unsigned height)
{
    int viewport[4] = {};
    GLfloat clearColor[4] = {};
    GLfloat clearDepth = 1.0f;
    GLboolean colorMask[4] = {};
    GLboolean depthMask = GL_TRUE;
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    Moravel::Graphics::GLViewport::Get(viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);

    SetDrawBuffers(colorPresent);
    // A scissor box or write mask left by earlier drawing would hold back part of the clear; with
    // the depth mask off, for instance, depth would keep undefined contents.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    Moravel::Graphics::GLViewport::Set(0, 0, static_cast<int>(width), static_cast<int>(height));
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    SetNoDrawOrReadBuffers();
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearDepth(clearDepth);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    if (scissor)
    {
        glEnable(GL_SCISSOR_TEST);
    }
    Moravel::Graphics::GLViewport::Set(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void ReadColor(unsigned width, unsigned height, uint8* destination)
{
    ReadFramebufferPixels(width, height, GL_RGBA, destination);
}

// Depth arrives scaled to a byte: 0.0 reads as 0 and 1.0 as 255.
void ReadDepth(unsigned width, unsigned height, uint8* destination)
{
    ReadFramebufferPixels(width, height, GL_DEPTH_COMPONENT, destination);
}

void UploadColor(unsigned width, unsigned height, const uint8* pixels)
{
    Upload(width, height, GL_RGBA8, GL_RGBA, pixels);
}

void UploadDepth24(unsigned width, unsigned height, const uint8* pixels)
{
    Upload(width, height, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, pixels);
}

void BlitMipLevel(unsigned framebuffer, unsigned texture, unsigned width, unsigned height, unsigned destinationLevel,
                  unsigned sourceLevel)
{
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                           static_cast<GLint>(destinationLevel));
    // One framebuffer cannot serve as both ends of this blit, so a temporary one holds the source
    // level. A new framebuffer object reads from colour attachment 0 by default.
    GLuint source = 0;
    glGenFramebuffers(1, &source);
    glBindFramebuffer(GL_FRAMEBUFFER, source);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                           static_cast<GLint>(sourceLevel));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    // The blit writes only to enabled draw buffers; a target never bound before has none.
    const GLenum destination = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &destination);
    // Each side is shifted by its level: from level 0 to level 1, a 256 x 64 texture is blitted
    // from 256 x 64 to 128 x 32.
    glBlitFramebuffer(0, 0, static_cast<GLint>(width >> sourceLevel), static_cast<GLint>(height >> sourceLevel), 0, 0,
                      static_cast<GLint>(width >> destinationLevel), static_cast<GLint>(height >> destinationLevel),
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glDeleteFramebuffers(1, &source);
    // Deleting the temporary drops the read binding to 0; this bind points reading and drawing at
    // the target again.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

} // namespace Framebuffer
} // namespace mvImplementation
