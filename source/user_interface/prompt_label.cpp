#include "user_interface/prompt_label.h"

#include "moravel/graphics/mv_text_font.h"
#include "user_interface/interface_look.h"
#include "user_interface/interface_widgets.h"
#include "user_interface/text_fitting.h"

namespace
{

namespace Unstable = MoravelExpress::Interface::Unstable;

// From one line's middle to the next, in interface pixels: the label row's height.
const float kLineStep = 58.0f;

} // namespace

Vantorra::Interface::PromptLabel::PromptLabel(const std::string& text, float width)
    : MoravelExpress::Interface::Unstable::Label(text)
{
    // The lines are measured unscaled, so the width they may take is the scaled width undone.
    const std::vector<std::string> lines =
        WrapText(text, Moravel::Graphics::BuiltInFontName, kLabelTextSize, width / kWidgetScale);
    ClearGraphics();
    for (size_t index = 0; index < lines.size(); ++index)
    {
        auto line = std::make_unique<MoravelExpress::Graphics::ShadowedText>(
            std::string(), Moravel::Graphics::BuiltInFontName, kPlaceholderCaptionShadow,
            kPlaceholderTextSize);
        SetupInterfaceLabelText(lines[index], *line);
        line->SetOrigin(Moravel::Graphics::Center, Moravel::Math::Vector2{0.0f, 0.0f});
        line->SetPosition(width * 0.5f, kLineStep * (static_cast<float>(index) + 0.5f));
        line->SetScale(kWidgetScale);
        // Shown in every state but Hidden, as a label's caption is.
        AddGraphic(*line);
        mLines.push_back(std::move(line));
    }
    SetSize(static_cast<Unstable::PixelSpace>(width),
            static_cast<Unstable::PixelSpace>(kLineStep * static_cast<float>(lines.size())));
}

Vantorra::Interface::PromptLabel::~PromptLabel() = default;
