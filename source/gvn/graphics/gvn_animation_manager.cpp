#include "gvn/graphics/gvn_animation_manager.h"

#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"

#include <list>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using Moravel::Core::LogInternal;
using Moravel::Core::Error::ReportError;

// Both objects of a record belong to the manager; a graphic only holds the handle.
struct AnimationRecord
{
    Animation* animation = nullptr;
    AnimationInstance* instance = nullptr;
};

using AnimationCache = Moravel::Core::ResourceCache<AnimationRecord, gvnImplementation::AnimationHandleSaver>;

AnimationCache& Cache()
{
    static AnimationCache cache;
    return cache;
}

std::list<AnimationInstance*>& Instances()
{
    static std::list<AnimationInstance*> instances;
    return instances;
}

} // namespace

AnimationManager theAnimationManager;

AnimationHandle InvalidAnimationHandle()
{
    return AnimationHandle::InvalidHandle();
}

AnimationHandle AnimationManager::CreateAnimation(const std::string& path)
{
    LogInternal(3, "Loading animation: \"%s\"", path.c_str());
    std::unique_ptr<Animation> animation = LoadAnimationFile(path);
    if (nullptr == animation)
    {
        LogInternal(1, "Error: Could not create animation from file: \"%s\".", path.c_str());
        return InvalidAnimationHandle();
    }
    AnimationRecord record;
    record.animation = animation.release();
    record.instance = new AnimationInstance(record.animation);
    // An empty name: every creation gets a slot of its own.
    const AnimationHandle handle = Cache().CreateResource(record, "");
    Instances().push_back(record.instance);
    return handle;
}

AnimationInstance& AnimationManager::GetAnimation(const AnimationHandle& handle)
{
    AnimationInstance* instance = Cache().GetResource(handle).instance;
    if (nullptr != instance)
    {
        return *instance;
    }
    // After a reported handle the caller still needs an instance; this one has no bones and never plays.
    static Animation empty;
    static AnimationInstance standIn(&empty);
    return standIn;
}

void AnimationManager::DestroyAnimation(const AnimationHandle& handle)
{
    AnimationCache& cache = Cache();
    if (!cache.IsResourceLive(handle))
    {
        // One report names the fault; the slot is left alone, so a handle destroyed twice neither reports
        // a second time nor touches a count another animation may own by now.
        ReportError(__FILE__, __LINE__,
                    "gvnError: Attempting to get an animation that does not exist! Invalid Handle.");
        return;
    }
    if (!cache.DecrementReference(handle))
    {
        return;
    }
    AnimationRecord& record = cache.GetResource(handle);
    if (nullptr == record.animation || nullptr == record.instance)
    {
        ReportError(
            __FILE__, __LINE__,
            "gvnError: Should never have a nullptr animation, was an animation deleted more than once?");
    }
    Instances().remove(record.instance);
    delete record.instance;
    delete record.animation;
    record = AnimationRecord();
    cache.DestroyResource(handle);
}

void AnimationManager::Update(float deltaTime)
{
    for (AnimationInstance* instance : Instances())
    {
        instance->Update(deltaTime);
    }
}

size_t AnimationManager::GetInstanceCount() const
{
    return Instances().size();
}

} // namespace Graphics
} // namespace Galvanor
