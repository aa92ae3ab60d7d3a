#pragma once

// Text in the interface's monospaced font, for times, ranks and page numbers. Its SetPosition moves
// the text down by 0.18 of its size, which sets the font's glyphs on the same line as the
// built-in font's; callers holding a MonospacedText get that placement.

#include "moravel/graphics/mv_text.h"
#include "moravel/math/mv_vector.h"

#include <string>

namespace Vantorra
{
namespace Interface
{

extern const char* const kMonospacedFontFile;

class MonospacedText : public Moravel::Graphics::Text
{
public:
    MonospacedText(const std::string& text, float pointSize);
    ~MonospacedText() override;

    void SetPosition(const Moravel::Math::Vector2& position);
    void SetPosition(float x, float y);
    float GetPointSize() const { return mPointSize; }

private:
    float mPointSize;
};

class SmallMonospacedText : public MonospacedText
{
public:
    explicit SmallMonospacedText(const std::string& text);
    ~SmallMonospacedText() override;
};

class MediumMonospacedText : public MonospacedText
{
public:
    explicit MediumMonospacedText(const std::string& text);
    ~MediumMonospacedText() override;
};

class LargeMonospacedText : public MonospacedText
{
public:
    explicit LargeMonospacedText(const std::string& text);
    ~LargeMonospacedText() override;
};

} // namespace Interface
} // namespace Vantorra
