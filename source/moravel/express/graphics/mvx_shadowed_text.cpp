/*
 * One Text object serves for both the shadow and the face. The colour setters only store values,
 * and OnRender applies them to mText pass by pass. Text and font changes go straight to mText, so
 * the shadow and the face cannot differ in wording or size.
 */
#include "moravel/express/graphics/mvx_shadowed_text.h"

namespace MoravelExpress
{
namespace Graphics
{

using Moravel::Graphics::Color;

ShadowedText::ShadowedText(const std::string& text, const std::string& fontFile, const Color& shadowColor,
                           float pointSize)
    : mText(text, fontFile, pointSize), mShadowOffset(1), mShadowColor(shadowColor), mTextColor()
{
    // Drawn inside this graphic's transform, which already holds the camera offset.
    mText.SetScrollFactor(Moravel::Math::Vector2{0.0f, 0.0f});
}

ShadowedText::~ShadowedText() {}

void ShadowedText::SetColor(const Color& color)
{
    Graphic::SetColor(color);
    mTextColor = color;
}

void ShadowedText::SetColor(const Color& top, const Color& bottom)
{
    // OnRender pairs GetColor() with mTextColor, so both halves of the gradient are stored here
    // together.
    Graphic::SetColor(top);
    mTextColor = bottom;
}

void ShadowedText::SetText(const std::string& text)
{
    mText.SetText(text);
}

void ShadowedText::SetText(const std::string& text, const std::string& fontFile, float pointSize)
{
    mText.SetText(text, fontFile, pointSize);
}

Moravel::Graphics::TextInkBounds ShadowedText::GetInkBounds() const
{
    Moravel::Graphics::TextInkBounds bounds = mText.GetInkBounds();
    // Empty bounds stay empty, since growing them would report a box where there is no ink.
    // Otherwise, with an offset of 2, a left of 3 and a right of 40 become 1 and 42.
    if (!bounds.IsEmpty())
    {
        const int offset = mShadowOffset;
        bounds.left -= offset;
        bounds.top -= offset;
        bounds.right += offset;
        bounds.bottom += offset;
    }
    return bounds;
}

void ShadowedText::OnRender()
{
    const float offset = static_cast<float>(mShadowOffset);
    const float shadowOffsets[4][2] = {
        {offset, offset}, {-offset, offset}, {offset, -offset}, {-offset, -offset}};
    mText.SetColor(mShadowColor);
    for (const auto& shadow : shadowOffsets)
    {
        mText.SetPosition(shadow[0], shadow[1]);
        mText.Render();
    }
    // The shadow passes left mText in the shadow colour and off centre, so both are set again
    // before the face is drawn on top.
    mText.SetColor(GetColor(), mTextColor);
    mText.SetPosition(0.0f, 0.0f);
    mText.Render();
}

} // namespace Graphics
} // namespace MoravelExpress
