/*
 * Keeps the list of objects visited by the per-frame network update. Construction adds an object,
 * destruction removes it, and SetNetworkUpdatableRegistered can do either in between.
 * UpdateNetwork walks a copy of the list, so the registry may change during a pass.
 */
#include "moravel/network/mv_network_updatable.h"

#include <algorithm>
#include <vector>

namespace
{

// Never destroyed, so updatables that outlive static destruction can still leave it safely.
std::vector<mvImplementation::NetworkUpdatable*>& UpdatableRegistry()
{
    static std::vector<mvImplementation::NetworkUpdatable*>* registry =
        new std::vector<mvImplementation::NetworkUpdatable*>();
    return *registry;
}

} // namespace

mvImplementation::NetworkUpdatable::NetworkUpdatable()
{
    UpdatableRegistry().push_back(this);
}

mvImplementation::NetworkUpdatable::~NetworkUpdatable()
{
    // Does nothing if the object was already unregistered.
    SetNetworkUpdatableRegistered(this, false);
}

void mvImplementation::SetNetworkUpdatableRegistered(NetworkUpdatable* updatable, bool registered)
{
    std::vector<NetworkUpdatable*>& registry = UpdatableRegistry();
    if (registered)
    {
        // A duplicate entry would be visited twice per pass, the second time perhaps after the
        // object had destroyed itself.
        if (!IsNetworkUpdatableRegistered(updatable))
        {
            registry.push_back(updatable);
        }
        return;
    }
    registry.erase(std::remove(registry.begin(), registry.end(), updatable), registry.end());
}

bool mvImplementation::IsNetworkUpdatableRegistered(const NetworkUpdatable* updatable)
{
    const std::vector<NetworkUpdatable*>& registry = UpdatableRegistry();
    return registry.end() != std::find(registry.begin(), registry.end(), updatable);
}

void Moravel::Network::UpdateNetwork(float deltaTime)
{
    // An updatable that destroys itself erases its registry entry, which would invalidate
    // iterators into the registry itself.
    const std::vector<mvImplementation::NetworkUpdatable*> visiting = UpdatableRegistry();
    for (mvImplementation::NetworkUpdatable* updatable : visiting)
    {
        updatable->Update(deltaTime);
    }
}
