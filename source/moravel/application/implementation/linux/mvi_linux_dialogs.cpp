// Message boxes, file dialogs, application dialogs and the mouse cursor have
// no view on Linux: the calls answer as "nothing was shown".

#include "moravel/application/implementation/mvi_platform.h"

namespace mvImplementation
{

int ShowMessageBox(const std::string& /*title*/, const std::string& /*message*/,
                   const std::string& /*firstButton*/, const std::string& /*secondButton*/)
{
    return 1;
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
