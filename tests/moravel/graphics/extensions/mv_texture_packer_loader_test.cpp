/*
 * Tests the loader that turns a TexturePacker JSON file and its image into a sprite sheet
 * registered with SpriteManager under a given name. The fixture puts a 64 x 32 image into a
 * scratch folder, and each test writes its JSON next to it, with Element and Sheet building most
 * of the text. The tests then load the file and check the result, the stored frames and the
 * messages caught by ReportRecorder. Registered sheets outlive their test, so each test takes
 * fresh names and reuses one only to see what a taken name does.
 */
#include "moravel/graphics/extensions/mv_texture_packer_loader.h"
#include "moravel/graphics/mv_sprite_manager.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using Moravel::Graphics::LoadTexturePackerSpriteSheet;
using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::SpriteManager;
using VantorraTest::ReportRecorder;

// Builds one entry of the frames array. The extra text lands after the frame object but inside the
// entry, so it has to bring its own leading comma.
std::string Element(const std::string& name, int x, int y, int w, int h, const std::string& extra = "")
{
    return "{ \"filename\": \"" + name + "\", \"frame\": { \"x\": " + std::to_string(x) +
           ", \"y\": " + std::to_string(y) + ", \"w\": " + std::to_string(w) +
           ", \"h\": " + std::to_string(h) + " }" + extra + " }";
}

// Keeps sheet.png beside the JSON files, because the loader looks for the image in the folder of
// the JSON file.
class TexturePackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        ASSERT_EQ(0, mkdir(mFolder.File("interface").c_str(), 0700));
        // The size must agree with the one Sheet writes and with the edges the tests expect, 64
        // across and 32 down.
        ASSERT_TRUE(VantorraTest::WritePngFile(mFolder.File("interface/sheet.png"), 64, 32,
                                               [](int, int) { return 0xFFFFFFFFu; }));
    }

    std::string WriteJson(const std::string& text)
    {
        const std::string path = mFolder.File("interface/ui" + std::to_string(++mFiles) + ".json");
        // The stream is a temporary that closes at the end of this statement, so the text is
        // written out before the path is used.
        std::ofstream(path) << text;
        return path;
    }
    static std::string Sheet(const std::string& frames)
    {
        return R"({ "meta": { "image": "sheet.png", "size": { "w": 64, "h": 32 } }, "frames": [ )" + frames +
               " ] }";
    }
    static std::string UniqueName()
    {
        // Static, since gtest makes a new fixture for each test while sheet names stay taken in
        // the process; a member counter such as mFiles would start again at 1.
        static int sCount = 0;
        return "packer_test_sheet_" + std::to_string(++sCount);
    }

    // The sheets and their textures stay registered after the test, so their files stay too.
    VantorraTest::ScratchFolder mFolder{VantorraTest::KeptUntilExit{}};
    int mFiles = 0;
};

TEST_F(TexturePackerTest, FramesBecomeNamedSprites)
{
    const std::string name = UniqueName();
    const std::string path = WriteJson(Sheet(Element("button.png", 0, 0, 32, 16) + ", " +
                                             Element("icon.png", 32, 16, 16, 16, ", \"rotated\": false")));
    ReportRecorder reports;
    ASSERT_TRUE(LoadTexturePackerSpriteSheet(name, path));
    EXPECT_TRUE(reports.Messages().empty());

    const SpriteFrame icon = SpriteManager::GetSpriteFrame(name, "icon.png");
    EXPECT_FLOAT_EQ(32.0f, icon.x);
    EXPECT_FLOAT_EQ(16.0f, icon.y);
    // Texture coordinates are fractions of the texture size: the left edge is 32 / 64 and the
    // bottom edge (16 + 16) / 32.
    EXPECT_FLOAT_EQ(0.5f, icon.GetLeftTexCoord());
    EXPECT_FLOAT_EQ(1.0f, icon.GetBottomTexCoord());
    EXPECT_FLOAT_EQ(32.0f, SpriteManager::GetSpriteFrame(name, "button.png").width);
    EXPECT_EQ(SpriteManager::GetSpriteSheetTexture(name), icon.GetTexture());
}

TEST_F(TexturePackerTest, ImageOfAJsonPathWithoutFolderComesFromTheWorkingDirectory)
{
    char previous[4096];
    ASSERT_NE(nullptr, getcwd(previous, sizeof(previous)));
    const std::string path = WriteJson(Sheet(Element("a", 0, 0, 8, 8)));
    ASSERT_EQ(0, chdir(mFolder.File("interface").c_str()));
    const std::string name = UniqueName();
    // The result is checked only after the folder is changed back: a failed ASSERT returns at once
    // and would leave later tests running in the scratch folder.
    const bool loaded = LoadTexturePackerSpriteSheet(name, path.substr(path.rfind('/') + 1));
    ASSERT_EQ(0, chdir(previous));
    ASSERT_TRUE(loaded);
    // Its texture is known as "sheet.png" in whatever folder is current, so a later graphics context could
    // not load it again: the sheet lets go of it (the name is not used again).
    Moravel::Graphics::theTextureManager.DestroyTexture(SpriteManager::GetSpriteSheetTexture(name));
}

TEST_F(TexturePackerTest, RotatedFramesAreReportedAndKeptUnrotated)
{
    const std::string name = UniqueName();
    const std::string path = WriteJson(Sheet(Element("turned", 0, 0, 16, 8, ", \"rotated\": true")));
    ReportRecorder reports;
    EXPECT_TRUE(LoadTexturePackerSpriteSheet(name, path));
    EXPECT_EQ(
        std::vector<std::string>{"mvDataError: rotated or trimmed sprites are not supported at this time."},
        reports.Messages());
    // The width stays 16 as written; a turned frame would have swapped it with the height of 8.
    EXPECT_FLOAT_EQ(16.0f, SpriteManager::GetSpriteFrame(name, "turned").width);
}

TEST_F(TexturePackerTest, FaultyFilesRegisterNothing)
{
    // The expected reports come from a function because they quote the path, which is known only
    // once WriteJson has made the file.
    struct FaultCase
    {
        const char* what;
        std::string json;
        // Expected reports, given the file's path.
        std::function<std::vector<std::string>(const std::string&)> reports;
    };
    const std::vector<FaultCase> cases = {
        {"no meta", R"({ "frames": [ { "filename": "a" } ] })",
         [](const std::string& path)
         {
             // The frames entry lacks its frame object too, but the load stops at the missing
             // meta, so this is the only report.
             return std::vector<std::string>{
                 "mvDataError: Expected TexturePacker SpriteSheet: \"" + path +
                 "\" to contain an structure named \"meta\" with an \"image\" string."};
         }},
        {"image not a string", R"({ "meta": { "image": 5 }, "frames": [ { "filename": "a" } ] })",
         [](const std::string& path)
         {
             return std::vector<std::string>{
                 "mvDataError: Expected TexturePacker SpriteSheet: \"" + path +
                 "\" to contain an structure named \"meta\" with an \"image\" string."};
         }},
        // The JSON reader gives an empty array as nothing at all, so an empty list counts as missing.
        {"no frames", R"({ "meta": { "image": "sheet.png" }, "frames": [ ] })",
         [](const std::string& path)
         {
             return std::vector<std::string>{"mvDataError: Expected TexturePacker SpriteSheet: \"" + path +
                                             "\" to contain an array named \"frames\"."};
         }},
        {"third element without frame",
         Sheet(Element("a", 0, 0, 8, 8) + ", " + Element("b", 8, 0, 8, 8) + R"(, { "filename": "c" })"),
         [](const std::string& path)
         {
             // Two complete entries come before the bad one, yet the sheet must not be registered
             // with just those two.
             return std::vector<std::string>{
                 "mvDataError: frame object \"c\" does not contain a \"frame\" structure. "
                 "TexturePacker SpriteSheet: \"" +
                 path + "\"."};
         }},
        {"element without filename", Sheet(R"({ "frame": { "x": 0, "y": 0, "w": 1, "h": 1 } })"),
         [](const std::string& path)
         {
             return std::vector<std::string>{"mvDataError: Expected each frame object in the TexturePacker "
                                             "SpriteSheet: \"" +
                                             path + "\" to contain a \"filename\" string."};
         }},
    };
    for (const FaultCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::string name = UniqueName();
        const std::string path = WriteJson(test.json);
        ReportRecorder reports;
        EXPECT_FALSE(LoadTexturePackerSpriteSheet(name, path));
        EXPECT_EQ(test.reports(path), reports.Messages());
        // Drops the load's reports, so that the comparison below sees only what looking up the
        // unregistered name adds.
        reports.Clear();
        EXPECT_FALSE(SpriteManager::GetSpriteSheetTexture(name).IsValid());
        EXPECT_EQ(std::vector<std::string>{"SpriteSheet with name " + name + " does not exist."},
                  reports.Messages());
    }
}

TEST_F(TexturePackerTest, MissingImageIsReported)
{
    const std::string path =
        WriteJson(R"({ "meta": { "image": "gone.png" }, "frames": [ { "filename": "a" } ] })");
    ReportRecorder reports;
    EXPECT_FALSE(LoadTexturePackerSpriteSheet(UniqueName(), path));
    // Only the last report is compared, so others may come before it.
    ASSERT_FALSE(reports.Messages().empty());
    EXPECT_EQ("mvDataError: Could not load image \"" + mFolder.File("interface/gone.png") +
                  "\" from TexturePacker SpriteSheet \"" + path + "\".",
              reports.Messages().back());
}

TEST_F(TexturePackerTest, RectanglesOutsideTheTextureAreReportedAndKeptOnIt)
{
    struct RectangleCase
    {
        const char* what;
        std::string frame;
        std::vector<std::string> reports;
        float x, width;
    };
    const std::string prefix = "mvDataError: \"x\" for frame \"f\" on TexturePacker SpriteSheet: \"";
    // A frame that does not fit is shifted and keeps its width: 60 + 16 = 76 passes the edge at
    // 64, so x becomes 64 - 16 = 48. An x of -1 wraps to 65535 as an unsigned 16-bit value and
    // then becomes 64 - 8 = 56.
    const std::vector<RectangleCase> cases = {
        {"past the right edge",
         R"({ "x": 60, "y": 0, "w": 16, "h": 8 })",
         {"mvExternalError: Expected frameX location to allow frame (width) to fit on texture."},
         48,
         16},
        {"x of -1 wraps and is moved back",
         R"({ "x": -1, "y": 0, "w": 8, "h": 8 })",
         {"(Expected _value(-1) to be greater than 0 for unsigned ranges.",
          "(Expected: 0 <= _value(-1)_ <= 65535",
          "mvExternalError: Expected frameX location to allow frame (width) to fit on texture."},
         56,
         8},
        {"a numeric string is read as its number", R"({ "x": "8", "y": 0, "w": 8, "h": 8 })", {}, 8, 8},
    };
    for (const RectangleCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::string name = UniqueName();
        const std::string path = WriteJson(Sheet(R"({ "filename": "f", "frame": )" + test.frame + " }"));
        ReportRecorder reports;
        EXPECT_TRUE(LoadTexturePackerSpriteSheet(name, path));
        std::vector<std::string> expected = test.reports;
        for (std::string& message : expected)
        {
            // True for the range messages alone, which are reported with the path in front and so
            // cannot be complete in the table. The mvExternalError texts are compared as they
            // stand.
            if (0 == message.find("(Expected"))
            {
                message = prefix + path + "\" " + message;
            }
        }
        EXPECT_EQ(expected, reports.Messages());
        const SpriteFrame frame = SpriteManager::GetSpriteFrame(name, "f");
        EXPECT_FLOAT_EQ(test.x, frame.x);
        EXPECT_FLOAT_EQ(test.width, frame.width);
        EXPECT_LE(frame.GetRightTexCoord(), 1.0f);
    }
}

TEST_F(TexturePackerTest, TakenNameStillAnswersTrueAndKeepsTheFirstSheet)
{
    const std::string name = UniqueName();
    ASSERT_TRUE(LoadTexturePackerSpriteSheet(name, WriteJson(Sheet(Element("first", 0, 0, 8, 8)))));
    ReportRecorder reports;
    // The true result does not show that the second file was ignored; only the report does.
    EXPECT_TRUE(LoadTexturePackerSpriteSheet(name, WriteJson(Sheet(Element("second", 0, 0, 8, 8)))));
    EXPECT_EQ(std::vector<std::string>{"Attempting to add SpriteSheet \"" + name +
                                       "\" which already exists in manager."},
              reports.Messages());
    reports.Clear();
    // The returned frame is not used; what counts is that looking up a frame of the first sheet
    // causes no report.
    SpriteManager::GetSpriteFrame(name, "first");
    EXPECT_TRUE(reports.Messages().empty());
}

} // namespace
