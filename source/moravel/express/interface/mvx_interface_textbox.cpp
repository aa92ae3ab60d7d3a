#include "moravel/express/interface/mvx_interface_textbox.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/express/interface/mvx_interface_input.h"

#include <cctype>

namespace MoravelExpress
{
namespace Interface
{
namespace Unstable
{

Textbox::Textbox(const std::string& text) : mText(text), mMaximumLength(0), mAlphanumericOnly(false) {}

Textbox::~Textbox()
{
    if (Active == GetState())
    {
        SetTextInputEnabled(false);
    }
}

void Textbox::SetText(const std::string& text)
{
    if (0 != mMaximumLength && text.size() > mMaximumLength)
    {
        Moravel::Core::Error::ReportError(
            __FILE__, __LINE__, "mvError: The provided string is larger than the maximum length allowed.");
    }
    mText = text;
    OnTextChange(mText);
}

void Textbox::OnStateChange(const ElementState& newState)
{
    Element::OnStateChange(newState);
    SetTextInputEnabled(Active == newState);
}

void Textbox::OnHandleEvent(const InterfaceEvent& event)
{
    // Editing survives the pointer moving off the box or a release anywhere.
    if (Active == GetState() &&
        (PointerMoved == event.type || PointerDragged == event.type || PointerReleased == event.type))
    {
        return;
    }
    Element::OnHandleEvent(event);
}

bool Textbox::Accepts(const std::string& text) const
{
    // Typing may fill the box up to the maximum, the same length SetText takes, counted in bytes so
    // a longer character never overruns a fixed-size field the text is stored in.
    const bool fits = 0 == mMaximumLength || mText.size() + text.size() <= mMaximumLength;
    const bool allowed = !mAlphanumericOnly || 0 != std::isalnum(static_cast<unsigned char>(text[0]));
    return fits && allowed;
}

void Textbox::OnUnhandledEvent(const InterfaceEvent& event)
{
    if (TextEntered != event.type || event.text.empty())
    {
        return;
    }
    if ("\b" == event.text)
    {
        if (!mText.empty())
        {
            mText.pop_back();
        }
    }
    else if (Accepts(event.text))
    {
        mText += event.text;
    }
    OnTextChange(mText);
}

} // namespace Unstable
} // namespace Interface
} // namespace MoravelExpress
