#pragma once

// The per-frame network pump: every registered updatable is visited once per frame by UpdateNetwork, which
// the game scene's frame calls after its fixed steps. Main thread only.

#include "moravel/core/mv_noncopyable.h"

namespace mvImplementation
{

// Registers itself on construction and leaves the registry on destruction. An updatable may destroy itself
// inside its own Update, but not another registered updatable.
class NetworkUpdatable : private Moravel::Core::Noncopyable
{
public:
    NetworkUpdatable();
    virtual ~NetworkUpdatable();

    virtual void Update(float deltaTime) = 0;
};

void SetNetworkUpdatableRegistered(NetworkUpdatable* updatable, bool registered);
bool IsNetworkUpdatableRegistered(const NetworkUpdatable* updatable);

} // namespace mvImplementation

namespace Moravel
{
namespace Network
{

// Visits every registered updatable in registration order; ones registered during the pass wait for the
// next frame.
void UpdateNetwork(float deltaTime);

} // namespace Network
} // namespace Moravel
