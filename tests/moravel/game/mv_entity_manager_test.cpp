/*
 * Drives an EntityManager through Simulate and Update passes and compares the order of hooks,
 * collisions, removals and deletions with an expected list. JournalEntity appends a line per hook
 * to a journal shared by the entities of a test, and its optional actions change the manager or
 * the entity from inside a running pass. Destroying a TestManager can delete entities that still
 * write to the journal, so each test declares the journal before the manager. Tests clear the
 * journal before the step they examine, which drops the earlier OnAdd lines.
 */
#include "moravel/game/mv_entity_manager.h"
#include "support/report_recorder.h"

#include <functional>
#include <gtest/gtest.h>
#include <list>
#include <string>
#include <vector>

using Moravel::Game::Entity;
using Moravel::Game::EntityManager;
using Moravel::Math::Vector2;
using VantorraTest::FirstReportOf;

namespace
{

using Calls = std::vector<std::string>;

class TestManager : public EntityManager
{
public:
    // Empties the manager while it is still a complete object, so a test may end with entities
    // still added.
    ~TestManager() override { RemoveAllEntities(); }
};

// Journals its hooks by name; optional actions run inside simulate and collide.
class JournalEntity : public Entity
{
public:
    // The journal is held by reference and must outlive the entity, whose destructor writes to it.
    // The deleted flag is optional; it lets a test see the deletion without touching the freed
    // entity.
    JournalEntity(const std::string& name, Calls& journal, bool* deleted = nullptr)
        : Entity(name), mName(name), mJournal(journal), mDeleted(deleted)
    {
    }
    ~JournalEntity() override
    {
        mJournal.push_back(mName + ".deleted");
        if (nullptr != mDeleted)
        {
            *mDeleted = true;
        }
    }

    void OnSimulate() override
    {
        Entity::OnSimulate();
        mJournal.push_back(mName + ".OnSimulate");
        // The action runs after the hook has been journaled, so whatever it causes appears later
        // in the journal than the hook itself.
        if (onSimulate)
        {
            onSimulate();
        }
    }
    void OnUpdate(float deltaTime) override
    {
        Entity::OnUpdate(deltaTime);
        mJournal.push_back(mName + ".OnUpdate");
        if (onUpdate)
        {
            onUpdate();
        }
    }
    void OnCollide(Entity& other) override
    {
        Entity::OnCollide(other);
        mJournal.push_back(mName + ".OnCollide(" + other.GetEntityType() + ")");
        if (onCollide)
        {
            onCollide();
        }
    }
    void OnAdd() override { mJournal.push_back(mName + ".OnAdd"); }
    void OnRemove() override
    {
        // The manager is still known while the entity is told it is leaving.
        mJournal.push_back(mName + (GetEntityManager() != nullptr ? ".OnRemove(managed)" : ".OnRemove(unmanaged)"));
    }

    // These stay empty unless a test sets them, and an empty one is skipped. They run while the
    // manager is inside its pass, which is how the tests provoke changes in the middle of a walk.
    std::function<void()> onSimulate;
    std::function<void()> onUpdate;
    std::function<void()> onCollide;

private:
    std::string mName;
    Calls& mJournal;
    bool* mDeleted;
};

// Makes an entity with a circle of radius 10 around x. Two of them at the same x overlap, while at
// 0 and 50 they are well apart, since their radii add up to 20. The caller passes the new entity
// to AddEntity, which takes ownership.
JournalEntity* MakeOverlapping(const std::string& name, Calls& journal, float x)
{
    JournalEntity* entity = new JournalEntity(name, journal);
    entity->SetPosition(x, 0.0f);
    entity->AddBoundingCircle(10.0f, Vector2{0.0f, 0.0f});
    return entity;
}

// Keeps the journal lines that contain the given text, in their original order. It is a plain
// substring search, so "OnCollide" also finds "A.OnCollide(B)" and "deleted" finds the deletion of
// any entity.
Calls Only(const Calls& journal, const std::string& hook)
{
    Calls result;
    for (const std::string& call : journal)
    {
        if (call.find(hook) != std::string::npos)
        {
            result.push_back(call);
        }
    }
    return result;
}

TEST(EntityManagerOrder, SimulationFollowsAdditionAndUpdateFollowsDepth)
{
    Calls journal;
    TestManager manager;
    // The depths are deliberately not in addition order: A, B, C have 3, 1, 2, so an ascending
    // walk by depth gives B, C, A and cannot be mistaken for the order of addition.
    const struct
    {
        const char* name;
        float depth;
    } entities[] = {{"A", 3.0f}, {"B", 1.0f}, {"C", 2.0f}};
    for (const auto& row : entities)
    {
        JournalEntity* entity = new JournalEntity(row.name, journal);
        entity->SetDepth(row.depth);
        manager.AddEntity(entity);
    }
    EXPECT_EQ((Calls{"A.OnAdd", "B.OnAdd", "C.OnAdd"}), journal);
    journal.clear();
    manager.Simulate();
    EXPECT_EQ((Calls{"A.OnSimulate", "B.OnSimulate", "C.OnSimulate"}), journal);
    journal.clear();
    manager.Update(0.01f);
    EXPECT_EQ((Calls{"B.OnUpdate", "C.OnUpdate", "A.OnUpdate"}), journal);

    std::vector<std::string> all;
    // Asked after the update, to show that the depth order of that pass does not leak into this
    // list.
    for (Entity* entity : manager.GetAllEntities())
    {
        all.push_back(entity->GetEntityType());
    }
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C"}), all);
}

TEST(EntityManagerCollisions, EveryOverlappingPairCollidesOnceInAdditionOrder)
{
    Calls journal;
    TestManager manager;
    for (const char* name : {"A", "B", "C"})
    {
        manager.AddEntity(MakeOverlapping(name, journal, 0.0f));
    }
    JournalEntity* bystander = new JournalEntity("D", journal);
    bystander->AddBoundingCircle(10.0f, Vector2{0.0f, 0.0f});
    // Adding a volume makes an entity collidable, so the flag has to be cleared after the circle
    // is added. D then overlaps the others and still appears in no pair.
    bystander->SetCollidable(false);
    manager.AddEntity(bystander);

    // Three entities form three pairs and six calls. The second step must give the same six again,
    // because a lasting overlap is reported in each step and not just when it begins.
    for (int step = 0; step < 2; ++step)
    {
        journal.clear();
        manager.Simulate();
        EXPECT_EQ((Calls{"A.OnCollide(B)", "B.OnCollide(A)", "A.OnCollide(C)", "C.OnCollide(A)", "B.OnCollide(C)",
                         "C.OnCollide(B)"}),
                  Only(journal, "OnCollide"));
    }
}

TEST(EntityManagerCollisions, ApartEntitiesAndInactiveOnesFollowTheirVolumes)
{
    Calls journal;
    TestManager manager;
    JournalEntity* first = MakeOverlapping("A", journal, 0.0f);
    JournalEntity* second = MakeOverlapping("B", journal, 50.0f);
    manager.AddEntity(first);
    manager.AddEntity(second);
    // The centres are 50 apart and the radii add up to 20, so nothing touches. Moving B to 5 below
    // brings it well inside that reach.
    manager.Simulate();
    EXPECT_TRUE(Only(journal, "OnCollide").empty());

    // Inactive entities do not simulate but still take part in the collision pass.
    second->SetPosition(5.0f, 0.0f);
    second->SetActive(false);
    journal.clear();
    manager.Simulate();
    EXPECT_EQ((Calls{"A.OnSimulate", "A.OnCollide(B)", "B.OnCollide(A)"}), journal);
}

TEST(EntityManagerCollisions, AHandlerThatClearsAFlagAffectsTheFollowingPairs)
{
    Calls journal;
    TestManager manager;
    JournalEntity* first = MakeOverlapping("A", journal, 0.0f);
    manager.AddEntity(first);
    manager.AddEntity(MakeOverlapping("B", journal, 0.0f));
    manager.AddEntity(MakeOverlapping("C", journal, 0.0f));
    // The flag is cleared during the pair A and B. B still receives its half of that pair, the
    // pair A and C is then skipped, and B and C collide as usual.
    first->onCollide = [&] { first->SetCollidable(false); };
    manager.Simulate();
    EXPECT_EQ((Calls{"A.OnCollide(B)", "B.OnCollide(A)", "B.OnCollide(C)", "C.OnCollide(B)"}),
              Only(journal, "OnCollide"));
}

TEST(EntityManagerRemoval, RemovalDuringSimulateWaitsForTheEndOfThePass)
{
    Calls journal;
    bool deleted = false;
    TestManager manager;
    JournalEntity* doomed = new JournalEntity("A", journal, &deleted);
    doomed->AddBoundingCircle(10.0f, Vector2{0.0f, 0.0f});
    manager.AddEntity(doomed);
    manager.AddEntity(MakeOverlapping("B", journal, 0.0f));
    // Asks for the removal twice in one pass; the journal below must still show a single OnRemove
    // and a single deletion.
    doomed->onSimulate = [&]
    {
        manager.RemoveEntity(*doomed);
        manager.RemoveEntity(*doomed);
    };
    journal.clear();
    manager.Simulate();
    // Still collided in the step that removed it; told while still managed; deleted once at the end.
    EXPECT_EQ((Calls{"A.OnSimulate", "B.OnSimulate", "A.OnCollide(B)", "B.OnCollide(A)", "A.OnRemove(managed)",
                     "A.deleted"}),
              journal);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(1u, manager.GetAllEntities().size());
    EXPECT_TRUE(manager.GetEntitiesByType("A").empty());
}

TEST(EntityManagerRemoval, AnEntityThatRemovesItselfInItsCollisionKeepsItsOtherPairs)
{
    Calls journal;
    TestManager manager;
    JournalEntity* doomed = MakeOverlapping("A", journal, 0.0f);
    manager.AddEntity(doomed);
    manager.AddEntity(MakeOverlapping("B", journal, 0.0f));
    manager.AddEntity(MakeOverlapping("C", journal, 0.0f));
    // The action runs for both of A's pairs, so the removal is requested twice here too. A waiting
    // removal does not clear the collidable flag, which is why the pair A and C still happens.
    doomed->onCollide = [&] { manager.RemoveEntity(*doomed); };
    journal.clear();
    manager.Simulate();
    EXPECT_EQ((Calls{"A.OnCollide(B)", "B.OnCollide(A)", "A.OnCollide(C)", "C.OnCollide(A)", "B.OnCollide(C)",
                     "C.OnCollide(B)"}),
              Only(journal, "OnCollide"));
    EXPECT_EQ((Calls{"A.deleted"}), Only(journal, "deleted"));
}

TEST(EntityManagerRemoval, RemovalDuringUpdateWaitsAndAnAddedEntityIsSafe)
{
    Calls journal;
    TestManager manager;
    JournalEntity* first = new JournalEntity("A", journal);
    JournalEntity* second = new JournalEntity("B", journal);
    first->SetDepth(1.0f);
    second->SetDepth(2.0f);
    manager.AddEntity(first);
    manager.AddEntity(second);
    // A has the lower depth and is updated first, so B is already waiting for removal when its own
    // turn comes, and it is updated all the same.
    first->onUpdate = [&]
    {
        manager.RemoveAllEntities();
        // Adding below the running child while the list is walked must not disturb the walk.
        JournalEntity* late = new JournalEntity("L", journal);
        // Depth 0 sorts ahead of A at depth 1, so the new entity goes in before the current
        // position of the walk. It is not updated in this pass, and as it was added after
        // RemoveAllEntities it is not removed either.
        late->SetDepth(0.0f);
        manager.AddEntity(late);
        first->onUpdate = nullptr;
    };
    journal.clear();
    manager.Update(0.01f);
    // Three lines come from the walk and two from each of the two removed entities. The count is
    // asserted first because the iterators below rely on at least three lines.
    ASSERT_EQ(7u, journal.size());
    EXPECT_EQ((Calls{"A.OnUpdate", "L.OnAdd", "B.OnUpdate"}), Calls(journal.begin(), journal.begin() + 3));
    // The queue is flushed in address order; each entity is told and then deleted.
    Calls flushed(journal.begin() + 3, journal.end());
    // The heap addresses of A and B can fall either way round, so both orders are accepted. What
    // is fixed is that the two lines of one entity stay together, OnRemove before deletion.
    const Calls forA{"A.OnRemove(managed)", "A.deleted"};
    const Calls forB{"B.OnRemove(managed)", "B.deleted"};
    Calls aThenB = forA;
    aThenB.insert(aThenB.end(), forB.begin(), forB.end());
    Calls bThenA = forB;
    bThenA.insert(bThenA.end(), forA.begin(), forA.end());
    EXPECT_TRUE(flushed == aThenB || flushed == bThenA) << testing::PrintToString(flushed);
    EXPECT_EQ(1u, manager.GetAllEntities().size());
    EXPECT_EQ("L", manager.GetAllEntities().front()->GetEntityType());
}

TEST(EntityManagerRemoval, BetweenPassesRemovalIsImmediateAndUnownedEntitiesSurvive)
{
    Calls journal;
    TestManager manager;
    // Lives on the stack, so it has to be added as unowned: a manager that deleted it would free
    // memory that did not come from new.
    JournalEntity kept("K", journal);
    bool deleted = false;
    JournalEntity* owned = new JournalEntity("O", journal, &deleted);
    manager.AddUnownedEntity(&kept);
    manager.AddEntity(owned);
    journal.clear();

    // With no pass running the entity leaves at once. The journal holds OnRemove but no deletion,
    // and the entity can still be asked for its manager afterwards.
    manager.RemoveEntity(kept);
    EXPECT_EQ((Calls{"K.OnRemove(managed)"}), journal);
    EXPECT_EQ(nullptr, kept.GetEntityManager());
    // The manager deletes this one before the call returns, so the pointer must not be used again;
    // the flag tells what happened.
    manager.RemoveEntity(*owned);
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(manager.GetAllEntities().empty());
    EXPECT_TRUE(manager.GetGraphics().empty());
}

TEST(EntityManagerRemoval, AddingAManagedEntityIsReportedAndLeavesItWithItsManager)
{
    Calls journal;
    TestManager first;
    TestManager second;
    JournalEntity entity("E", journal);
    first.AddUnownedEntity(&entity);
    EXPECT_EQ("mvExternalError: Cannot add this entity to an entity manager, it is already being managed.",
              FirstReportOf([&] { second.AddUnownedEntity(&entity); }));
    // Adding it again to its own manager is refused in the same way, and the size check below
    // shows that no second entry was made.
    EXPECT_EQ("mvExternalError: Cannot add this entity to an entity manager, it is already being managed.",
              FirstReportOf([&] { first.AddUnownedEntity(&entity); }));
    EXPECT_EQ(&first, entity.GetEntityManager());
    EXPECT_EQ(1u, first.GetAllEntities().size());
    EXPECT_TRUE(second.GetAllEntities().empty());
    // The entity is declared after both managers and is therefore destroyed before them, so it
    // leaves its manager first.
    first.RemoveEntity(entity);
}

TEST(EntityManagerRemoval, RemoveEntitiesOfATypeInsideAPassRemovesThemTogetherAtTheEnd)
{
    Calls journal;
    TestManager manager;
    JournalEntity* trigger = new JournalEntity("T", journal);
    manager.AddEntity(trigger);
    manager.AddEntity(new JournalEntity("mine", journal));
    manager.AddEntity(new JournalEntity("mine", journal));
    manager.AddEntity(new JournalEntity("rock", journal));
    // T was added first and acts before the others have simulated. Both "mine" entities still get
    // their OnSimulate, because the removal waits for the end of the pass.
    trigger->onSimulate = [&] { manager.RemoveEntities("mine"); };
    journal.clear();
    manager.Simulate();
    EXPECT_EQ((Calls{"T.OnSimulate", "mine.OnSimulate", "mine.OnSimulate", "rock.OnSimulate"}),
              Only(journal, "OnSimulate"));
    EXPECT_EQ((Calls{"mine.deleted", "mine.deleted"}), Only(journal, "deleted"));
    EXPECT_TRUE(manager.GetEntitiesByType("mine").empty());
    EXPECT_EQ(2u, manager.GetAllEntities().size());
}

TEST(EntityManagerTypes, TheIndexFollowsTypeChangesOfManagedEntities)
{
    Calls journal;
    TestManager manager;
    JournalEntity* entity = new JournalEntity("car", journal);
    manager.AddEntity(entity);
    EXPECT_EQ((std::list<Entity*>{entity}), manager.GetEntitiesByType("car"));
    EXPECT_TRUE(manager.GetEntitiesByType("").empty()) << "the empty string is an ordinary name here";

    entity->AddEntityType("target");
    entity->AddEntityType("target");
    // A type added twice puts the entity into the index twice. A single RemoveEntityType takes out
    // both entries.
    EXPECT_EQ((std::list<Entity*>{entity, entity}), manager.GetEntitiesByType("target"));
    entity->RemoveEntityType("target");
    EXPECT_TRUE(manager.GetEntitiesByType("target").empty());
    EXPECT_TRUE(manager.GetEntitiesByType("unknown").empty());

    manager.RemoveEntity(*entity);
    // The entity has been deleted by now, so an entry left in the type index would be a dangling
    // pointer.
    EXPECT_TRUE(manager.GetEntitiesByType("car").empty());
}

TEST(EntityManagerQueries, PointCircleAndBoxQueriesKeepAdditionOrderAndTheCollidableFilter)
{
    Calls journal;
    TestManager manager;
    JournalEntity* solid = MakeOverlapping("rock", journal, 0.0f);
    JournalEntity* ghost = MakeOverlapping("ghost", journal, 5.0f);
    ghost->SetCollidable(false);
    JournalEntity* far = MakeOverlapping("rock", journal, 100.0f);
    manager.AddEntity(solid);
    manager.AddEntity(ghost);
    manager.AddEntity(far);

    // Along the x axis the circles cover -10 to 10, -5 to 15 and 90 to 110, so x = 3 lies in the
    // first two only.
    const Vector2 point{3.0f, 0.0f};
    EXPECT_EQ((std::list<Entity*>{solid, ghost}), manager.GetEntitiesAtPoint(point, "", false));
    EXPECT_EQ((std::list<Entity*>{solid}), manager.GetEntitiesAtPoint(point, "", true));
    EXPECT_EQ((std::list<Entity*>{solid}), manager.GetEntitiesAtPoint(point, "rock", false));
    EXPECT_TRUE(manager.GetEntitiesAtPoint(point, "tree", false).empty());

    // The query circle covers 5 to 95 and so meets the first rock, which ends at 10, and the far
    // one, which begins at 90. Neither centre lies inside it: overlap of the volumes is enough.
    EXPECT_EQ((std::list<Entity*>{solid, far}), manager.GetEntitiesInCircle(Vector2{50.0f, 0.0f}, 45.0f, "rock", true));
    EXPECT_EQ((std::list<Entity*>{ghost}), manager.GetEntitiesInBox(Vector2{5.0f, 0.0f}, 2.0f, 2.0f, "ghost", false));
    EXPECT_TRUE(manager.GetEntitiesInBox(Vector2{5.0f, 0.0f}, 2.0f, 2.0f, "ghost", true).empty());
}

} // namespace
