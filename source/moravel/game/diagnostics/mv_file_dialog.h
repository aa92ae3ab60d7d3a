#pragma once

// A modal Dear ImGui dialog for choosing a file to open or save: the folders of the current
// path as a row of buttons, the current folder's directories, links and files, a file name
// field and an optional extension filter. Call FileDialog every frame while the dialog is
// wanted; all state is module-level, so one dialog exists at a time. Main thread only, inside
// an ImGui frame.

#include <string>
#include <vector>

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{

// `filters` lists extensions separated by NUL characters and ended by an empty one (two NULs
// in a row), or is null for no filter box. An empty `folder` becomes ".". Returns true in the
// frame the dialog closes (Cancel, or Ok with a name), false otherwise.
bool FileDialog(const char* id, const char* filters, std::string& folder, std::string& fileName);

bool IsFileDialogOk();
// Current path, a slash unless the path is the root, and the file name with the filter.
std::string GetSelectedFilePath();
std::string GetCurrentDirectory();
std::string GetCurrentFilter();
void ResetFileDialog();

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel

namespace mvImplementation
{
namespace FileDialog
{

struct Entry
{
    // 'd' directory, 'l' symbolic link, 'f' regular file.
    char type;
    std::string name;
    // From the last '.' of a file's name, dot included; empty without a dot.
    std::string extension;
};

const size_t kFileNameCapacity = 1024;

// The steps of the dialog, for the dialog itself and its tests.
std::vector<std::string> SplitPathComponents(const std::string& path);
std::string JoinPathComponents(const std::vector<std::string>& components, size_t lastIndex);
void SetCurrentDirectory(std::string& folder);
void ScanDirectory(const std::string& folder);
void AppendToFileName(const std::string& text);
std::string GetFileNameWithFilter();
// Extension number `index` of a NUL-separated list; false when the list has no such item.
bool GetFilterItem(const char* filters, int index, std::string& item);
// Label of an entry as the list shows it, or empty when the filter hides it.
std::string GetEntryLabel(const Entry& entry);

// What a click does: a path button goes to that folder, a directory entry enters it, any other
// entry becomes the selected file name. Both rescan the folder when they change it.
void ClickPathButton(size_t index);
void ClickEntry(size_t index);

const std::vector<std::string>& GetPathComponents();
const std::vector<Entry>& GetEntries();
const std::string& GetSelectedName();
const char* GetFileNameBuffer();
void SetFilter(const std::string& filter);

} // namespace FileDialog
} // namespace mvImplementation
