/*
 * Builds text in one font at a size fixed on construction and shifts it down in proportion to that
 * size whenever it is placed; the small, medium and large classes differ only in passing 20, 30 or
 * 40.
 */
#include "user_interface/monospaced_text.h"

const char* const Vantorra::Interface::kMonospacedFontFile = "data/courier-prime-bold-italic.ttf";

namespace
{

const float kBaselineShift = 0.18f;

} // namespace

Vantorra::Interface::MonospacedText::MonospacedText(const std::string& text, float pointSize)
    : Moravel::Graphics::Text(text, kMonospacedFontFile, pointSize), mPointSize(pointSize)
{
}

Vantorra::Interface::MonospacedText::~MonospacedText() = default;

void Vantorra::Interface::MonospacedText::SetPosition(const Moravel::Math::Vector2& position)
{
    SetPosition(position.x, position.y);
}

void Vantorra::Interface::MonospacedText::SetPosition(float x, float y)
{
    // At size 30 a y of 100 becomes 105.4. The base class is named because a plain SetPosition(x,
    // y) would call this method again without end.
    Moravel::Graphics::Graphic::SetPosition(x, y + kBaselineShift * mPointSize);
}

Vantorra::Interface::SmallMonospacedText::SmallMonospacedText(const std::string& text) : MonospacedText(text, 20.0f) {}
Vantorra::Interface::SmallMonospacedText::~SmallMonospacedText() = default;

Vantorra::Interface::MediumMonospacedText::MediumMonospacedText(const std::string& text) : MonospacedText(text, 30.0f)
{
}
Vantorra::Interface::MediumMonospacedText::~MediumMonospacedText() = default;

Vantorra::Interface::LargeMonospacedText::LargeMonospacedText(const std::string& text) : MonospacedText(text, 40.0f) {}
Vantorra::Interface::LargeMonospacedText::~LargeMonospacedText() = default;
