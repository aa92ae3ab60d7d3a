#include "user_interface/letter_picker.h"

namespace
{

const char kPickerLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const size_t kPickerLetterCount = sizeof(kPickerLetters) - 1;

} // namespace

Vantorra::Interface::LetterPicker::LetterPicker() : Button("<  A  >"), mIndex(0) {}

Vantorra::Interface::LetterPicker::~LetterPicker() = default;

char Vantorra::Interface::LetterPicker::GetLetter() const
{
    return kPickerLetters[mIndex];
}

void Vantorra::Interface::LetterPicker::Step(int count)
{
    const int size = static_cast<int>(kPickerLetterCount);
    mIndex = static_cast<size_t>(((static_cast<int>(mIndex) + count) % size + size) % size);
    ShowLetter();
}

void Vantorra::Interface::LetterPicker::OnUnhandledEvent(
    const MoravelExpress::Interface::Unstable::InterfaceEvent& event)
{
    namespace Ui = MoravelExpress::Interface::Unstable;
    if (Ui::NavigateLeft == event.type || Ui::NavigateRight == event.type)
    {
        Step(Ui::NavigateLeft == event.type ? -1 : 1);
        return;
    }
    Button::OnUnhandledEvent(event);
}

void Vantorra::Interface::LetterPicker::ShowLetter()
{
    SetCaptionText(std::string("<  ") + GetLetter() + "  >");
}
