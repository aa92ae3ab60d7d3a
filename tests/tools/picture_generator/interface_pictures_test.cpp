// The committed sheets and pictures as the game opens them: from the repository root, through the
// real sprite manager, TexturePacker reader, nine-slice and texture manager.

#include "entities_2d/control_icon.h"
#include "moravel/core/mv_json_file.h"
#include "moravel/express/graphics/mvx_nine_slice.h"
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "moravel/system/mv_file_utilities.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"
#include "support/test_paths.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::SpriteManager;
using Moravel::Graphics::theTextureManager;
using VantorraTest::ReportRecorder;

// Every sprite the menus, the race display and the scenes ask for, by sheet.
struct NamedSprites
{
    // A sheet is looked up by this registered name, not by its file path, so it must match a name
    // that LoadSheetsOnce registers.
    const char* sheet;
    std::vector<std::string> names;
};

// Appends the digits 0 to 8 to the base, so "nine" gives "nine0" up to "nine8", one name for each
// piece of a nine-slice.
std::vector<std::string> Numbered(const std::string& base)
{
    std::vector<std::string> names;
    for (int i = 0; i < 9; ++i)
    {
        names.push_back(base + std::to_string(i));
    }
    return names;
}

// Builds the list by hand, one entry per sheet, independent of what the sheets contain. A sprite
// missing from a sheet therefore fails the lookup test instead of vanishing from the list. A
// sprite that the game starts to use has to be added here to be covered.
std::vector<NamedSprites> SpritesTheGameUses()
{
    std::vector<std::string> interface = {
        "slider_normal",        "slider_active",          "slider_disabled",
        "slider_handle_normal", "slider_handle_active",   "slider_handle_disabled",
        "textbox_normal",       "textbox_focused",        "textbox_active",
        "textbox_disabled",     "checkbox_normal",        "checkbox_active",
        "checkbox_disabled",    "checkmark_normal",       "checkmark_active",
        "checkmark_disabled",   "button_normal",          "button_active",
        "button_disabled",      "dropdown_normal",        "dropdown_focused",
        "dropdown_active",      "dropdown_disabled",      "dropdown_item",
        "dropdown_final_item",  "dropdown_selected_item", "spinner",
        "tab_normal_opened",    "tab_normal_closed",      "tab_focused",
        "main_button_normal",   "main_button_active",     "main_button_disabled"};
    // Two bases with nine pieces each add eighteen names, nine0 to nine8 and transparent_nine0 to
    // transparent_nine8.
    for (const char* base : {"nine", "transparent_nine"})
    {
        const std::vector<std::string> pieces = Numbered(base);
        interface.insert(interface.end(), pieces.begin(), pieces.end());
    }
    std::vector<std::string> levelSelect = {"level_button_active",
                                            "level_button_normal",
                                            "level_button_locked",
                                            "icon_lock",
                                            "icon_trophy_perfect",
                                            "icon_trophy_golden",
                                            "icon_trophy_silver",
                                            "icon_trophy_bronze",
                                            "icon_trophy_finish",
                                            "icon_timer",
                                            "icon_leaderboards",
                                            "button_previous_page",
                                            "button_next_page",
                                            "icon_previous_arrow",
                                            "leader_tab_selected",
                                            "leader_tab_unselected",
                                            "icon_go_race",
                                            "small_spinner",
                                            "icon_ghost_selected",
                                            "icon_ghost_unselected",
                                            "icon_back"};
    const std::vector<std::string> flat = Numbered("tab_nine_flat");
    levelSelect.insert(levelSelect.end(), flat.begin(), flat.end());
    std::vector<std::string> controls = {"360_a.png",
                                         "360_b.png",
                                         "360_y.png",
                                         "360_left_button.png",
                                         "360_right_button.png",
                                         "360_left_trigger.png",
                                         "360_right_trigger.png"};
    // Every picture a control icon shows for the pads of each family: the other families' and the
    // numbered ones of pads without the standard layout.
    const std::vector<std::string> xbox = controls;
    using Moravel::System::Unstable::PadFamily;
    // The seven names above are each translated for three families, which adds 21 names. Two
    // families may share a picture; a repeated name is only looked up twice.
    for (const PadFamily family : {PadFamily::PlayStation, PadFamily::Nintendo, PadFamily::Unknown})
    {
        for (const std::string& picture : xbox)
        {
            // Cuts the four characters of ".png", so "360_a.png" is passed on as "360_a". What
            // comes back is used as a sprite name unchanged, so it must match the sheet's spelling
            // exactly.
            const std::string name = picture.substr(0, picture.size() - 4);
            controls.push_back(Vantorra::ControlIcon::GetGamepadImageName(name, family));
        }
    }
    for (const char* key : {"esc", "space", "enter", "q", "e", "arrow_left", "arrow_right"})
    {
        controls.push_back(std::string("light/keyboard_white_") + key + ".png");
    }
    // Names are resolved per sheet, so icon_timer can stand on both the level select sheet and the
    // game icons sheet, and each copy is checked on its own.
    return {{"interface_sheet", interface},
            {"level_select_sheet", levelSelect},
            {"game_icons_sheet",
             {"score_finished", "score_unlocked", "icon_timer", "play", "restart", "settings", "next",
              "exit"}},
            {"controls_sheet", controls}};
}

// Runs each test from the source tree's root with the sheets loaded. SetUp remembers the old
// working directory, switches to the root and then loads; TearDown switches back. The load results
// are static, so any single test can run alone or in any order and see the same ones.
class InterfacePicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, so that nothing below it has happened yet if the requirement ends SetUp
        // early.
        VANTORRA_REQUIRE_DRAWING();
        mOldDirectory = Moravel::System::GetWorkingDirectory();
        // Must come before the sheets are loaded, because their paths, like those in the tests
        // themselves, are relative to the repository root.
        Moravel::System::SetWorkingDirectory(VantorraTest::SourceDirectory());
        LoadSheetsOnce();
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp returned early. The directory is still empty
        // then, and there is nothing to go back to.
        if (!mOldDirectory.empty())
        {
            Moravel::System::SetWorkingDirectory(mOldDirectory);
        }
    }

    // Sheets stay registered for the whole process, so they are read once; what happened then is kept.
    static void LoadSheetsOnce()
    {
        static bool sLoaded = false;
        if (sLoaded)
        {
            return;
        }
        // Set before loading rather than after, so a sheet that fails is not tried again by the
        // next test. The first outcome stands for the whole run.
        sLoaded = true;
        // Has to exist before the first load to catch its messages. It is local, so the messages
        // are copied into sReports before it goes out of scope.
        ReportRecorder reports;
        sResults.push_back(
            SpriteManager::LoadSpriteSheet("interface_sheet", "data/interface/interface_sheet.json"));
        sResults.push_back(
            SpriteManager::LoadSpriteSheet("level_select_sheet", "data/interface/level_select_sheet.json"));
        sResults.push_back(
            SpriteManager::LoadSpriteSheet("game_icons_sheet", "data/interface/game_icons_sheet.json"));
        // This sheet goes through the TexturePacker reader, the other three through the sprite
        // manager's own loader. Its result is the fourth in sResults.
        sResults.push_back(Moravel::Graphics::LoadTexturePackerSpriteSheet(
            "controls_sheet", "data/interface/controls_sheet.json"));
        sReports = reports.Messages();
    }

    // One entry per sheet in load order: interface, level select, game icons, controls. A false at
    // the third place therefore points to game_icons_sheet.
    static std::vector<bool> sResults;
    static std::vector<std::string> sReports;
    std::string mOldDirectory;
};

std::vector<bool> InterfacePicturesTest::sResults;
std::vector<std::string> InterfacePicturesTest::sReports;

TEST_F(InterfacePicturesTest, SheetsLoadWithoutAReport)
{
    // Comparing the whole vector also fails if a load was left out, which a check of each entry
    // that is there would not notice.
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), sResults);
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(sReports.empty()) << sReports.front();
    // The controls sheet is left out because it is read by the TexturePacker loader and not by
    // LoadSpriteSheet.
    for (const char* sheet : {"interface_sheet", "level_select_sheet", "game_icons_sheet"})
    {
        const auto document = Moravel::Core::LoadJsonFile(std::string("data/interface/") + sheet + ".json");
        EXPECT_EQ(2, document.GetMember("version").GetInteger(false)) << sheet;
    }
}

TEST_F(InterfacePicturesTest, EverySpriteTheGameUsesIsOnItsSheetInsideTheTexture)
{
    for (const NamedSprites& sheet : SpritesTheGameUses())
    {
        // Frames are compared with the size of the texture actually loaded, not with a size stated
        // in the sheet's file.
        const auto texture = SpriteManager::GetSpriteSheetTexture(sheet.sheet);
        const int textureWidth = theTextureManager.GetTextureWidth(texture);
        const int textureHeight = theTextureManager.GetTextureHeight(texture);
        for (const std::string& name : sheet.names)
        {
            // A fresh recorder for each name ties a message to the sprite that caused it; with one
            // recorder for the loop, the first missing sprite would fail all that follow.
            ReportRecorder reports;
            const SpriteFrame frame = SpriteManager::GetSpriteFrame(sheet.sheet, name);
            EXPECT_TRUE(reports.Messages().empty()) << sheet.sheet << " has no sprite " << name;
            EXPECT_GT(frame.width, 0.0f) << name;
            EXPECT_GT(frame.height, 0.0f) << name;
            // A frame may end exactly on the texture's edge: x 96 with width 32 passes on a
            // texture 128 wide, and x 97 does not.
            EXPECT_LE(frame.x + frame.width, textureWidth) << name;
            EXPECT_LE(frame.y + frame.height, textureHeight) << name;
        }
    }
}

SpriteFrame Frame(const char* sheet, const std::string& name)
{
    return SpriteManager::GetSpriteFrame(sheet, name);
}

// The states of one widget replace each other in place, so they share one size; so do the
// pictures that stand in for each other (trophies, ghosts, level buttons).
TEST_F(InterfacePicturesTest, PicturesThatReplaceEachOtherShareOneSize)
{
    // Each group pairs a sheet with names that must agree in width and height. The groups are
    // independent, so a button need not match a main button. Checkmarks stand in the checkbox's
    // group and so must have the size of the box as well.
    const std::vector<std::pair<const char*, std::vector<std::string>>> groups = {
        {"interface_sheet", {"button_normal", "button_active", "button_disabled"}},
        {"interface_sheet", {"main_button_normal", "main_button_active", "main_button_disabled"}},
        {"interface_sheet", {"textbox_normal", "textbox_focused", "textbox_active", "textbox_disabled"}},
        {"interface_sheet",
         {"dropdown_normal", "dropdown_focused", "dropdown_active", "dropdown_disabled", "dropdown_item",
          "dropdown_final_item", "dropdown_selected_item"}},
        {"interface_sheet", {"slider_normal", "slider_active", "slider_disabled"}},
        {"interface_sheet", {"slider_handle_normal", "slider_handle_active", "slider_handle_disabled"}},
        {"interface_sheet",
         {"checkbox_normal", "checkbox_active", "checkbox_disabled", "checkmark_normal", "checkmark_active",
          "checkmark_disabled"}},
        {"interface_sheet", {"tab_normal_opened", "tab_normal_closed", "tab_focused"}},
        {"level_select_sheet", {"level_button_normal", "level_button_active", "level_button_locked"}},
        {"level_select_sheet",
         {"icon_trophy_golden", "icon_trophy_silver", "icon_trophy_bronze", "icon_trophy_finish",
          "icon_trophy_perfect"}},
        {"level_select_sheet", {"icon_ghost_selected", "icon_ghost_unselected"}},
        {"level_select_sheet", {"leader_tab_selected", "leader_tab_unselected"}},
        {"level_select_sheet", {"button_previous_page", "button_next_page"}},
    };
    for (const auto& group : groups)
    {
        // The first name sets the size for its group, so a failure reads as one picture beside
        // that first one. If the first picture itself is the odd one out, all the others are
        // reported.
        const SpriteFrame first = Frame(group.first, group.second.front());
        for (const std::string& name : group.second)
        {
            const SpriteFrame frame = Frame(group.first, name);
            EXPECT_EQ(first.width, frame.width) << name << " beside " << group.second.front();
            EXPECT_EQ(first.height, frame.height) << name << " beside " << group.second.front();
        }
    }
}

TEST_F(InterfacePicturesTest, NineSlicesStretchToTheSizesTheMenusUse)
{
    struct Panel
    {
        const char* sheet;
        const char* base;
        int width, height;
    };
    // Width and height are the finished panel's size in pixels; the third one is 948 x 550. Using
    // one base at several sizes shows that the same nine pieces serve each of them.
    const Panel panels[] = {{"interface_sheet", "nine", 1260, 750},
                            {"interface_sheet", "nine", 500, 500},
                            {"interface_sheet", "transparent_nine", 948, 40 + 510},
                            {"level_select_sheet", "tab_nine_flat", 176, 88},
                            {"level_select_sheet", "tab_nine_flat", 264, 88}};
    for (const Panel& panel : panels)
    {
        // Created before the slice, so that messages from the slice's constructor are caught too.
        ReportRecorder reports;
        MoravelExpress::Graphics::NineSlice slice(panel.sheet, panel.base, panel.width, panel.height);
        EXPECT_TRUE(reports.Messages().empty())
            << panel.base << " " << panel.width << "x" << panel.height << ": "
            << (reports.Messages().empty() ? "" : reports.Messages().front());
        // The size must come out exactly as requested, not rounded to what the pieces would give.
        EXPECT_EQ(panel.width, slice.GetPixelWidth());
        EXPECT_EQ(panel.height, slice.GetPixelHeight());
    }
}

// The smallest size a picture file may have. The path is an owned string because the track
// pictures' paths are put together at run time.
struct PictureNeed
{
    std::string path;
    int width;
    int height;
};

TEST_F(InterfacePicturesTest, PicturesAreAtLeastAsLargeAsTheFramesTakenFromThem)
{
    // Each need is the far edge of the frames taken from the picture, offset plus size: the logo
    // starts at row 1081 and is 498 high, so the file needs 1579 rows. A need of 1 x 1 only asks
    // that the picture loads and is not empty.
    std::vector<PictureNeed> needs = {
        {"data/thornwick_logo_512.png", 512, 512},
        // The title at (0, 0) 1920 x 1080 and the game's logo at (0, 1081) 800 x 498.
        {"data/textures/title/title_splash.png", 1920, 1081 + 498},
        // What lies left of the title (1920 wide) and right of it (960 wide).
        {"data/textures/title/title_sides.png", 1920 + 960, 1080},
        {"data/player_name_prompt.png", 1 + 510, 1 + 628},
        {"data/interface/life_full_icon.png", 1, 1},
        {"data/interface/life_empty_icon.png", 1, 1},
        {"data/textures/color_table.png", 1, 1},
    };
    for (const char* stem :
         {"easy_does_it", "demo_steady_state_driving", "demo_conetastic", "demo_slaboom", "demo_leaking_oil",
          "demo_merry_go_round", "demo_loopy_boomer", "demo_cone_spiracy", "demo_high_speed_hill",
          "demo_ramp_rally", "demo_the_hot_box"})
    {
        // The frame starts at (38, 23) and measures 948 x 210, so each track picture must be at
        // least 986 x 233.
        needs.push_back({std::string("data/tracks/images/") + stem + ".png", 38 + 948, 23 + 210});
    }
    for (const PictureNeed& need : needs)
    {
        ReportRecorder reports;
        const auto texture = theTextureManager.CreateTextureFromFile(need.path, false);
        // Ends the test at the first picture that does not load, since an invalid texture has no
        // size to compare.
        ASSERT_TRUE(texture.IsValid()) << need.path;
        EXPECT_TRUE(reports.Messages().empty()) << need.path;
        EXPECT_GE(theTextureManager.GetTextureWidth(texture), need.width) << need.path;
        EXPECT_GE(theTextureManager.GetTextureHeight(texture), need.height) << need.path;
        // The test owns each texture it creates and releases it before the next, so only one of
        // these pictures is held at a time.
        theTextureManager.DestroyTexture(texture);
    }
}

// The full-screen pictures cover the screen: no pixel of their frames lets the clear colour through.
TEST_F(InterfacePicturesTest, FullScreenAndPanelPicturesAreOpaque)
{
    struct Region
    {
        const char* path;
        int left, top, width, height;
    };
    // Only the part that has to be opaque is listed. For title_splash.png that is the title's 1080
    // rows; the logo below them is not checked for clear pixels.
    const Region regions[] = {{"data/textures/title/title_splash.png", 0, 0, 1920, 1080},
                              {"data/textures/title/title_sides.png", 0, 0, 1920 + 960, 1080},
                              {"data/tracks/images/easy_does_it.png", 38, 23, 948, 210}};
    for (const Region& region : regions)
    {
        int width = 0, height = 0, channels = 0;
        // Asking for four channels gives RGBA whatever the file holds. A picture stored without
        // alpha gets 255 everywhere and passes.
        unsigned char* pixels = stbi_load(region.path, &width, &height, &channels, 4);
        ASSERT_NE(nullptr, pixels) << region.path;
        int clear = 0;
        // The loops also stop at the picture's own edge, so a file smaller than the region is not
        // read past its end. Such a file is not reported here; the size test above covers that.
        for (int y = region.top; y < region.top + region.height && y < height; ++y)
        {
            for (int x = region.left; x < region.left + region.width && x < width; ++x)
            {
                // The comparison adds 1 for each pixel whose alpha, the last of its four bytes, is
                // below 255. Even a slightly transparent pixel, such as 254, counts.
                clear += pixels[(static_cast<size_t>(y) * width + x) * 4 + 3] != 255;
            }
        }
        stbi_image_free(pixels);
        EXPECT_EQ(0, clear) << region.path;
    }
}

} // namespace
