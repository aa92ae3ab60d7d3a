/*
 * Tests how the entity manager runs its passes and when entities enter and leave it. A simulate
 * pass first steps the entities in insertion order, then tells colliding pairs, and removals asked
 * for during a pass wait until the outermost one has ended. The entities write their calls to a
 * journal, so most tests clear it after the setup and compare the exact sequence. Hooks on the
 * entities change the manager in the middle of a pass. Entities passed to AddEntity belong to the
 * manager, which deletes them, so the journal must outlive it.
 */
#include "moravel/math/mv_matrix.h"
#include "ostrel/ot_entity_manager.h"
#include "support/ostrel_journal.h"
#include "support/report_recorder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <list>
#include <string>
#include <vector>

using Moravel::Math::Vector3;
using Ostrel::Game::Entity;
using Ostrel::Game::EntityManager;
using VantorraTest::Journal;
using VantorraTest::JournalEntity;
using VantorraTest::ReportRecorder;

namespace
{

// The calls of the journal that contain the text.
Journal Only(const Journal& journal, const std::string& text)
{
    Journal result;
    // Keeps the order of the calls, and matches the text anywhere, so "OnCollide" picks the calls
    // of every entity.
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(result),
                 [&](const std::string& call) { return call.find(text) != std::string::npos; });
    return result;
}

// Spheres of radius 10 overlap while their centers are less than 20 apart, so entities at x = 0, 1
// and 2 all collide. The caller has to hand the new entity to a manager, which then owns it.
JournalEntity* Overlapping(const std::string& name, Journal& journal, float x)
{
    JournalEntity* entity = new JournalEntity(name, journal);
    entity->SetTransform(Moravel::Math::CreateTranslationMatrix(x, 0, 0));
    entity->AddBoundingSphere({0, 0, 0}, 10.0f);
    return entity;
}

TEST(OstrelEntityManager, CollisionPairsAreToldInInsertionOrderBothWays)
{
    Journal journal;
    EntityManager manager;
    manager.AddEntity(Overlapping("A", journal, 0));
    manager.AddEntity(Overlapping("B", journal, 1));
    JournalEntity* apart = Overlapping("Far", journal, 100);
    manager.AddEntity(apart);
    manager.AddEntity(Overlapping("C", journal, 2));
    JournalEntity* quiet = Overlapping("Quiet", journal, 0);
    // Quiet lies right on A, so only this flag keeps it out of the pairs.
    quiet->SetCollidable(false);
    manager.AddEntity(quiet);
    journal.clear();

    manager.Simulate();
    // Collisions begin only after all five have been simulated. An entity is paired with the ones
    // added after it, and both sides are told before the next pair: A with B, A with C, then B
    // with C. Far is skipped because it is 98 or more away from the others.
    EXPECT_EQ((Journal{"A.OnSimulate", "B.OnSimulate", "Far.OnSimulate", "C.OnSimulate", "Quiet.OnSimulate",
                       "A.OnCollide(B)", "B.OnCollide(A)", "A.OnCollide(C)", "C.OnCollide(A)",
                       "B.OnCollide(C)", "C.OnCollide(B)"}),
              journal);
}

TEST(OstrelEntityManager, AFlagChangedInACollisionCountsForTheFollowingPairs)
{
    Journal journal;
    EntityManager manager;
    JournalEntity* a = Overlapping("A", journal, 0);
    manager.AddEntity(a);
    manager.AddEntity(Overlapping("B", journal, 1));
    manager.AddEntity(Overlapping("C", journal, 2));
    // Runs in the middle of the pair A and B. B is still told about A, since the pair has already
    // been chosen, but A with C is dropped because the flag is read again for each pair.
    a->onCollide = [&] { a->SetCollidable(false); };
    journal.clear();
    manager.Simulate();
    EXPECT_EQ((Journal{"A.OnCollide(B)", "B.OnCollide(A)", "B.OnCollide(C)", "C.OnCollide(B)"}),
              Only(journal, "OnCollide"));
}

TEST(OstrelEntityManager, AnEntityRemovingItselfInACollisionKeepsItsPairsAndLeavesOnceAfterThePass)
{
    Journal journal;
    EntityManager manager;
    JournalEntity* a = Overlapping("A", journal, 0);
    manager.AddEntity(a);
    manager.AddEntity(Overlapping("B", journal, 1));
    manager.AddEntity(Overlapping("C", journal, 2));
    // Runs for both of A's pairs, so removal is requested six times in all. The entity stays in
    // the list and keeps colliding until the pass is over.
    a->onCollide = [&]
    {
        // Twice, and also by type: it still leaves once.
        manager.RemoveEntity(a);
        manager.RemoveEntity(a);
        manager.RemoveEntitiesOfType("A");
    };
    journal.clear();
    manager.Simulate();
    // Skips one OnSimulate entry for each of the three entities. A change in the number of
    // entities must change this offset too.
    EXPECT_EQ((Journal{"A.OnCollide(B)", "B.OnCollide(A)", "A.OnCollide(C)", "C.OnCollide(A)",
                       "B.OnCollide(C)", "C.OnCollide(B)", "A.OnRemove(managed)", "A.deleted"}),
              Journal(journal.begin() + 3, journal.end()))
        << "after the three simulate calls";
    EXPECT_EQ(2u, manager.GetAllEntities().size());
}

TEST(OstrelEntityManager, AnEntityAddedDuringAPassRunsAndCollidesInIt)
{
    Journal journal;
    EntityManager manager;
    JournalEntity* spawner = Overlapping("A", journal, 0);
    spawner->onSimulate = [&]
    {
        // The new entity goes to the end of the list that is being walked, so the same pass still
        // reaches it, and the collision part that follows sees it as well.
        manager.AddEntity(Overlapping("New", journal, 1));
        // Clears the hook so that it spawns only once.
        spawner->onSimulate = nullptr;
    };
    manager.AddEntity(spawner);
    journal.clear();
    manager.Simulate();
    EXPECT_EQ(
        (Journal{"A.OnSimulate", "New.OnAdd", "New.OnSimulate", "A.OnCollide(New)", "New.OnCollide(A)"}),
        journal);
}

TEST(OstrelEntityManager, RemovalInsideNestedPassesWaitsForTheOutermostPass)
{
    Journal journal;
    EntityManager manager;
    JournalEntity* outer = new JournalEntity("A", journal);
    JournalEntity* remover = new JournalEntity("B", journal);
    JournalEntity* victim = new JournalEntity("C", journal);
    manager.AddEntity(outer);
    manager.AddEntity(remover);
    manager.AddEntity(victim);
    // A simulate pass nested in the update pass; the removal asked for inside it must not pull C out of the
    // list the update pass is walking.
    outer->onUpdate = [&] { manager.Simulate(); };
    // Asks for the removal two passes deep: inside the simulate pass that A's update started.
    remover->onSimulate = [&] { manager.RemoveEntity(victim); };
    journal.clear();

    manager.Update(0.01f);
    // C is still simulated and updated after its removal was requested. The end of the inner
    // simulate pass must not flush the request, because the update pass has yet to visit B and C.
    EXPECT_EQ((Journal{"A.OnUpdate", "A.OnSimulate", "B.OnSimulate", "C.OnSimulate", "B.OnUpdate",
                       "C.OnUpdate", "C.OnRemove(managed)", "C.deleted"}),
              journal);
}

TEST(OstrelEntityManager, RemovalAskedForWhileRenderingHappensAfterThePass)
{
    Journal journal;
    EntityManager manager;
    JournalEntity* a = new JournalEntity("A", journal);
    JournalEntity* b = new JournalEntity("B", journal);
    manager.AddEntity(a);
    manager.AddEntity(b);
    // A is rendered first, so B is marked for removal before its own turn and must still be
    // rendered.
    a->onRender = [&] { manager.RemoveEntity(b); };
    journal.clear();
    manager.Render();
    EXPECT_EQ((Journal{"A.OnRender", "B.OnRender", "B.OnRemove(managed)", "B.deleted"}), journal);
}

TEST(OstrelEntityManager, RemoveAllGoesInAddressOrderAndLeavesUnownedEntitiesAlive)
{
    Journal journal;
    // Lives outside the block so that it outlasts the manager, which must detach it without
    // deleting it.
    JournalEntity unowned("Mine", journal);
    {
        EntityManager manager;
        // Addresses with names, taken before the owned entities are deleted.
        std::vector<std::pair<Entity*, std::string>> entities;
        for (const char* name : {"P", "Q", "R"})
        {
            entities.emplace_back(new JournalEntity(name, journal), name);
            manager.AddEntity(entities.back().first);
        }
        manager.AddUnownedEntity(&unowned);
        entities.emplace_back(&unowned, "Mine");
        // Pairs sort by pointer first, which gives the address order that the removal follows.
        // Insertion order would not do, as the allocator may place the entities anywhere.
        std::sort(entities.begin(), entities.end());
        journal.clear();

        manager.RemoveAllEntities();
        Journal expected;
        for (const auto& entity : entities)
        {
            expected.push_back(entity.second + ".OnRemove(managed)");
            // Compares addresses only, because the owned entities have already been deleted here.
            // An owned entity is deleted right after its OnRemove, before the next one leaves.
            if (entity.first != &unowned)
            {
                expected.push_back(entity.second + ".deleted");
            }
        }
        EXPECT_EQ(expected, journal);
        EXPECT_TRUE(manager.GetAllEntities().empty());
        EXPECT_EQ(nullptr, unowned.GetEntityManager());
    }
}

TEST(OstrelEntityManager, RemovalsFromOnRemoveHooksWhileFlushingAreMadeOnce)
{
    Journal journal;
    EntityManager manager;
    JournalEntity* a = new JournalEntity("A", journal);
    JournalEntity* b = new JournalEntity("B", journal);
    JournalEntity* c = new JournalEntity("C", journal);
    JournalEntity* d = new JournalEntity("D", journal);
    c->AddEntityType("Group");
    d->AddEntityType("Group");
    for (JournalEntity* entity : {a, b, c, d})
    {
        manager.AddEntity(entity);
        // Whichever leaves first takes the others with it, at once and by type.
        entity->onRemove = [&manager, a, b]
        {
            manager.RemoveEntity(a);
            manager.RemoveEntity(b);
            manager.RemoveEntitiesOfType("Group");
        };
    }
    journal.clear();
    // Nothing has asked for a removal yet, so this pass leaves all four in place and the hooks
    // first run in RemoveAllEntities.
    manager.Simulate();
    manager.RemoveAllEntities();
    for (const char* name : {"A", "B", "C", "D"})
    {
        // Entities leave in address order, which differs between runs, so the calls are counted
        // instead of compared as a sequence.
        EXPECT_EQ(1, std::count(journal.begin(), journal.end(), std::string(name) + ".OnRemove(managed)"))
            << name;
        EXPECT_EQ(1, std::count(journal.begin(), journal.end(), std::string(name) + ".deleted")) << name;
    }
    EXPECT_TRUE(manager.GetAllEntities().empty());
}

TEST(OstrelEntityManager, TheDestructorRemovesWhatIsLeftAndDeletesOnlyTheOwned)
{
    Journal journal;
    JournalEntity unowned("Mine", journal);
    {
        EntityManager manager;
        manager.AddEntity(new JournalEntity("Owned", journal));
        manager.AddUnownedEntity(&unowned);
        // The manager is destroyed at the end of this block, so what the journal holds afterwards
        // comes from its destructor.
        journal.clear();
    }
    EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "Owned.OnRemove(managed)"));
    EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "Owned.deleted"));
    EXPECT_EQ(1, std::count(journal.begin(), journal.end(), "Mine.OnRemove(managed)"));
    // Reading the unowned entity is possible because it was only detached, and it no longer points
    // to the destroyed manager.
    EXPECT_EQ(nullptr, unowned.GetEntityManager());
}

TEST(OstrelEntityManager, AddingNullOrAManagedEntityIsReported)
{
    ReportRecorder reports;
    Journal journal;
    EntityManager first;
    EntityManager second;
    JournalEntity* entity = new JournalEntity("E", journal);
    first.AddEntity(entity);
    // The second manager refuses the entity and keeps no trace of it, so it still has a single
    // owner and is deleted once.
    second.AddEntity(entity);
    second.AddUnownedEntity(nullptr);
    EXPECT_EQ(
        (std::vector<std::string>{
            "mvExternalError: Cannot add this entity to an entity manager, it is already being managed.",
            "mvExternalError: Invalid entity was added to EntityManager..."}),
        reports.Messages());
    EXPECT_EQ(&first, entity->GetEntityManager());
    EXPECT_TRUE(second.GetAllEntities().empty());
    // Another manager cannot remove it either.
    second.RemoveEntity(entity);
    EXPECT_EQ(&first, entity->GetEntityManager());
}

TEST(OstrelEntityManager, TheTypeIndexFollowsTypeChanges)
{
    Journal journal;
    EntityManager manager;
    JournalEntity* a = new JournalEntity("A", journal);
    JournalEntity* b = new JournalEntity("B", journal);
    // A has its type before it is added and B gets it afterwards, so both ways into the index are
    // covered.
    a->AddEntityType("Mine");
    manager.AddEntity(a);
    manager.AddEntity(b);
    b->AddEntityType("Mine");
    EXPECT_EQ((std::list<Entity*>{a, b}), manager.GetEntitiesByType("Mine"));
    // Any added type files the entity anew under all its types, which is why the order under
    // "Mine" changes although only "Other" was added.
    a->AddEntityType("Other");
    EXPECT_EQ((std::list<Entity*>{b, a}), manager.GetEntitiesByType("Mine"))
        << "A moves to the end of its lists";
    a->RemoveEntityType("Mine");
    EXPECT_EQ((std::list<Entity*>{b}), manager.GetEntitiesByType("Mine"));
    EXPECT_EQ((std::list<Entity*>{a}), manager.GetEntitiesByType("Other"));
    EXPECT_TRUE(manager.GetEntitiesByType("").empty()) << "the empty string is an ordinary name here";

    // No pass is running, so B is removed and deleted at once, and its pointer must not be used
    // below.
    manager.RemoveEntitiesOfType("Mine");
    EXPECT_EQ((std::list<Entity*>{a}), manager.GetAllEntities());
    // An entity is also listed under its own name, and that entry has to go with it.
    EXPECT_TRUE(manager.GetEntitiesByType("B").empty());
}

TEST(OstrelEntityManager, QueriesReturnCollidableEntitiesInOrder)
{
    Journal journal;
    EntityManager manager;
    JournalEntity* near = new JournalEntity("Near", journal);
    near->AddBoundingBox({0, 0, 0}, 2, 2, 2);
    JournalEntity* second = new JournalEntity("Second", journal);
    // Gives Second the type "Near", so a filter on that word finds both the entity of that name
    // and this one.
    second->AddEntityType("Near");
    second->AddBoundingSphere({0.5f, 0, 0}, 1);
    JournalEntity* plain = new JournalEntity("Plain", journal);
    JournalEntity* far = new JournalEntity("Far", journal);
    far->AddBoundingSphere({0, 0, 0}, 1);
    // The sphere is given around the entity's own origin and moves with the transform, so Far is
    // found around x = 50 and not near the others.
    far->SetTransform(Moravel::Math::CreateTranslationMatrix(50, 0, 0));
    for (Entity* entity : {static_cast<Entity*>(near), static_cast<Entity*>(second),
                           static_cast<Entity*>(plain), static_cast<Entity*>(far)})
    {
        manager.AddEntity(entity);
    }
    // Being collidable is not enough: Plain has no volume and must stay out of every result.
    plain->SetCollidable(true);

    EXPECT_EQ((std::list<Entity*>{near, second}), manager.GetEntitiesAtPoint({0.2f, 0, 0}, "", false));
    EXPECT_EQ((std::list<Entity*>{near, second}), manager.GetEntitiesAtPoint({0.2f, 0, 0}, "Near", true));
    EXPECT_TRUE(manager.GetEntitiesAtPoint({0.2f, 0, 0}, "Nobody", false).empty());
    // The centers are 1.5 apart and the radii add up to 2.
    EXPECT_EQ((std::list<Entity*>{far}), manager.GetEntitiesInSphere({48.5f, 0, 0}, 1, "", false));
    // The box starts at x = 1.5, exactly where Second's sphere ends (0.5 + 1), and that touch
    // counts. Near ends at x = 1 and is missed.
    EXPECT_EQ((std::list<Entity*>{second}), manager.GetEntitiesInBox({2, 0, 0}, 1, 1, 1, "", false));

    second->SetCollidable(false);
    EXPECT_EQ((std::list<Entity*>{near}), manager.GetEntitiesAtPoint({0.2f, 0, 0}, "", false))
        << "not collidable means not found, whatever the filter says";
}

} // namespace
