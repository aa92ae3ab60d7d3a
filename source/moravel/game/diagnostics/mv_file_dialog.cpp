/*
 * Draws a modal file chooser and keeps its whole state in one module-level object, so the folder
 * listing, the clicks and the result getters all work on the same data. A call to FileDialog with
 * no path components sets the dialog up by resolving and scanning the folder; later frames redraw
 * from the stored state. Clicks rewrite the current path and rescan, or fill in the file name.
 * Closing clears the components and entries, which makes the next opening scan again, but keeps
 * the path, name and filter so the result can be read afterwards.
 */
#include "moravel/game/diagnostics/mv_file_dialog.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <imgui.h>
#include <sys/stat.h>

namespace mvImplementation
{
namespace FileDialog
{
namespace
{

const char* const kRoot = "/";
const float kMinimumHeight = 240.0f;
const float kFooterHeight = 44.0f;
const float kFilterComboWidth = 100.0f;
const float kFilterReserve = 120.0f;

struct DialogState
{
    // Made absolute by realpath at set-up, then changed by clicks. It outlives the closing of the
    // dialog because GetSelectedFilePath builds its result from it.
    std::string currentPath;
    // Empty while the dialog has not been set up since it last closed.
    std::vector<std::string> pathComponents;
    std::vector<Entry> entries;
    std::string selectedName;
    // Always NUL-terminated, since ImGui edits it in place as a C string. Names added through
    // AppendToFileName are separated by newlines.
    char fileName[kFileNameCapacity] = {};
    // Compared exactly with Entry::extension, so it carries the dot, as in ".png". While empty,
    // every file is listed.
    std::string filter;
    int filterIndex = 0;
    bool confirmed = false;
};

DialogState sDialogState;

// Has the signature scandir expects. strcoll orders names by the current locale's rules, not by
// byte value.
int CompareNames(const struct dirent** left, const struct dirent** right)
{
    return std::strcoll((*left)->d_name, (*right)->d_name);
}

// The directory record's type, or the link's own type when the file system does not say.
char EntryType(const std::string& folder, const struct dirent& record)
{
    switch (record.d_type)
    {
    case DT_DIR:
        return 'd';
    case DT_LNK:
        return 'l';
    case DT_REG:
        return 'f';
    // Some file systems leave the type out of the directory record, so the code falls through to
    // lstat for these. Other kinds, such as sockets and devices, yield '\0' and ScanDirectory
    // drops them.
    case DT_UNKNOWN:
        break;
    default:
        return '\0';
    }
    struct stat status;
    const std::string path = folder + "/" + record.d_name;
    // lstat does not follow links, so a link to a folder is reported as 'l', just as DT_LNK would
    // be.
    if (0 != lstat(path.c_str(), &status))
    {
        return '\0';
    }
    if (S_ISDIR(status.st_mode))
    {
        return 'd';
    }
    if (S_ISLNK(status.st_mode))
    {
        return 'l';
    }
    return S_ISREG(status.st_mode) ? 'f' : '\0';
}

// "archive.tar.gz" gives ".gz", and a dot file such as ".profile" is all extension.
std::string ExtensionOf(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return (std::string::npos == dot) ? std::string() : name.substr(dot);
}

void FinishRescan()
{
    // Scan before splitting: the components still hold the old path and are not empty, so
    // ScanDirectory lists the folder as given and skips its set-up branch.
    ScanDirectory(sDialogState.currentPath);
    sDialogState.pathComponents = SplitPathComponents(sDialogState.currentPath);
    // The root splits into "/" and an empty name; its row is the root button alone.
    if (sDialogState.pathComponents.size() == 2 && sDialogState.pathComponents[1].empty())
    {
        sDialogState.pathComponents.pop_back();
    }
}

void SetFileName(const std::string& name)
{
    sDialogState.fileName[0] = '\0';
    AppendToFileName(name);
}

void DrawPathButtons()
{
    for (size_t index = 0; index < sDialogState.pathComponents.size(); ++index)
    {
        if (index > 0)
        {
            ImGui::SameLine();
        }
        // Folders of one path may share a name; the index keeps their buttons apart.
        ImGui::PushID(static_cast<int>(index));
        const bool clicked = ImGui::Button(sDialogState.pathComponents[index].c_str());
        ImGui::PopID();
        if (clicked)
        {
            // The click replaces the components this loop walks, so the loop has to stop here.
            ClickPathButton(index);
            break;
        }
    }
}

void DrawEntryList()
{
    // Leaves room below the list for the name row and the buttons. The lower bound matters because
    // ImGui reads a child height of zero or less as relative to the remaining space.
    const float height = std::max(ImGui::GetContentRegionAvail().y - kFooterHeight, 1.0f);
    ImGui::BeginChild("##FileDialog_FileList", ImVec2(0.0f, height), false);
    for (size_t index = 0; index < sDialogState.entries.size(); ++index)
    {
        const Entry& entry = sDialogState.entries[index];
        const std::string label = GetEntryLabel(entry);
        if (label.empty())
        {
            continue;
        }
        ImGui::PushID(static_cast<int>(index));
        const bool clicked = ImGui::Selectable(label.c_str(), entry.name == sDialogState.selectedName);
        ImGui::PopID();
        if (clicked)
        {
            // Entering a folder rebuilds the entries and leaves the reference above dangling,
            // hence the break. EndChild still runs, as ImGui requires after every BeginChild.
            ClickEntry(index);
            break;
        }
    }
    ImGui::EndChild();
}

void DrawFileNameRow(const char* filters)
{
    ImGui::TextUnformatted("File Name : ");
    ImGui::SameLine();
    if (nullptr == filters)
    {
        ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x);
        ImGui::InputText("##FileName", sDialogState.fileName, kFileNameCapacity);
        return;
    }
    ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - kFilterReserve);
    ImGui::InputText("##FileName", sDialogState.fileName, kFileNameCapacity);
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kFilterComboWidth);
    const bool changed = ImGui::Combo("##Filters", &sDialogState.filterIndex, filters);
    // The combo reports only changes, so the empty check also picks up the preselected extension
    // the first time the row is drawn.
    if (changed || sDialogState.filter.empty())
    {
        GetFilterItem(filters, sDialogState.filterIndex, sDialogState.filter);
    }
}

bool CloseDialog()
{
    ImGui::EndPopup();
    // Empty components are the sign for FileDialog to set itself up again at its next call.
    sDialogState.pathComponents.clear();
    sDialogState.entries.clear();
    return true;
}

} // namespace

// "/home/user" becomes "/", "home", "user". Doubled slashes add nothing, but a path ending in a
// slash gets an empty last component.
std::vector<std::string> SplitPathComponents(const std::string& path)
{
    std::vector<std::string> components;
    size_t start = 0;
    for (size_t slash = path.find('/'); std::string::npos != slash; slash = path.find('/', start))
    {
        if (0 == slash)
        {
            components.push_back(kRoot);
        }
        else if (slash > start)
        {
            components.push_back(path.substr(start, slash - start));
        }
        start = slash + 1;
    }
    components.push_back(path.substr(start));
    return components;
}

// Inverse of the split, up to and including lastIndex: "/", "home", "user" with index 1 gives
// "/home". No slash is added after the root, which already ends in one.
std::string JoinPathComponents(const std::vector<std::string>& components, size_t lastIndex)
{
    std::string path;
    for (size_t index = 0; index <= lastIndex && index < components.size(); ++index)
    {
        const std::string& component = components[index];
        if (component == kRoot)
        {
            path = kRoot;
            continue;
        }
        if (!path.empty() && path.back() != '/')
        {
            path += '/';
        }
        path += component;
    }
    return path;
}

// Opening the folder serves only as a test that it can be read. On failure the caller's string
// becomes "." and the working directory is tried; if that fails too, or realpath does, the stored
// path and components stay as they were.
void SetCurrentDirectory(std::string& folder)
{
    DIR* directory = opendir(folder.c_str());
    if (nullptr == directory)
    {
        folder = ".";
        directory = opendir(folder.c_str());
        if (nullptr == directory)
        {
            return;
        }
    }
    char resolved[PATH_MAX];
    if (nullptr != realpath(folder.c_str(), resolved))
    {
        sDialogState.currentPath = resolved;
        sDialogState.pathComponents = SplitPathComponents(sDialogState.currentPath);
    }
    closedir(directory);
}

void ScanDirectory(const std::string& folder)
{
    sDialogState.entries.clear();
    std::string scanned = folder;
    // Only during set-up is the path resolved and stored. Otherwise the folder is listed as given
    // and currentPath is left alone.
    if (sDialogState.pathComponents.empty())
    {
        std::string copy = folder;
        SetCurrentDirectory(copy);
        // Nothing could be resolved: the list stays empty, and the next call tries the set-up
        // again.
        if (sDialogState.pathComponents.empty())
        {
            return;
        }
        // A folder that could not be opened fell back to the working directory: list that.
        scanned = sDialogState.currentPath;
    }
    struct dirent** names = nullptr;
    // scandir allocates the array and each record in it, so every record is freed in the loop and
    // the array after it. An error returns a negative count with names still null, which free
    // accepts.
    const int count = scandir(scanned.c_str(), &names, nullptr, CompareNames);
    if (count <= 0 || nullptr == names)
    {
        free(names);
        return;
    }
    for (int index = 0; index < count; ++index)
    {
        const std::string name = names[index]->d_name;
        if (name != "." && name != "..")
        {
            const char type = EntryType(scanned, *names[index]);
            if ('\0' != type)
            {
                sDialogState.entries.push_back(
                    Entry{type, name, ('f' == type) ? ExtensionOf(name) : std::string()});
            }
        }
        free(names[index]);
    }
    free(names);
}

// Newlines within the text are dropped because a newline separates names in the buffer. Anything
// beyond kFileNameCapacity - 1 bytes is cut off to keep room for the terminator.
void AppendToFileName(const std::string& text)
{
    std::string combined = sDialogState.fileName;
    if (!combined.empty())
    {
        combined += '\n';
    }
    for (char character : text)
    {
        if ('\n' != character)
        {
            combined += character;
        }
    }
    const size_t length = std::min(combined.size(), kFileNameCapacity - 1);
    std::memcpy(sDialogState.fileName, combined.data(), length);
    sDialogState.fileName[length] = '\0';
}

// With the filter ".png", "photo" becomes "photo.png" and "photo.png" stays as it is. The size
// test comes first so that the subtraction cannot wrap around for a name shorter than the filter.
std::string GetFileNameWithFilter()
{
    std::string name = sDialogState.fileName;
    const std::string& filter = sDialogState.filter;
    const bool endsWithFilter =
        name.size() >= filter.size() && 0 == name.compare(name.size() - filter.size(), filter.size(), filter);
    if (!filter.empty() && !endsWithFilter)
    {
        name += filter;
    }
    return name;
}

// Steps over one string and its NUL at a time until the empty string that ends the list. For
// ".png", ".jpg" and index 1 the cursor moves five bytes to ".jpg". On failure the item keeps its
// old value.
bool GetFilterItem(const char* filters, int index, std::string& item)
{
    if (nullptr == filters || index < 0)
    {
        return false;
    }
    const char* cursor = filters;
    for (int current = 0; '\0' != *cursor; ++current)
    {
        if (current == index)
        {
            item = cursor;
            return true;
        }
        cursor += std::strlen(cursor) + 1;
    }
    return false;
}

std::string GetEntryLabel(const Entry& entry)
{
    switch (entry.type)
    {
    case 'd':
        return "[Dir] " + entry.name;
    case 'l':
        return "[Link] " + entry.name;
    case 'f':
        if (!sDialogState.filter.empty() && entry.extension != sDialogState.filter)
        {
            return std::string();
        }
        return "[File] " + entry.name;
    default:
        return std::string();
    }
}

void ClickPathButton(size_t index)
{
    if (index >= sDialogState.pathComponents.size())
    {
        return;
    }
    sDialogState.currentPath = JoinPathComponents(sDialogState.pathComponents, index);
    FinishRescan();
}

void ClickEntry(size_t index)
{
    if (index >= sDialogState.entries.size())
    {
        return;
    }
    // A copy, because FinishRescan clears the entries.
    const Entry entry = sDialogState.entries[index];
    if ('d' == entry.type)
    {
        // Avoids a doubled slash: "/" and "home" give "/home", while "/home" and "user" give
        // "/home/user".
        if (sDialogState.currentPath != kRoot)
        {
            sDialogState.currentPath += "/";
        }
        sDialogState.currentPath += entry.name;
        FinishRescan();
        return;
    }
    // Links end up here as well, so a link to a folder is selected by name and not entered.
    sDialogState.selectedName = entry.name;
    SetFileName(entry.name);
}

const std::vector<std::string>& GetPathComponents()
{
    return sDialogState.pathComponents;
}
const std::vector<Entry>& GetEntries()
{
    return sDialogState.entries;
}
const std::string& GetSelectedName()
{
    return sDialogState.selectedName;
}
const char* GetFileNameBuffer()
{
    return sDialogState.fileName;
}
void SetFilter(const std::string& filter)
{
    sDialogState.filter = filter;
}

} // namespace FileDialog
} // namespace mvImplementation

namespace Moravel
{
namespace Game
{
namespace Diagnostics
{

namespace Dialog = mvImplementation::FileDialog;

// The caller's file name only seeds the dialog; the choice is read through GetSelectedFilePath.
// Each call first clears the confirmed flag, so IsFileDialogOk has to be asked before the next
// call.
bool FileDialog(const char* id, const char* filters, std::string& folder, std::string& fileName)
{
    Dialog::sDialogState.confirmed = false;
    ImGui::OpenPopup(id);
    if (!ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_None))
    {
        // EndPopup may be called only when BeginPopupModal returned true, so this path leaves
        // without it.
        return false;
    }
    if (ImGui::GetWindowHeight() < Dialog::kMinimumHeight)
    {
        ImGui::SetWindowSize(ImVec2(0.0f, Dialog::kMinimumHeight));
    }
    if (folder.empty())
    {
        folder = ".";
    }
    if (Dialog::sDialogState.pathComponents.empty())
    {
        // Done at set-up only; copying the name every frame would overwrite what the user types.
        if (!fileName.empty())
        {
            Dialog::SetFileName(fileName);
        }
        Dialog::ScanDirectory(folder);
    }
    Dialog::DrawPathButtons();
    Dialog::DrawEntryList();
    Dialog::DrawFileNameRow(filters);

    const bool cancelled = ImGui::Button("Cancel");
    ImGui::SameLine();
    const bool accepted = ImGui::Button("Ok");
    if (cancelled)
    {
        return Dialog::CloseDialog();
    }
    // Ok with an empty name does nothing and the dialog stays open.
    if (accepted && '\0' != Dialog::sDialogState.fileName[0])
    {
        Dialog::sDialogState.confirmed = true;
        return Dialog::CloseDialog();
    }
    ImGui::EndPopup();
    return false;
}

bool IsFileDialogOk()
{
    return Dialog::sDialogState.confirmed;
}

std::string GetSelectedFilePath()
{
    std::string path = Dialog::sDialogState.currentPath;
    if (path != Dialog::kRoot)
    {
        path += "/";
    }
    return path + Dialog::GetFileNameWithFilter();
}

std::string GetCurrentDirectory()
{
    return Dialog::sDialogState.currentPath;
}

std::string GetCurrentFilter()
{
    return Dialog::sDialogState.filter;
}

// Also forces a new set-up at the next FileDialog call. The chosen filter and its index are kept.
void ResetFileDialog()
{
    Dialog::sDialogState.entries.clear();
    Dialog::sDialogState.selectedName.clear();
    Dialog::sDialogState.fileName[0] = '\0';
    Dialog::sDialogState.currentPath.clear();
    Dialog::sDialogState.pathComponents.clear();
}

} // namespace Diagnostics
} // namespace Game
} // namespace Moravel
