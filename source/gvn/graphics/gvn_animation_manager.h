#pragma once

// The process-wide owner of skeletal animations: it loads an animation file, pairs the animation with an
// instance that plays it, hands out a handle for the pair and advances every live instance once a frame.
// A 3D graphic keeps the handle of its animation; the render queue binds the instance's bone matrices
// while it draws that graphic. Nothing shares an animation: every creation loads its file again. Main
// thread only.

#include "gvn/graphics/gvn_animation.h"
#include "moravel/core/mv_resource_cache.h"

#include <string>

namespace gvnImplementation
{

struct AnimationHandleSaver
{
};

} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{

using AnimationHandle = Moravel::Core::ResourceHandle<gvnImplementation::AnimationHandleSaver>;

AnimationHandle InvalidAnimationHandle();

class AnimationManager
{
public:
    // The invalid handle, after a log entry, when the file does not load.
    AnimationHandle CreateAnimation(const std::string& path);
    // Reports the invalid and out-of-range handles (and then gives a stand-in instance that plays nothing).
    AnimationInstance& GetAnimation(const AnimationHandle& handle);
    // Releases one reference; the last one deletes the animation and its instance.
    void DestroyAnimation(const AnimationHandle& handle);
    // Advances every live instance in creation order.
    void Update(float deltaTime);

    // How many instances the per-frame update walks.
    size_t GetInstanceCount() const;
};

extern AnimationManager theAnimationManager;

} // namespace Graphics
} // namespace Galvanor
