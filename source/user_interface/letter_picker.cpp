/*
 * Turns a button into a ring of entries, letters and digits followed by two editing commands, held
 * as a single index. Left and right events move the index through Step, which also rewrites the
 * caption. Apply only computes the edited name from the current entry; the caller keeps the name
 * and stores the result.
 */
#include "user_interface/letter_picker.h"

namespace
{

// The order here is the stepping order, and the counts below follow its length.
const char kPickerLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Leaves out the terminating null: 37 bytes, 36 characters. Delete is then 36, Clear 37, and the
// ring has 38 entries.
const size_t kPickerLetterCount = sizeof(kPickerLetters) - 1;
// The two editing entries come after the digits, so from "A" one step left reaches "Clear".
const size_t kDeleteIndex = kPickerLetterCount;
const size_t kClearIndex = kPickerLetterCount + 1;
const size_t kPickerEntryCount = kPickerLetterCount + 2;

} // namespace

// The caption is written out to match index 0, as ShowEntry does not run until the first step.
Vantorra::Interface::LetterPicker::LetterPicker() : Button("<  A  >"), mIndex(0) {}

Vantorra::Interface::LetterPicker::~LetterPicker() = default;

Vantorra::Interface::LetterPicker::Entry Vantorra::Interface::LetterPicker::GetEntry() const
{
    if (kDeleteIndex == mIndex)
    {
        return Entry::Delete;
    }
    return kClearIndex == mIndex ? Entry::Clear : Entry::Letter;
}

char Vantorra::Interface::LetterPicker::GetLetter() const
{
    return mIndex < kPickerLetterCount ? kPickerLetters[mIndex] : '\0';
}

void Vantorra::Interface::LetterPicker::Step(int count)
{
    const int size = static_cast<int>(kPickerEntryCount);
    // The remainder of a negative number is negative in C++, so the size is added and the
    // remainder taken again: from 0, one step left gives -1, then 37, which is Clear.
    mIndex = static_cast<size_t>(((static_cast<int>(mIndex) + count) % size + size) % size);
    ShowEntry();
}

std::string Vantorra::Interface::LetterPicker::Apply(const std::string& name, size_t longest) const
{
    switch (GetEntry())
    {
    case Entry::Delete:
        // Deleting from an empty name leaves it empty.
        return name.empty() ? name : name.substr(0, name.size() - 1);
    case Entry::Clear:
        return std::string();
    default:
        // A name already at or over the limit comes back unchanged.
        return name.size() < longest ? name + GetLetter() : name;
    }
}

void Vantorra::Interface::LetterPicker::OnUnhandledEvent(
    const MoravelExpress::Interface::Unstable::InterfaceEvent& event)
{
    namespace Ui = MoravelExpress::Interface::Unstable;
    if (Ui::NavigateLeft == event.type || Ui::NavigateRight == event.type)
    {
        Step(Ui::NavigateLeft == event.type ? -1 : 1);
        // Left and right end here and do not reach the button's own handling.
        return;
    }
    Button::OnUnhandledEvent(event);
}

void Vantorra::Interface::LetterPicker::ShowEntry()
{
    switch (GetEntry())
    {
    case Entry::Delete:
        SetCaptionText("<  Delete  >");
        break;
    case Entry::Clear:
        SetCaptionText("<  Clear  >");
        break;
    default:
        // The std::string is needed: adding a char to a bare literal would move the pointer
        // instead of joining text.
        SetCaptionText(std::string("<  ") + GetLetter() + "  >");
        break;
    }
}
