#pragma once

// A simple dialog named by a 16-bit identifier: controls in columns whose
// values read and write as integers, floats or strings. The description lives
// in the system dialog registry; on Linux it is never shown.

#include "moravel/application/implementation/mvi_system_application_dialog.h"

#include <string>
#include <vector>

namespace Moravel
{
namespace Application
{

// Lets several controls of a dialog share the identifier; such controls
// cannot be addressed afterwards.
void SetSafeToDuplicate(const DialogControlIdentifier& control);

class ApplicationDialog
{
public:
    explicit ApplicationDialog(const DialogIdentifier& dialog);
    ~ApplicationDialog();

    const DialogIdentifier& GetDialogIdentifier() const;

    // Creates the dialog's record; call before adding controls.
    void SetDialogProperties(const int& primarySetting, int secondarySetting, bool settingFlag);

    void AddLabelControl(const DialogControlIdentifier& control, const std::string& text, const int& column);
    void AddButtonControl(const DialogControlIdentifier& control, const std::string& text, const int& column);
    void AddTextControl(const DialogControlIdentifier& control, const std::string& text, const int& column);
    void AddCheckboxControl(const DialogControlIdentifier& control, const std::string& name, bool checked,
                            const int& column);
    void AddDropdownControl(const DialogControlIdentifier& control, const std::vector<std::string>& items,
                            const int& column);

    void SetControlViewFlag(const DialogControlIdentifier& control, bool flag);
    // A row of -1 keeps the control's row.
    void SetControlPlacement(const DialogControlIdentifier& control, const int& column, int leftPercent,
                             int widthPercent, const int& row);

    std::string GetValueAsString(const DialogControlIdentifier& control) const;
    int GetValueAsInteger(const DialogControlIdentifier& control) const;
    float GetValueAsFloat(const DialogControlIdentifier& control) const;

    void SetValueAsString(const DialogControlIdentifier& control, const std::string& text);
    void SetValueAsInteger(const DialogControlIdentifier& control, int number);
    void SetValueAsFloat(const DialogControlIdentifier& control, float number);

private:
    mvImplementation::DialogControl* ResolveControl(const DialogControlIdentifier& control) const;

    DialogIdentifier mDialogIdentifier;
};

} // namespace Application
} // namespace Moravel
