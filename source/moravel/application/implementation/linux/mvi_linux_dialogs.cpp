// File dialogs, application dialogs and the mouse cursor have no view on Linux: the calls answer as "nothing
// was shown". Message boxes are message windows of our own, shown only where the program turned them on.

#include "moravel/application/implementation/mvi_platform.h"
#include "moravel/application/mv_message_window.h"

namespace mvImplementation
{

int ShowMessageBox(const std::string& title, const std::string& message, const std::string& firstButton,
                   const std::string& secondButton)
{
    if (!Moravel::Application::AreMessageWindowsEnabled())
    {
        return 1;
    }
    std::vector<std::string> labels = {firstButton};
    if (!secondButton.empty())
    {
        labels.push_back(secondButton);
    }
    const int chosen = RunMessageWindow(title, message, labels);
    return (chosen == 0) ? 1 : chosen;
}

bool OpenFileDialog(std::string& /*path*/, const std::string& /*extension*/)
{
    return false;
}

bool SaveFileDialog(std::string& /*path*/, const std::string& /*extension*/)
{
    return false;
}

void OpenApplicationDialog(const Moravel::Core::uint16& /*dialogIdentifier*/) {}

void CloseApplicationDialog(const Moravel::Core::uint16& /*dialogIdentifier*/) {}

void ShowApplicationDialog(const Moravel::Core::uint16& /*dialogIdentifier*/) {}

void HideApplicationDialog(const Moravel::Core::uint16& /*dialogIdentifier*/) {}

void RefreshApplicationDialog(const Moravel::Core::uint16& /*dialogIdentifier*/) {}

void ShowMouseCursor(bool /*show*/) {}

} // namespace mvImplementation
