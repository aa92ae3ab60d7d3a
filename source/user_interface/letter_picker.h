#pragma once

// An arcade-style letter picker for entering a name with a gamepad alone: a button showing one entry between
// arrows. Left and right step through A-Z, 0-9, "Delete" and "Clear" (round and round, repeating while
// held); activating it hands the entry to its function callback, which adds the letter to the name, deletes
// the last character or clears the name. Any pad that can move and choose edits a name with it.

#include "user_interface/interface_widgets.h"

#include <string>

namespace Vantorra
{
namespace Interface
{

class LetterPicker : public Button
{
public:
    enum class Entry
    {
        Letter,
        Delete,
        Clear,
    };

    LetterPicker();
    ~LetterPicker() override;

    Entry GetEntry() const;
    // The letter or digit shown; 0 on "Delete" and "Clear".
    char GetLetter() const;
    // Steps through the entries by the given count, wrapping at both ends.
    void Step(int count);
    // What the entry does to a name: adds the letter (while the name is shorter than the limit), deletes
    // the last character, or clears it.
    std::string Apply(const std::string& name, size_t longest) const;

    void OnUnhandledEvent(const MoravelExpress::Interface::Unstable::InterfaceEvent& event) override;

private:
    void ShowEntry();

    size_t mIndex;
};

} // namespace Interface
} // namespace Vantorra
