/*
 * Tests the file dialog at two levels. The first tests call its path, name, filter and listing
 * functions directly on a scratch folder tree, without ImGui. The FileDialogFrames tests draw the
 * dialog in ImGui frames, find a button or row by sweeping the pointer over the window, and click
 * there. The dialog keeps its folder, entries, name and filter between calls, so tests start from
 * ResetDialog, and those that leave a filter or folder behind reset again.
 */
#include "imgui_test_harness.h"
#include "moravel/game/diagnostics/mv_file_dialog.h"
#include "support/log_capture.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace Diagnostics = DiagnosticsTest::Diagnostics;
using DiagnosticsTest::ImGuiHarness;
using DiagnosticsTest::ItemId;
using mvImplementation::FileDialog::Entry;
namespace Dialog = mvImplementation::FileDialog;

// Resolves links in the path, since the scratch folder may be reached through one while getcwd
// reports the resolved path. Gives an empty string if the path does not exist.
std::string RealPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return (nullptr == realpath(path.c_str(), resolved)) ? std::string() : std::string(resolved);
}

void WriteFile(const std::string& path)
{
    std::ofstream file(path);
    file << "x";
}

// A folder tree: sub/ with inner.txt, a link to sub, hidden and filtered files.
class FolderTree
{
public:
    FolderTree()
    {
        // The folder has to exist before inner.txt can be created in it.
        mkdir(mScratch.File("sub").c_str(), 0755);
        WriteFile(mScratch.File("sub/inner.txt"));
        for (const char* name : {".hidden", "a.JSON", "archive.tar.json", "b.json", "notes.txt", "noext"})
        {
            WriteFile(mScratch.File(name));
        }
        // The target is relative to the folder holding the link, so it points at the tree's own
        // sub wherever the scratch folder lies.
        EXPECT_EQ(0, symlink("sub", mScratch.File("link").c_str()));
    }

    std::string Root() const { return RealPath(mScratch.Path()); }

private:
    VantorraTest::ScratchFolder mScratch;
};

void ResetDialog()
{
    Diagnostics::ResetFileDialog();
    Dialog::SetFilter("");
}

std::vector<std::string> EntryNames()
{
    std::vector<std::string> names;
    for (const Entry& entry : Dialog::GetEntries())
    {
        names.push_back(entry.name);
    }
    return names;
}

// Returns null when the name is not listed. The pointer refers to an element of the dialog's list,
// so it must not be kept across another scan.
const Entry* FindEntry(const std::string& name)
{
    for (const Entry& entry : Dialog::GetEntries())
    {
        if (entry.name == name)
        {
            return &entry;
        }
    }
    return nullptr;
}

// Position in the current listing, which is what ClickEntry takes. A missing name fails the test
// without stopping it and gives the size, one past the last entry.
size_t EntryIndex(const std::string& name)
{
    const std::vector<std::string> names = EntryNames();
    for (size_t index = 0; index < names.size(); ++index)
    {
        if (names[index] == name)
        {
            return index;
        }
    }
    ADD_FAILURE() << "no entry " << name;
    return names.size();
}

TEST(FileDialogPaths, SplitsPathsIntoButtonComponents)
{
    struct Case
    {
        const char* path;
        std::vector<std::string> components;
    };
    // A leading slash becomes a component of its own, repeated slashes count as one, and a
    // trailing slash leaves an empty last name. "//srv//data" thus gives "/", "srv" and "data".
    const Case cases[] = {
        {"/home/user", {"/", "home", "user"}},
        // The root gives its button and an empty name, which the dialog drops.
        {"/", {"/", ""}},
        {"/home/", {"/", "home", ""}},
        {"//srv//data", {"/", "srv", "data"}},
        {"relative/path", {"relative", "path"}},
        {"", {""}},
    };
    for (const Case& entry : cases)
    {
        EXPECT_EQ(entry.components, Dialog::SplitPathComponents(entry.path)) << entry.path;
    }
}

TEST(FileDialogPaths, JoinsComponentsUpToTheClickedButton)
{
    const std::vector<std::string> components = {"/", "home", "user"};
    // The index is inclusive. The root component already is a slash, so joining up to 1 gives
    // "/home" and not "//home".
    EXPECT_EQ("/", Dialog::JoinPathComponents(components, 0));
    EXPECT_EQ("/home", Dialog::JoinPathComponents(components, 1));
    EXPECT_EQ("/home/user", Dialog::JoinPathComponents(components, 2));
}

TEST(FileDialogNames, FileNameTakesTextWithoutNewlinesAndIsCutAt1023Characters)
{
    ResetDialog();
    // A newline inside the added text is dropped, while a second append to a filled buffer starts
    // on a new line.
    Dialog::AppendToFileName("sa\nve");
    EXPECT_STREQ("save", Dialog::GetFileNameBuffer());
    Dialog::AppendToFileName("more");
    EXPECT_STREQ("save\nmore", Dialog::GetFileNameBuffer());

    ResetDialog();
    Dialog::AppendToFileName(std::string(2000, 'n'));
    EXPECT_EQ(std::string(1023, 'n'), Dialog::GetFileNameBuffer());
}

TEST(FileDialogNames, FilterIsAppendedUnlessTheNameEndsWithIt)
{
    struct Case
    {
        const char* name;
        const char* filter;
        const char* expected;
    };
    // The ending is compared with its dot and with case: "json" does not end with ".json" and
    // becomes "json.json", and "save.JSON" gets a second extension. An empty filter adds nothing.
    const Case cases[] = {
        {"save", ".json", "save.json"}, {"save.json", ".json", "save.json"},
        {"a", ".json", "a.json"},       {"json", ".json", "json.json"},
        {"save.txt", "", "save.txt"},   {"save.JSON", ".json", "save.JSON.json"},
    };
    for (const Case& entry : cases)
    {
        ResetDialog();
        Dialog::SetFilter(entry.filter);
        Dialog::AppendToFileName(entry.name);
        EXPECT_EQ(entry.expected, Dialog::GetFileNameWithFilter()) << entry.name << " " << entry.filter;
    }
    ResetDialog();
}

TEST(FileDialogNames, FilterItemsComeFromANulSeparatedList)
{
    // The literal's own terminator follows the last written NUL, so the list ends with an empty
    // item. Index 2 lands on it and is refused.
    const char filters[] = ".json\0.txt\0";
    std::string item = "unchanged";
    EXPECT_TRUE(Dialog::GetFilterItem(filters, 1, item));
    EXPECT_EQ(".txt", item);
    EXPECT_TRUE(Dialog::GetFilterItem(filters, 0, item));
    EXPECT_EQ(".json", item);
    EXPECT_FALSE(Dialog::GetFilterItem(filters, 2, item));
    EXPECT_FALSE(Dialog::GetFilterItem("", 0, item));
    EXPECT_FALSE(Dialog::GetFilterItem(nullptr, 0, item));
    // The failed lookups leave the item as the last successful one set it.
    EXPECT_EQ(".json", item);
}

TEST(FileDialogListing, ListsAFolderSortedWithHiddenFilesAndWithoutDotEntries)
{
    FolderTree tree;
    ResetDialog();
    Dialog::ScanDirectory(tree.Root());

    // Folders and links are sorted among the files by name. The dot sorts before letters, which
    // puts ".hidden" first and "a.JSON" ahead of "archive.tar.json".
    const std::vector<std::string> expected = {".hidden", "a.JSON", "archive.tar.json", "b.json",
                                               "link",    "noext",  "notes.txt",        "sub"};
    EXPECT_EQ(expected, EntryNames());
    EXPECT_EQ(tree.Root(), Diagnostics::GetCurrentDirectory());
    EXPECT_EQ(Dialog::SplitPathComponents(tree.Root()), Dialog::GetPathComponents());

    ASSERT_NE(nullptr, FindEntry("sub"));
    EXPECT_EQ('d', FindEntry("sub")->type);
    // The extension runs from the last dot to the end, so "archive.tar.json" has ".json" and
    // ".hidden" is all extension. A folder has none.
    EXPECT_EQ("", FindEntry("sub")->extension);
    EXPECT_EQ('l', FindEntry("link")->type);
    EXPECT_EQ('f', FindEntry("archive.tar.json")->type);
    EXPECT_EQ(".json", FindEntry("archive.tar.json")->extension);
    EXPECT_EQ(".hidden", FindEntry(".hidden")->extension);
    EXPECT_EQ("", FindEntry("noext")->extension);
}

TEST(FileDialogListing, FilterShowsOnlyFilesWithExactlyThatExtension)
{
    FolderTree tree;
    ResetDialog();
    Dialog::ScanDirectory(tree.Root());
    Dialog::SetFilter(".json");
    // An empty label marks an entry the filter hides; the entry itself stays in the list. Folders
    // and links keep their labels under a filter, so it is still possible to move around.
    EXPECT_EQ("", Dialog::GetEntryLabel(*FindEntry("a.JSON")));
    EXPECT_EQ("", Dialog::GetEntryLabel(*FindEntry("notes.txt")));
    EXPECT_EQ("[File] archive.tar.json", Dialog::GetEntryLabel(*FindEntry("archive.tar.json")));
    EXPECT_EQ("[Dir] sub", Dialog::GetEntryLabel(*FindEntry("sub")));
    EXPECT_EQ("[Link] link", Dialog::GetEntryLabel(*FindEntry("link")));
    ResetDialog();
}

TEST(FileDialogListing, DirectoryClicksEnterFoldersAndPathButtonsLeaveThem)
{
    FolderTree tree;
    ResetDialog();
    Dialog::ScanDirectory(tree.Root());

    // The index is looked up in the listing of the moment, as entering a folder replaces the
    // entries.
    Dialog::ClickEntry(EntryIndex("sub"));
    EXPECT_EQ(tree.Root() + "/sub", Diagnostics::GetCurrentDirectory());
    EXPECT_EQ(std::vector<std::string>{"inner.txt"}, EntryNames());
    EXPECT_EQ("sub", Dialog::GetPathComponents().back());

    // The button before the last goes back up.
    Dialog::ClickPathButton(Dialog::GetPathComponents().size() - 2);
    EXPECT_EQ(tree.Root(), Diagnostics::GetCurrentDirectory());

    // Component 0 is the root slash.
    Dialog::ClickPathButton(0);
    EXPECT_EQ("/", Diagnostics::GetCurrentDirectory());
    EXPECT_EQ(std::vector<std::string>{"/"}, Dialog::GetPathComponents());

    // From the root a folder's path takes no second slash.
    Dialog::ClickEntry(EntryIndex("tmp"));
    EXPECT_EQ("/tmp", Diagnostics::GetCurrentDirectory());
    ResetDialog();
}

TEST(FileDialogListing, FileClicksSelectTheName)
{
    FolderTree tree;
    ResetDialog();
    Dialog::ScanDirectory(tree.Root());
    // The typed text shows that a click replaces the name instead of adding to it.
    Dialog::AppendToFileName("typed");
    Dialog::ClickEntry(EntryIndex("notes.txt"));
    EXPECT_EQ("notes.txt", Dialog::GetSelectedName());
    EXPECT_STREQ("notes.txt", Dialog::GetFileNameBuffer());
    EXPECT_EQ(tree.Root() + "/notes.txt", Diagnostics::GetSelectedFilePath());
    ResetDialog();
}

TEST(FileDialogListing, AFolderThatCannotBeOpenedFallsBackToTheWorkingDirectory)
{
    FolderTree tree;
    char working[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(working, sizeof(working)));
    // Makes the tree the working directory, so that the fallback can be told from the place the
    // tests were started in.
    ASSERT_EQ(0, chdir(tree.Root().c_str()));
    ResetDialog();
    Dialog::ScanDirectory(tree.Root() + "/missing");
    EXPECT_EQ(tree.Root(), Diagnostics::GetCurrentDirectory());
    // The six files, sub and link.
    EXPECT_EQ(8u, Dialog::GetEntries().size());
    // The working directory is shared by the whole process, so it is put back before the tree goes
    // out of scope.
    ASSERT_EQ(0, chdir(working));
    ResetDialog();
}

// The dialog driven through ImGui frames and the framework's mouse state.
class FileDialogFrames : public ::testing::Test
{
protected:
    void SetUp() override { ResetDialog(); }
    void TearDown() override
    {
        // A request left open by a failed test would keep a callback that refers to that test's
        // locals.
        Diagnostics::CancelFileRequest();
        ResetDialog();
    }

    // One frame's dialog; notes whether it closed.
    std::function<void()> DialogFrame(const char* filters, const std::string& fileName = "")
    {
        // Holds the filter list as a bare pointer, so the list must outlive the returned function.
        // Folder and name are made anew for each call and carry the same starting values.
        return [this, filters, fileName]()
        {
            std::string folder = mTree.Root();
            std::string name = fileName;
            // Once closed, the dialog is not called again, so a later frame of the same click or
            // sweep cannot overwrite the result.
            if (!mClosed)
            {
                mClosed = Diagnostics::FileDialog("file_dialog", filters, folder, name);
            }
        };
    }

    // Sweeps the window only when the id is not among the known positions, because a sweep runs
    // one frame per grid point. Known positions hold as long as the layout stays the same.
    ImVec2 PositionOf(ImGuiID id, const std::function<void()>& content)
    {
        if (mItems.count(id) == 0)
        {
            mItems = mHarness.MapItems("file_dialog", content);
        }
        EXPECT_EQ(1u, mItems.count(id)) << "item not found in the dialog";
        // For an id that was not found, the map inserts a zero position, and the test goes on with
        // the failure recorded.
        return mItems[id];
    }

    // Rebuilds the id ImGui gives a row of the file list, then looks up where it is. The list is a
    // child window whose full name also holds its parent's, hence the search for a part of the
    // name.
    ImVec2 EntryPosition(const std::string& name, const std::function<void()>& content)
    {
        ImGuiWindow* list = nullptr;
        for (ImGuiWindow* window : mHarness.Context()->Windows)
        {
            if (std::string(window->Name).find("##FileDialog_FileList") != std::string::npos)
            {
                list = window;
            }
        }
        EXPECT_NE(nullptr, list);
        if (nullptr == list)
        {
            return ImVec2();
        }
        const int index = static_cast<int>(EntryIndex(name));
        // Follows the id chain of the row: the index is hashed onto the list window's id, then the
        // label onto that. The index must be an int, as the hash covers its bytes.
        const ImGuiID indexId = ImHashData(&index, sizeof(index), list->ID);
        const std::string label = Dialog::GetEntryLabel(*FindEntry(name));
        return PositionOf(ImHashStr(label.c_str(), 0, indexId), content);
    }

    ImGuiHarness mHarness;
    FolderTree mTree;
    bool mClosed = false;
    // Where items were found in earlier sweeps, by id. Clear it to force a new sweep.
    std::map<ImGuiID, ImVec2> mItems;
};

TEST_F(FileDialogFrames, OpensOnTheFolderAndStaysOpenUntilClosed)
{
    auto content = DialogFrame(nullptr);
    for (int frame = 0; frame < 3; ++frame)
    {
        mHarness.Frame(content);
    }
    EXPECT_FALSE(mClosed);
    EXPECT_EQ(mTree.Root(), Diagnostics::GetCurrentDirectory());
    EXPECT_EQ(8u, Dialog::GetEntries().size());
    ImGuiWindow* popup = ImGui::FindWindowByName("file_dialog");
    ASSERT_NE(nullptr, popup);
    EXPECT_GE(popup->Size.y, 240.0f);
}

TEST_F(FileDialogFrames, OkWithoutANameDoesNothingAndCancelClosesUnconfirmed)
{
    auto content = DialogFrame(nullptr);
    // The dialog has to be shown before its buttons are looked up: ItemId gives 0 while the window
    // does not exist.
    mHarness.Frame(content);
    mHarness.Frame(content);
    mHarness.Click(PositionOf(ItemId("file_dialog", "Ok"), content), content);
    EXPECT_FALSE(mClosed);

    mHarness.Click(PositionOf(ItemId("file_dialog", "Cancel"), content), content);
    EXPECT_TRUE(mClosed);
    EXPECT_FALSE(Diagnostics::IsFileDialogOk());
    // Closing also empties the listing and the path buttons.
    EXPECT_TRUE(Dialog::GetPathComponents().empty());
    EXPECT_TRUE(Dialog::GetEntries().empty());
}

TEST_F(FileDialogFrames, ClickingAFileAndOkConfirmsItsPath)
{
    auto content = DialogFrame(nullptr);
    mHarness.Frame(content);
    mHarness.Frame(content);
    mHarness.Click(EntryPosition("notes.txt", content), content);
    EXPECT_STREQ("notes.txt", Dialog::GetFileNameBuffer());
    EXPECT_FALSE(mClosed);

    mHarness.Click(PositionOf(ItemId("file_dialog", "Ok"), content), content);
    EXPECT_TRUE(mClosed);
    EXPECT_TRUE(Diagnostics::IsFileDialogOk());
    // Read after the dialog has closed, so the chosen path has to survive the closing.
    EXPECT_EQ(mTree.Root() + "/notes.txt", Diagnostics::GetSelectedFilePath());
}

TEST_F(FileDialogFrames, FilterListSetsTheFirstFilterAndCompletesThePresetName)
{
    static const char kFilters[] = ".json\0.txt\0";
    auto content = DialogFrame(kFilters, "save");
    mHarness.Frame(content);
    mHarness.Frame(content);
    EXPECT_EQ(".json", Diagnostics::GetCurrentFilter());
    // The buffer keeps the bare name; the filter is added when the path is built, which gives
    // "save.json" below.
    EXPECT_STREQ("save", Dialog::GetFileNameBuffer());

    mHarness.Click(PositionOf(ItemId("file_dialog", "Ok"), content), content);
    EXPECT_TRUE(mClosed);
    EXPECT_EQ(mTree.Root() + "/save.json", Diagnostics::GetSelectedFilePath());
}

TEST_F(FileDialogFrames, PendingFileRequestCallsBackWithTheChosenPath)
{
    std::vector<std::string> chosen;
    // The length of 6 counts four characters and two NULs. Without it the string would end at the
    // first NUL and lose the empty item that closes the list.
    Diagnostics::RequestFile(std::string(".txt\0", 6), mTree.Root(),
                             [&chosen](const std::string& path) { chosen.push_back(path); });
    // Submits nothing, so the dialog on screen comes from the pending request and not from the
    // content of the frame.
    auto nothing = []() {};
    mHarness.Frame(nothing);
    mHarness.Frame(nothing);
    EXPECT_TRUE(Diagnostics::IsFileRequestOpen());
    EXPECT_EQ(".txt", Diagnostics::GetCurrentFilter());

    mHarness.Click(EntryPosition("notes.txt", nothing), nothing);
    // Has the Ok button located anew after the click on the file.
    mItems.clear();
    mHarness.Click(PositionOf(ItemId("file_dialog", "Ok"), nothing), nothing);
    EXPECT_FALSE(Diagnostics::IsFileRequestOpen());
    // One element also shows that the callback ran exactly once.
    EXPECT_EQ(std::vector<std::string>{mTree.Root() + "/notes.txt"}, chosen);
}

} // namespace
