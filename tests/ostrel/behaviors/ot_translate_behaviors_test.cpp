/*
 * Tests the behaviors that move an entity: by velocity, for a time, to a point at a speed, and by
 * tweening between two positions. They are pushed onto the entity's stack and stepped 10 ms at a
 * time, so a velocity of 1 moves 0.01 per step. The tests compare positions on the way and at the
 * end, and check in which step the behavior pops. Positions on the way are compared with a
 * tolerance, while the targets of finished moves must be hit exactly.
 */
#include "moravel/math/mv_matrix.h"
#include "ostrel/behaviors/ot_basic_behaviors.h"
#include "ostrel/behaviors/ot_translate_behaviors.h"
#include "ostrel/behaviors/ot_tweening_behaviors.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Game::GameTimer;
using Moravel::Math::InterpolationMode;
using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Ostrel::Behaviors::DelayBehavior;
using Ostrel::Behaviors::TranslateBehavior;
using Ostrel::Behaviors::TranslateForBehavior;
using Ostrel::Behaviors::TranslateToBehavior;
using Ostrel::Behaviors::TranslateTweenBehavior;
using Ostrel::Game::Entity;
using VantorraTest::ReportRecorder;

namespace
{

// Compares component by component, because summed float steps do not give exact decimals. The text
// tells which stage of a test failed.
void ExpectNear(const Vector3& expected, const Vector3& actual, const std::string& what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

TEST(OstrelTranslateBehaviors, VelocityMovesEveryStepAndKeepsTheRotation)
{
    Entity entity("E");
    Matrix4 turned = Moravel::Math::CreateRotationMatrix({0, 1, 0}, 0.7f);
    // Element 12 holds the x translation, so the entity starts at x = 1 and the test can see that
    // movement is added to the old position.
    turned.m[12] = 1.0f;
    entity.SetTransform(turned);
    entity.PushBehavior(new TranslateBehavior(entity, {0, 2, -1}));
    for (int step = 0; step < 3; ++step)
    {
        entity.Simulate();
    }
    // Three steps make 0.03 s: 2 * 0.03 = 0.06 on y and -1 * 0.03 = -0.03 on z, while x keeps its
    // 1.
    ExpectNear({1, 0.06f, -0.03f}, entity.GetPosition(), "three steps of 10 ms");
    // These nine elements are the rotation part. They are compared exactly, so moving may change
    // the translation only and must not recompute the rotation.
    for (int element : {0, 1, 2, 4, 5, 6, 8, 9, 10})
    {
        EXPECT_EQ(turned.m[element], entity.GetTransform().m[element]) << element;
    }
    EXPECT_NE(nullptr, entity.GetTopBehavior()) << "it never ends by itself";
}

TEST(OstrelTranslateBehaviors, TranslateForMovesAtLeastOneStep)
{
    // Steps are not shortened to fit the time: 35 ms takes four full steps and moves 0.04, not
    // 0.035, and 0 ms still moves 0.01.
    const struct
    {
        unsigned milliseconds;
        int steps;
    } cases[] = {{0, 1}, {10, 1}, {30, 3}, {35, 4}};
    for (const auto& row : cases)
    {
        Entity entity("E");
        entity.PushBehavior(new TranslateForBehavior(entity, {1, 0, 0}, GameTimer(row.milliseconds)));
        int steps = 0;
        while (entity.GetTopBehavior() != nullptr && steps < 10)
        {
            entity.Simulate();
            ++steps;
        }
        EXPECT_EQ(row.steps, steps) << row.milliseconds << " ms";
        EXPECT_NEAR(0.01f * static_cast<float>(row.steps), entity.GetPosition().x, 1e-6f) << row.milliseconds;
    }
}

TEST(OstrelTranslateBehaviors, TranslateToSnapsOntoTheTargetWhenWithinOneStep)
{
    Entity entity("E");
    entity.PushBehavior(new TranslateToBehavior(entity, {0.015f, 0, 0}, 2.0f));
    entity.Simulate();
    EXPECT_EQ(Vector3(0.015f, 0, 0), entity.GetPosition()) << "step 0.02 reaches a point 0.015 away";
    EXPECT_EQ(nullptr, entity.GetTopBehavior());

    // Starts from the point just reached, 0.035 below the new target. Steps of 0.01 reach 0.01,
    // 0.02 and 0.03, and the fourth finds only 0.005 left and snaps, so the exact comparison
    // holds.
    entity.PushBehavior(new TranslateToBehavior(entity, {0.015f, 0.035f, 0}, 1.0f));
    entity.Simulate();
    ExpectNear({0.015f, 0.01f, 0}, entity.GetPosition(), "one step of 0.01 towards the target");
    for (int step = 0; step < 3; ++step)
    {
        entity.Simulate();
    }
    EXPECT_EQ(Vector3(0.015f, 0.035f, 0), entity.GetPosition());
    EXPECT_EQ(nullptr, entity.GetTopBehavior());
}

TEST(OstrelTranslateBehaviors, TooSlowASpeedIsReportedAndUsed)
{
    ReportRecorder reports;
    Entity entity("E");
    entity.PushBehavior(new TranslateToBehavior(entity, {1, 0, 0}, 0.1f));
    EXPECT_TRUE(reports.Messages().empty()) << "exactly 0.1 is accepted";
    // Lies on top of the accepted behavior, and only the top one runs: the step moves 0.05 * 0.01
    // = 0.0005. If the lower one ran too, it would add another 0.001.
    entity.PushBehavior(new TranslateToBehavior(entity, {1, 0, 0}, 0.05f));
    EXPECT_EQ((std::vector<std::string>{
                  "mvExternalError: Invalid movement speed for TranslateToBehavior. Must be > 0.1"}),
              reports.Messages());
    entity.Simulate();
    EXPECT_NEAR(0.0005f, entity.GetPosition().x, 1e-7f);
}

TEST(OstrelTweenBehaviors, ALinearTweenOfOneSecondMovesAHundredthEachStep)
{
    Entity entity("E");
    entity.SetTransform(Moravel::Math::CreateTranslationMatrix(0, 1, 0));
    entity.PushBehavior(
        new TranslateTweenBehavior(entity, {10, 1, -5}, GameTimer(1000), InterpolationMode::Linear));
    entity.Simulate();
    ExpectNear({0.1f, 1, -0.05f}, entity.GetPosition(), "first step");
    // Runs steps 2 to 99, so that the last step can be checked by itself.
    for (int step = 2; step < 100; ++step)
    {
        entity.Simulate();
    }
    ExpectNear({9.9f, 1, -4.95f}, entity.GetPosition(), "99th step");
    // Without this check a tween that ended one step early would go unnoticed, since the next step
    // would have nothing left to move.
    ASSERT_NE(nullptr, entity.GetTopBehavior());
    entity.Simulate();
    EXPECT_EQ(Vector3(10, 1, -5), entity.GetPosition()) << "the 100th step lands exactly";
    EXPECT_EQ(nullptr, entity.GetTopBehavior());
}

TEST(OstrelTweenBehaviors, TheModeShapesTheWay)
{
    Entity entity("E");
    entity.PushBehavior(
        new TranslateTweenBehavior(entity, {4, 0, 0}, GameTimer(100), InterpolationMode::InSquared));
    for (int step = 0; step < 5; ++step)
    {
        entity.Simulate();
    }
    // Progress is squared: at 50 of 100 ms it is 0.5 * 0.5 = 0.25, and a quarter of 4 is 1.
    EXPECT_NEAR(1.0f, entity.GetPosition().x, 1e-5f) << "half the time, a quarter of the way";
}

TEST(OstrelTweenBehaviors, AnUnknownModeHoldsTheStartThenJumpsToTheEnd)
{
    ReportRecorder reports;
    Entity entity("E");
    // The value 99 is forced in by the cast. Each of the first two steps reports it and leaves the
    // entity at the start, while the third step ends the 30 ms and sets the end position whatever
    // the mode.
    entity.PushBehavior(
        new TranslateTweenBehavior(entity, {4, 0, 0}, GameTimer(30), static_cast<InterpolationMode>(99)));
    entity.Simulate();
    entity.Simulate();
    EXPECT_EQ(Vector3(0, 0, 0), entity.GetPosition());
    EXPECT_EQ(2u, reports.Messages().size());
    EXPECT_EQ("mvInternalError: Unhandled case for InterpolationMode: 99\n", reports.Messages().front());
    entity.Simulate();
    EXPECT_EQ(Vector3(4, 0, 0), entity.GetPosition());
    EXPECT_EQ(nullptr, entity.GetTopBehavior());
}

TEST(OstrelTweenBehaviors, AResumedTweenGoesOnFromWhereTheEntityIs)
{
    Entity entity("E");
    entity.PushBehavior(
        new TranslateTweenBehavior(entity, {10, 0, 0}, GameTimer(100), InterpolationMode::Linear));
    for (int step = 0; step < 5; ++step)
    {
        entity.Simulate();
    }
    ExpectNear({5, 0, 0}, entity.GetPosition(), "half way");
    entity.PushBehavior(new DelayBehavior(entity, GameTimer(20)));
    // Moves the entity while the tween is covered. On resuming, the tween must take this place as
    // its new start instead of returning to the old path.
    entity.SetTransform(Moravel::Math::CreateTranslationMatrix(0, 2, 0));
    entity.Simulate();
    entity.Simulate();
    ExpectNear({0, 2, 0}, entity.GetPosition(), "paused under the delay");
    // Resumed with 50 ms of 100 left: the next step is at 60 % of the way from the new start.
    entity.Simulate();
    // The elapsed time is kept although the start is new: x is 0 + 0.6 * 10 = 6 and y is 2 - 0.6 *
    // 2 = 0.8.
    ExpectNear({6, 0.8f, 0}, entity.GetPosition(), "first step after resuming");
    for (int step = 0; step < 4; ++step)
    {
        entity.Simulate();
    }
    EXPECT_EQ(Vector3(10, 0, 0), entity.GetPosition());
    EXPECT_EQ(nullptr, entity.GetTopBehavior());
}

TEST(OstrelTweenBehaviors, TheBaseTweenOnlyCountsItsTimeDown)
{
    Entity entity("E");
    // The base class runs its 20 ms down in two steps and pops, but applies no value to the
    // entity. Moving it is left to derived tweens such as TranslateTweenBehavior.
    entity.PushBehavior(new Ostrel::Behaviors::TweeningBehavior<Vector3>(
        entity, {0, 0, 0}, {1, 1, 1}, GameTimer(20), InterpolationMode::Linear));
    entity.Simulate();
    EXPECT_NE(nullptr, entity.GetTopBehavior());
    entity.Simulate();
    EXPECT_EQ(nullptr, entity.GetTopBehavior());
    EXPECT_EQ(Vector3(0, 0, 0), entity.GetPosition());
}

} // namespace
