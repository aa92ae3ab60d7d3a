#pragma once

// A label of several lines: a prompt too long for one line of the panel it stands in is broken at its
// blanks into lines that each fit the label's width, centred on it, in the label text style. The label is
// as wide as asked and as high as its lines; its owner places it (centred on a panel, for one).

#include "moravel/express/graphics/mvx_shadowed_text.h"
#include "moravel/express/interface/mvx_interface_label.h"

#include <memory>
#include <string>
#include <vector>

namespace Vantorra
{
namespace Interface
{

class PromptLabel : public MoravelExpress::Interface::Unstable::Label
{
public:
    // width in interface pixels.
    PromptLabel(const std::string& text, float width);
    ~PromptLabel() override;

    size_t GetLineCount() const { return mLines.size(); }
    const MoravelExpress::Graphics::ShadowedText& GetLine(size_t index) const { return *mLines[index]; }

private:
    std::vector<std::unique_ptr<MoravelExpress::Graphics::ShadowedText>> mLines;
};

} // namespace Interface
} // namespace Vantorra
