#pragma once

// The OpenGL calls behind render targets: frame buffers, depth render buffers, attachments,
// mipmaps of the bound texture, viewports, clears, read-backs and level blits.
// Attachment index 0 to 3 names colour attachments 0 to 3, index 4 the depth attachment.

#include "moravel/core/mv_types.h"

namespace mvImplementation
{
namespace Framebuffer
{

using Moravel::Core::uint8;

const unsigned kDepthAttachment = 4;

unsigned GetMaximumRenderbufferSize();

unsigned CreateAndBind();
void Bind(unsigned framebuffer);
void Delete(unsigned& framebuffer);

// Allocates a GL_DEPTH_COMPONENT render buffer and attaches it to the bound frame buffer.
unsigned CreateDepthRenderbuffer(unsigned width, unsigned height);
void DeleteRenderbuffer(unsigned& renderbuffer);

void AttachTexture(unsigned attachmentIndex, unsigned texture, unsigned mipLevel);
void SetNoDrawOrReadBuffers();
void SetDrawBuffers(const bool colorPresent[4]);
// GL_FRAMEBUFFER_COMPLETE when the bound frame buffer can be drawn into.
unsigned GetStatus();
bool IsComplete(unsigned status);

// Sets up the filters of the texture bound on GL_TEXTURE_2D and gives its mip level count:
// with mipmaps, every level down to 1 x 1, counted from the texture's size.
unsigned SetupMipmaps(bool createMipmaps, unsigned width, unsigned height);
void SetDepthTextureReadsDepth();
// Makes every level of the texture bound on GL_TEXTURE_2D again from its level 0.
void GenerateMipmaps();

void SetViewport(int x, int y, int width, int height);
void Clear(float red, float green, float blue, float alpha);
// Colour and depth of the rectangle (x, y, width, height) only, through the scissor test, which is off
// before and after.
void ClearRegion(float red, float green, float blue, float alpha, const int region[4]);
// Clears every attachment of the bound framebuffer to opaque white and depth 1, leaving the viewport, the
// clear values, the write masks and the draw buffers as they were.
void ClearNewAttachments(const bool colorPresent[4], unsigned width, unsigned height);

// Tightly packed reads of the bound frame buffer: 4 bytes per pixel for colour, 1 for depth.
void ReadColor(unsigned width, unsigned height, uint8* destination);
void ReadDepth(unsigned width, unsigned height, uint8* destination);
void UploadColor(unsigned width, unsigned height, const uint8* pixels);
void UploadDepth24(unsigned width, unsigned height, const uint8* pixels);

// Linear blit between two levels of one colour texture; leaves the target frame buffer
// bound with that texture at the destination level on colour attachment 0.
void BlitMipLevel(unsigned framebuffer, unsigned texture, unsigned width, unsigned height, unsigned destinationLevel,
                  unsigned sourceLevel);

} // namespace Framebuffer
} // namespace mvImplementation
