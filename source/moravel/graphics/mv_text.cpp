/*
 * Keeps one GL texture in step with a string, a font and a size, and draws it as a quad. SetText
 * decides between keeping, releasing and rebuilding; BuildTexture takes the shared font from
 * GetFont, rasterises into a shared scratch buffer and passes the result to UploadTexture. A null
 * mTexture means there is nothing to draw. These textures are bound directly in GL, so the texture
 * manager's binding is cleared and the quad batch flushed around such work. On context loss
 * DestroyGraphicsContext drops the textures, and CreateGraphicsContext runs SetText again for each
 * live text.
 */
#include "moravel/graphics/mv_text.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/graphics/mv_texture_manager.h"

#include <GL/glew.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace Moravel
{
namespace Graphics
{

namespace Renderer = mvImplementation::Renderer;

namespace
{

// Created on first use, which happens inside the Text constructor at the latest. A Text with
// static storage is therefore destroyed before this list and can still remove itself from it.
std::vector<Text*>& LiveTexts()
{
    static std::vector<Text*> sTexts;
    return sTexts;
}

// The tolerance grows with the size but has a floor of 0.00001. At size 20 it is 0.0002, so
// 20.0001 counts as the same; at size 0.5 the relative part would be 0.000005 and the floor
// applies.
bool IsSameSize(float pixelSize, float currentSize)
{
    const float difference = std::fabs(pixelSize - currentSize);
    const float tolerance = std::fabs(pixelSize) * 0.00001f;
    return (tolerance > 0.00001f) ? difference <= tolerance : difference <= 0.00001f;
}

// The largest side a text texture may have on this context.
PixelSpace LargestTextTextureSide()
{
    // A text redrawn every frame (a clock) asks GL nothing: the limit was read with the context.
    GLint largest = Renderer::GetMaximumTextureSize();
    // Zero means the renderer has no stored limit, so GL is asked directly.
    if (0 == largest)
    {
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    }
    if (largest <= 0)
    {
        return TextFont::kLargestTextureSide;
    }
    return static_cast<PixelSpace>(std::min<GLint>(largest, TextFont::kLargestTextureSide));
}

// One pixel buffer for every text's rasterising: texts are built one at a time on the graphics thread, and
// a text redrawn each frame (a clock) then allocates nothing. A buffer left larger than this by an
// unusually large text is given back.
std::vector<Core::uint8>& ScratchPixels()
{
    static std::vector<Core::uint8> sPixels;
    return sPixels;
}

// One byte per pixel, so this is the size of a 1024 x 1024 texture; a buffer of exactly this
// capacity is kept.
const size_t kLargestKeptScratchBytes = 1u << 20;

void TrimScratchPixels()
{
    std::vector<Core::uint8>& pixels = ScratchPixels();
    if (pixels.capacity() > kLargestKeptScratchBytes)
    {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<Core::uint8>().swap(pixels);
    }
}

} // namespace

// An empty font name selects the built-in font.
Text::Text(const String& text, const String& fontFile, float pixelSize)
    : mFontName(fontFile.empty() ? String(BuiltInFontName) : fontFile), mBottomColor(White), mPixelSize(pixelSize)
{
    // mTexture is still null here, so SetText cannot take its early return although the members
    // already hold the same font and size.
    SetText(text, fontFile, pixelSize);
    LiveTexts().push_back(this);
}

Text::~Text()
{
    std::vector<Text*>& texts = LiveTexts();
    texts.erase(std::remove(texts.begin(), texts.end(), this), texts.end());
    // Deleting the texture needs a live context; without one only the record is dropped.
    if (Renderer::HasGraphicsContext())
    {
        ReleaseTexture();
    }
    mTexture.reset();
}

bool Text::IsUnchanged(const String& text, const String& fontFile, float pixelSize) const
{
    const bool sameFont = (fontFile == mFontName) || (fontFile.empty() && mFontName == BuiltInFontName);
    return IsSameSize(pixelSize, mPixelSize) && text == mText && sameFont;
}

void Text::ReleaseTexture()
{
    if (!mTexture)
    {
        return;
    }
    // Widened before multiplying, and done while the record still holds the sizes that were added
    // to the memory count.
    mvImplementation::ReleaseTextureMemory(static_cast<Core::uint32>(mTexture->textureWidth) *
                                           mTexture->textureHeight);
    // Quads waiting in the batch may still use this texture, so they are drawn before it is
    // deleted.
    Renderer::FlushQuadBatch();
    glDeleteTextures(1, &mTexture->glName);
    mTexture.reset();
}

void Text::SetText(const String& text, const String& fontFile, float pixelSize)
{
    // Equal values are not enough: after a context loss the text is unchanged but has no texture,
    // and CreateGraphicsContext relies on this call to build a new one.
    if (mTexture && IsUnchanged(text, fontFile, pixelSize))
    {
        return;
    }

    // The one-argument SetText passes mFontName itself, which makes this a harmless
    // self-assignment.
    if (!fontFile.empty())
    {
        mFontName = fontFile;
    }
    if (pixelSize > 0.0f)
    {
        mPixelSize = pixelSize;
    }
    mText = text;

    // Without a context there is nowhere to put a texture; CreateGraphicsContext builds it later.
    if (mText.empty() || !Renderer::HasGraphicsContext())
    {
        ReleaseTexture();
        return;
    }
    // Only a warning; the text is still built, with the decoder's replacement characters.
    if (!IsValidUtf8(mText))
    {
        Core::LogInternal(1,
                          "mvDataWarning: Text is not valid UTF-8; its broken bytes are shown as replacement "
                          "characters.");
    }
    BuildTexture();
}

void Text::SetText(const String& text)
{
    SetText(text, mFontName, mPixelSize);
}

void Text::BuildTexture()
{
    // Text textures live outside the texture manager; binding "nothing" through it first keeps its
    // record of the bound texture truthful.
    theTextureManager.BindTexture(TextureHandle());

    TextFont* font = GetFont(mFontName);
    if (nullptr == font)
    {
        ReleaseTexture();
        return;
    }
    // The font object is shared by all texts that use it, so its size may be another text's and
    // must be set before measuring or rasterising.
    font->SetPixelSize(mPixelSize);

    TextLayout layout;
    const PixelSpace largestSide = LargestTextTextureSide();
    std::vector<Core::uint8>& pixels = ScratchPixels();
    if (!font->Rasterize(mText, layout, largestSide, pixels) || pixels.empty())
    {
        ReleaseTexture();
        TrimScratchPixels();
        return;
    }
    UploadTexture(layout, pixels);
    // UploadTexture has made sure that mTexture exists. The bounds need the same font size and
    // side limit as the rasterising, or they would not match the pixels.
    mTexture->inkBounds = font->GetInkBounds(mText, largestSide);
    TrimScratchPixels();
}

void Text::UploadTexture(const TextLayout& layout, const std::vector<Core::uint8>& pixels)
{
    // The binding changes behind the texture manager, and the texture may already be in the 2D batch:
    // the batch is drawn first.
    Renderer::FlushQuadBatch();
    // A text that changes keeps its texture: same sides are written over, other sides re-made in place.
    const bool sameSides = mTexture && mTexture->textureWidth == layout.textureWidth &&
                           mTexture->textureHeight == layout.textureHeight;
    // Filter and wrap settings belong to the GL texture object, so they are set once when it is
    // created. The new record has sizes of 0, so the release further down subtracts nothing for
    // it.
    if (!mTexture)
    {
        mTexture = std::make_unique<TextTexture>();
        glGenTextures(1, &mTexture->glName);
        glBindTexture(GL_TEXTURE_2D, mTexture->glName);
        const GLfloat border[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    else
    {
        glBindTexture(GL_TEXTURE_2D, mTexture->glName);
    }

    const GLenum format = (Renderer::IsLegacyOpenGL() || Renderer::IsOpenGLES()) ? GL_ALPHA : GL_RED;
    // Rows are packed with one byte per pixel. With GL's default alignment of 4, a texture 2
    // pixels wide would be read as if its rows were 4 bytes apart.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Sides are powers of two, so small changes often land here: texts of 100 x 30 and 110 x 30
    // pixels both need 128 x 32.
    if (sameSides)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, layout.textureWidth, layout.textureHeight, format,
                        GL_UNSIGNED_BYTE, pixels.data());
    }
    else
    {
        // Must run before the sizes are overwritten below, since it takes the old area out of the
        // memory count.
        mvImplementation::ReleaseTextureMemory(static_cast<Core::uint32>(mTexture->textureWidth) *
                                               mTexture->textureHeight);
        mvImplementation::AddTextureMemory(static_cast<Core::uint32>(layout.textureWidth) * layout.textureHeight);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), layout.textureWidth, layout.textureHeight, 0,
                     format, GL_UNSIGNED_BYTE, pixels.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    mTexture->textWidth = layout.textWidth;
    mTexture->textHeight = layout.textHeight;
    mTexture->textureWidth = layout.textureWidth;
    mTexture->textureHeight = layout.textureHeight;
}

void Text::SetColor(const Color& color)
{
    Graphic::SetColor(color);
    mBottomColor = color;
}

// Colours are applied to the quad's corners in OnRender, so changing them needs no new texture.
void Text::SetColor(const Color& top, const Color& bottom)
{
    Graphic::SetColor(top);
    mBottomColor = bottom;
}

PixelSpace Text::GetPixelWidth() const
{
    return mTexture ? mTexture->textWidth : 0;
}

PixelSpace Text::GetPixelHeight() const
{
    return mTexture ? mTexture->textHeight : 0;
}

TextInkBounds Text::GetInkBounds() const
{
    return mTexture ? mTexture->inkBounds : TextInkBounds();
}

void Text::OnRender()
{
    if (!mTexture)
    {
        return;
    }
    theTextureManager.BindTexture(TextureHandle());
    Renderer::FlushQuadBatch();
    glBindTexture(GL_TEXTURE_2D, mTexture->glName);
    Renderer::SetColorMatrixMode(true);

    const Core::uint32 top = GetColor().GetColorABGR();
    const Core::uint32 bottom = mBottomColor.GetColorABGR();
    const float width = static_cast<float>(mTexture->textWidth);
    const float height = static_cast<float>(mTexture->textHeight);
    // The texture is usually larger than the text, so the coordinates stop at the text's edge. A
    // 100 x 30 text in a 128 x 32 texture ends at 0.78125 and 0.9375.
    Renderer::RenderQuad(Math::Vector2{0.0f, 0.0f}, Math::Vector2{width, height}, top, top, bottom, bottom,
                         0.0f, 0.0f, width / static_cast<float>(mTexture->textureWidth),
                         height / static_cast<float>(mTexture->textureHeight));
    Renderer::SetColorMatrixMode(false);
}

// Makes no GL calls; it corrects the memory count and forgets the texture names, so nothing later
// tries to delete them.
void Text::DestroyGraphicsContext()
{
    for (Text* text : LiveTexts())
    {
        if (text->mTexture)
        {
            mvImplementation::ReleaseTextureMemory(static_cast<Core::uint32>(text->mTexture->textureWidth) *
                                                   text->mTexture->textureHeight);
            text->mTexture.reset();
        }
    }
}

void Text::CreateGraphicsContext()
{
    for (Text* text : LiveTexts())
    {
        // A separate copy, so that the argument does not refer to the member that SetText assigns.
        const String copy = text->mText;
        text->SetText(copy, text->mFontName, text->mPixelSize);
    }
}

} // namespace Graphics
} // namespace Moravel
