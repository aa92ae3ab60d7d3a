/*
 * Loads small JSON sprite sheets over a generated 64 x 64 image and checks the rectangles,
 * animation frames, pixels and reports that come out. The fixture writes the image before each
 * test, WriteSheet puts its path in front of a body of JSON members, and LoadSpriteSheet registers
 * the file under a name. Results are read back through the static SpriteManager calls, or through
 * an animated sprite that is stepped with Update. Registered sheets outlive a test, so sheets that
 * are meant to load take their name from UniqueName. Where reports matter, a ReportRecorder is
 * created before the call under test and compared or cleared after it.
 */
#include "moravel/graphics/mv_sprite_manager.h"
#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Graphics::AnimatedSprite;
using Moravel::Graphics::AnimationSequence;
using Moravel::Graphics::Sprite;
using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::SpriteManager;
using Moravel::Graphics::SpriteSheet;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using VantorraTest::ReportRecorder;

// Pixel (x, y) of the sheet image: red counts columns, green counts rows.
std::uint32_t SheetColour(int x, int y)
{
    // Both factors fit in a byte because the image is 64 pixels each way: 63 * 4 is 252. Pixel (5,
    // 10) gives red 20 and green 40, or 0xFF142800. A larger image would let the column spill out
    // of the red byte.
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 4) << 8);
}

// Gives each test a fresh 64 x 64 image and the helpers to build sheet files around it. The
// expected coordinates throughout the tests rest on that size, so changing it means working them
// out again.
class SpriteManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        mImage = mFolder.File("sheet.png");
        // A fatal failure here keeps the test body from running, so WriteSheet can count on mImage
        // naming a file that was written.
        ASSERT_TRUE(VantorraTest::WritePngFile(mImage, 64, 64, SheetColour));
    }

    // Writes a sheet file whose "texture" is the test image; body holds the members after it.
    std::string WriteSheet(const std::string& name, const std::string& body)
    {
        const std::string path = mFolder.File(name + ".json");
        // The comma goes in only when there is a body, which keeps the JSON valid for an empty
        // one. The stream is a temporary that closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(path) << "{ \"texture\": \"" << mImage << "\"" << (body.empty() ? "" : ", ") << body
                            << " }";
        return path;
    }

    // A sheet name no other test uses: the registry lives as long as the test binary.
    std::string UniqueName()
    {
        // Static because every test gets a new fixture object; a plain member would start again
        // from zero and hand out a name that is already registered.
        static int sCount = 0;
        return "manager_test_sheet_" + std::to_string(++sCount);
    }

    // The sheets and their textures stay registered after the test, so their files stay too.
    VantorraTest::ScratchFolder mFolder{VantorraTest::KeptUntilExit{}};
    std::string mImage;
};

// A body for WriteSheet, so it has neither the outer braces nor the "texture" member. On the 64
// pixel image "grid" is four columns wide, and "offset" also has four columns, as it starts at x
// 32 with cells of 8. "spin" and "blink" belong to the sheet and are taken up by name, while
// "step" and "look" are defined inside "walker" itself.
const char* const kFullSheet = R"(
    "version": 2,
    "sprite_width": 16,
    "sprite_height": 16,
    "sprite_maps": [ { "name": "grid", "width": 16, "height": 16 },
                     { "name": "offset", "width": 8, "height": 8, "x": 32, "y": 32 } ],
    "sprites": [
        { "name": "hero", "x": 4, "y": 8, "width": 12, "height": 6 },
        { "name": "default_size", "x": 16, "y": 16 },
        { "name": "coin", "sprite_map": "grid", "map_index": 5 },
        { "name": "gem", "sprite_map": "grid", "map_column": 3, "map_row": 2 },
        { "name": "both", "sprite_map": "offset", "map_index": 3, "map_column": 0, "map_row": 0 },
        { "name": "walker", "x": 0, "y": 48, "width": 8, "height": 8, "animations": [
            "spin",
            { "name": "step", "sequence": { "start": 0, "count": 4 } },
            { "name": "look", "sequence": [ "hero", "coin" ] } ] },
        { "name": "blinker", "animations": [ "blink", "sparkle" ] }
    ],
    "animations": [
        { "name": "spin", "sequence": [ "coin", "gem", "coin" ] },
        { "name": "blink", "sequence": { "sprite_map": "grid", "start": 2, "count": 3 } },
        { "name": "sparkle", "sequence": { "width": 32, "height": 32, "frames": [ 3, 0 ] } }
    ]
)";

TEST_F(SpriteManagerTest, ReadsMapsSpritesAndAnimations)
{
    const std::string name = UniqueName();
    ReportRecorder reports;
    ASSERT_TRUE(SpriteManager::LoadSpriteSheet(name, WriteSheet("full", kFullSheet)));
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();

    struct SpriteCase
    {
        const char* sprite;
        float x, y, width, height;
    };
    // Index 5 on "grid" is column 1, row 1, so "coin" lies at (16, 16); column 3, row 2 puts "gem"
    // at (48, 32). "both" gives an index and a column with a row that disagree: index 3 leads to
    // 32 + 3 * 8 = 56, column 0 would lead to 32, and the expected 56 shows that the index wins.
    // "default_size" takes its size from "sprite_width" and "sprite_height".
    const std::vector<SpriteCase> cases = {
        {"hero", 4, 8, 12, 6},   {"default_size", 16, 16, 16, 16}, {"coin", 16, 16, 16, 16},
        {"gem", 48, 32, 16, 16}, {"both", 56, 32, 8, 8},           {"walker", 0, 48, 8, 8},
    };
    for (const SpriteCase& test : cases)
    {
        SCOPED_TRACE(test.sprite);
        const SpriteFrame frame = SpriteManager::GetSpriteFrame(name, test.sprite);
        EXPECT_FLOAT_EQ(test.x, frame.x);
        EXPECT_FLOAT_EQ(test.y, frame.y);
        EXPECT_FLOAT_EQ(test.width, frame.width);
        EXPECT_FLOAT_EQ(test.height, frame.height);
        EXPECT_EQ(SpriteManager::GetSpriteSheetTexture(name), frame.GetTexture());
    }

    AnimatedSprite walker = SpriteManager::GetAnimatedSprite(name, "walker");
    walker.PlayAnimation("step", true, true, 0.1f);
    // The sprite's own mapped animation takes the sprite's rectangle as frame size and offset.
    std::vector<float> stepX;
    for (int i = 0; i < 4; ++i)
    {
        // Read before the update, so the first value is the starting frame. Each update of 0.2 is
        // expected to move on by exactly one frame.
        stepX.push_back(walker.GetSpriteFrame().x);
        walker.Update(0.2f);
    }
    EXPECT_EQ((std::vector<float>{0, 8, 16, 24}), stepX);
    EXPECT_FLOAT_EQ(48.0f, walker.GetSpriteFrame().y);

    // The x position alone tells the listed sprites apart: "coin" is at 16, "gem" at 48 and "hero"
    // at 4. Switching to "look" partway through "spin" has to begin at the first frame of "look".
    walker.PlayAnimation("spin", false, true, 0.1f);
    EXPECT_FLOAT_EQ(16.0f, walker.GetSpriteFrame().x);
    walker.Update(0.2f);
    EXPECT_FLOAT_EQ(48.0f, walker.GetSpriteFrame().x);
    walker.PlayAnimation("look", false, true, 0.1f);
    EXPECT_FLOAT_EQ(4.0f, walker.GetSpriteFrame().x);
}

TEST_F(SpriteManagerTest, SheetAnimationsFromMapsAndFrameLists)
{
    const std::string name = UniqueName();
    ASSERT_TRUE(SpriteManager::LoadSpriteSheet(name, WriteSheet("full", kFullSheet)));
    // Built from the sheet and sprite names, where the test above asks the manager for its sprite.
    // Both ways need the sheet to be loaded first.
    AnimatedSprite blinker(name, "blinker");

    struct AnimationCase
    {
        const char* animation;
        std::vector<std::pair<float, float>> frames;
    };
    // "sparkle" has cells of 32, so the texture is two columns wide: frame 3 is column 1, row 1,
    // at (32, 32), and frame 0 is the corner. The frames play in the order listed, not in rising
    // order.
    const std::vector<AnimationCase> cases = {
        // Indices 2, 3 and 4 of a map four columns wide: the last comes from the second row.
        {"blink", {{32, 0}, {48, 0}, {0, 16}}},
        // A sheet animation without a map cuts the texture from its top-left corner.
        {"sparkle", {{32, 32}, {0, 0}}},
    };
    for (const AnimationCase& test : cases)
    {
        SCOPED_TRACE(test.animation);
        blinker.PlayAnimation(test.animation, false, true, 0.1f);
        std::vector<std::pair<float, float>> shown;
        for (size_t i = 0; i < test.frames.size(); ++i)
        {
            // Pairs of x and y are needed here, since frames in different rows can share a column.
            // The number of updates follows the expected list, so a longer case needs no other
            // change.
            shown.emplace_back(blinker.GetSpriteFrame().x, blinker.GetSpriteFrame().y);
            blinker.Update(0.2f);
        }
        EXPECT_EQ(test.frames, shown);
    }
}

TEST_F(SpriteManagerTest, SpriteFromTheSheetDrawsItsRectangle)
{
    const std::string name = UniqueName();
    ASSERT_TRUE(SpriteManager::LoadSpriteSheet(name, WriteSheet("full", kFullSheet)));
    // At (30, 40) the 12 x 6 sprite covers columns 30 to 41 and rows 40 to 45, which fixes the
    // pixels read below.
    Sprite sprite(name, "hero");
    sprite.SetPosition(30.0f, 40.0f);
    sprite.SetFlippedHorizontally(true);
    VantorraTest::BeginDrawing();
    sprite.Render();
    VantorraTest::EndDrawing();

    VantorraTest::TestGLContext& context =
        VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
    // "hero" is the 12 x 6 rectangle at (4, 8); flipped, its right column shows first.
    for (int i = 0; i < 12; i += 4)
    {
        const VantorraTest::Pixel pixel = context.ReadPixel(30 + i, 42);
        // The source columns are 15, 11 and 7, giving red 60, 44 and 28. Neighbouring columns
        // differ by 4, so a tolerance of 3 absorbs rounding but still catches a shift of one
        // column. Row 42 is the third row of the sprite, hence source row 8 + 2 and green 40.
        EXPECT_NEAR((4 + 11 - i) * 4, pixel.red, 3) << "column " << i;
        EXPECT_NEAR((8 + 2) * 4, pixel.green, 3) << "column " << i;
    }
    // The first pixel to the right of the sprite and the first one below it. Within "hero" red is
    // at least 16 and green at least 32, so a zero shows that the drawing stopped at its edge.
    EXPECT_EQ(0, context.ReadPixel(42, 42).red);
    EXPECT_EQ(0, context.ReadPixel(30, 46).green);
}

TEST_F(SpriteManagerTest, AnimatedSpriteFromATextureFilePlaysAutomatically)
{
    // Six 16 x 16 frames starting at (0, 16). Four fit across the image, so the last two come from
    // the row at y 32. No PlayAnimation call is needed: the "automatic" animation is already
    // running.
    AnimatedSprite sprite(mImage, 0, 16, 16, 16, 6);
    EXPECT_TRUE(sprite.IsAnimationPlaying("automatic"));
    std::vector<std::pair<float, float>> shown;
    for (int i = 0; i < 6; ++i)
    {
        shown.emplace_back(sprite.GetSpriteFrame().x, sprite.GetSpriteFrame().y);
        sprite.Update(1.0f);
    }
    const std::vector<std::pair<float, float>> expected = {{0, 16},  {16, 16}, {32, 16},
                                                           {48, 16}, {0, 32},  {16, 32}};
    EXPECT_EQ(expected, shown);
    EXPECT_FLOAT_EQ(0.0f, sprite.GetSpriteFrame().x) << "loops back to the first frame";
    // This texture came with the sprite and not with a registered sheet, so the test destroys it
    // itself. The handle is read from the current frame, which makes this the last use of the
    // sprite.
    theTextureManager.DestroyTexture(sprite.GetSpriteFrame().GetTexture());
}

// One faulty or unusual file with what loading it should give. The result and the reports are
// separate expectations, because many faults are reported while the sheet still loads.
struct FileCase
{
    const char* what;
    // Members after "texture"; TEXTURE_OFF drops the texture member.
    std::string body;
    bool loads;
    // Expected reports, given the file's path.
    std::function<std::vector<std::string>(const std::string&)> reports;
};

// For files that should load in silence. It takes the unused path so that it fits the same field
// as the lambdas that build their messages from it.
std::vector<std::string> None(const std::string&)
{
    return {};
}

TEST_F(SpriteManagerTest, FileFaultsAndTheirReports)
{
    // A valid sprite for the cases whose fault lies elsewhere, so that the only reports are those
    // of the fault being tried.
    const std::string hero = R"({ "name": "hero", "x": 0, "y": 0, "width": 8, "height": 8 })";
    const std::vector<FileCase> cases = {
        {"a version 1 file loads", R"("version": 1, "sprites": [ )" + hero + " ]", true, None},
        {"a sheet without sprites array", R"("version": 2, "sprites": { "name": "hero" })", false,
         [](const std::string& path)
         {
             return std::vector<std::string>{
                 "mvDataError: Expected sprite sheet to have an array named: sprites. Sheet: \"" + path +
                 "\""};
         }},
        {"sheet animations given as an object",
         R"("version": 2, "sprites": [ )" + hero + R"( ], "animations": { "name": "a" })", false,
         [](const std::string& path)
         {
             return std::vector<std::string>{
                 "mvDataError: \"animations\" must be an array if included in sprite "
                 "sheet. Sheet: \"" +
                 path + "\","};
         }},
        {"sprite maps given as an object",
         R"("version": 2, "sprite_maps": { "name": "grid" }, "sprites": [ )" + hero + " ]", false,
         [](const std::string& path)
         {
             return std::vector<std::string>{
                 "mvDataError: \"spriteMaps\" must be an array if included in the sprite "
                 "sheet. SpriteSheet: \"" +
                 path + "\"."};
         }},
        {"map padding is kept but reported",
         R"("version": 2, "sprite_maps": [ { "name": "grid", "width": 16, "height": 16, "padding_x": 2 } ], )"
         R"("sprites": [ )" +
             hero + " ]",
         true,
         [](const std::string&)
         {
             // Padding is no reason to refuse the sheet, so this report comes with a successful
             // load.
             return std::vector<std::string>{
                 "mvInternalError: Currently SpriteMap does not support spacing between the SpriteFrames."};
         }},
        {"a numeric string is read as a rectangle's number",
         R"("version": 2, "sprites": [ { "name": "hero", "x": "12", "width": 8, "height": 8 } ])", true,
         None},
        {"a map index written as a string is refused",
         R"("version": 2, "sprite_maps": [ { "name": "grid", "width": 16, "height": 16 } ], )"
         R"("sprites": [ { "name": "coin", "sprite_map": "grid", "map_index": "5" } ])",
         true,
         [](const std::string& path)
         {
             // Unlike the rectangle's "x" in the case above, a map index has to be a JSON integer.
             // No frame is made for "coin", so the same load goes on to report the sprite as
             // missing, yet the sheet itself still loads.
             return std::vector<std::string>{
                 "mvDataError: Could not create SpriteFrame, \"coin\" from SpriteMap, \"grid\" there was "
                 "\"map_index\" or \"map_column\"/\"map_row\" not specified as Integers. SpriteSheet: \"" +
                     path + "\".",
                 "mvExternalError: Sprite with name coin does not exist on sprite sheet."};
         }},
        {"a negative width gives both range reports",
         R"("version": 2, "sprites": [ { "name": "hero", "width": -1, "height": 8 } ])", true,
         [](const std::string& path)
         {
             const std::string prefix =
                 "mvDataError: \"width\" is out of range for SpriteFrame \"hero\" on SpriteSheet \"" + path +
                 "\".";
             // The first two reports share a prefix and differ only in the range they quote. The
             // width is not dropped after that: it goes on to the checks against the texture,
             // which add two reports of their own, and the load still succeeds.
             return std::vector<std::string>{
                 prefix + " (Expected _value(-1) to be greater than 0 for unsigned ranges.",
                 prefix + " (Expected: 0 <= _value(-1)_ <= 65535",
                 "mvExternalError: Expected frameWidth to be less than or equal to textureWidth",
                 "mvExternalError: Expected frameX location to allow frame (width) to fit on texture."};
         }},
        {"a rectangle outside the texture is reported",
         R"("version": 2, "sprites": [ { "name": "hero", "x": 60, "width": 16, "height": 8 } ])", true,
         [](const std::string&)
         {
             // 60 + 16 is 76, past the 64 pixel edge. Only x is reported, because a height of 8
             // fits from the default y.
             return std::vector<std::string>{
                 "mvExternalError: Expected frameX location to allow frame (width) to fit on texture."};
         }},
        {"sheet animations missing from a sprite's list are named together",
         R"("version": 2, "sprites": [ { "name": "hero", "animations": [ "a", "spin", "c" ] } ], )"
         R"("animations": [ { "name": "spin", "sequence": [ "hero" ] } ])",
         true,
         [](const std::string&)
         {
             // "spin" exists and is left out, so the one report names just "a" and "c". SHEET
             // stands for the sheet's name, which this function is not given; the loop below fills
             // it in.
             return std::vector<std::string>{
                 "mvExternalError: Could not add animations to sprite with name \"hero\" "
                 "because the animation(s) with name(s): \"a\" \"c\" do not exist on "
                 "SpriteSheet: \"SHEET\""};
         }},
        {"a repeated sheet animation keeps the first",
         R"("version": 2, "sprites": [ )" + hero +
             R"( ], "animations": [ { "name": "spin", "sequence": [ "hero" ] },)"
             R"( { "name": "spin", "sequence": [ "hero", "hero" ] } ])",
         true,
         [](const std::string&)
         {
             // A duplicate name costs a report but not the sheet, so the load is still expected to
             // succeed.
             return std::vector<std::string>{
                 "mvExternalError: Attempting to add animation \"spin\" which already exists on SpriteSheet: "
                 "\"SHEET\"."};
         }},
        {"an animation without a sequence fails the sheet",
         R"("version": 2, "sprites": [ { "name": "hero", "animations": [ { "name": "idle" } ] } ])", false,
         [](const std::string& path)
         {
             // One missing member gives two reports in this order, and here the load does fail.
             // The two texts end differently: the first puts the path in quotes, the second does
             // not.
             return std::vector<std::string>{
                 "mvDataError: Expected each animation object to have \"sequence\". Animation: \"idle\" on "
                 "SpriteSheet: \"" +
                     path + "\"",
                 "mvDataError: Expected animation \"idle\" to have a \"sequence\" array or mapped structure. "
                 "SpriteSheet: " +
                     path};
         }},
        {"a mapped animation naming an unknown map fails the sheet",
         R"("version": 2, "sprites": [ )" + hero +
             R"( ], "animations": [ { "name": "spin", "sequence": { "sprite_map": "none", "start": 0, "count": 1 } } ])",
         true,
         [](const std::string& path)
         {
             // The expected result for this case is a successful load, so an unknown map costs one
             // report and not the whole sheet.
             return std::vector<std::string>{
                 "mvDataError: Could not find sprite map, \"none\" for animation \"spin\" "
                 "on sheet \"" +
                 path + "\"."};
         }},
        {"a sheet's mapped animation without a size",
         R"("version": 2, "sprite_width": 16, "sprite_height": 16, "sprites": [ )" + hero +
             R"( ], "animations": [ { "name": "spin", "sequence": { "frames": [ 1 ] } } ])",
         true,
         [](const std::string& path)
         {
             // The sheet's own "sprite_width" and "sprite_height" do not stand in for the
             // animation's size. Both members are checked, so a missing width does not hide the
             // missing height.
             return std::vector<std::string>{"mvDataError: Expected each global mapped animation object to "
                                             "have a width. Animation: \"spin\" on "
                                             "Sheet: " +
                                                 path,
                                             "mvDataError: Expected each global mapped animation object to "
                                             "have a height. Animation: \"spin\" on "
                                             "Sheet: " +
                                                 path};
         }},
    };
    for (const FileCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        const std::string name = UniqueName();
        // The unique name serves as the file name too, so no case overwrites the file of another.
        // The file has to be written before the expected reports can be built, as many of them
        // quote its path.
        const std::string path = WriteSheet(name, test.body);
        // A new recorder for each case, so that reports from one file cannot count towards the
        // next.
        ReportRecorder reports;
        EXPECT_EQ(test.loads, SpriteManager::LoadSpriteSheet(name, path));
        std::vector<std::string> expected = test.reports(path);
        for (std::string& message : expected)
        {
            // The search respects case, so "SpriteSheet" in the message text is not taken for the
            // placeholder. Only the first SHEET in a message is replaced, and 5 is its length.
            const size_t sheet = message.find("SHEET");
            if (std::string::npos != sheet)
            {
                message.replace(sheet, 5, name);
            }
        }
        // Compares whole lists, so an extra report, a missing one or a changed order fails as
        // surely as a changed text.
        EXPECT_EQ(expected, reports.Messages());
    }
}

TEST_F(SpriteManagerTest, ValuesReadFromAFaultyFile)
{
    const std::string name = UniqueName();
    // Three sprites that load in spite of odd values: a number given as a string and one with a
    // fraction, a rectangle that leaves the texture, and one without a width.
    const std::string path = WriteSheet(name, R"("version": 2, "sprites": [
        { "name": "numbers", "x": "12", "y": 2.9, "width": 8, "height": 8 },
        { "name": "outside", "x": 60, "y": 62, "width": 16, "height": 8 },
        { "name": "full_width", "y": 4, "height": 4 } ])");
    // "outside" leads to reports during the load. They are collected here but not compared, since
    // this test is about the values that remain.
    ReportRecorder reports;
    ASSERT_TRUE(SpriteManager::LoadSpriteSheet(name, path));

    const SpriteFrame numbers = SpriteManager::GetSpriteFrame(name, "numbers");
    EXPECT_FLOAT_EQ(12.0f, numbers.x);
    // The fraction is cut off, not rounded: 2.9 becomes 2.
    EXPECT_FLOAT_EQ(2.0f, numbers.y);
    // Moved onto the texture rather than drawn from outside it.
    const SpriteFrame outside = SpriteManager::GetSpriteFrame(name, "outside");
    // The size is kept and the position gives way: 64 - 16 is 48 and 64 - 8 is 56. The far edges
    // then land exactly on 64, which is why both texture coordinates below are 1.
    EXPECT_FLOAT_EQ(48.0f, outside.x);
    EXPECT_FLOAT_EQ(56.0f, outside.y);
    EXPECT_FLOAT_EQ(1.0f, outside.GetRightTexCoord());
    EXPECT_FLOAT_EQ(1.0f, outside.GetBottomTexCoord());
    // Without "sprite_width" a sprite without "width" spans the texture.
    EXPECT_FLOAT_EQ(64.0f, SpriteManager::GetSpriteFrame(name, "full_width").width);
}

TEST_F(SpriteManagerTest, VersionAndRenamedMemberWarnings)
{
    // The two kinds of warning do not depend on each other. Any version other than 2 gives the
    // version warning, while the renamed members are pointed out for versions 2 and 3 but not for
    // version 1, where the old names pass in silence.
    struct WarningCase
    {
        int version;
        bool versionWarning;
        bool renamedWarnings;
    };
    // "frames" stands beside a valid "sequence", so the animation can still be built and the old
    // names lead to warnings alone.
    const std::string body = R"("sprites": [ { "name": "hero", "animations": [
        { "name": "idle", "frames": 1, "sequence": { "locationX": 1, "locationY": 1, "start": 0, "count": 1 } } ] } ])";
    for (const WarningCase test :
         {WarningCase{1, true, false}, WarningCase{2, false, true}, WarningCase{3, true, true}})
    {
        SCOPED_TRACE(test.version);
        const std::string name = UniqueName();
        const std::string path =
            WriteSheet(name, "\"version\": " + std::to_string(test.version) + ", " + body);
        ReportRecorder reports;
        // These warnings go to standard output and not to the report recorder, so the test needs
        // both: the capture to find them and the recorder to show that nothing was reported as an
        // error.
        VantorraTest::StandardOutputCapture output;
        EXPECT_TRUE(SpriteManager::LoadSpriteSheet(name, path));
        const std::string log = output.Finish();
        EXPECT_TRUE(reports.Messages().empty());
        const std::string versionWarning =
            "mvDataWarning: SpriteSheet file: \"" + path + "\" is older or newer than version: 2";
        // Comparing the flag with the search result checks both directions, so a warning that
        // should be absent fails the test as well.
        EXPECT_EQ(test.versionWarning, std::string::npos != log.find(versionWarning)) << log;
        for (const char* renamed : {"mvDataWarning: \"frames\" has renamed to \"sequence\" and must be "
                                    "changed, the format is otherwise "
                                    "mostly compatible.",
                                    "mvDataWarning: \"locationX\" has renamed to \"x\" and now defaults to "
                                    "sprite frame x. This value is "
                                    "ignored right now.",
                                    "mvDataWarning: \"locationY\" has renamed to \"y\" and now defaults to "
                                    "sprite frame y. This value is "
                                    "ignored right now."})
        {
            EXPECT_EQ(test.renamedWarnings, std::string::npos != log.find(renamed)) << renamed;
        }
    }
}

TEST_F(SpriteManagerTest, UnusableFilesAndNames)
{
    const std::string notAStructure = mFolder.File("array.json");
    // Valid JSON whose top level is an array, so the file can be parsed but has no members to look
    // up.
    std::ofstream(notAStructure) << "[ 1, 2 ]";
    const std::string missingTexture = mFolder.File("no_texture.json");
    std::ofstream(missingTexture) << R"({ "version": 2, "texture": ")" << mFolder.File("missing.png")
                                  << R"(", "sprites": [ { "name": "a" } ] })";

    ReportRecorder reports;
    // The order of these two loads matters: the checks below take the first report as that of the
    // array file and the last as that of the missing texture.
    EXPECT_FALSE(SpriteManager::LoadSpriteSheet("array_sheet", notAStructure));
    EXPECT_FALSE(SpriteManager::LoadSpriteSheet("no_texture_sheet", missingTexture));
    // A load that fails leaves no entry behind, so the name still counts as unknown.
    EXPECT_FALSE(SpriteManager::HasSpriteSheet("array_sheet"));
    // The texture manager reports the missing image first on its own.
    ASSERT_GE(reports.Messages().size(), 2u);
    EXPECT_EQ("mvDataError: Expected sprite sheet data to be a structure of information.  Sheet: array_sheet",
              reports.Messages().front());
    EXPECT_EQ("Was unable to load texture: " + mFolder.File("missing.png") + "\n", reports.Messages().back());

    const std::string name = UniqueName();
    const std::string path = WriteSheet(name, R"("version": 2, "sprites": [ { "name": "first" } ])");
    EXPECT_FALSE(SpriteManager::HasSpriteSheet(name));
    ASSERT_TRUE(SpriteManager::LoadSpriteSheet(name, path));
    EXPECT_TRUE(SpriteManager::HasSpriteSheet(name));
    // Drops what the first load may have reported, so that the comparison below sees only the
    // refused second one.
    reports.Clear();
    // A name can be registered once. Loading it again is refused even though the file is the same.
    EXPECT_FALSE(SpriteManager::LoadSpriteSheet(name, path));
    EXPECT_EQ(std::vector<std::string>{"Attempting to add SpriteSheet \"" + name +
                                       "\" which already exists in manager."},
              reports.Messages());

    reports.Clear();
    const SpriteFrame unknown = SpriteManager::GetSpriteFrame("no_such_sheet", "first");
    EXPECT_FALSE(SpriteManager::GetSpriteSheetTexture("no_such_sheet").IsValid());
    EXPECT_FALSE(SpriteManager::HasSpriteSheet("no_such_sheet"));
    // One report each from GetSpriteFrame and GetSpriteSheetTexture. HasSpriteSheet must add none,
    // or the list would hold three.
    const std::vector<std::string> unknownSheet(2, "SpriteSheet with name no_such_sheet does not exist.");
    EXPECT_EQ(unknownSheet, reports.Messages()) << "asking whether a sheet is there reports nothing";
    // An unknown sheet still yields a frame object, and callers can recognise it by its invalid
    // texture.
    EXPECT_FALSE(unknown.GetTexture().IsValid());
}

} // namespace
