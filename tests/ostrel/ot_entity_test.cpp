/*
 * Pins down how an Entity gates its per-frame calls, passes them to the top of a behavior stack,
 * frees popped behaviors late and tests collisions through bounding volumes. The behavior tests
 * connect an entity and its behaviors to one shared Journal, so that hooks and deletions can be
 * compared as one ordered list. Pushing writes to that journal too, so it is usually cleared
 * between setup and the step under test. A popped behavior stays allocated until a later Simulate,
 * Update or OnCollide, or the end of the entity, deletes it.
 */
#include "moravel/math/mv_matrix.h"
#include "ostrel/ot_entity.h"
#include "support/ostrel_journal.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <list>
#include <string>

using Moravel::Math::Matrix4;
using Moravel::Math::Vector3;
using Ostrel::Game::BoundingVolume;
using Ostrel::Game::Entity;
using VantorraTest::Journal;
using VantorraTest::JournalBehavior;
using VantorraTest::JournalEntity;
using VantorraTest::ReportRecorder;

namespace
{

Matrix4 At(float x, float y, float z)
{
    return Moravel::Math::CreateTranslationMatrix(x, y, z);
}

TEST(OstrelEntity, AFreshEntity)
{
    const Entity entity("RacecarEntity");
    EXPECT_TRUE(entity.IsActive());
    EXPECT_TRUE(entity.IsVisible());
    EXPECT_FALSE(entity.IsCollidable());
    EXPECT_EQ(Matrix4::Identity(), entity.GetTransform());
    EXPECT_EQ((std::list<std::string>{"RacecarEntity"}), entity.GetEntityTypes());
    EXPECT_FALSE(entity.HasBoundingVolumes());
    EXPECT_EQ(nullptr, entity.GetTopBehavior());
    EXPECT_EQ(nullptr, entity.GetEntityManager());
}

TEST(OstrelEntity, TypeNamesMatchWholeAndCaseSensitive)
{
    Entity entity("RacecarEntity");
    EXPECT_TRUE(entity.IsEntityOfType("RacecarEntity"));
    EXPECT_FALSE(entity.IsEntityOfType("Racecar"));
    EXPECT_FALSE(entity.IsEntityOfType("racecarentity"));
    entity.AddEntityType("Target");
    // The type list keeps duplicates, and one RemoveEntityType call below takes out both copies.
    entity.AddEntityType("Target");
    EXPECT_EQ((std::list<std::string>{"RacecarEntity", "Target", "Target"}), entity.GetEntityTypes());
    entity.RemoveEntityType("Target");
    EXPECT_EQ((std::list<std::string>{"RacecarEntity"}), entity.GetEntityTypes());
}

TEST(OstrelEntity, ActivationHooksRunOnChangesOnlyAndSeeTheOldFlag)
{
    Journal journal;
    JournalEntity entity("E", journal);
    // An entity starts active, so this is a real change and the next identical call is not. The
    // hook runs before the flag is stored, which is why OnDeactivate still reads active and
    // OnActivate still reads inactive.
    entity.SetActive(false);
    entity.SetActive(false);
    entity.SetActive(true);
    entity.SetActive(true);
    EXPECT_EQ((Journal{"E.OnDeactivate(active)", "E.OnActivate(inactive)"}), journal);
}

TEST(OstrelEntity, ActiveGatesSimulateAndUpdateAndVisibleGatesRender)
{
    Journal journal;
    JournalEntity entity("E", journal);
    // The entity takes ownership of the pushed pointer and deletes it later, so a pushed behavior
    // has to come from new.
    entity.PushBehavior(new JournalBehavior(entity, "B", journal));
    journal.clear();

    entity.SetActive(false);
    entity.Simulate();
    entity.Update(0.01f);
    entity.Render();
    // The missing OnSimulate and OnUpdate entries show that the active flag stops the behavior's
    // hook as well as the entity's own. Where a call does get through, the behavior hears it
    // before the entity.
    EXPECT_EQ((Journal{"E.OnDeactivate(active)", "B.OnRender", "E.OnRender"}), journal)
        << "an inactive but visible entity still renders";

    journal.clear();
    entity.SetActive(true);
    entity.SetVisible(false);
    entity.Simulate();
    entity.Update(0.01f);
    entity.Render();
    EXPECT_EQ((Journal{"E.OnActivate(inactive)", "B.OnSimulate", "E.OnSimulate", "B.OnUpdate", "E.OnUpdate"}),
              journal)
        << "an active but invisible entity still simulates and updates";
}

TEST(OstrelEntity, OnlyTheTopBehaviorHearsAndPushPopCallTheirHooks)
{
    Journal journal;
    JournalEntity entity("E", journal);
    Entity other("Other");
    entity.PushBehavior(new JournalBehavior(entity, "A", journal));
    entity.PushBehavior(new JournalBehavior(entity, "B", journal));
    // The old top is paused before the new one gets OnAdd, so two behaviors are not running at
    // once during the handover.
    EXPECT_EQ((Journal{"A.OnAdd", "A.OnPause", "B.OnAdd"}), journal);

    journal.clear();
    entity.OnCollide(other);
    EXPECT_EQ((Journal{"B.OnCollide", "E.OnCollide(Other)"}), journal);

    journal.clear();
    entity.ClearBehaviors();
    // Clearing pops one behavior at a time from the top. A is therefore resumed when B leaves,
    // although A is removed straight after. Nothing is deleted yet.
    EXPECT_EQ((Journal{"B.OnRemove", "A.OnResume", "A.OnRemove"}), journal);
    EXPECT_EQ(nullptr, entity.GetTopBehavior());
    journal.clear();
    entity.Update(0.01f);
    EXPECT_EQ((Journal{"E.OnUpdate", "A.deleted", "B.deleted"}), journal)
        << "the most recently popped goes first";
}

TEST(OstrelEntity, ABehaviorPoppingItselfIsDeletedAfterTheEntitysOwnHook)
{
    Journal journal;
    JournalEntity entity("E", journal);
    entity.PushBehavior(new JournalBehavior(entity, "A", journal));
    JournalBehavior* top = new JournalBehavior(entity, "B", journal);
    // The behavior leaves the stack from inside its own hook. Deleting it on the spot would free
    // an object whose code is still running, so the deletion has to wait until the entity's
    // OnSimulate is done.
    top->onSimulate = [&] { entity.PopBehavior(); };
    entity.PushBehavior(top);
    journal.clear();

    entity.Simulate();
    EXPECT_EQ((Journal{"B.OnSimulate", "B.OnRemove", "A.OnResume", "E.OnSimulate", "B.deleted"}), journal);
}

TEST(OstrelEntity, PoppedDuringRenderWaitsForTheNextDriverThatDeletes)
{
    Journal journal;
    JournalEntity entity("E", journal);
    JournalBehavior* behavior = new JournalBehavior(entity, "B", journal);
    // Render runs the hooks but does not free popped behaviors, so B outlives this call and goes
    // only with the OnCollide below.
    behavior->onRender = [&] { entity.PopBehavior(); };
    entity.PushBehavior(behavior);
    journal.clear();
    entity.Render();
    EXPECT_EQ((Journal{"B.OnRender", "B.OnRemove", "E.OnRender"}), journal);
    Entity other("Other");
    entity.OnCollide(other);
    // The default OnCollide, which the entity calls first, deletes the popped behavior.
    EXPECT_EQ((Journal{"B.OnRender", "B.OnRemove", "E.OnRender", "B.deleted", "E.OnCollide(Other)"}),
              journal);
}

TEST(OstrelEntity, AnInactiveEntityKeepsItsPoppedBehaviorsUntilItRunsAgain)
{
    Journal journal;
    JournalEntity entity("E", journal);
    entity.PushBehavior(new JournalBehavior(entity, "B", journal));
    // B is now popped but not yet deleted. While the entity is inactive, Simulate and Update
    // return without reaching the deletion step, so B waits for the first Simulate after
    // reactivation.
    entity.PopBehavior();
    entity.SetActive(false);
    journal.clear();
    entity.Simulate();
    entity.Update(0.01f);
    EXPECT_TRUE(journal.empty());
    entity.SetActive(true);
    entity.Simulate();
    EXPECT_EQ((Journal{"E.OnActivate(inactive)", "E.OnSimulate", "B.deleted"}), journal);
}

TEST(OstrelEntity, PoppingAnEmptyStackIsReportedAndPopIfTopIgnoresOthers)
{
    ReportRecorder reports;
    Journal journal;
    JournalEntity entity("E", journal);
    entity.PopBehavior();
    // This behavior is never pushed, so it can live on the stack: the entity does not own it and
    // will not delete it.
    JournalBehavior outsider(entity, "X", journal);
    // On an empty stack this reports the same error as PopBehavior, which makes two messages. With
    // another behavior on top, as further down, it does nothing and reports nothing.
    entity.PopBehaviorIfTop(outsider);
    EXPECT_EQ(2u, reports.Messages().size());
    for (const std::string& message : reports.Messages())
    {
        EXPECT_EQ("mvExternalError: There is no behavior to pop off.", message);
    }

    reports.Clear();
    entity.PushBehavior(new JournalBehavior(entity, "A", journal));
    journal.clear();
    entity.PopBehaviorIfTop(outsider);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(reports.Messages().empty());
    entity.PopBehaviorIfTop(*entity.GetTopBehavior());
    EXPECT_EQ((Journal{"A.OnRemove"}), journal);
}

TEST(OstrelEntity, BehaviorsStillHeldAreDeletedWithTheEntity)
{
    Journal journal;
    {
        JournalEntity entity("E", journal);
        entity.PushBehavior(new JournalBehavior(entity, "A", journal));
        entity.PushBehavior(new JournalBehavior(entity, "B", journal));
        entity.PushBehavior(new JournalBehavior(entity, "C", journal));
        // C is popped but still waiting for deletion, while A and B are still held. The destructor
        // frees the waiting one first and then the stack from the top down. The inner scope ends
        // the entity before the journal is compared.
        entity.PopBehavior();
        journal.clear();
    }
    // No hooks any more: the entity is going. LeakSanitizer would catch a behavior left behind.
    EXPECT_EQ((Journal{"E.deleted", "C.deleted", "B.deleted", "A.deleted"}), journal);
}

TEST(OstrelEntity, VolumesMakeTheEntityCollidableAndFollowOnlyItsPosition)
{
    Entity entity("E");
    // Adding a volume switches the flag back on, so SetCollidable(false) only lasts if it comes
    // after the volumes.
    entity.SetCollidable(false);
    entity.AddBoundingBox({0, 0, 0}, 2, 2, 2);
    EXPECT_TRUE(entity.IsCollidable());
    EXPECT_TRUE(entity.HasBoundingVolumes());

    // A quarter turn about y with a translation: the box keeps its axes and sizes.
    Matrix4 placed = Moravel::Math::CreateRotationMatrix({0, 1, 0}, 1.5707964f);
    placed.m[12] = 10.0f;
    entity.SetTransform(placed);
    // The box has size 2 and now sits at x = 10, so it spans 9 to 11 in x and -1 to 1 in y and z.
    EXPECT_TRUE(entity.CheckCollisionWithPoint({10.9f, 0.9f, 0.9f}));
    EXPECT_FALSE(entity.CheckCollisionWithPoint({0, 0, 0}));
    // The sphere's center lies 0.8 beyond the face at x = 11, so a radius of 1 reaches the box and
    // 0.4 does not.
    EXPECT_TRUE(entity.CheckCollisionWithSphere({11.8f, 0, 0}, 1.0f));
    EXPECT_FALSE(entity.CheckCollisionWithSphere({11.8f, 0, 0}, 0.4f));
    EXPECT_TRUE(entity.CheckCollisionWithBox({10, 0, 1.5f}, 1, 1, 1));

    entity.ClearBoundingVolumes();
    EXPECT_TRUE(entity.IsCollidable()) << "clearing leaves the flag";
    EXPECT_FALSE(entity.CheckCollisionWithPoint({10, 0, 0})) << "a collidable entity without volumes";
    EXPECT_FALSE(entity.CheckCollisionWithSphere({10, 0, 0}, 5.0f));
}

TEST(OstrelEntity, CollisionChecksNeedCollidableEntitiesAndAnOverlappingPair)
{
    Entity a("A");
    Entity b("B");
    a.AddBoundingSphere({0, 0, 0}, 1);
    a.AddBoundingSphere({5, 0, 0}, 1);
    b.AddBoundingBox({0, 0, 0}, 1, 1, 1);
    // B now spans 5.7 to 6.7 in x. A's first sphere ends at 1 and its second at 6, so only the
    // second one overlaps.
    b.SetTransform(At(6.2f, 0, 0));
    EXPECT_TRUE(a.CheckCollisionWith(b)) << "the second volume of A reaches B";
    EXPECT_TRUE(b.CheckCollisionWith(a));

    // One entity that is not collidable is enough to rule out a hit, whichever of the two is
    // asked, and even for a point at the center of its own volume.
    b.SetCollidable(false);
    EXPECT_FALSE(a.CheckCollisionWith(b));
    EXPECT_FALSE(b.CheckCollisionWith(a));
    EXPECT_FALSE(b.CheckCollisionWithPoint({6.2f, 0, 0}));
    BoundingVolume everything(100.0f);
    EXPECT_FALSE(b.CheckCollisionWithVolume(everything));
    EXPECT_TRUE(a.CheckCollisionWithVolume(everything));

    b.SetCollidable(true);
    // B now starts at x = 7.1, beyond the end of A's second sphere at 6.
    b.SetTransform(At(7.6f, 0, 0));
    EXPECT_FALSE(a.CheckCollisionWith(b));
}

TEST(OstrelEntity, SetTransformCopiesTheMatrix)
{
    Entity entity("E");
    Matrix4 transform = Moravel::Math::CreateRotationMatrix({1, 0, 0}, 0.5f);
    // Elements 12 to 14 hold the translation, and GetPosition takes the position from there.
    transform.m[12] = 1;
    transform.m[13] = 2;
    transform.m[14] = 3;
    entity.SetTransform(transform);
    EXPECT_EQ(transform, entity.GetTransform());
    EXPECT_EQ(Vector3(1, 2, 3), entity.GetPosition());
}

} // namespace
