#pragma once

// Entities and behaviors of the entity kit that write every hook call into a shared journal as
// "<name>.<hook>", so tests can check the order of calls; optional actions run inside the hooks.

#include "ostrel/ot_entity.h"

#include <functional>
#include <string>
#include <vector>

namespace VantorraTest
{

using Journal = std::vector<std::string>;

class JournalBehavior : public Ostrel::Game::EntityBehaviorInterface
{
public:
    JournalBehavior(Ostrel::Game::Entity& entity, const std::string& name, Journal& journal)
        : EntityBehaviorInterface(entity), mName(name), mJournal(journal)
    {
    }
    ~JournalBehavior() override { Note("deleted"); }

    void OnAdd() override { Note("OnAdd"); }
    void OnRemove() override { Note("OnRemove"); }
    void OnPause() override { Note("OnPause"); }
    void OnResume() override { Note("OnResume"); }
    void OnSimulate() override { Run("OnSimulate", onSimulate); }
    void OnUpdate(float) override { Run("OnUpdate", onUpdate); }
    void OnRender() override { Run("OnRender", onRender); }
    void OnCollide(Ostrel::Game::Entity&) override { Note("OnCollide"); }

    std::function<void()> onSimulate;
    std::function<void()> onUpdate;
    std::function<void()> onRender;

private:
    void Note(const std::string& hook) { mJournal.push_back(mName + "." + hook); }
    void Run(const std::string& hook, const std::function<void()>& action)
    {
        Note(hook);
        if (action)
        {
            action();
        }
    }

    std::string mName;
    Journal& mJournal;
};

// The entity's first type name is its journal name; collisions note the other entity's first type name.
class JournalEntity : public Ostrel::Game::Entity
{
public:
    JournalEntity(const std::string& name, Journal& journal) : Entity(name), mName(name), mJournal(journal) {}
    ~JournalEntity() override { Note("deleted"); }

    void OnSimulate() override { Run("OnSimulate", onSimulate); }
    void OnUpdate(float) override { Run("OnUpdate", onUpdate); }
    void OnRender() override { Run("OnRender", onRender); }
    void OnCollide(Ostrel::Game::Entity& other) override
    {
        Entity::OnCollide(other);
        Run("OnCollide(" + other.GetEntityTypes().front() + ")", onCollide);
    }
    void OnAdd() override { Note("OnAdd"); }
    void OnRemove() override
    {
        // The manager is still known while the entity is told it is leaving.
        Run(GetEntityManager() != nullptr ? "OnRemove(managed)" : "OnRemove(unmanaged)", onRemove);
    }
    void OnActivate() override { Note(IsActive() ? "OnActivate(active)" : "OnActivate(inactive)"); }
    void OnDeactivate() override { Note(IsActive() ? "OnDeactivate(active)" : "OnDeactivate(inactive)"); }

    std::function<void()> onSimulate;
    std::function<void()> onUpdate;
    std::function<void()> onRender;
    std::function<void()> onCollide;
    std::function<void()> onRemove;

private:
    void Note(const std::string& hook) { mJournal.push_back(mName + "." + hook); }
    void Run(const std::string& hook, const std::function<void()>& action)
    {
        Note(hook);
        if (action)
        {
            action();
        }
    }

    std::string mName;
    Journal& mJournal;
};

} // namespace VantorraTest
