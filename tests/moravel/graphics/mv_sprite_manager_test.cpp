#include "moravel/graphics/mv_sprite_manager.h"

#include "support/log_capture.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <gtest/gtest.h>

#include <fstream>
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
    return 0xFF000000u | (static_cast<std::uint32_t>(x * 4) << 16) | (static_cast<std::uint32_t>(y * 4) << 8);
}

class SpriteManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        mImage = mFolder.File("sheet.png");
        ASSERT_TRUE(VantorraTest::WritePngFile(mImage, 64, 64, SheetColour));
    }

    // Writes a sheet file whose "texture" is the test image; body holds the members after it.
    std::string WriteSheet(const std::string& name, const std::string& body)
    {
        const std::string path = mFolder.File(name + ".json");
        std::ofstream(path) << "{ \"texture\": \"" << mImage << "\"" << (body.empty() ? "" : ", ") << body << " }";
        return path;
    }

    // A sheet name no other test uses: the registry lives as long as the test binary.
    std::string UniqueName()
    {
        static int sCount = 0;
        return "manager_test_sheet_" + std::to_string(++sCount);
    }

    VantorraTest::ScratchFolder mFolder;
    std::string mImage;
};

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
    EXPECT_TRUE(reports.Messages().empty()) << reports.Messages().front();

    struct SpriteCase
    {
        const char* sprite;
        float x, y, width, height;
    };
    const std::vector<SpriteCase> cases = {
        {"hero", 4, 8, 12, 6},
        {"default_size", 16, 16, 16, 16},
        {"coin", 16, 16, 16, 16},
        {"gem", 48, 32, 16, 16},
        {"both", 56, 32, 8, 8},
        {"walker", 0, 48, 8, 8},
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
        stepX.push_back(walker.GetSpriteFrame().x);
        walker.Update(0.2f);
    }
    EXPECT_EQ((std::vector<float>{0, 8, 16, 24}), stepX);
    EXPECT_FLOAT_EQ(48.0f, walker.GetSpriteFrame().y);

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
    AnimatedSprite blinker(name, "blinker");

    struct AnimationCase
    {
        const char* animation;
        std::vector<std::pair<float, float>> frames;
    };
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
    Sprite sprite(name, "hero");
    sprite.SetPosition(30.0f, 40.0f);
    sprite.SetFlippedHorizontally(true);
    VantorraTest::BeginDrawing();
    sprite.Render();
    VantorraTest::EndDrawing();

    VantorraTest::TestGLContext& context = VantorraTest::SharedGLContext(VantorraTest::TestGLContext::Profile::Core32);
    // "hero" is the 12 x 6 rectangle at (4, 8); flipped, its right column shows first.
    for (int i = 0; i < 12; i += 4)
    {
        const VantorraTest::Pixel pixel = context.ReadPixel(30 + i, 42);
        EXPECT_NEAR((4 + 11 - i) * 4, pixel.red, 3) << "column " << i;
        EXPECT_NEAR((8 + 2) * 4, pixel.green, 3) << "column " << i;
    }
    EXPECT_EQ(0, context.ReadPixel(42, 42).red);
    EXPECT_EQ(0, context.ReadPixel(30, 46).green);
}

TEST_F(SpriteManagerTest, AnimatedSpriteFromATextureFilePlaysAutomatically)
{
    AnimatedSprite sprite(mImage, 0, 16, 16, 16, 6);
    EXPECT_TRUE(sprite.IsAnimationPlaying("automatic"));
    std::vector<std::pair<float, float>> shown;
    for (int i = 0; i < 6; ++i)
    {
        shown.emplace_back(sprite.GetSpriteFrame().x, sprite.GetSpriteFrame().y);
        sprite.Update(1.0f);
    }
    const std::vector<std::pair<float, float>> expected = {{0, 16}, {16, 16}, {32, 16}, {48, 16}, {0, 32}, {16, 32}};
    EXPECT_EQ(expected, shown);
    EXPECT_FLOAT_EQ(0.0f, sprite.GetSpriteFrame().x) << "loops back to the first frame";
    theTextureManager.DestroyTexture(sprite.GetSpriteFrame().GetTexture());
}

} // namespace
