/*
 * Builds the controls of a dialog and reads or writes their values by identifier. The object holds
 * just the dialog identifier; the control records live behind the mvImplementation functions,
 * which receive that identifier. A control's value is one string, and its type decides how the
 * string is read: plain text, a check digit followed by a name, or an encoded index with its
 * items. Getters and setters first find the record through ResolveControl and then branch on the
 * type, so the control has to be added before its value is used.
 */
#include "moravel/application/mv_application_dialog.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_string_conversion.h"

#include <sstream>

using Moravel::Core::Error::ReportError;
using mvImplementation::DialogControl;

namespace
{

// The first character carries the state and the rest is the name: "0Sound" is unchecked, "1Sound"
// is checked. An empty value counts as unchecked, and the test for it must come before the
// character is read.
bool IsCheckboxChecked(const std::string& value)
{
    return !value.empty() && value[0] != '0';
}

// Stream extraction skips leading blanks and stops at the first character that cannot continue the
// number: "12abc" gives 12, "3.7" gives 3, and "abc" gives 0. A number too large for int comes
// back as the nearest int limit.
int ReadLeadingInteger(const std::string& text)
{
    if (text.empty())
    {
        return 0;
    }
    std::istringstream stream(text);
    int number = 0;
    stream >> number;
    return number;
}

std::string DropdownItemAt(const std::string& value)
{
    int selectedIndex = 0;
    std::vector<std::string> items;
    mvImplementation::DecodeDropdownValue(value, selectedIndex, items);
    // The index comes out of a stored string, so it is checked against the decoded items before
    // use. The negative test must stay first, because the cast would turn -1 into a huge size.
    // With three items, 0 to 2 are accepted and 3 yields an empty string.
    if (selectedIndex < 0 || static_cast<size_t>(selectedIndex) >= items.size())
    {
        return std::string();
    }
    return items[static_cast<size_t>(selectedIndex)];
}

} // namespace

namespace Moravel
{
namespace Application
{

void SetSafeToDuplicate(const DialogControlIdentifier& control)
{
    mvImplementation::AddSafeToDuplicate(control);
}

ApplicationDialog::ApplicationDialog(const DialogIdentifier& dialog) : mDialogIdentifier(dialog) {}

// Removes nothing from the dialog registry: the records are addressed by identifier and do not end
// with this object.
ApplicationDialog::~ApplicationDialog() {}

const DialogIdentifier& ApplicationDialog::GetDialogIdentifier() const
{
    return mDialogIdentifier;
}

void ApplicationDialog::SetDialogProperties(const int& primarySetting, int secondarySetting, bool settingFlag)
{
    mvImplementation::SetDialog(mDialogIdentifier, primarySetting, secondarySetting, settingFlag);
}

void ApplicationDialog::AddLabelControl(const DialogControlIdentifier& control, const std::string& text,
                                        const int& column)
{
    mvImplementation::AddControl(mDialogIdentifier, control, Label, text, column);
}

void ApplicationDialog::AddButtonControl(const DialogControlIdentifier& control, const std::string& text,
                                         const int& column)
{
    mvImplementation::AddControl(mDialogIdentifier, control, Button, text, column);
}

void ApplicationDialog::AddTextControl(const DialogControlIdentifier& control, const std::string& text,
                                       const int& column)
{
    mvImplementation::AddControl(mDialogIdentifier, control, TextField, text, column);
}

void ApplicationDialog::AddCheckboxControl(const DialogControlIdentifier& control, const std::string& name,
                                           bool checked, const int& column)
{
    // State and name are packed into one string here, because a control has a single value field;
    // IsCheckboxChecked later reads the state from its first character.
    mvImplementation::AddControl(mDialogIdentifier, control, Checkbox,
                                 mvImplementation::EncodeCheckboxValue(checked, name), column);
}

void ApplicationDialog::AddDropdownControl(const DialogControlIdentifier& control,
                                           const std::vector<std::string>& items, const int& column)
{
    if (items.size() < 2)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected at least 2 items to create a dropdown control.");
    }
    if (items.size() > mvImplementation::kMaximumDropdownItems)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected less than %d items to create a dropdown control.",
                    static_cast<int>(mvImplementation::kMaximumDropdownItems));
    }
    // A new dropdown starts with index 0, its first item, selected. The items travel inside the
    // value string, so reading the selection means decoding the whole list again.
    mvImplementation::AddControl(mDialogIdentifier, control, Dropdown,
                                 mvImplementation::EncodeDropdownValue(0, items), column);
}

// Common entry of the getters and setters. An identifier marked as safe to duplicate may belong to
// several controls, so it cannot name one of them and is reported. The returned pointer refers to
// the registry's own record: callers change it in place, must not delete it, and must test it for
// null.
DialogControl* ApplicationDialog::ResolveControl(const DialogControlIdentifier& control) const
{
    if (mvImplementation::IsSafeToDuplicate(control))
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Cannot access the dialog control with id: (%d) as it is safe to duplicate.",
            control);
    }
    DialogControl* found = mvImplementation::FindControl(mDialogIdentifier, control);
    if (found == nullptr)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Dialog Control id (%d) was not found.", control);
    }
    return found;
}

void ApplicationDialog::SetControlViewFlag(const DialogControlIdentifier& control, bool flag)
{
    DialogControl* found = ResolveControl(control);
    if (found != nullptr)
    {
        found->secondViewFlag = flag;
    }
}

void ApplicationDialog::SetControlPlacement(const DialogControlIdentifier& control, const int& column,
                                            int leftPercent, int widthPercent, const int& row)
{
    DialogControl* found = ResolveControl(control);
    if (found == nullptr)
    {
        return;
    }
    // The percentages are stored as given, with no range check, and the column replaces the one
    // passed when the control was added.
    found->leftPercent = leftPercent;
    found->widthPercent = widthPercent;
    found->column = column;
    if (row != -1)
    {
        found->row = row;
    }
}

std::string ApplicationDialog::GetValueAsString(const DialogControlIdentifier& control) const
{
    const DialogControl* found = ResolveControl(control);
    if (found == nullptr)
    {
        return std::string();
    }
    switch (found->type)
    {
    case Label:
    case Button:
    case TextField:
        return found->value;
    case Checkbox:
        return mvImplementation::GetCheckboxName(found->value);
    case Dropdown:
        return DropdownItemAt(found->value);
    }
    // Each case above returns, so this is reached only when the record holds a type value outside
    // the five. A new control type needs its own case in every such switch.
    ReportError(__FILE__, __LINE__, "mvInternalError: Unhandled DialogControlType: (%d)", found->type);
    return std::string();
}

int ApplicationDialog::GetValueAsInteger(const DialogControlIdentifier& control) const
{
    const DialogControl* found = ResolveControl(control);
    if (found == nullptr)
    {
        return 0;
    }
    switch (found->type)
    {
    case Label:
    case Button:
        return 0;
    case TextField:
        return ReadLeadingInteger(found->value);
    case Checkbox:
        return IsCheckboxChecked(found->value) ? 1 : 0;
    case Dropdown:
    {
        // The answer is the zero-based position, not the item's text; the items are decoded only
        // because the decoder delivers both together.
        int selectedIndex = 0;
        std::vector<std::string> items;
        mvImplementation::DecodeDropdownValue(found->value, selectedIndex, items);
        return selectedIndex;
    }
    }
    ReportError(__FILE__, __LINE__, "mvInternalError: Unhandled DialogControlType: (%d)", found->type);
    return 0;
}

float ApplicationDialog::GetValueAsFloat(const DialogControlIdentifier& control) const
{
    const DialogControl* found = ResolveControl(control);
    if (found == nullptr)
    {
        return 0.0f;
    }
    switch (found->type)
    {
    case Label:
    case Button:
    case Checkbox:
    case Dropdown:
        return 0.0f;
    case TextField:
        // An empty field reads as zero without reaching the conversion, as it does in
        // GetValueAsInteger.
        return found->value.empty() ? 0.0f : Core::FromString<float>(found->value);
    }
    ReportError(__FILE__, __LINE__, "mvInternalError: Unhandled DialogControlType: (%d)", found->type);
    return 0.0f;
}

void ApplicationDialog::SetValueAsString(const DialogControlIdentifier& control, const std::string& text)
{
    DialogControl* found = ResolveControl(control);
    if (found == nullptr)
    {
        return;
    }
    switch (found->type)
    {
    case Label:
    case Button:
    case TextField:
        found->value = text;
        return;
    case Checkbox:
        // Only the name changes, so the old state is read before the value is overwritten: setting
        // "Music" on "1Sound" stores "1Music".
        found->value = (IsCheckboxChecked(found->value) ? "1" : "0") + text;
        return;
    case Dropdown:
        ReportError(__FILE__, __LINE__, "mvExternalError: Value cannot be set as string for type: (%d)",
                    found->type);
        ReportError(__FILE__, __LINE__, "mvInternalError: This is not yet implemented!");
        return;
    }
    ReportError(__FILE__, __LINE__, "mvInternalError: Unhandled DialogControlType: (%d)", found->type);
}

void ApplicationDialog::SetValueAsInteger(const DialogControlIdentifier& control, int number)
{
    DialogControl* found = ResolveControl(control);
    if (found == nullptr)
    {
        return;
    }
    switch (found->type)
    {
    case TextField:
    {
        std::ostringstream stream;
        stream << number;
        found->value = stream.str();
        return;
    }
    case Checkbox:
        if (number != 0 && number != 1)
        {
            ReportError(
                __FILE__, __LINE__,
                "mvExternalError: Invalid input for paramater controlValue(%d), expected 1 (checked) or 0 "
                "(unchecked).",
                number);
        }
        // The counterpart of the string setter: the digit changes and the name is carried over, so
        // 0 on "1Sound" stores "0Sound". Any number other than 0 is stored as checked.
        found->value = (number == 0 ? "0" : "1") + mvImplementation::GetCheckboxName(found->value);
        return;
    case Dropdown:
        ReportError(__FILE__, __LINE__, "mvInternalError: This is not yet implemented!");
        return;
    case Label:
    case Button:
        ReportError(__FILE__, __LINE__, "mvExternalError: Value cannot be set as integer for type: (%d)",
                    found->type);
        return;
    }
    ReportError(__FILE__, __LINE__, "mvInternalError: Unhandled DialogControlType: (%d)", found->type);
}

void ApplicationDialog::SetValueAsFloat(const DialogControlIdentifier& control, float number)
{
    DialogControl* found = ResolveControl(control);
    if (found == nullptr)
    {
        return;
    }
    if (found->type == TextField)
    {
        found->value = Core::ToString(number, -1);
        return;
    }
    // Separates a damaged type value from a known type that takes no float. The comparison relies
    // on Label and Dropdown being the lowest and highest control types.
    if (found->type < Label || found->type > Dropdown)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Unhandled DialogControlType: (%d)", found->type);
        return;
    }
    ReportError(__FILE__, __LINE__, "mvExternalError: Value cannot be set as float for type: (%d)",
                found->type);
}

} // namespace Application
} // namespace Moravel
