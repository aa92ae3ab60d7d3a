#include "moravel/network/mv_network_updatable.h"

#include <algorithm>
#include <vector>

namespace
{

// Never destroyed, so updatables that outlive static destruction can still leave it safely.
std::vector<mvImplementation::NetworkUpdatable*>& Registry()
{
    static std::vector<mvImplementation::NetworkUpdatable*>* registry =
        new std::vector<mvImplementation::NetworkUpdatable*>();
    return *registry;
}

} // namespace

mvImplementation::NetworkUpdatable::NetworkUpdatable()
{
    Registry().push_back(this);
}

mvImplementation::NetworkUpdatable::~NetworkUpdatable()
{
    SetNetworkUpdatableRegistered(this, false);
}

void mvImplementation::SetNetworkUpdatableRegistered(NetworkUpdatable* updatable, bool registered)
{
    std::vector<NetworkUpdatable*>& registry = Registry();
    if (registered)
    {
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
    const std::vector<NetworkUpdatable*>& registry = Registry();
    return registry.end() != std::find(registry.begin(), registry.end(), updatable);
}

void Moravel::Network::UpdateNetwork(float deltaTime)
{
    const std::vector<mvImplementation::NetworkUpdatable*> visiting = Registry();
    for (mvImplementation::NetworkUpdatable* updatable : visiting)
    {
        updatable->Update(deltaTime);
    }
}
