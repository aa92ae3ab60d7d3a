/*
 * Plays AnimatedSprite through known time steps and reads the shown frame back from the sprite's
 * frame rectangle, so no pixels are drawn or compared. The fixture makes one texture per test,
 * SequenceOf cuts 8 by 8 frames out of it, MakeSprite registers three of them as "walk", and Play
 * advances the sprite while collecting frame indices. Error cases compare the recorded messages
 * word for word and in order, then look at what state the failed call left behind. The default
 * frame rate is shared by all sprites, so the fixture puts it back after a test.
 */
#include "moravel/graphics/mv_animated_sprite.h"
#include "support/report_recorder.h"
#include "support/sprite_drawing.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

using Moravel::Graphics::AnimatedSprite;
using Moravel::Graphics::AnimationSequence;
using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::SpriteMap;
using Moravel::Graphics::TextureHandle;
using Moravel::Graphics::theTextureManager;
using VantorraTest::ReportRecorder;

// Used for playing an empty sequence and for reading a frame past the end. Messages are compared
// whole, so this text has to match the report to the character.
const std::string kFrameIndex =
    "mvExternalError: Expected frameIndex to be within range: (0 <= frameIndex < frameCount";

// The 64 by 32 texture holds 8 columns and 4 rows of 8 by 8 cells, which gives the frame indices 0
// to 31 that the tests compare.
class AnimatedSpriteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VANTORRA_REQUIRE_DRAWING();
        mTexture = VantorraTest::MakeTexture(64, 32, [](int, int) { return 0xFFFFFFFFu; });
    }
    void TearDown() override
    {
        // The rate is static and outlives the sprites. Without this line the test that sets 60
        // would change the timing of later tests that play without a time per frame.
        AnimatedSprite::SetDefaultFrameRate(30);
        // GoogleTest runs TearDown even when SetUp ended early, and then the handle is still the
        // default, invalid one.
        if (mTexture.IsValid())
        {
            theTextureManager.DestroyTexture(mTexture);
        }
    }

    // Frame i of the walk lies at x = 8 * i, so the shown frame index is x / 8.
    AnimationSequence SequenceOf(size_t frames)
    {
        return AnimationSequence(SpriteMap(mTexture, 8, 8, 0, 0, 0, 0), 0, frames);
    }
    AnimatedSprite MakeSprite()
    {
        // The sprite starts on the cell at (0, 24), index 24, which is not part of "walk". A test
        // can therefore tell an untouched sprite from one that shows frame 0.
        AnimatedSprite sprite(SpriteFrame::CreateWith(mTexture, 0, 24, 8, 8));
        sprite.AddSequence("walk", SequenceOf(3));
        return sprite;
    }
    static int ShownFrame(const AnimatedSprite& sprite)
    {
        // Column plus eight times the row: (16, 0) gives 2, and the starting frame at (0, 24)
        // gives 0 + 8 * 3 = 24.
        return static_cast<int>(sprite.GetSpriteFrame().x) / 8 +
               8 * (static_cast<int>(sprite.GetSpriteFrame().y) / 8);
    }
    // The frame shown after each of the updates, as frame indices.
    static std::vector<int> Play(AnimatedSprite& sprite, int updates, float deltaTime)
    {
        // The sprite keeps the state it reached, so a second Play call carries on where the first
        // one ended.
        std::vector<int> shown;
        for (int i = 0; i < updates; ++i)
        {
            sprite.Update(deltaTime);
            shown.push_back(ShownFrame(sprite));
        }
        return shown;
    }

    TextureHandle mTexture;
};

TEST_F(AnimatedSpriteTest, PlaysForwardOnceThenStopsOnTheLastFrame)
{
    AnimatedSprite sprite = MakeSprite();
    // The arguments after the name are looping, forward and seconds per frame. The first update
    // steps at once; after that 0.1 s takes two updates of 0.06 s, and the overshoot is not
    // carried over, hence 1, 1, 2, 2.
    sprite.PlayAnimation("walk", false, true, 0.1f);
    EXPECT_EQ(0, ShownFrame(sprite));
    EXPECT_EQ((std::vector<int>{1, 1, 2, 2}), Play(sprite, 4, 0.06f));
    EXPECT_TRUE(sprite.IsAnimationPlaying());
    // The fifth update uses up the time of the last frame. With no frame to follow, playing ends
    // and frame 2 stays, however long the later updates are.
    EXPECT_EQ(2, Play(sprite, 1, 0.06f).back());
    EXPECT_FALSE(sprite.IsAnimationPlaying());
    EXPECT_EQ((std::vector<int>{2, 2}), Play(sprite, 2, 0.5f));
}

TEST_F(AnimatedSpriteTest, LoopsBackward)
{
    AnimatedSprite sprite = MakeSprite();
    // Backward play starts on the last frame, 2. Updates of 0.15 s are longer than the 0.1 s per
    // frame, so every one steps, and after frame 0 comes frame 2 again.
    sprite.PlayAnimation("walk", true, false, 0.1f);
    EXPECT_EQ(2, ShownFrame(sprite));
    EXPECT_EQ((std::vector<int>{1, 0, 2, 1, 0, 2}), Play(sprite, 6, 0.15f));
    EXPECT_TRUE(sprite.IsAnimationPlaying());
}

TEST_F(AnimatedSpriteTest, BackwardOnceStopsOnTheFirstFrame)
{
    AnimatedSprite sprite = MakeSprite();
    sprite.PlayAnimation("walk", false, false, 0.1f);
    // From frame 2 the updates reach 1 and 0; the third finds nothing before frame 0, keeps it and
    // ends the play.
    EXPECT_EQ((std::vector<int>{1, 0, 0}), Play(sprite, 3, 0.15f));
    EXPECT_FALSE(sprite.IsAnimationPlaying());
}

TEST_F(AnimatedSpriteTest, LoopsForward)
{
    AnimatedSprite sprite = MakeSprite();
    sprite.PlayAnimation("walk", true, true, 0.1f);
    EXPECT_EQ((std::vector<int>{1, 2, 0, 1}), Play(sprite, 4, 0.15f));
}

TEST_F(AnimatedSpriteTest, OneUpdateStepsOneFrameAtMost)
{
    AnimatedSprite sprite = MakeSprite();
    sprite.PlayAnimation("walk", true, true, 0.1f);
    sprite.Update(0.01f);
    EXPECT_EQ(1, ShownFrame(sprite));
    // A whole second is worth ten frames here, yet the sprite moves from 1 to 2 only: long updates
    // do not skip frames.
    sprite.Update(1.0f);
    EXPECT_EQ(2, ShownFrame(sprite));
}

TEST_F(AnimatedSpriteTest, StopKeepsTheFrameAndTheNextPlayStepsAtOnce)
{
    AnimatedSprite sprite = MakeSprite();
    sprite.PlayAnimation("walk", true, true, 0.1f);
    Play(sprite, 2, 0.15f);
    sprite.StopAnimation();
    EXPECT_FALSE(sprite.IsAnimationPlaying());
    // Updates after the stop leave frame 2 in place, although 0.15 s would step a playing sprite.
    EXPECT_EQ(2, Play(sprite, 3, 0.15f).back());
    // Playing again goes back to frame 0 and drops the time left over from the earlier play, so
    // even 0.001 s is enough for the first step.
    sprite.PlayAnimation("walk", true, true, 0.1f);
    EXPECT_EQ(0, ShownFrame(sprite));
    EXPECT_EQ(1, Play(sprite, 1, 0.001f).back());
}

TEST_F(AnimatedSpriteTest, PlayingStateByName)
{
    AnimatedSprite sprite = MakeSprite();
    sprite.AddSequence("run", SequenceOf(2));
    EXPECT_EQ("", sprite.GetCurrentAnimationName());
    sprite.PlayAnimation("run", true, true, 0.1f);
    EXPECT_TRUE(sprite.IsAnimationPlaying("run"));
    EXPECT_FALSE(sprite.IsAnimationPlaying("walk"));
    EXPECT_EQ("run", sprite.GetCurrentAnimationName());
}

TEST_F(AnimatedSpriteTest, DefaultFrameRateAppliesToLaterPlays)
{
    AnimatedSprite early = MakeSprite();
    early.PlayAnimation("walk");
    // Changed between the two plays to show that the rate is taken when a play starts. The early
    // sprite keeps 1/30 s, about 0.033 s, which outlasts an update of 0.02 s; the late one gets
    // 1/60 s, about 0.017 s, which does not.
    AnimatedSprite::SetDefaultFrameRate(60);
    AnimatedSprite late = MakeSprite();
    late.PlayAnimation("walk");
    // Both step on their first update; the second update steps only where 1/60 s has run out.
    Play(early, 1, 0.02f);
    Play(late, 1, 0.02f);
    EXPECT_EQ(1, Play(early, 1, 0.02f).back());
    EXPECT_EQ(2, Play(late, 1, 0.02f).back());
}

TEST_F(AnimatedSpriteTest, SequenceLengthLimit)
{
    struct LimitCase
    {
        size_t frames;
        size_t reports;
    };
    // The limit is 256 frames. One more is reported, but the sequence is added all the same and
    // can be played.
    for (const LimitCase test : {LimitCase{256, 0}, LimitCase{257, 1}})
    {
        SCOPED_TRACE(test.frames);
        AnimatedSprite sprite = MakeSprite();
        AnimationSequence sequence(mTexture);
        for (size_t i = 0; i < test.frames; ++i)
        {
            sequence.AddFrame(0, 0, 8, 8);
        }
        // Created after the frames were added, so the count covers AddSequence alone.
        ReportRecorder reports;
        sprite.AddSequence("long", sequence);
        EXPECT_EQ(test.reports, reports.Messages().size());
        sprite.PlayAnimation("long", false, false, 0.1f);
        EXPECT_TRUE(sprite.IsAnimationPlaying("long"));
    }
}

TEST_F(AnimatedSpriteTest, RepeatedNameReportsTwiceAndKeepsTheFirst)
{
    AnimatedSprite sprite = MakeSprite();
    sprite.PlayAnimation("walk", true, true, 0.1f);
    ReportRecorder reports;
    // One frame long on purpose: had it replaced the three-frame "walk", the updates below would
    // show 0 instead of 1 and 2.
    sprite.AddSequence("walk", SequenceOf(1));
    const std::vector<std::string> expected = {
        "mvExternalError: A sequence with name \"walk\" already exists in this AnimatedSprite.",
        "mvExternalError: Expected not to find an AnimationSequence with name \"walk\" already existing."};
    EXPECT_EQ(expected, reports.Messages());
    EXPECT_EQ((std::vector<int>{1, 2}), Play(sprite, 2, 0.15f));
}

TEST_F(AnimatedSpriteTest, CopyPlaysOnIndependently)
{
    AnimatedSprite source = MakeSprite();
    source.PlayAnimation("walk", true, true, 0.1f);
    Play(source, 1, 0.15f);
    AnimatedSprite copy(source);
    // Starts without any sequence and on another frame, so the assignment has to bring over the
    // sequences, the current frame and the playing state.
    AnimatedSprite assigned(SpriteFrame::CreateWith(mTexture));
    assigned = source;
    copy.StopAnimation();
    EXPECT_TRUE(source.IsAnimationPlaying("walk"));
    EXPECT_EQ("walk", copy.GetCurrentAnimationName());
    EXPECT_EQ(2, Play(source, 1, 0.15f).back());
    // The copy was stopped, so it stays on frame 1 while the source has gone on to 2.
    EXPECT_EQ(1, Play(copy, 1, 0.15f).back());
    // The assigned copy carries on from frame 1 with its own time left.
    EXPECT_EQ(2, Play(assigned, 1, 0.15f).back());
}

TEST_F(AnimatedSpriteTest, FailedPlaysAndAdds)
{
    struct FailureCase
    {
        const char* what;
        std::function<void(AnimatedSprite&)> action;
        std::vector<std::string> reports;
        // The frame the sprite was made with (index 24) is still shown.
        bool keepsFrame;
    };
    const std::vector<FailureCase> cases = {
        {"unknown name",
         [](AnimatedSprite& sprite) { sprite.PlayAnimation("fly"); },
         {"mvExternalError: Expected to find an animation named fly to play."},
         true},
        {"time per frame out of range",
         [](AnimatedSprite& sprite) { sprite.PlayAnimation("walk", true, true, 0.0f); },
         {"mvExternalError: Expected timePerFrame to be within range: (0.0f < timePerFrame <= 1.0)"},
         false},
        {"empty name",
         [this](AnimatedSprite& sprite) { sprite.AddSequence("", SequenceOf(1)); },
         {"mvExternalError: Expected sequenceName to not be an empty string."},
         true},
        {"empty sequence keeps the frame",
         [this](AnimatedSprite& sprite)
         {
             // Adding, playing and updating an empty sequence give the index report twice between
             // them, and the sprite keeps the frame it had.
             sprite.AddSequence("none", AnimationSequence(mTexture));
             sprite.PlayAnimation("none", true, true, 0.1f);
             sprite.Update(0.2f);
         },
         {kFrameIndex, kFrameIndex},
         true},
        {"map of another texture",
         [](AnimatedSprite& sprite)
         {
             const TextureHandle other =
                 VantorraTest::MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
             sprite.AddSequence("other", SpriteMap(other, 8, 8, 0, 0, 0, 0), 0, 1);
             // The sprite refused the map, so nothing uses this texture any more and the case
             // cleans up after itself.
             theTextureManager.DestroyTexture(other);
         },
         {"mvExternalError: SpriteMap Texture is different from AnimatedSprite texture."},
         true},
    };
    for (const FailureCase& test : cases)
    {
        SCOPED_TRACE(test.what);
        AnimatedSprite sprite = MakeSprite();
        ReportRecorder reports;
        test.action(sprite);
        EXPECT_EQ(test.reports, reports.Messages());
        // A bad time per frame is the one case that expects 0: it is reported, but the sprite has
        // already moved to the first frame of "walk".
        EXPECT_EQ(test.keepsFrame ? 24 : 0, ShownFrame(sprite));
    }
}

TEST_F(AnimatedSpriteTest, SequenceFrameChecks)
{
    ReportRecorder reports;
    AnimationSequence invalid{TextureHandle()};
    invalid.AddFrame(SpriteFrame::CreateWith(mTexture));
    AnimationSequence sequence(mTexture);
    const TextureHandle other = VantorraTest::MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    sequence.AddFrame(SpriteFrame::CreateWith(other));
    theTextureManager.DestroyTexture(other);
    const SpriteFrame& missing = sequence.GetFrame(1);
    const std::vector<std::string> expected = {
        "mvExternalError: Expected parameter texture to be a valid texture.",
        "mvExternalError: Expected texture handle to be valid before a frame is added.",
        "mvExternalErro: Expected frame texture to be the same as the texture of sequence.", kFrameIndex};
    EXPECT_EQ(expected, reports.Messages());
    // Both frames were reported and still added, so a report does not mean that the sequence is
    // unchanged.
    EXPECT_EQ(1u, invalid.GetFrameCount());
    EXPECT_EQ(1u, sequence.GetFrameCount());
    // Index 1 is past the single frame. The frame returned instead carries the sequence's own
    // texture, not the foreign one of the frame added above.
    EXPECT_EQ(mTexture, missing.GetTexture());
}

TEST_F(AnimatedSpriteTest, SequencesFromMapIndices)
{
    const SpriteMap map(mTexture, 8, 8, 0, 0, 0, 0);
    // Indices run along the rows of eight cells: 9 is column 1 of row 1, at (8, 8), and 7 is the
    // last cell of row 0, at x = 56. The sequence keeps the listed order.
    const AnimationSequence listed(map, std::vector<size_t>{9, 0, 7});
    ASSERT_EQ(3u, listed.GetFrameCount());
    EXPECT_FLOAT_EQ(8.0f, listed.GetFrame(0).x);
    EXPECT_FLOAT_EQ(8.0f, listed.GetFrame(0).y);
    EXPECT_FLOAT_EQ(56.0f, listed.GetFrame(2).x);
}

} // namespace
