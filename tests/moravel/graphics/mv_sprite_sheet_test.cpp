/*
 * Checks how a sprite sheet keeps frames and animations under names, and what it reports and
 * returns when a name is taken, missing or tied to another texture. A repeated sprite replaces the
 * earlier frame, while a repeated animation leaves the earlier one in place. Lookups that fail
 * still return an object, an empty one, so the tests check both the report and the result.
 * Animations are told apart by their number of frames, which SequenceOf sets.
 */
#include "moravel/graphics/mv_sprite_sheet.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Graphics::AnimationSequence;
using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::SpriteSheet;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using VantorraTest::ReportRecorder;

// Gives each test two live textures with different handles: one for the sheet and one that does
// not belong to it.
class SpriteSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        mTexture = VantorraTest::MakeTexture(64, 64, [](int, int) { return 0xFFFFFFFFu; });
        mOther = VantorraTest::MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    }
    void TearDown() override
    {
        for (const TextureHandle& texture : {mTexture, mOther})
        {
            // TearDown also runs when SetUp stopped early, and then the handles were never filled.
            if (texture.IsValid())
            {
                theTextureManager.DestroyTexture(texture);
            }
        }
    }

    // Places the frames side by side, 8 pixels apart. Up to 8 fit on the 64 pixel wide texture;
    // beyond that the frames themselves would be reported and spoil the expected lists of tests
    // that call this while recording. The longest sequence used, 5 frames, ends at x = 40.
    AnimationSequence SequenceOf(int frames)
    {
        AnimationSequence sequence(mTexture);
        for (int i = 0; i < frames; ++i)
        {
            sequence.AddFrame(SpriteFrame::CreateWith(
                mTexture, static_cast<Moravel::Graphics::PixelSpace>(i * 8), 0, 8, 8));
        }
        return sequence;
    }

    TextureHandle mTexture;
    TextureHandle mOther;
};

TEST_F(SpriteSheetTest, AddSpriteChecks)
{
    struct AddCase
    {
        const char* what;
        bool sheetHasTexture;
        bool frameOfOtherTexture;
        std::vector<std::string> reports;
    };
    // A sheet without a texture gives two reports for one call: the missing texture does not end
    // the checks, and the frame's valid handle then differs from the sheet's empty one.
    const std::vector<AddCase> cases = {
        {"a frame of the sheet's texture", true, false, {}},
        {"a sheet without texture",
         false,
         false,
         {"mvExternalError: Cannot add sprite hero without setting a texture first.",
          "mvExternalError: Cannot add sprite hero with different texture than sheet."}},
        {"a frame of another texture",
         true,
         true,
         {"mvExternalError: Cannot add sprite hero with different texture than sheet."}},
    };
    for (const AddCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        SpriteSheet sheet(test.sheetHasTexture ? mTexture : TextureHandle(), "characters");
        ReportRecorder reports;
        sheet.AddSprite("hero",
                        SpriteFrame::CreateWith(test.frameOfOtherTexture ? mOther : mTexture, 0, 0, 8, 8));
        EXPECT_EQ(test.reports, reports.Messages());
        // Holds in every case of the table: a report does not keep the sprite from being stored.
        EXPECT_TRUE(sheet.HasSprite("hero"));
    }
}

TEST_F(SpriteSheetTest, RepeatedSpriteIsReportedAndReplaced)
{
    SpriteSheet sheet(mTexture);
    sheet.AddSprite("hero", SpriteFrame::CreateWith(mTexture, 0, 0, 8, 8));
    ReportRecorder reports;
    // The different x, 16 instead of 0, shows below which of the two frames the sheet kept.
    sheet.AddSprite("hero", SpriteFrame::CreateWith(mTexture, 16, 0, 8, 8));
    EXPECT_EQ(
        std::vector<std::string>{
            "mvExternalError: Attempting to add sprite frame hero which already exists on sprite sheet."},
        reports.Messages());
    EXPECT_FLOAT_EQ(16.0f, sheet.GetSpriteFrame("hero").x);
}

TEST_F(SpriteSheetTest, UnknownSpriteIsReportedWithAnEmptyFrame)
{
    SpriteSheet sheet(mTexture);
    ReportRecorder reports;
    const SpriteFrame& frame = sheet.GetSpriteFrame("ghost");
    EXPECT_EQ(
        std::vector<std::string>{"mvExternalError: Sprite with name ghost does not exist on sprite sheet."},
        reports.Messages());
    // An invalid texture handle is how a caller can tell the returned frame from a real one.
    EXPECT_FALSE(frame.GetTexture().IsValid());
}

TEST_F(SpriteSheetTest, RepeatedAnimationKeepsTheFirst)
{
    SpriteSheet sheet(mTexture, "characters");
    // An empty sprite name stores the animation on the sheet itself, where GetAnimation finds it.
    // With a sprite name it belongs to that sprite and is found through GetSpriteAnimation.
    sheet.AddAnimation("", "walk", SequenceOf(2));
    sheet.AddAnimation("hero", "run", SequenceOf(3));
    ReportRecorder reports;
    // Five frames differ from the 2 and 3 stored above, so the counts at the end would show a
    // replacement.
    sheet.AddAnimation("", "walk", SequenceOf(5));
    sheet.AddAnimation("hero", "run", SequenceOf(5));
    const std::vector<std::string> expected = {"mvExternalError: Attempting to add animation \"walk\" which "
                                               "already exists on SpriteSheet: \"characters\".",
                                               "mvExternalError: Attempting to add animation \"run\" which "
                                               "already exists in sprite \"hero\" on SpriteSheet: "
                                               "\"characters\"."};
    EXPECT_EQ(expected, reports.Messages());
    EXPECT_EQ(2u, sheet.GetAnimation("walk").GetFrameCount());
    EXPECT_EQ(3u, sheet.GetSpriteAnimation("hero", "run").GetFrameCount());
}

TEST_F(SpriteSheetTest, AnimationsToSpriteListsEveryMissingName)
{
    SpriteSheet sheet(mTexture, "characters");
    sheet.AddAnimation("", "b", SequenceOf(2));
    ReportRecorder reports;
    // The call is not all or nothing: \"b\" is copied to the sprite although the result is false,
    // and the two missing names share one report in the order they were asked for.
    EXPECT_FALSE(sheet.AddAnimationsToSprite("hero", {"a", "b", "c"}));
    EXPECT_EQ(
        std::vector<std::string>{
            "mvExternalError: Could not add animations to sprite with name \"hero\" because "
            "the animation(s) with name(s): \"a\" \"c\" do not exist on SpriteSheet: "
            "\"characters\""},
        reports.Messages());
    ASSERT_EQ(1u, sheet.GetSpriteAnimations("hero").size());
    EXPECT_EQ(2u, sheet.GetSpriteAnimations("hero").at("b").GetFrameCount());

    reports.Clear();
    // The sheet has never heard of this sprite, which is no error: giving it an animation is
    // enough to make it known.
    EXPECT_TRUE(sheet.AddAnimationsToSprite("villain", {"b"}));
    EXPECT_TRUE(reports.Messages().empty());
}

TEST_F(SpriteSheetTest, LookupsOfUnknownAnimations)
{
    SpriteSheet sheet(mTexture, "characters");
    // The sprite needs one animation, so that the last lookup below fails on the animation's name
    // and not on the sprite's.
    sheet.AddAnimation("hero", "run", SequenceOf(1));
    EXPECT_TRUE(sheet.GetSpriteAnimations("nobody").empty());

    struct LookupCase
    {
        const char* sprite;
        const char* animation;
        std::string report;
    };
    // One case for each step that can fail: the animation on the sheet, the sprite, and the
    // animation within a known sprite.
    const std::vector<LookupCase> cases = {
        {"", "fly",
         "mvExternalError: Animation with name \"fly\" does not exist in SpriteSheet: \"characters\"."},
        {"nobody", "run",
         "mvExternalError: Sprite with name \"nobody\" does not exist in SpriteSheet: \"characters\""},
        {"hero", "fly",
         "mvExternalError: Animation with name \"fly\" does not exist on the sprite with name: \"hero\" in "
         "SpriteSheet: \"characters\"."},
    };
    for (const LookupCase& test : cases)
    {
        SCOPED_TRACE(test.report);
        ReportRecorder reports;
        // An empty sprite name selects the lookup on the sheet, matching the way AddAnimation
        // reads it.
        const AnimationSequence& sequence = (0 == *test.sprite)
                                                ? sheet.GetAnimation(test.animation)
                                                : sheet.GetSpriteAnimation(test.sprite, test.animation);
        EXPECT_EQ(std::vector<std::string>{test.report}, reports.Messages());
        // The failed lookup still yields a sequence that can be queried; it simply has no frames.
        EXPECT_EQ(0u, sequence.GetFrameCount());
    }
}

} // namespace
