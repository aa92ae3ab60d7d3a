/*
 * Keeps dialogs and their controls in a process-wide map and packs checkbox and dropdown state
 * into each control's value string. SetDialog creates the record, AddControl then appends controls
 * to it, and the count, index and row queries read them back until DestroyDialog erases the lot. A
 * second shared set holds the control identifiers that may repeat, and it decides whether
 * AddControl checks for duplicates and whether FindControl reports. Failed checks are reported and
 * the functions then carry on with a fallback result.
 */
#include "moravel/application/implementation/mvi_system_application_dialog.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_string_conversion.h"

#include <algorithm>
#include <set>

using Moravel::Application::DialogControlIdentifier;
using Moravel::Application::DialogIdentifier;
using Moravel::Core::Error::ReportError;

namespace
{

const char kDelimiter = ':';

// Built before main, destroyed at exit.
std::map<DialogIdentifier, mvImplementation::DialogRecord> sDialogs;
// Holds control identifiers for all dialogs alike, and DestroyDialog leaves it untouched.
std::set<DialogControlIdentifier> sSafeToDuplicate;

// Looks up without inserting, unlike operator[], so a query never creates a dialog. The pointer
// stays good while other dialogs come and go, because map nodes do not move, but it dies when this
// dialog is erased.
mvImplementation::DialogRecord* FindDialog(const DialogIdentifier& dialog)
{
    std::map<DialogIdentifier, mvImplementation::DialogRecord>::iterator found = sDialogs.find(dialog);
    return (found != sDialogs.end()) ? &found->second : nullptr;
}

// Settings and row queries share this report for a missing dialog.
mvImplementation::DialogRecord* FindDialogOrReport(const DialogIdentifier& dialog)
{
    mvImplementation::DialogRecord* record = FindDialog(dialog);
    if (record == nullptr)
    {
        ReportError(__FILE__, __LINE__, "mvInternalError: Dialog not found for identifier: %d", dialog);
    }
    return record;
}

mvImplementation::DialogRecord* FindDialogForCount(const DialogIdentifier& dialog)
{
    mvImplementation::DialogRecord* record = FindDialog(dialog);
    if (record == nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Trying to count controls for dialog that does not exist: %d", dialog);
    }
    return record;
}

} // namespace

namespace mvImplementation
{

// Creates the record on first use. Calling it again for the same dialog overwrites the three
// settings and keeps the controls already added.
void SetDialog(const DialogIdentifier& dialog, const int& primarySetting, int secondarySetting,
               bool settingFlag)
{
    DialogRecord& record = sDialogs[dialog];
    record.primarySetting = primarySetting;
    record.secondarySetting = secondarySetting;
    record.settingFlag = settingFlag;
}

// The returned reference points into the dialog's vector, so use it before the next AddControl on
// that dialog, which may reallocate, and before DestroyDialog.
DialogControl& AddControl(const DialogIdentifier& dialog, const DialogControlIdentifier& control,
                          const Moravel::Application::DialogControlType& type, const std::string& value,
                          const int& column)
{
    // The order of the tests matters: FindControl reports identifiers that are safe to duplicate,
    // so it must run only for the others.
    if (!IsSafeToDuplicate(control) && FindControl(dialog, control) != nullptr)
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: controlIdentifier(%d) already exists and is not safe to duplicate.",
                    control);
    }

    DialogControl newControl;
    newControl.identifier = control;
    newControl.column = column;
    newControl.type = type;
    newControl.value = value;
    newControl.leftPercent = 0;
    newControl.widthPercent = 100;
    // Rows count up separately per column: with two controls already in column 1 on rows 0 and 1,
    // the next one there gets row 2. This query also reports a dialog that SetDialog has not
    // created, so it has to run before operator[] below would create the record.
    newControl.row = GetColumnRowCount(dialog, column);
    newControl.firstViewFlag = true;
    newControl.secondViewFlag = true;

    DialogRecord& record = sDialogs[dialog];
    record.controls.push_back(newControl);
    return record.controls.back();
}

// Returns the first match in insertion order, or null when the dialog or the control is missing.
// Only the repeatable identifier is reported; a null result is silent. The pointer has the same
// lifetime as the reference from AddControl.
DialogControl* FindControl(const DialogIdentifier& dialog, const DialogControlIdentifier& control)
{
    if (IsSafeToDuplicate(control))
    {
        ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Cannot access the dialog control with id: (%d) as it is safe to duplicate.",
            control);
    }
    DialogRecord* record = FindDialog(dialog);
    if (record == nullptr)
    {
        return nullptr;
    }
    for (DialogControl& candidate : record->controls)
    {
        if (candidate.identifier == control)
        {
            return &candidate;
        }
    }
    return nullptr;
}

bool IsSafeToDuplicate(const DialogControlIdentifier& control)
{
    return sSafeToDuplicate.count(control) != 0;
}

void AddSafeToDuplicate(const DialogControlIdentifier& control)
{
    sSafeToDuplicate.insert(control);
}

void DestroyDialog(const DialogIdentifier& dialog)
{
    sDialogs.erase(dialog);
}

size_t GetControlCount(const DialogIdentifier& dialog)
{
    const DialogRecord* record = FindDialogForCount(dialog);
    return (record != nullptr) ? record->controls.size() : 0;
}

// The placeholder is one static object shared by all failed calls and reset on each, so anything
// written to it is lost at the next failure.
DialogControl& GetControlAtIndex(const DialogIdentifier& dialog, const size_t& index)
{
    static DialogControl sPlaceholder;
    DialogRecord* record = FindDialogForCount(dialog);
    if (record != nullptr && index < record->controls.size())
    {
        return record->controls[index];
    }
    // A missing dialog was already reported by FindDialogForCount, so only a bad index is reported
    // here.
    if (record != nullptr)
    {
        ReportError(__FILE__, __LINE__, "mvExternalError: Dialog control index (%d) is out of range.",
                    static_cast<int>(index));
    }
    sPlaceholder = DialogControl{0, 0, Moravel::Application::Label, "", 0, 100, 0, true, true};
    return sPlaceholder;
}

int GetRowCount(const DialogIdentifier& dialog)
{
    const DialogRecord* record = FindDialogOrReport(dialog);
    int rows = 0;
    if (record != nullptr)
    {
        for (const DialogControl& control : record->controls)
        {
            // The highest row plus one, not the number of controls: columns with two and three
            // rows give 3, not 5. An empty or missing dialog gives 0.
            rows = std::max(rows, control.row + 1);
        }
    }
    return rows;
}

int GetColumnRowCount(const DialogIdentifier& dialog, const int& column)
{
    const DialogRecord* record = FindDialogOrReport(dialog);
    int rows = 0;
    if (record != nullptr)
    {
        for (const DialogControl& control : record->controls)
        {
            if (control.column == column)
            {
                rows = std::max(rows, control.row + 1);
            }
        }
    }
    return rows;
}

int GetPrimarySetting(const DialogIdentifier& dialog)
{
    const DialogRecord* record = FindDialogOrReport(dialog);
    return (record != nullptr) ? record->primarySetting : 0;
}

// A missing dialog answers 0, which differs from the default of 5 in a fresh record.
int GetSecondarySetting(const DialogIdentifier& dialog)
{
    const DialogRecord* record = FindDialogOrReport(dialog);
    return (record != nullptr) ? record->secondarySetting : 0;
}

// Left and top keep the caller's values.
void ComputeDialogSize(DialogRectangle& rectangle, int& extra, const DialogIdentifier& dialog)
{
    // The queries check that the dialog exists; their values have no use on
    // a platform that shows nothing.
    GetPrimarySetting(dialog);
    GetSecondarySetting(dialog);
    GetRowCount(dialog);
    rectangle.width = 0;
    rectangle.height = 0;
    extra = 0;
}

void ComputeControlRectangle(DialogRectangle& rectangle, const DialogControl& control)
{
    // With a content width of zero, any percentages come out as 0: 100 * 0 / 100 = 0.
    const float contentWidth = 0.0f;
    rectangle.left = static_cast<int>(static_cast<float>(control.leftPercent) * contentWidth / 100.0f);
    rectangle.top = 0;
    rectangle.width = static_cast<int>(static_cast<float>(control.widthPercent) * contentWidth / 100.0f);
    rectangle.height = 0;
}

std::string EncodeCheckboxValue(bool checked, const std::string& name)
{
    if (name.empty())
    {
        ReportError(__FILE__, __LINE__,
                    "mvExternalError: Expected controlName to be a valid, non-empty string.");
    }
    // One flag character, then the name: true with "Sound" becomes "1Sound", which
    // DecodeCheckboxValue splits again.
    return (checked ? "1" : "0") + name;
}

void DecodeCheckboxValue(const std::string& value, bool& checked, std::string& name)
{
    if (value.size() < 2)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected input length to contain a char and a string.");
    }
    // Any first character other than '0' counts as checked. The empty test must come first on both
    // lines, since there is no character to read or skip; "1" alone gives checked with an empty
    // name.
    checked = !value.empty() && value[0] != '0';
    name = value.empty() ? std::string() : std::string(value.c_str() + 1);
}

std::string GetCheckboxName(const std::string& value)
{
    bool checked = false;
    std::string name;
    DecodeCheckboxValue(value, checked, name);
    return name;
}

std::string EncodeDropdownValue(int selectedIndex, const std::vector<std::string>& items)
{
    std::string text = Moravel::Core::ToString(selectedIndex);
    for (const std::string& item : items)
    {
        if (item.empty())
        {
            ReportError(__FILE__, __LINE__,
                        "mvExternalError: Expected each value to be a valid, non empty string.");
        }
        // The format has no escape for the delimiter, so an item "a:b" would be decoded as two
        // items, "a" and "b".
        if (item.find(kDelimiter) != std::string::npos)
        {
            ReportError(__FILE__, __LINE__,
                        "mvInternalError with input of dropdown control values, don't use : in values.");
        }
        text += kDelimiter;
        text += item;
    }
    return text;
}

// Reverses EncodeDropdownValue. For "1:Low:High" the index ends at 1 and start is 2; the loop
// finds the delimiter at 5 and stores "Low", then start is 6 and the rest, "High", is stored after
// the loop.
void DecodeDropdownValue(const std::string& value, int& selectedIndex, std::vector<std::string>& items)
{
    // The caller's vector is reused, so old items must go before the new ones are appended.
    items.clear();
    size_t indexEnd = value.find(kDelimiter);
    size_t start = 0;
    if (indexEnd == std::string::npos)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected to find delimiter to separate selectedIndex.");
        indexEnd = value.size();
    }
    else
    {
        start = indexEnd + 1;
    }
    selectedIndex = Moravel::Core::FromString<int>(value.substr(0, indexEnd));

    size_t next = value.find(kDelimiter, start);
    if (next == std::string::npos)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: Expected to find delimiter to separate first dropdown option.");
    }
    while (next != std::string::npos)
    {
        items.push_back(value.substr(start, next - start));
        if (items.size() > kMaximumDropdownItems)
        {
            ReportError(__FILE__, __LINE__,
                        "mvInternalError: Expected dropdown size to be less than maximum available items: %d",
                        static_cast<int>(kMaximumDropdownItems));
        }
        start = next + 1;
        next = value.find(kDelimiter, start);
    }
    // The last item has no delimiter after it, so the loop cannot pick it up.
    items.push_back(value.substr(start));
}

} // namespace mvImplementation
