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

std::vector<Text*>& LiveTexts()
{
    static std::vector<Text*> sTexts;
    return sTexts;
}

bool IsSameSize(float pixelSize, float currentSize)
{
    const float difference = std::fabs(pixelSize - currentSize);
    const float tolerance = std::fabs(pixelSize) * 0.00001f;
    return (tolerance > 0.00001f) ? difference <= tolerance : difference <= 0.00001f;
}

// The largest side a text texture may have on this context.
PixelSpace LargestTextTextureSide()
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (largest <= 0)
    {
        return TextFont::kLargestTextureSide;
    }
    return static_cast<PixelSpace>(std::min<GLint>(largest, TextFont::kLargestTextureSide));
}

} // namespace

// An empty font name selects the built-in font.
Text::Text(const String& text, const String& fontFile, float pixelSize)
    : mFontName(fontFile.empty() ? String(BuiltInFontName) : fontFile), mBottomColor(White), mPixelSize(pixelSize)
{
    SetText(text, fontFile, pixelSize);
    LiveTexts().push_back(this);
}

Text::~Text()
{
    std::vector<Text*>& texts = LiveTexts();
    texts.erase(std::remove(texts.begin(), texts.end(), this), texts.end());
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
    mvImplementation::ReleaseTextureMemory(static_cast<Core::uint32>(mTexture->textureWidth) *
                                           mTexture->textureHeight);
    Renderer::FlushQuadBatch();
    glDeleteTextures(1, &mTexture->glName);
    mTexture.reset();
}

void Text::SetText(const String& text, const String& fontFile, float pixelSize)
{
    if (mTexture)
    {
        if (IsUnchanged(text, fontFile, pixelSize))
        {
            return;
        }
        ReleaseTexture();
    }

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
        return;
    }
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
        return;
    }
    font->SetPixelSize(mPixelSize);

    TextLayout layout;
    const PixelSpace largestSide = LargestTextTextureSide();
    std::vector<Core::uint8> pixels = font->Rasterize(mText, layout, largestSide);
    if (pixels.empty())
    {
        return;
    }

    auto record = std::make_unique<TextTexture>();
    record->textWidth = layout.textWidth;
    record->textHeight = layout.textHeight;
    record->textureWidth = layout.textureWidth;
    record->textureHeight = layout.textureHeight;
    record->inkBounds = font->GetInkBounds(mText, largestSide);

    // The binding changes behind the texture manager: the 2D batch is drawn first.
    Renderer::FlushQuadBatch();
    glGenTextures(1, &record->glName);
    glBindTexture(GL_TEXTURE_2D, record->glName);
    const GLfloat border[4] = {1.0f, 0.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    const GLenum format = (Renderer::IsLegacyOpenGL() || Renderer::IsOpenGLES()) ? GL_ALPHA : GL_RED;
    mvImplementation::AddTextureMemory(static_cast<Core::uint32>(record->textureWidth) *
                                       record->textureHeight);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), record->textureWidth, record->textureHeight, 0,
                 format, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    mTexture = std::move(record);
}

void Text::SetColor(const Color& color)
{
    Graphic::SetColor(color);
    mBottomColor = color;
}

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
    Renderer::RenderQuad(Math::Vector2{0.0f, 0.0f}, Math::Vector2{width, height}, top, top, bottom, bottom,
                         0.0f, 0.0f, width / static_cast<float>(mTexture->textureWidth),
                         height / static_cast<float>(mTexture->textureHeight));
    Renderer::SetColorMatrixMode(false);
}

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
        const String copy = text->mText;
        text->SetText(copy, text->mFontName, text->mPixelSize);
    }
}

} // namespace Graphics
} // namespace Moravel
