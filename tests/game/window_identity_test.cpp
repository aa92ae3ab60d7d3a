/*
 * Checks how the game reads its window icons from PNG files and hands them, with its window class
 * name, to the application layer. The pictures are written on the spot into scratch folders, so a
 * test decides which files exist, which are damaged and which have the wrong size. Single files
 * are read directly to compare the reason for a refusal, while the whole setup runs from a working
 * folder and is judged by the stored icon list and the log.
 */
#include "game/window_identity.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/system/mv_file_utilities.h"
#include "moravel/system/mv_path_utilities.h"
#include "support/channel_level_scope.h"
#include "support/log_capture.h"
#include "support/working_folder_scope.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

namespace
{

using Moravel::Application::WindowIcon;

// A picture of side x side pixels, opaque orange but for its second pixel: orange at a quarter alpha.
bool WriteIconPicture(const std::string& path, int side)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        rgba[i] = 255;
        rgba[i + 1] = 128;
        rgba[i + 2] = 0;
        rgba[i + 3] = i == 4 ? 64 : 255;
    }
    return stbi_write_png(path.c_str(), side, side, 4, rgba.data(), side * 4) != 0;
}

// Each way an icon file can fail leaves it out with the reason; a whole one arrives as the desktop wants it,
// 0xAARRGGBB with straight alpha.
TEST(WindowIcons, AnIconIsReadOnlyFromAWholePngOfItsSize)
{
    VantorraTest::ScratchFolder folder;
    ASSERT_TRUE(WriteIconPicture(folder.File("16.png"), 16));
    ASSERT_TRUE(WriteIconPicture(folder.File("20.png"), 20));
    VantorraTest::WriteTextFile(folder.File("text.png"), "not a picture");
    // Sixty bytes keep the PNG signature (8) and the whole header chunk (25), so the file still
    // passes as a PNG and fails only when its pixel data is decoded.
    VantorraTest::WriteTextFile(folder.File("cut.png"),
                                VantorraTest::ReadTextFile(folder.File("16.png")).substr(0, 60));

    const struct
    {
        const char* file;
        const char* problem;
    } rows[] = {
        {"missing.png", "it is missing or no PNG file"},
        {"text.png", "it is missing or no PNG file"},
        {"cut.png", "it cannot be decoded"},
        {"20.png", "it has 20x20 pixels"},
        {"16.png", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        WindowIcon icon;
        std::string problem;
        // An empty problem text stands for success, so one column gives both the expected result
        // and the expected message.
        EXPECT_EQ(row.problem[0] == '\0', Vantorra::ReadWindowIcon(folder.File(row.file), 16, icon, problem));
        EXPECT_EQ(row.problem, problem);
    }

    WindowIcon icon;
    std::string problem;
    ASSERT_TRUE(Vantorra::ReadWindowIcon(folder.File("16.png"), 16, icon, problem));
    EXPECT_EQ(16, icon.width);
    EXPECT_EQ(16, icon.height);
    ASSERT_EQ(256u, icon.pixels.size());
    EXPECT_EQ(0xFFFF8000u, icon.pixels[0]);
    // The bytes 255, 128, 0, 64 become 0x40FF8000: alpha moves to the top and leaves the color
    // unscaled. Premultiplied red would be 0x40 here.
    EXPECT_EQ(0x40FF8000u, icon.pixels[1]);
    EXPECT_EQ(0xFFFF8000u, icon.pixels[255]);
}

// The game offers every size its content holds, smallest first, and notes each one it leaves out.
TEST(WindowIcons, TheGameOffersTheSizesItsContentHoldsAndNotesTheOthers)
{
    VantorraTest::ScratchFolder folder;
    // The larger icon is written first, so the ascending order checked below cannot come from the
    // order of creation.
    for (const int size : {48, 16})
    {
        const std::string path = folder.File(Vantorra::GetWindowIconPath(size));
        // The PNG writer creates no folders, so the nested ones in the icon path must exist before
        // it runs.
        ASSERT_TRUE(Moravel::System::CreateDirectory(Moravel::System::GetPathDirectory(path)));
        ASSERT_TRUE(WriteIconPicture(path, size));
    }
    // Icon paths are relative, so entering the scratch folder makes the game find these two files.
    VantorraTest::WorkingFolderScope inFolder(folder.Path());
    ASSERT_TRUE(inFolder.Entered());
    VantorraTest::ChannelLevelScope gameplay("Gameplay", 1);
    VantorraTest::StandardOutputCapture output;
    Vantorra::SetGameWindowIcons();
    const std::string log = Moravel::Core::RemoveEscapeSequences(output.Finish());

    const std::vector<WindowIcon>& icons = Moravel::Application::GetWindowIcons();
    ASSERT_EQ(2u, icons.size());
    EXPECT_EQ(16, icons[0].width);
    EXPECT_EQ(48, icons[1].width);
    for (const int size : {32, 64, 128})
    {
        EXPECT_NE(std::string::npos,
                  log.find("Gameplay: The window icon \"" + Vantorra::GetWindowIconPath(size) +
                           "\" is left out: it is missing or no PNG file.\n"))
            << log;
    }
    // The icon list outlives the test, so it is emptied for those that follow.
    Moravel::Application::SetWindowIcons({});
}

TEST(WindowIcons, TheGameIsKnownAsVantorra)
{
    Vantorra::SetGameWindowClass();
    EXPECT_EQ("Vantorra", Moravel::Application::GetWindowClassName());
    EXPECT_EQ("vantorra/Vantorra",
              std::string(Vantorra::kWindowInstanceName) + "/" + Vantorra::kWindowClassName);
    EXPECT_EQ("data/icons/hicolor/48x48/apps/com.quillmoss.Vantorra.png", Vantorra::GetWindowIconPath(48));
    EXPECT_EQ(std::vector<int>({16, 32, 48, 64, 128}), Vantorra::GetWindowIconSizes());
}

} // namespace
