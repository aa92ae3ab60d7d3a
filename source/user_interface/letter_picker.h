#pragma once

// An arcade-style letter picker for entering a name with a gamepad alone: a button showing one letter or
// digit between arrows. Left and right step through A-Z and 0-9 (round and round, repeating while held);
// activating it hands the letter to its function callback, which adds it to the name.

#include "user_interface/interface_widgets.h"

#include <string>

namespace Vantorra
{
namespace Interface
{

class LetterPicker : public Button
{
public:
    LetterPicker();
    ~LetterPicker() override;

    char GetLetter() const;
    // Steps through the letters by the given count, wrapping at both ends.
    void Step(int count);

    void OnUnhandledEvent(const MoravelExpress::Interface::Unstable::InterfaceEvent& event) override;

private:
    void ShowLetter();

    size_t mIndex;
};

} // namespace Interface
} // namespace Vantorra
