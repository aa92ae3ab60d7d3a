#pragma once

// A line of text edited by typed characters while the textbox is Active, with an optional
// maximum length and a letters-and-digits filter. Abstract: a skin shows the text through
// OnTextChange. While a textbox is Active the interface input produces text events.

#include "moravel/express/interface/mvx_interface_element.h"

#include <string>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

class Textbox : public Element
{
public:
    // No length check and no OnTextChange here.
    explicit Textbox(const std::string& text);
    // Ends text input when it goes while being edited.
    ~Textbox() override = 0;

    const std::string& GetText() const { return mText; }
    // A text longer than a set maximum is reported and then kept all the same.
    void SetText(const std::string& text);
    // 0 removes the limit. Typing and SetText both take up to the maximum number of bytes.
    void SetMaximumLength(const Moravel::Core::uint16& maximumLength) { mMaximumLength = maximumLength; }
    void SetAlphanumericOnly(bool alphanumericOnly) { mAlphanumericOnly = alphanumericOnly; }

    void OnStateChange(const ElementState& newState) override;
    void OnHandleEvent(const InterfaceEvent& event) override;
    void OnUnhandledEvent(const InterfaceEvent& event) override;
    virtual void OnTextChange(const std::string& text) = 0;

private:
    bool Accepts(const std::string& text) const;

    std::string mText;
    Moravel::Core::uint16 mMaximumLength;
    bool mAlphanumericOnly;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
