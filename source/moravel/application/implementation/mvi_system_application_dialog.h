#pragma once

// The system dialog registry: a platform-neutral description of simple
// dialogs and their controls, kept by dialog identifier. A platform view
// would build its window from it; on Linux nothing is shown and the layout
// queries answer zero sizes.

#include "moravel/core/mv_types.h"

#include <map>
#include <string>
#include <vector>

namespace Moravel
{
namespace Application
{

using DialogIdentifier = Core::uint16;
using DialogControlIdentifier = Core::uint16;

enum DialogControlType : Core::int32
{
    Label = 0,
    Button = 1,
    Checkbox = 2,
    TextField = 3,
    Dropdown = 4,
};

} // namespace Application
} // namespace Moravel

namespace mvImplementation
{

struct DialogControl
{
    Moravel::Application::DialogControlIdentifier identifier;
    int column;
    Moravel::Application::DialogControlType type;
    // Checkbox: "1" or "0" then the name. Dropdown: the selected index, then
    // each item preceded by ":".
    std::string value;
    int leftPercent;
    int widthPercent;
    int row;
    bool firstViewFlag;
    bool secondViewFlag;
};

struct DialogRecord
{
    std::vector<DialogControl> controls;
    int primarySetting = 0;
    int secondarySetting = 5;
    bool settingFlag = false;
};

struct DialogRectangle
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

const Moravel::Core::uint16 kMaximumDropdownItems = 64;

void SetDialog(const Moravel::Application::DialogIdentifier& dialog, const int& primarySetting,
               int secondarySetting, bool settingFlag);
DialogControl& AddControl(const Moravel::Application::DialogIdentifier& dialog,
                          const Moravel::Application::DialogControlIdentifier& control,
                          const Moravel::Application::DialogControlType& type, const std::string& value,
                          const int& column);
DialogControl* FindControl(const Moravel::Application::DialogIdentifier& dialog,
                           const Moravel::Application::DialogControlIdentifier& control);
bool IsSafeToDuplicate(const Moravel::Application::DialogControlIdentifier& control);
void AddSafeToDuplicate(const Moravel::Application::DialogControlIdentifier& control);
void DestroyDialog(const Moravel::Application::DialogIdentifier& dialog);

size_t GetControlCount(const Moravel::Application::DialogIdentifier& dialog);
// The index must be below the count; otherwise a report is made and an
// empty placeholder control comes back.
DialogControl& GetControlAtIndex(const Moravel::Application::DialogIdentifier& dialog, const size_t& index);
int GetRowCount(const Moravel::Application::DialogIdentifier& dialog);
int GetColumnRowCount(const Moravel::Application::DialogIdentifier& dialog, const int& column);
int GetPrimarySetting(const Moravel::Application::DialogIdentifier& dialog);
int GetSecondarySetting(const Moravel::Application::DialogIdentifier& dialog);

void ComputeDialogSize(DialogRectangle& rectangle, int& extra,
                       const Moravel::Application::DialogIdentifier& dialog);
void ComputeControlRectangle(DialogRectangle& rectangle, const DialogControl& control);

std::string EncodeCheckboxValue(bool checked, const std::string& name);
void DecodeCheckboxValue(const std::string& value, bool& checked, std::string& name);
std::string GetCheckboxName(const std::string& value);
std::string EncodeDropdownValue(int selectedIndex, const std::vector<std::string>& items);
void DecodeDropdownValue(const std::string& value, int& selectedIndex, std::vector<std::string>& items);

} // namespace mvImplementation
