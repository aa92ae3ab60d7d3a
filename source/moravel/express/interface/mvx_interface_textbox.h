#pragma once

// A line of text edited by typed characters while the textbox is Active, with an optional
// maximum length and a letters-and-digits filter. Abstract: a skin shows the text through
// OnTextChange. While a textbox takes typing the interface input produces text events.
//
// A textbox that is the one field of its screen can take typing as soon as it has the focus
// (SetTypingWhenFocused): no Enter is needed first, the navigation keys still move the focus away,
// and Enter activates it as a button does (handlers told), so the screen can take it as "done".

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
    // Off at construction. Takes effect at once: a focused textbox starts taking typing.
    void SetTypingWhenFocused(bool typing);
    // Whether typed characters reach the text now: Active, or Focused with typing when focused.
    bool IsTyping() const;

    void OnStateChange(const ElementState& newState) override;
    void OnHandleEvent(const InterfaceEvent& event) override;
    void OnUnhandledEvent(const InterfaceEvent& event) override;
    virtual void OnTextChange(const std::string& text) = 0;

private:
    bool Accepts(const std::string& text) const;

    std::string mText;
    Moravel::Core::uint16 mMaximumLength;
    bool mAlphanumericOnly;
    bool mTypingWhenFocused;
};

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
