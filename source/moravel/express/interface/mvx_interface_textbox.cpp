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

Textbox::Textbox(const std::string& text)
    : mText(text), mMaximumLength(0), mAlphanumericOnly(false), mTypingWhenFocused(false)
{
}

Textbox::~Textbox()
{
    if (IsTyping())
    {
        SetTextInputEnabled(false);
    }
}

void Textbox::SetTypingWhenFocused(bool typing)
{
    mTypingWhenFocused = typing;
    if (Focused == GetState())
    {
        // What the state means changed: the flag, and a skin that shows typing, follow it.
        OnStateChange(Focused);
    }
}

bool Textbox::IsTyping() const
{
    return Active == GetState() || (mTypingWhenFocused && Focused == GetState());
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
    SetTextInputEnabled(IsTyping());
}

void Textbox::OnHandleEvent(const InterfaceEvent& event)
{
    // Editing survives the pointer moving off the box or a release anywhere.
    if (Active == GetState() &&
        (PointerMoved == event.type || PointerDragged == event.type || PointerReleased == event.type))
    {
        return;
    }
    if (mTypingWhenFocused && IsTyping())
    {
        // Typing goes in without an editing state, and Enter is the box's "done": handlers told, the box
        // stays focused and keeps taking typing.
        if (TextEntered == event.type)
        {
            OnUnhandledEvent(event);
            return;
        }
        if (ActivatePressed == event.type)
        {
            ActivateElement();
            if (Active == GetState())
            {
                SetState(Focused);
            }
            return;
        }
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
