/*
 * Keeps one heap record per target with its size, formats, texture handles and GL names, and does
 * the work in free functions over that record. Construction puts the record on sLiveTargets and
 * builds the GL objects. A bind attaches the textures at one mip level; the unbind that must
 * follow refreshes mipmaps or reads pixels back, then returns to framebuffer 0 and the screen
 * viewport. The static context functions walk the same list, so GL objects come and go while the
 * records stay.
 */
#include "moravel/graphics/mv_render_target.h"

#include "moravel/application/mv_screen_size.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_framebuffer.h"
#include "moravel/graphics/implementation/mvi_framebuffer_attachments.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/implementation/mvi_texture_data.h"
#include "moravel/graphics/mv_texture_clear.h"

#include <algorithm>
#include <list>
#include <memory>

namespace mvImplementation
{

using Moravel::Graphics::PixelSpace;
using Moravel::Graphics::TextureFormat;
using Moravel::Graphics::TextureHandle;

const unsigned kAttachmentCount = 5;
// Slots 0 to 3 of each per-attachment array are colours and the remaining one is depth, so a loop
// up to kAttachmentCount covers both and one up to kColorAttachmentCount leaves depth out.
const unsigned kColorAttachmentCount = 4;

struct RenderTargetData
{
    PixelSpace width = 0;
    PixelSpace height = 0;
    TextureFormat formats[kAttachmentCount] = {Moravel::Graphics::Unknown, Moravel::Graphics::Unknown,
                                               Moravel::Graphics::Unknown, Moravel::Graphics::Unknown,
                                               Moravel::Graphics::Unknown};
    TextureHandle textures[kAttachmentCount];
    // Kept across a lost graphics context: the textures made in the next one are sampled the same way.
    Moravel::Graphics::TextureSampling sampling[kAttachmentCount];
    // Made only when the depth format is Unknown, so a target has either a depth texture or this
    // buffer. The clears also test it, because it has no texture that could be cleared by itself.
    unsigned depthRenderbuffer = 0;
    unsigned framebuffer = 0;
    // Valid levels run from 0 to this count less one. SetupMipmaps supplies the value, so after a
    // mode change that does not rebuild the textures it stays the old one until the next unbind.
    unsigned mipLevelCount = 1;
    // While set, each unbind reads the attachments back into pixelCopies, and
    // CreateGraphicsContext uses those copies to refill the new textures.
    bool managedPixelData = false;
    std::unique_ptr<Moravel::Core::uint8[]> pixelCopies[kAttachmentCount];
    // With this alone, an unbind generates the lower levels from level 0. With manualMipmaps as
    // well, the caller fills them by binding or copying single levels, and an unbind leaves them
    // untouched.
    bool createMipmaps = false;
    bool manualMipmaps = false;
    // Whether the textures' filters were last set up for mipmaps: a bind's end then only regenerates the
    // mipmaps (or does nothing without them) until the mipmap mode changes.
    bool filtersForMipmaps = false;
    // What the framebuffer holds and its completeness with it: a bind attaches only what changed and asks GL
    // only about attachments not judged before.
    FramebufferAttachments attachments;
};

} // namespace mvImplementation

namespace Moravel
{
namespace Graphics
{
namespace
{

using Core::Error::ReportError;
using mvImplementation::kAttachmentCount;
using mvImplementation::kColorAttachmentCount;
using mvImplementation::RenderTargetData;
namespace Framebuffer = mvImplementation::Framebuffer;

// Borrowed pointers: each RenderTarget owns its record and takes it off the list before deleting
// it. A record left here after its deletion would be dereferenced at the next context change.
std::list<RenderTargetData*> sLiveTargets;

bool IsPresent(const TextureFormat& format) { return Unknown != format; }

// Takes no texture argument and works on the one currently bound, so callers that go through
// existing textures bind each of them first. Noting the mode in filtersForMipmaps is what lets
// UpdateMipmaps skip this set-up later.
unsigned SetupMipmaps(RenderTargetData& data)
{
    data.filtersForMipmaps = data.createMipmaps;
    return Framebuffer::SetupMipmaps(data.createMipmaps, data.width, data.height);
}

// Attaches texture at level on attachmentIndex of the bound framebuffer unless it is there already.
void Attach(RenderTargetData& data, unsigned attachmentIndex, unsigned texture, unsigned level)
{
    if (data.attachments.Attach(attachmentIndex, texture, level))
    {
        Framebuffer::AttachTexture(attachmentIndex, texture, level);
    }
}

// Asks the formats and not the handles, so the answer is right even while CreateGraphicsObjects is
// still filling in the textures.
bool HasColorTexture(const RenderTargetData& data)
{
    return std::any_of(data.formats, data.formats + kColorAttachmentCount, IsPresent);
}

// Builds the framebuffer, its depth storage and one texture per present format, from the record
// alone. The constructor, a switch to manual mipmaps and a new graphics context can therefore
// share it. Old objects must have been released before, since the names and handles in the record
// are overwritten.
void CreateGraphicsObjects(RenderTargetData& data)
{
    // Every change of the bound framebuffer, viewport or target textures draws the 2D batch first.
    mvImplementation::Renderer::FlushQuadBatch();
    if (mvImplementation::Renderer::IsLegacyOpenGL())
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: RenderTarget not supported or implemented in Legacy OpenGL.");
        return;
    }
    data.framebuffer = Framebuffer::CreateAndBind();
    // A new framebuffer holds nothing. A stale record could match the new texture names, and
    // Attach would then skip attachments that are needed.
    data.attachments.Reset();
    if (!IsPresent(data.formats[Framebuffer::kDepthAttachment]))
    {
        data.depthRenderbuffer = Framebuffer::CreateDepthRenderbuffer(data.width, data.height);
    }
    for (unsigned index = 0; index < kAttachmentCount; ++index)
    {
        if (!IsPresent(data.formats[index]))
        {
            continue;
        }
        const TextureHandle texture =
            theTextureManager.CreateRenderTexture(data.width, data.height, data.formats[index]);
        data.textures[index] = texture;
        Core::LogInternal(3, "Created RenderTarget texture: %d    of format: %d   and size: %dx%d pixels\n",
                          static_cast<int>(texture.GetIndex()), static_cast<int>(data.formats[index]),
                          static_cast<int>(theTextureManager.GetTextureWidth(texture)),
                          static_cast<int>(theTextureManager.GetTextureHeight(texture)));
        data.mipLevelCount = SetupMipmaps(data);
        // A target without any colour format exists for its depth, so its texture is set to give
        // the depth value itself when sampled.
        if (Framebuffer::kDepthAttachment == index && !HasColorTexture(data))
        {
            Framebuffer::SetDepthTextureReadsDepth();
        }
        // Comes after the mipmap set-up so that the sampling kept from an earlier texture has the
        // last word on settings both of them touch.
        theTextureManager.ApplyTextureSampling(texture, data.sampling[index]);
        theTextureManager.BindTexture(texture);
        Framebuffer::SetNoDrawOrReadBuffers();
        if (index < kColorAttachmentCount)
        {
            Attach(data, index, theTextureManager.GetOpenGLTexture(texture), 0);
        }
    }
    if (IsPresent(data.formats[Framebuffer::kDepthAttachment]))
    {
        Attach(data, Framebuffer::kDepthAttachment,
               theTextureManager.GetOpenGLTexture(data.textures[Framebuffer::kDepthAttachment]), 0);
    }
    const unsigned status = Framebuffer::GetStatus();
    if (!Framebuffer::IsComplete(status))
    {
        ReportError(__FILE__, __LINE__, "mvError: RenderTarget FrameBuffer was not used, won't work. Status: %d",
                    static_cast<int>(status));
    }
    else
    {
        // A new target starts white with depth 1, filled on the GPU.
        bool colorPresent[kColorAttachmentCount];
        for (unsigned index = 0; index < kColorAttachmentCount; ++index)
        {
            colorPresent[index] = IsPresent(data.formats[index]);
        }
        Framebuffer::ClearNewAttachments(colorPresent, data.width, data.height);
    }
    Framebuffer::Bind(0);
}

// Releases the GL objects but keeps size, formats, sampling and pixel copies, which is all
// CreateGraphicsObjects needs to build the target again.
void DestroyGraphicsObjects(RenderTargetData& data)
{
    // Without a context no GL call may be made, so the record is left as it is. This lets a target
    // be destroyed after the context has gone.
    if (!mvImplementation::Renderer::HasGraphicsContext())
    {
        return;
    }
    mvImplementation::Renderer::FlushQuadBatch();
    for (unsigned index = 0; index < kAttachmentCount; ++index)
    {
        TextureHandle& texture = data.textures[index];
        if (texture.IsValid())
        {
            // Has to be read before the texture is destroyed, as the handle is the only way to its
            // sampling.
            data.sampling[index] = theTextureManager.GetTextureSampling(texture);
            theTextureManager.DestroyTexture(texture);
            texture = TextureHandle::InvalidHandle();
        }
    }
    Framebuffer::DeleteRenderbuffer(data.depthRenderbuffer);
    Framebuffer::Delete(data.framebuffer);
    data.attachments.Reset();
}

// The bound framebuffer's completeness: known from an earlier bind with the same attachments.
unsigned AttachedStatus(RenderTargetData& data)
{
    // 0 stands for a set of attachments not judged yet; GL gives no completeness status of 0 for a
    // framebuffer it could judge. Remembering the answer spares a query on each later bind with
    // the same attachments.
    unsigned status = data.attachments.KnownStatus();
    if (0 == status)
    {
        status = Framebuffer::GetStatus();
        data.attachments.RememberStatus(status);
    }
    return status;
}

// Only reports; it neither clamps the level nor tells the caller. With mipLevelCount 1, for
// example, level 1 is already out of range.
void CheckMipLevel(const RenderTargetData& data, Core::uint16 mipLevel)
{
    const char* const manualMessage =
        "mvExternalError: RenderTarget expected to use manual mipmaps when rendering to specific levels.";
    if (data.createMipmaps && !data.manualMipmaps && 0 != mipLevel)
    {
        ReportError(__FILE__, __LINE__, "%s", manualMessage);
    }
    if (!data.createMipmaps && 0 != mipLevel)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected mipLevel to be 0 when mipmaps are disabled on the render target.");
        if (!data.manualMipmaps)
        {
            ReportError(__FILE__, __LINE__, "%s", manualMessage);
        }
    }
    if (mipLevel >= data.mipLevelCount)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Attempting to BindRenderTarget() with out of range mipLevel.");
    }
}

void FreePixelCopies(RenderTargetData& data)
{
    for (auto& copy : data.pixelCopies)
    {
        copy.reset();
    }
}

// Fills the textures from pixelCopies, both straight after a read-back and when a new context has
// made empty textures. An attachment that lacks a texture, a copy or a supported format is
// reported and passed over, and the others are still loaded.
void UploadManagedPixelData(RenderTargetData& data)
{
    for (unsigned index = 0; index < kAttachmentCount; ++index)
    {
        const TextureFormat format = data.formats[index];
        if (!IsPresent(format))
        {
            continue;
        }
        if (!data.textures[index].IsValid())
        {
            ReportError(__FILE__, __LINE__, "mvInternalError: Expected to have a valid texture to load data into.");
            continue;
        }
        if (!data.pixelCopies[index])
        {
            ReportError(__FILE__, __LINE__,
                        "mvInternalError: Expected to have a valid pixel data for managed render target.");
            continue;
        }
        if (ColorARGB8 != format && Depth24 != format)
        {
            ReportError(__FILE__, __LINE__, "mvError: This textureFormat(%d) does not yet support managed pixel data.",
                        static_cast<int>(format));
            continue;
        }
        theTextureManager.BindTexture(data.textures[index]);
        if (ColorARGB8 == format)
        {
            Framebuffer::UploadColor(data.width, data.height, data.pixelCopies[index].get());
        }
        else
        {
            // The copy holds one depth byte per pixel in a buffer of two bytes per pixel.
            Framebuffer::UploadDepth24(data.width, data.height, data.pixelCopies[index].get());
        }
        // The upload passes no mip level, so the lower levels are made again from the new pixels,
        // except where the caller looks after them.
        if (!data.manualMipmaps)
        {
            data.mipLevelCount = SetupMipmaps(data);
        }
    }
    theTextureManager.BindTexture(TextureHandle::InvalidHandle());
}

// Reads from the bound framebuffer, so Unbind calls it before going back to framebuffer 0.
void CopyManagedPixelData(RenderTargetData& data)
{
    if (data.manualMipmaps)
    {
        ReportError(__FILE__, __LINE__, "mvError: RenderTarget cannot manage pixel data when using manual mipmaps.");
    }
    // Widened before multiplying: two 16-bit sizes would be multiplied as int, and 65535 x 65535 =
    // 4294836225 does not fit a 32-bit one.
    const size_t pixels = static_cast<size_t>(data.width) * data.height;
    for (unsigned index = 0; index < kAttachmentCount; ++index)
    {
        const TextureFormat format = data.formats[index];
        if (!IsPresent(format))
        {
            continue;
        }
        if (index >= 1 && index < kColorAttachmentCount)
        {
            ReportError(__FILE__, __LINE__,
                        "mvError: RenderTarget cannot manage pixel data with more than one color texture attached.");
        }
        if (ColorARGB8 != format && Depth24 != format)
        {
            ReportError(__FILE__, __LINE__,
                        "mvError: RenderTarget cannot manage pixel data on HDR targets or anything other than ARGB8 "
                        "and Depth24.");
        }
        if (index < kColorAttachmentCount)
        {
            // Four bytes per pixel: a 640x480 target has 307200 pixels and needs 1228800 bytes
            // here, while its depth copy below takes two bytes per pixel, 614400. The buffer is
            // allocated anew at each unbind and reset frees the previous one.
            data.pixelCopies[index].reset(new Core::uint8[pixels * 4]);
            Framebuffer::ReadColor(data.width, data.height, data.pixelCopies[index].get());
            mvImplementation::PremultiplyAlpha(data.pixelCopies[index].get(), data.width, data.height);
        }
        else
        {
            data.pixelCopies[index].reset(new Core::uint8[pixels * 2]);
            Framebuffer::ReadDepth(data.width, data.height, data.pixelCopies[index].get());
        }
    }
    UploadManagedPixelData(data);
}

// After drawing: mipmaps generated again from what was drawn. The filters were set when the textures were
// made; they are set again only after the mipmap mode changed.
void UpdateMipmaps(RenderTargetData& data)
{
    if (data.manualMipmaps)
    {
        return;
    }
    // Decided once before the loop, because SetupMipmaps brings the two flags into line at the
    // first texture. Testing them inside the loop would leave the remaining textures with their
    // old filters.
    const bool setUp = data.filtersForMipmaps != data.createMipmaps;
    for (const TextureHandle& texture : data.textures)
    {
        if (!texture.IsValid())
        {
            continue;
        }
        if (setUp)
        {
            theTextureManager.BindTexture(texture);
            data.mipLevelCount = SetupMipmaps(data);
        }
        else if (data.createMipmaps)
        {
            theTextureManager.BindTexture(texture);
            Framebuffer::GenerateMipmaps();
        }
    }
}

// Order matters: the queued quads are drawn while this target is still bound, and the pixels are
// read or the mipmaps made from the finished picture. Only then does the screen's framebuffer come
// back with its viewport.
void Unbind(RenderTargetData& data)
{
    mvImplementation::Renderer::FlushQuadBatch();
    if (!data.managedPixelData)
    {
        FreePixelCopies(data);
        UpdateMipmaps(data);
        theTextureManager.BindTexture(TextureHandle::InvalidHandle());
    }
    else
    {
        CopyManagedPixelData(data);
    }
    Framebuffer::Bind(0);
    Framebuffer::SetViewport(0, 0, ScreenWidth(), ScreenHeight());
}

// Attaches each present texture at the same mipLevel, depth included, so that the attachments
// agree in size. The draw buffers are set on every bind because a single-texture bind on the same
// framebuffer selects fewer of them.
void Bind(RenderTargetData& data, Core::uint16 mipLevel)
{
    mvImplementation::Renderer::FlushQuadBatch();
    CheckMipLevel(data, mipLevel);
    Framebuffer::Bind(data.framebuffer);
    bool colorPresent[kColorAttachmentCount];
    for (unsigned index = 0; index < kColorAttachmentCount; ++index)
    {
        colorPresent[index] = IsPresent(data.formats[index]);
    }
    Framebuffer::SetDrawBuffers(colorPresent);
    for (unsigned index = 0; index < kAttachmentCount; ++index)
    {
        if (!IsPresent(data.formats[index]))
        {
            continue;
        }
        if (!data.textures[index].IsValid())
        {
            ReportError(__FILE__, __LINE__, "mvInternalError: InvalidTexture found for a valid format in RenderTarget.");
            continue;
        }
        Attach(data, index, theTextureManager.GetOpenGLTexture(data.textures[index]), mipLevel);
    }
    const unsigned status = AttachedStatus(data);
    if (!Framebuffer::IsComplete(status))
    {
        ReportError(__FILE__, __LINE__, "mvError: RenderTarget FrameBuffer was not complete, won't work. Status: %d",
                    static_cast<int>(status));
    }
    // Each level halves the size, rounding down: a 512x256 target bound at level 2 gets a 128x64
    // viewport.
    Framebuffer::SetViewport(0, 0, data.width >> mipLevel, data.height >> mipLevel);
}

// Runs an operation with only one colour texture in slot 0, then puts the record back.
template <typename Operation> void WithSingleColorTexture(RenderTargetData& data, Core::uint8 colorIndex,
                                                         Operation operation)
{
    // The originals are saved before slot 0 is overwritten. For colorIndex 2, slot 0 takes the
    // format and handle of slot 2, slots 1 to 3 become empty, and the operation sees a target with
    // one colour; the depth slot is not touched. Pixel copies and GL names are not swapped either.
    TextureFormat keptFormats[kColorAttachmentCount];
    TextureHandle keptTextures[kColorAttachmentCount];
    std::copy(data.formats, data.formats + kColorAttachmentCount, keptFormats);
    std::copy(data.textures, data.textures + kColorAttachmentCount, keptTextures);
    data.formats[0] = keptFormats[colorIndex];
    data.textures[0] = keptTextures[colorIndex];
    for (unsigned index = 1; index < kColorAttachmentCount; ++index)
    {
        data.formats[index] = Unknown;
        data.textures[index] = TextureHandle::InvalidHandle();
    }
    operation();
    std::copy(keptFormats, keptFormats + kColorAttachmentCount, data.formats);
    std::copy(keptTextures, keptTextures + kColorAttachmentCount, data.textures);
}

// Reports sizes equal to the limit as well as larger ones. The record goes on the list before its
// GL objects exist, so a caller must take it off again if creation throws.
void Initialize(RenderTargetData& data)
{
    const unsigned maximumSize = Framebuffer::GetMaximumRenderbufferSize();
    if (data.width >= maximumSize)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected width to be less than max render buffer size.");
    }
    if (data.height >= maximumSize)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Expected height to be less than max render buffer size.");
    }
    sLiveTargets.push_back(&data);
    CreateGraphicsObjects(data);
}

} // namespace

RenderTarget::RenderTarget(const PixelSpace& width, const PixelSpace& height, TextureFormat colorFormat,
                           TextureFormat depthFormat)
    : RenderTarget(width, height, std::vector<TextureFormat>{colorFormat}, depthFormat)
{
}

// mData is set only once everything has succeeded. If a report throws, the destructor does not
// run, so the catch block unlists the record and the unique_ptr frees it.
RenderTarget::RenderTarget(const PixelSpace& width, const PixelSpace& height,
                           const std::vector<TextureFormat>& colorFormats, TextureFormat depthFormat)
    : mData(nullptr)
{
    std::unique_ptr<RenderTargetData> data(new RenderTargetData);
    data->width = width;
    data->height = height;
    data->formats[Framebuffer::kDepthAttachment] = depthFormat;
    // Stops at four so that a longer list cannot run into the depth slot. Five formats give the
    // first four and a report; two leave slots 2 and 3 Unknown.
    const size_t used = std::min<size_t>(colorFormats.size(), kColorAttachmentCount);
    std::copy(colorFormats.begin(), colorFormats.begin() + static_cast<std::ptrdiff_t>(used), data->formats);
    // A report that throws (unit-test mode) must not leave the record on the live list.
    try
    {
        if (colorFormats.size() > kColorAttachmentCount)
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected less than Maximum Attachement for colorFormats.");
        }
        Initialize(*data);
    }
    catch (...)
    {
        sLiveTargets.remove(data.get());
        throw;
    }
    mData = data.release();
}

RenderTarget::~RenderTarget()
{
    // The GL objects go first, while the record still holds their names; then the record leaves
    // the list, and only then is it deleted.
    DestroyGraphicsObjects(*mData);
    sLiveTargets.remove(mData);
    delete mData;
}

void RenderTarget::BindRenderTarget(Core::uint16 mipLevel) { Bind(*mData, mipLevel); }

void RenderTarget::UnbindRenderTarget() { Unbind(*mData); }

// Draws into one colour texture as if it were attachment 0, so a shader's first output reaches it
// whichever slot it has. An index of 4 or more does nothing, and the framebuffer bound before
// stays bound.
void RenderTarget::BindRenderTargetTexture(Core::uint8 colorIndex, Core::uint16 mipLevel)
{
    if (colorIndex >= kColorAttachmentCount)
    {
        return;
    }
    WithSingleColorTexture(*mData, colorIndex, [this, mipLevel]() {
        CheckMipLevel(*mData, mipLevel);
        Bind(*mData, mipLevel);
    });
}

// Takes the colorIndex given at the bind, because only that texture and the depth texture get
// their mipmaps refreshed.
void RenderTarget::UnbindRenderTargetTexture(Core::uint8 colorIndex)
{
    if (colorIndex >= kColorAttachmentCount)
    {
        return;
    }
    WithSingleColorTexture(*mData, colorIndex, [this]() { Unbind(*mData); });
}

void RenderTarget::ClearRenderTarget(const Color& color)
{
    mvImplementation::Renderer::FlushQuadBatch();
    Framebuffer::SetViewport(0, 0, mData->width, mData->height);
    Framebuffer::Clear(color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha());
}

void RenderTarget::ClearAttachments(const Color& color)
{
    // Clearing textures singly cannot reach a depth render buffer, so a target that has one takes
    // the ordinary framebuffer clear, which also flushes the batch and sets the viewport.
    if (!ClearsTexturesByThemselves() || 0 != mData->depthRenderbuffer)
    {
        ClearRenderTarget(color);
        return;
    }
    mvImplementation::Renderer::FlushQuadBatch();
    Framebuffer::SetViewport(0, 0, mData->width, mData->height);
    for (unsigned index = 0; index < kAttachmentCount; ++index)
    {
        if (mData->textures[index].IsValid())
        {
            ClearTextureLevel(theTextureManager.GetOpenGLTexture(mData->textures[index]), 0,
                              Framebuffer::kDepthAttachment == index, color);
        }
    }
}

void RenderTarget::ClearAttachmentsRegion(const Color& color, const int region[4])
{
    // Done ahead of the branch because, unlike ClearRenderTarget, Framebuffer::ClearRegion is
    // given no flush of its own here; quads queued earlier must be drawn before the rectangle is
    // filled.
    mvImplementation::Renderer::FlushQuadBatch();
    if (!ClearsTexturesByThemselves() || 0 != mData->depthRenderbuffer)
    {
        Framebuffer::ClearRegion(color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha(), region);
        return;
    }
    for (unsigned index = 0; index < kAttachmentCount; ++index)
    {
        if (mData->textures[index].IsValid())
        {
            ClearTextureRegion(theTextureManager.GetOpenGLTexture(mData->textures[index]), 0,
                               Framebuffer::kDepthAttachment == index, color, region);
        }
    }
}

void RenderTarget::CopyMipLevel(Core::uint8 colorIndex, Core::uint16 destinationMipLevel, Core::uint16 sourceMipLevel)
{
    mvImplementation::Renderer::FlushQuadBatch();
    if (colorIndex >= kColorAttachmentCount)
    {
        return;
    }
    if (destinationMipLevel >= mData->mipLevelCount)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: destinationMipLevel is out of range.");
    }
    if (sourceMipLevel >= mData->mipLevelCount)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: sourceMipLevel is out of range.");
    }
    const TextureHandle& texture = mData->textures[colorIndex];
    const unsigned name = texture.IsValid() ? theTextureManager.GetOpenGLTexture(texture) : 0;
    Framebuffer::BlitMipLevel(mData->framebuffer, name, mData->width, mData->height, destinationMipLevel,
                              sourceMipLevel);
    // The blit leaves the destination level on attachment 0, and this notes it without a further
    // GL attach. After copying level 0 to level 1, the next bind at level 0 sees the difference
    // and attaches level 0 again; without the note it would draw into level 1.
    mData->attachments.Attach(0, name, destinationMipLevel);
}

void RenderTarget::SetMipmapMode(bool createMipmaps, bool manualMipmaps)
{
    if (createMipmaps == mData->createMipmaps && manualMipmaps == mData->manualMipmaps)
    {
        return;
    }
    mData->createMipmaps = createMipmaps;
    mData->manualMipmaps = manualMipmaps;
    // Unbind skips mipmap set-up in manual mode, so the textures are rebuilt here at once. Their
    // contents are lost and handles fetched earlier no longer name them. Other mode changes keep
    // the textures and take effect at the next unbind.
    if (manualMipmaps)
    {
        DestroyGraphicsObjects(*mData);
        CreateGraphicsObjects(*mData);
    }
}

unsigned RenderTarget::GetMipLevelCount() const { return mData->mipLevelCount; }

// Switching on takes no copy yet; the first is made at the next unbind. Switching off frees the
// copies at once.
void RenderTarget::SetManagedPixelData(bool managed)
{
    mData->managedPixelData = managed;
    if (!managed)
    {
        FreePixelCopies(*mData);
    }
}

TextureHandle RenderTarget::GetColorTexture(Core::uint8 index) const
{
    return (index < kColorAttachmentCount) ? mData->textures[index] : TextureHandle::InvalidHandle();
}

TextureHandle RenderTarget::GetDepthTexture() const { return mData->textures[Framebuffer::kDepthAttachment]; }

PixelSpace RenderTarget::GetWidth() const { return mData->width; }

PixelSpace RenderTarget::GetHeight() const { return mData->height; }

float RenderTarget::GetAspectRatio() const
{
    // Both sizes are converted first to avoid integer division: 1280 by 720 gives about 1.78, not
    // 1. The height must not be 0.
    return static_cast<float>(mData->width) / static_cast<float>(mData->height);
}

unsigned RenderTarget::GetOpenGLFramebuffer() const { return mData->framebuffer; }

// Expects DestroyGraphicsContext to have run for the old context. Managed targets get their last
// read-back pixels again; the others start out cleared, like new ones, and must be redrawn.
void RenderTarget::CreateGraphicsContext()
{
    for (RenderTargetData* data : sLiveTargets)
    {
        CreateGraphicsObjects(*data);
        if (data->managedPixelData)
        {
            UploadManagedPixelData(*data);
        }
    }
}

// Call it while the old context still exists: without one the GL objects are not released and the
// sampling is not saved. The records stay listed, ready for CreateGraphicsContext.
void RenderTarget::DestroyGraphicsContext()
{
    for (RenderTargetData* data : sLiveTargets)
    {
        DestroyGraphicsObjects(*data);
    }
}

} // namespace Graphics
} // namespace Moravel
