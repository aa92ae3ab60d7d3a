/*
 * Builds cutscenes in code and checks how the play timer, the key frames and the graphics move
 * together at 10 ms a step. A prop ties a name to a graphic and its key frames. A step of a
 * playing cutscene advances the timer and blends the graphics between the key frames around that
 * time; once the last prop is done, playback ends or, when looping, rewinds. Stop rewinds and Play
 * only lets time run, so a finished cutscene needs both to start again. Misuse is reported and
 * leaves the props as they were.
 */
#include "moravel/express/behaviors/mvx_movement_behaviors.h"
#include "moravel/express/entities/mvx_cutscene_entity.h"
#include "moravel/game/mv_entity_manager.h"
#include "moravel/graphics/mv_basic_shapes.h"
#include "moravel/graphics/mv_sprite.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Game::EntityManager;
using Moravel::Game::GameTimer;
using Moravel::Graphics::BoxShape;
using Moravel::Graphics::Color;
using Moravel::Graphics::Sprite;
using Moravel::Graphics::SpriteFrame;
using Moravel::Graphics::TextureHandle;
using Moravel::Math::InterpolationMode;
using Moravel::Math::Vector2;
using MoravelExpress::Entities::Unstable::CutsceneEntity;
using VantorraTest::ReportRecorder;
using KeyFrame = CutsceneEntity::KeyFrame;

namespace
{

class Scene : public EntityManager
{
public:
    ~Scene() override { RemoveAllEntities(); }
};

// The time is a delay: AddKeyFrame places the frame that long after the prop's last one, so a
// delay of 0 puts two frames at the same time.
KeyFrame Frame(unsigned delay, Vector2 position)
{
    KeyFrame frame;
    frame.time = GameTimer(delay);
    frame.position = position;
    return frame;
}

class CutsceneTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTimer::SetMillisecondsPerStep(10); }

    // A box prop with its initial key frame at (0, 0) and the given key frames after it.
    BoxShape& AddBox(const std::string& name, const std::vector<KeyFrame>& frames)
    {
        auto* box = new BoxShape(Color(), Vector2{0.0f, 0.0f}, 10.0f, 10.0f);
        // The pointer form hands the box over to the cutscene, so the reference returned below
        // must not be deleted by the test. The true asks for an initial key frame taken from the
        // box as it is now.
        mCutscene.AddSceneProp(name, box, true);
        for (const KeyFrame& frame : frames)
        {
            mCutscene.AddKeyFrame(name, frame, false);
        }
        return *box;
    }

    void Steps(int count)
    {
        for (int step = 0; step < count; ++step)
        {
            mCutscene.Simulate();
        }
    }

    CutsceneEntity mCutscene;
};

TEST_F(CutsceneTest, ANewCutscenePlaysInItsSceneAndEndsOnTheStepOfItsLastKeyFrame)
{
    BoxShape& box = AddBox("box", {Frame(1000, {100.0f, 40.0f})});
    EXPECT_EQ("CutsceneEntity", mCutscene.GetEntityType());
    Scene scene;
    scene.AddUnownedEntity(&mCutscene);
    // Play was not called, as a new cutscene already plays. 50 steps are 500 of 1000 ms, which
    // puts the box halfway, at (50, 20).
    for (int step = 0; step < 50; ++step)
    {
        scene.Simulate();
    }
    EXPECT_EQ(500u, mCutscene.GetPlayTimer().GetMilliseconds());
    EXPECT_EQ((Vector2{50.0f, 20.0f}), box.GetPosition());
    // Runs up to step 99. The one after it reaches 1000 ms, shows the last key frame and ends
    // playback, all in the same step.
    for (int step = 51; step < 100; ++step)
    {
        scene.Simulate();
    }
    EXPECT_TRUE(mCutscene.IsPlaying());
    scene.Simulate();
    EXPECT_EQ((Vector2{100.0f, 40.0f}), box.GetPosition());
    EXPECT_FALSE(mCutscene.IsPlaying());
}

TEST_F(CutsceneTest, LoopingRewindsOnTheStepThatFindsTheEnd)
{
    BoxShape& box = AddBox("box", {Frame(1000, {100.0f, 0.0f})});
    mCutscene.Play(true);
    EXPECT_TRUE(mCutscene.IsLooping());
    // Step 100 still shows the last key frame at x = 100, although the timer and the prop's index
    // are already rewound when it returns.
    Steps(100);
    EXPECT_EQ((Vector2{100.0f, 0.0f}), box.GetPosition());
    EXPECT_EQ(0u, mCutscene.GetPlayTimer().GetMilliseconds());
    EXPECT_EQ(0u, mCutscene.GetSceneProps().at("box").currentIndex);
    EXPECT_TRUE(mCutscene.IsPlaying());
    // The rewind did not move the box; this step does, to its place at 10 ms, x = 1.
    Steps(1);
    EXPECT_FLOAT_EQ(1.0f, box.GetPosition().x);
}

TEST_F(CutsceneTest, TheLaterPropKeepsTheCutscenePlaying)
{
    BoxShape& quick = AddBox("quick", {Frame(1000, {100.0f, 0.0f})});
    BoxShape& slow = AddBox("slow", {Frame(3000, {0.0f, 300.0f})});
    // At 1500 ms the quick prop has been done for 500 ms and holds its last position, while the
    // slow one is halfway through its 3000 ms.
    Steps(150);
    EXPECT_EQ((Vector2{100.0f, 0.0f}), quick.GetPosition());
    EXPECT_EQ((Vector2{0.0f, 150.0f}), slow.GetPosition());
    Steps(149);
    EXPECT_TRUE(mCutscene.IsPlaying());
    Steps(1);
    EXPECT_FALSE(mCutscene.IsPlaying());
    EXPECT_EQ((Vector2{0.0f, 300.0f}), slow.GetPosition());
}

TEST_F(CutsceneTest, ASingleKeyFrameIsAppliedEveryStepAndAnEmptyCutsceneEndsAtOnce)
{
    BoxShape& box = AddBox("still", {});
    // Moved away from its key frame at (0, 0), so only a step that applies the frame can bring it
    // back.
    box.SetPosition(9.0f, 9.0f);
    mCutscene.Play(true);
    Steps(1);
    EXPECT_EQ((Vector2{0.0f, 0.0f}), box.GetPosition());
    // With no key frame after 0 ms the end is found on the first step, so looping rewinds the
    // timer each time; without looping the same step ends playback.
    EXPECT_EQ(0u, mCutscene.GetPlayTimer().GetMilliseconds());
    mCutscene.Play(false);
    Steps(1);
    EXPECT_FALSE(mCutscene.IsPlaying());

    CutsceneEntity empty;
    // With no props there is nothing to wait for, so the first step ends it.
    empty.Simulate();
    EXPECT_FALSE(empty.IsPlaying());
}

TEST_F(CutsceneTest, AnEmptyPairMakesTheGraphicJump)
{
    // The second frame follows after 0 ms, so both sit at 1000 ms and there is no time to blend
    // between them. Step 99 is still on the way to 100, at x = 99, and step 100 goes straight to
    // 500.
    BoxShape& box = AddBox("box", {Frame(1000, {100.0f, 0.0f}), Frame(0, {500.0f, 0.0f})});
    Steps(99);
    EXPECT_FLOAT_EQ(99.0f, box.GetPosition().x);
    Steps(1);
    EXPECT_EQ((Vector2{500.0f, 0.0f}), box.GetPosition());
    EXPECT_FALSE(mCutscene.IsPlaying());
}

TEST_F(CutsceneTest, PositionFollowsItsModeWhileRotationAndColourBlendEvenly)
{
    BoxShape& box = AddBox("box", {});
    KeyFrame to = Frame(1000, {200.0f, 100.0f});
    to.rotation = 2.0f;
    to.scale = Vector2{3.0f, 5.0f};
    to.color = Color(0.0f, 1.0f, 0.0f, 0.0f);
    // The modes are set on the frame being approached, and they shape the way to it. Rotation and
    // colour have no mode here and blend evenly.
    to.positionMode = InterpolationMode::OutBounce;
    to.scaleMode = InterpolationMode::InSquared;
    mCutscene.AddKeyFrame("box", to, false);
    Steps(50);
    // OutBounce(0.5) = 0.234375 and InSquared(0.5) = 0.25.
    EXPECT_NEAR(200.0f * 0.234375f, box.GetPosition().x, 1e-4f);
    EXPECT_NEAR(100.0f * 0.234375f, box.GetPosition().y, 1e-4f);
    // From scale (1, 1) to (3, 5) a quarter of the way gives 1 + 2 x 0.25 = 1.5 and 1 + 4 x 0.25 =
    // 2.
    EXPECT_NEAR(1.5f, box.GetScale().x, 1e-6f);
    EXPECT_NEAR(2.0f, box.GetScale().y, 1e-6f);
    // Key frames hold radians while the graphic gives degrees: half of 2 rad is 1 rad, about 57.3
    // degrees.
    EXPECT_NEAR(1.0f * 180.0f / 3.1415927f, box.GetRotation(), 1e-4f);
    // Color takes alpha first, so the target is a fully transparent red. Halfway there from opaque
    // white, alpha and green are at 0.5 and red stays 1.
    EXPECT_NEAR(0.5f, box.GetColor().GetAlpha(), 1e-6f);
    EXPECT_NEAR(1.0f, box.GetColor().GetRed(), 1e-6f);
    EXPECT_NEAR(0.5f, box.GetColor().GetGreen(), 1e-6f);
}

TEST_F(CutsceneTest, SpritesAreFlippedWhereOtherGraphicsGetANegativeScale)
{
    auto* sprite = new Sprite(SpriteFrame::CreateWith(TextureHandle()));
    mCutscene.AddSceneProp("sprite", sprite, true);
    // Copies the sprite's present state into a key frame, so that only the scale changed below
    // differs from the initial frame.
    KeyFrame mirrored = CutsceneEntity::KeyFrameFromGraphic(*sprite, GameTimer(100));
    mirrored.scale = Vector2{-1.0f, 2.0f};
    mCutscene.AddKeyFrame("sprite", mirrored, false);
    BoxShape& box = AddBox("box", {});
    KeyFrame boxFrame = CutsceneEntity::KeyFrameFromGraphic(box, GameTimer(100));
    boxFrame.scale = Vector2{-1.0f, 1.0f};
    mCutscene.AddKeyFrame("box", boxFrame, false);

    // Created after the building, so it holds only what the steps report.
    ReportRecorder reports;
    Steps(10);
    // For the sprite a scale of -1 becomes 1 plus a horizontal flip, while the box is given the -1
    // itself. Over ten steps the box loses 0.2 a step, so it is at 0 on step 5 and at -0.2 on step
    // 6.
    EXPECT_EQ((Vector2{1.0f, 2.0f}), sprite->GetScale());
    EXPECT_TRUE(sprite->IsFlippedHorizontally());
    EXPECT_FALSE(sprite->IsFlippedVertically());
    EXPECT_EQ((Vector2{-1.0f, 1.0f}), box.GetScale());
    // The box reached x < 0 on step 6 already (from 1 through -1): one report each step since then.
    EXPECT_EQ(std::vector<std::string>(
                  5, "mvExternalError: Cannot set negative scales, perhaps use SetFlipped on the "
                     "Sprite?"),
              reports.Messages());
}

TEST_F(CutsceneTest, StopRewindsWithoutMovingAndPauseKeepsTheTime)
{
    BoxShape& box = AddBox("box", {Frame(1000, {1000.0f, 0.0f})});
    Steps(40);
    mCutscene.Pause();
    // Steps taken while paused do not count: the timer stays at 400 ms, and the first step after
    // Play goes on to 410.
    Steps(5);
    EXPECT_EQ(400u, mCutscene.GetPlayTimer().GetMilliseconds());
    mCutscene.Play(false);
    Steps(1);
    EXPECT_FLOAT_EQ(410.0f, box.GetPosition().x);

    mCutscene.Stop();
    EXPECT_FALSE(mCutscene.IsPlaying());
    EXPECT_EQ(0u, mCutscene.GetPlayTimer().GetMilliseconds());
    // Stop resets the timer only; the box stays where it was until a playing step applies the key
    // frames again.
    EXPECT_FLOAT_EQ(410.0f, box.GetPosition().x);
    // Behaviors still run while it stands.
    mCutscene.PushBehavior(
        new MoravelExpress::Behaviors::TranslateBehavior(mCutscene, Vector2{100.0f, 0.0f}));
    Steps(2);
    // Two steps at 100 px a second move the entity by 2 px. The box keeps its own position,
    // because that is relative to the entity.
    EXPECT_FLOAT_EQ(2.0f, mCutscene.GetPosition().x);
    EXPECT_FLOAT_EQ(410.0f, box.GetPosition().x);
    mCutscene.PopBehavior();

    mCutscene.Play(false);
    Steps(1);
    // Play goes on from the rewound timer, so the first step is at 10 ms and x falls from 410 to
    // 10.
    EXPECT_FLOAT_EQ(10.0f, box.GetPosition().x);
}

TEST_F(CutsceneTest, PlayAfterTheEndNeedsStopToStartAgain)
{
    AddBox("box", {Frame(100, {10.0f, 0.0f})});
    Steps(10);
    EXPECT_FALSE(mCutscene.IsPlaying());
    // Sets it playing again with the timer still at the end, so the very next step finds the end
    // and stops it.
    mCutscene.Play(false);
    Steps(1);
    EXPECT_FALSE(mCutscene.IsPlaying());
    mCutscene.Stop();
    mCutscene.Play(false);
    // Nine of the ten steps it needs: still playing here shows that Stop took the timer back to 0.
    Steps(9);
    EXPECT_TRUE(mCutscene.IsPlaying());
}

TEST_F(CutsceneTest, BuildingInCodeReportsMisuseAndChangesNothing)
{
    ReportRecorder reports;
    BoxShape outside(Color(), Vector2{3.0f, 4.0f}, 5.0f, 5.0f);
    // The reference form only borrows the graphic, which is a local the cutscene must not delete.
    // The false leaves the prop without an initial key frame, so asking for its last one gives
    // false but no report.
    mCutscene.AddSceneProp("outside", outside, false);
    KeyFrame last;
    EXPECT_FALSE(mCutscene.GetLastKeyFrame("outside", last));
    EXPECT_TRUE(reports.Messages().empty());

    // An unknown name is reported both here and by GetLastKeyFrame, which is why the message is
    // expected twice.
    mCutscene.AddKeyFrame("missing", Frame(10, {}), false);
    EXPECT_FALSE(mCutscene.GetLastKeyFrame("missing", last));
    mCutscene.AddSceneProp("nothing", nullptr, true);
    auto* again = new BoxShape(Color(), Vector2{0.0f, 0.0f}, 1.0f, 1.0f);
    // The name is taken, so the cutscene refuses the box and does not become its owner; the test
    // has to delete it below.
    mCutscene.AddSceneProp("outside", again, true);
    mCutscene.AddSceneProp("outside", outside, true);
    EXPECT_EQ((std::vector<std::string>{
                  "A scene prop with the name \"missing\" does not exist in the scene.",
                  "A scene prop with the name \"missing\" does not exist in the scene.",
                  "Expected parameter graphic to be a valid, non-nullptr, graphic.",
                  "A scene prop has already been added with the name, \"outside\". Cutscene Script: \"\".",
                  "A scene prop has already been added with the name, \"outside\". Cutscene Script: \"\".",
              }),
              reports.Messages());
    // The refused graphic stays the caller's; the borrowed one was added once.
    delete again;
    EXPECT_EQ(1u, mCutscene.GetGraphics().size());
    EXPECT_EQ(1u, mCutscene.GetSceneProps().size());

    // Relative key frames are reported and taken as absolute delays after the last one.
    reports.Clear();
    // There is no earlier key frame, so the 200 ms count from 0. The next frame comes 50 ms after
    // it, at 250.
    mCutscene.AddKeyFrame("outside", outside, GameTimer(200), false);
    mCutscene.AddKeyFrame("outside", Frame(50, {9.0f, 9.0f}), true);
    EXPECT_EQ(std::vector<std::string>{"This is not yet supported, only concrete/set/global is used."},
              reports.Messages());
    ASSERT_TRUE(mCutscene.GetLastKeyFrame("outside", last));
    EXPECT_EQ(250u, last.time.GetMilliseconds());
    EXPECT_EQ((Vector2{9.0f, 9.0f}), last.position);
    const std::vector<KeyFrame>& frames = mCutscene.GetSceneProps().at("outside").keyFrames;
    // The two frames come from the two AddKeyFrame calls: the refused AddSceneProp above, although
    // called with true, added none.
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ((Vector2{3.0f, 4.0f}), frames[0].position);
}

} // namespace
