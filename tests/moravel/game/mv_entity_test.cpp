/*
 * Exercises the behavior stack, type names and bounding volumes of a single Entity without a
 * manager. JournalBehavior records each hook and its own deletion, so the tests can check both the
 * order of calls and the moment a popped behavior is freed. Popping takes a behavior off the stack
 * at once, but deletion waits for a later point: the end of an active Simulate, or the entity's
 * destructor. The journal must therefore outlive the entity, and the tests declare it first or put
 * the entity in an inner scope.
 */
#include "moravel/game/mv_entity.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using Moravel::Game::Entity;
using Moravel::Game::EntityBehaviorInterface;
using Moravel::Math::Vector2;
using VantorraTest::FirstReportOf;
using VantorraTest::ReportRecorder;

namespace
{

using Calls = std::vector<std::string>;

// Writes every hook call as "<name>.<hook>" into a shared journal, and the deletion too.
class JournalBehavior : public EntityBehaviorInterface
{
public:
    // The entity takes ownership of a behavior that is pushed onto it. The journal is kept by
    // reference, since the destructor still writes to it.
    JournalBehavior(Entity& entity, const std::string& name, Calls& journal)
        : EntityBehaviorInterface(entity), mName(name), mJournal(journal)
    {
    }
    ~JournalBehavior() override { mJournal.push_back(mName + ".deleted"); }

    void OnAdd() override { Note("OnAdd"); }
    void OnRemove() override { Note("OnRemove"); }
    void OnPause() override { Note("OnPause"); }
    void OnResume() override { Note("OnResume"); }
    void OnSimulate() override { Note("OnSimulate"); }
    void OnUpdate(float) override { Note("OnUpdate"); }
    void OnRender() override { Note("OnRender"); }
    void OnCollide(Entity&) override { Note("OnCollide"); }

protected:
    void Note(const std::string& hook) { mJournal.push_back(mName + "." + hook); }

    std::string mName;
    Calls& mJournal;
};

TEST(EntityBehaviorStack, OnlyTheTopRunsAndAPoppedBehaviorWaitsForTheNextSimulate)
{
    Calls journal;
    Entity entity("car");
    entity.PushBehavior(new JournalBehavior(entity, "A", journal));
    entity.PushBehavior(new JournalBehavior(entity, "B", journal));
    // The running behavior is paused before the new one is told that it was added, so the two are
    // never both active.
    EXPECT_EQ((Calls{"A.OnAdd", "A.OnPause", "B.OnAdd"}), journal);

    journal.clear();
    Entity other("other");
    entity.Simulate();
    entity.Update(0.01f);
    // Calling these hooks on the entity itself passes them on to the top behavior; the paused A
    // hears nothing.
    entity.OnRender();
    entity.OnCollide(other);
    EXPECT_EQ((Calls{"B.OnSimulate", "B.OnUpdate", "B.OnRender", "B.OnCollide"}), journal);

    journal.clear();
    entity.PopBehavior();
    EXPECT_EQ((Calls{"B.OnRemove", "A.OnResume"}), journal);
    entity.Update(0.01f);
    EXPECT_EQ((Calls{"B.OnRemove", "A.OnResume", "A.OnUpdate"}), journal) << "B must not be deleted before a simulate";

    journal.clear();
    entity.Simulate();
    // B is freed after A has simulated, so the clean-up comes at the end of the pass and not at
    // its start.
    EXPECT_EQ((Calls{"A.OnSimulate", "B.deleted"}), journal);
    ASSERT_NE(nullptr, entity.GetActiveBehavior());
}

TEST(EntityBehaviorStack, ClearPopsFromTheTopAndTheDestructorDeletesMostRecentlyPoppedFirst)
{
    Calls journal;
    {
        Entity entity("car");
        for (const char* name : {"A", "B", "C"})
        {
            entity.PushBehavior(new JournalBehavior(entity, name, journal));
        }
        journal.clear();
        entity.ClearBehaviors();
        // The behaviors are popped one at a time, and each pop resumes the one below. B and A are
        // therefore resumed just before they are removed themselves.
        EXPECT_EQ((Calls{"C.OnRemove", "B.OnResume", "B.OnRemove", "A.OnResume", "A.OnRemove"}), journal);
        EXPECT_EQ(nullptr, entity.GetActiveBehavior());
        journal.clear();
    }
    EXPECT_EQ((Calls{"A.deleted", "B.deleted", "C.deleted"}), journal);
}

TEST(EntityBehaviorStack, DestructorPopsWhatIsStillOnTheStack)
{
    Calls journal;
    {
        Entity entity("car");
        entity.PushBehavior(new JournalBehavior(entity, "A", journal));
        entity.PushBehavior(new JournalBehavior(entity, "B", journal));
        journal.clear();
    }
    // The destructor pops first and deletes afterwards. B is popped before A, so A is the most
    // recent and is deleted first.
    EXPECT_EQ((Calls{"B.OnRemove", "A.OnResume", "A.OnRemove", "A.deleted", "B.deleted"}), journal);
}

// Pops itself from inside one of its hooks and then keeps using its own members, which
// AddressSanitizer reports if the pop freed it.
class SelfPoppingBehavior : public JournalBehavior
{
public:
    SelfPoppingBehavior(Entity& entity, Calls& journal, const std::string& hook)
        : JournalBehavior(entity, "self", journal), mHook(hook)
    {
    }

    void OnSimulate() override { PopIf("OnSimulate"); }
    void OnUpdate(float) override { PopIf("OnUpdate"); }
    void OnCollide(Entity&) override { PopIf("OnCollide"); }

private:
    // Acts in the chosen hook alone. The overrides do not call the base versions, so the journal
    // has no plain "self.OnSimulate" line, just the one written after the pop.
    void PopIf(const std::string& hook)
    {
        if (hook == mHook)
        {
            mEntity.PopBehaviorIfTop(*this);
            // Reads the name and the journal reference of this object after it has left the stack,
            // which is valid only while the entity delays the deletion.
            Note(hook + " after pop");
        }
    }

    std::string mHook;
};

TEST(EntityBehaviorStack, ABehaviorThatPopsItselfIsDeletedOnlyAfterItsCallReturned)
{
    struct Row
    {
        const char* hook;
        Calls expected;
    };
    const Row rows[] = {
        {"OnSimulate", {"self.OnRemove", "self.OnSimulate after pop", "self.deleted"}},
        {"OnUpdate", {"self.OnRemove", "self.OnUpdate after pop", "self.deleted"}},
        {"OnCollide", {"self.OnRemove", "self.OnCollide after pop", "self.deleted"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.hook);
        Calls journal;
        Entity entity("car");
        Entity other("other");
        entity.PushBehavior(new SelfPoppingBehavior(entity, journal, row.hook));
        journal.clear();
        // Copied into a string so that the comparisons below compare text and not pointers.
        const std::string hook = row.hook;
        if (hook == "OnUpdate")
        {
            entity.Update(0.01f);
        }
        else if (hook == "OnCollide")
        {
            entity.OnCollide(other);
        }
        // For the OnSimulate row this call triggers the pop and also deletes the behavior once its
        // hook has returned. For the other two rows the pop has already happened, and the call
        // does the deletion alone.
        entity.Simulate();
        EXPECT_EQ(row.expected, journal);
        EXPECT_EQ(nullptr, entity.GetActiveBehavior());
    }
}

// Pops itself and then simulates its entity again from inside its own OnSimulate: the nested
// simulate must not delete the behavior whose call is still running.
class NestedSimulateBehavior : public JournalBehavior
{
public:
    NestedSimulateBehavior(Entity& entity, Calls& journal) : JournalBehavior(entity, "nested", journal) {}

    void OnSimulate() override
    {
        // The pop resumes the behavior below, so the nested Simulate runs that one. This object is
        // now waiting for deletion while its own call is still on the stack, and the Note
        // afterwards needs it alive.
        mEntity.PopBehavior();
        mEntity.Simulate();
        Note("OnSimulate after nested simulate");
    }
};

TEST(EntityBehaviorStack, NestedSimulateLeavesTheRunningPoppedBehaviorForTheOuterPass)
{
    Calls journal;
    Entity entity("car");
    entity.PushBehavior(new JournalBehavior(entity, "below", journal));
    entity.PushBehavior(new NestedSimulateBehavior(entity, journal));
    journal.clear();
    entity.Simulate();
    // The deletion comes last, after the line written by the outer call. If the nested pass had
    // freed the waiting behavior, "nested.deleted" would stand before that line.
    EXPECT_EQ((Calls{"nested.OnRemove", "below.OnResume", "below.OnSimulate", "nested.OnSimulate after nested simulate",
                     "nested.deleted"}),
              journal);
}

TEST(EntityBehaviorStack, InactiveEntityNeitherSimulatesNorDeletesPoppedBehaviors)
{
    Calls journal;
    Entity entity("car");
    entity.PushBehavior(new JournalBehavior(entity, "A", journal));
    entity.PushBehavior(new JournalBehavior(entity, "B", journal));
    // B is now off the stack and waits for deletion. The inactive Simulate below leaves it
    // waiting, and the first one after reactivation frees it.
    entity.PopBehavior();
    entity.SetActive(false);
    journal.clear();
    entity.Simulate();
    EXPECT_TRUE(journal.empty());
    entity.SetActive(true);
    entity.Simulate();
    EXPECT_EQ((Calls{"A.OnSimulate", "B.deleted"}), journal);
}

TEST(EntityBehaviorStack, PoppingAnEmptyStackIsReportedAndChangesNothing)
{
    Calls journal;
    Entity entity("car");
    EXPECT_EQ("mvExternalError: There is no behavior to pop off.", FirstReportOf([&] { entity.PopBehavior(); }));

    // Never pushed, so the entity does not own it and it can live on the stack.
    JournalBehavior stranger(entity, "stranger", journal);
    EXPECT_EQ("mvExternalError: There is no behavior to pop off.",
              FirstReportOf([&] { entity.PopBehaviorIfTop(stranger); }));

    entity.PushBehavior(new JournalBehavior(entity, "A", journal));
    journal.clear();
    ReportRecorder reports;
    // With A on top the call for another behavior is silently ignored, whereas on an empty stack
    // the same call was reported above.
    entity.PopBehaviorIfTop(stranger);
    EXPECT_TRUE(reports.Messages().empty());
    EXPECT_TRUE(journal.empty()) << "a behavior that is not on top is never popped";
    ASSERT_NE(nullptr, entity.GetActiveBehavior());
    EXPECT_NE(&stranger, entity.GetActiveBehavior());
}

TEST(EntityTypes, NamesAreMatchedExactlyAndRemovedWithEveryCopy)
{
    Entity entity("car");
    EXPECT_EQ("car", entity.GetEntityType());
    EXPECT_TRUE(entity.IsEntityOfType("car"));
    // Neither a prefix nor a name with a trailing space counts as a match.
    EXPECT_FALSE(entity.IsEntityOfType("ca"));
    EXPECT_FALSE(entity.IsEntityOfType("car "));

    entity.AddEntityType("explosive");
    entity.AddEntityType("explosive");
    EXPECT_EQ((std::list<std::string>{"car", "explosive", "explosive"}), entity.GetEntityTypes());
    // One call removes both copies, although they were added one by one.
    entity.RemoveEntityType("explosive");
    EXPECT_EQ((std::list<std::string>{"car"}), entity.GetEntityTypes());
    entity.RemoveEntityType("car");
    EXPECT_EQ("", entity.GetEntityType());

    const Entity nameless("");
    EXPECT_EQ((std::list<std::string>{""}), nameless.GetEntityTypes());
    EXPECT_TRUE(nameless.IsEntityOfType(""));
}

TEST(EntityVolumes, CollidableFollowsTheVolumes)
{
    Entity first("a");
    Entity second("b");
    EXPECT_FALSE(first.IsCollidable());
    first.SetCollidable(true);
    second.SetCollidable(true);
    EXPECT_FALSE(first.CheckCollisionWith(second)) << "collidable without volumes collides with nothing";

    first.AddBoundingCircle(10.0f, Vector2{0.0f, 0.0f});
    second.AddBoundingBox(10.0f, 10.0f, Vector2{0.0f, 0.0f});
    // The circle reaches x = 10 and the box, 10 wide and centred on 12, begins at 7, so they
    // overlap. At 40 the box begins at 35 and they are apart.
    second.SetPosition(12.0f, 0.0f);
    EXPECT_TRUE(first.CheckCollisionWith(second));
    EXPECT_TRUE(second.CheckCollisionWith(first));

    // One cleared flag is enough to prevent the collision, whichever of the two entities is asked.
    second.SetCollidable(false);
    EXPECT_FALSE(first.CheckCollisionWith(second));
    EXPECT_FALSE(second.CheckCollisionWith(first));

    second.SetCollidable(true);
    second.SetPosition(40.0f, 0.0f);
    EXPECT_FALSE(first.CheckCollisionWith(second));

    // Dropping the volumes also makes the entity non-collidable, so the flag does not outlast
    // them.
    first.ClearBoundingVolumes();
    EXPECT_FALSE(first.IsCollidable());
    EXPECT_FALSE(first.HasBoundingVolumes());
}

TEST(EntityVolumes, PointCircleAndBoxQueries)
{
    Entity entity("a");
    entity.SetPosition(100.0f, 100.0f);

    // Without volumes a circle or box query asks whether it contains the entity's position.
    EXPECT_TRUE(entity.CheckCollisionWithCircle(Vector2{100.0f, 100.0f}, 5.0f));
    // The distance of 5 equals the radius, and a position exactly on the edge counts as outside.
    EXPECT_FALSE(entity.CheckCollisionWithCircle(Vector2{105.0f, 100.0f}, 5.0f));
    EXPECT_TRUE(entity.CheckCollisionWithBox(Vector2{98.0f, 98.0f}, 6.0f, 6.0f));
    EXPECT_FALSE(entity.CheckCollisionWithBox(Vector2{90.0f, 90.0f}, 6.0f, 6.0f));
    // The point query has no such fallback: without volumes it fails even at the entity's exact
    // position.
    EXPECT_FALSE(entity.CheckCollisionWithPoint(Vector2{100.0f, 100.0f}));

    // With the offset the circle is centred on x = 105 and reaches 115. Below, a point at 114 is
    // inside and one at 115, on the edge, is not.
    entity.AddBoundingCircle(10.0f, Vector2{5.0f, 0.0f});
    entity.SetCollidable(false);
    // The collidable flag plays no part in the point, circle and box queries.
    EXPECT_TRUE(entity.CheckCollisionWithPoint(Vector2{114.0f, 100.0f}));
    EXPECT_FALSE(entity.CheckCollisionWithPoint(Vector2{115.0f, 100.0f}));
    // The centres are 15 apart and the radii add up to 16, so the circles overlap by 1.
    EXPECT_TRUE(entity.CheckCollisionWithCircle(Vector2{120.0f, 100.0f}, 6.0f));
    EXPECT_FALSE(entity.CheckCollisionWithCircle(Vector2{100.0f, 100.0f} + Vector2{0.0f, 30.0f}, 5.0f));
    // The box is centred on its point, so it covers 114 to 118 and meets the circle that ends at
    // 115. Centred on 130 it begins at 128 and misses.
    EXPECT_TRUE(entity.CheckCollisionWithBox(Vector2{116.0f, 100.0f}, 4.0f, 4.0f));
    EXPECT_FALSE(entity.CheckCollisionWithBox(Vector2{130.0f, 100.0f}, 4.0f, 4.0f));
}

TEST(EntityVolumes, NonPositiveSizesAreReported)
{
    Entity entity("a");
    ReportRecorder reports;
    entity.AddBoundingCircle(0.0f, Vector2{0.0f, 0.0f});
    // Only the width is reported, as the height of 2 is valid.
    entity.AddBoundingBox(-1.0f, 2.0f, Vector2{0.0f, 0.0f});
    EXPECT_EQ((Calls{"mvExternalError: Expected parameter radius(0.000) to be greater than 0.0",
                     "mvExternalError: Expected parameter width(-1.000) to be greater than 0.0"}),
              reports.Messages());
    // The volumes are used as given.
    EXPECT_TRUE(entity.IsCollidable());
}

} // namespace
