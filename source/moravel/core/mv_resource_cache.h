#pragma once

// Reference-counted caches of shared resources (sounds, textures, meshes, shaders). A cache hands out small
// typed handles, finds resources by name so that each file is loaded once, and reuses freed slots lowest
// index first, so the slot array stays as small as the most resources alive at once.

#include "moravel/core/mv_error_report.h"
#include "moravel/core/mv_types.h"

#include <cstddef>
#include <iterator>
#include <unordered_map>
#include <vector>

namespace Moravel
{
namespace Core
{

// An index into the cache of one kind of resource. The tag type only keeps handle kinds apart. A handle is a
// plain index: after its slot is destroyed and reused, an old copy refers to the new resource.
template <typename TagType> class ResourceHandle
{
public:
    static ResourceHandle InvalidHandle() { return ResourceHandle(); }

    ResourceHandle() : mIndex(kInvalidIndex) {}
    explicit ResourceHandle(uint32 index) : mIndex(index) {}

    uint32 GetIndex() const { return mIndex; }
    bool IsValid() const { return kInvalidIndex != mIndex; }

    bool operator==(const ResourceHandle& other) const { return mIndex == other.mIndex; }
    bool operator!=(const ResourceHandle& other) const { return mIndex != other.mIndex; }
    // By index, so handles can be kept in ordered sets.
    bool operator<(const ResourceHandle& other) const { return mIndex < other.mIndex; }

private:
    static constexpr uint32 kInvalidIndex = 0xFFFFFFFF;
    uint32 mIndex;
};

// Slots of {reference count, resource}; a count of 0 marks a free slot. A destroyed slot keeps its resource
// value until the slot is reused or the cache is cleared. The resource type must be default-constructible
// and copyable; owners of heavy resources keep pointers in it.
template <typename ResourceType, typename TagType> class ResourceCache
{
public:
    using Handle = ResourceHandle<TagType>;

    Handle CreateResource(const ResourceType& resource, const String& name);
    Handle GetResourceHandle(const String& name) const;

    void IncrementReference(const Handle& handle);
    // True when the count reached 0; the caller then releases the resource and calls DestroyResource.
    bool DecrementReference(const Handle& handle);
    void DestroyResource(const Handle& handle);

    // After a reported invalid handle these return a default-made scratch value, never a slot.
    const ResourceType& GetResource(const Handle& handle) const;
    ResourceType& GetResource(const Handle& handle);

    // Calls function(resource&, handle) for every slot in use, in index order. The function must not create
    // resources in this cache: a growing slot array would move the resource it is working on.
    template <typename Function> void ForEachResource(Function function);

    void ClearCache();

    // True when the handle names a slot in use; never reports.
    bool IsResourceLive(const Handle& handle) const
    {
        return handle.IsValid() && handle.GetIndex() < mSlots.size() && mSlots[handle.GetIndex()].mReferenceCount > 0;
    }

    // Handles at or above this count are out of range.
    size_t GetSlotCount() const { return mSlots.size(); }

private:
    struct Slot
    {
        int32 mReferenceCount;
        ResourceType mResource;
    };

    // Reports the handle unless it names an existing slot.
    bool IsAccessible(const Handle& handle) const;

    std::unordered_map<String, Handle> mNames;
    std::vector<Slot> mSlots;
    mutable ResourceType mScratch{};
};

template <typename ResourceType, typename TagType>
typename ResourceCache<ResourceType, TagType>::Handle
ResourceCache<ResourceType, TagType>::CreateResource(const ResourceType& resource, const String& name)
{
    const auto mapped = mNames.find(name);
    if (mNames.end() != mapped)
    {
        // Managers look names up before loading; this only guards against a double load.
        Error::ReportError(__FILE__, __LINE__, "This probably should never happen...");
        const Handle existing = mapped->second;
        IncrementReference(existing);
        return existing;
    }

    size_t index = 0;
    while (index < mSlots.size() && 0 != mSlots[index].mReferenceCount)
    {
        ++index;
    }
    if (index < mSlots.size())
    {
        mSlots[index].mReferenceCount = 1;
        mSlots[index].mResource = resource;
    }
    else
    {
        mSlots.push_back(Slot{1, resource});
    }

    const Handle handle(static_cast<uint32>(index));
    if (!name.empty() && !mNames.emplace(name, handle).second)
    {
        Error::ReportError(__FILE__, __LINE__, "mvInternalError: Resource name already found in cache!");
    }
    return handle;
}

template <typename ResourceType, typename TagType>
typename ResourceCache<ResourceType, TagType>::Handle
ResourceCache<ResourceType, TagType>::GetResourceHandle(const String& name) const
{
    const auto mapped = mNames.find(name);
    return (mNames.end() == mapped) ? Handle::InvalidHandle() : mapped->second;
}

template <typename ResourceType, typename TagType>
void ResourceCache<ResourceType, TagType>::IncrementReference(const Handle& handle)
{
    if (!IsAccessible(handle))
    {
        return;
    }
    Slot& slot = mSlots[handle.GetIndex()];
    if (0 == slot.mReferenceCount)
    {
        Error::ReportError(
            __FILE__, __LINE__,
            "mvExternalError: Attempting to increment reference count of object with 0 references.");
    }
    ++slot.mReferenceCount;
}

template <typename ResourceType, typename TagType>
bool ResourceCache<ResourceType, TagType>::DecrementReference(const Handle& handle)
{
    if (!IsAccessible(handle))
    {
        return false;
    }
    Slot& slot = mSlots[handle.GetIndex()];
    if (0 == slot.mReferenceCount)
    {
        // The slot is already free; it stays free rather than going negative.
        Error::ReportError(
            __FILE__, __LINE__,
            "mvInternalError: Attempting to decrement reference count of object with 0 references.");
        return false;
    }
    --slot.mReferenceCount;
    return 0 == slot.mReferenceCount;
}

template <typename ResourceType, typename TagType>
void ResourceCache<ResourceType, TagType>::DestroyResource(const Handle& handle)
{
    if (!handle.IsValid())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Attempting to destroy a resource with an invalid handle.");
        return;
    }
    if (handle.GetIndex() >= mSlots.size())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Attempting to destroy a resource with an out-of-bounds handle.");
        return;
    }

    mSlots[handle.GetIndex()].mReferenceCount = 0;
    for (auto entry = mNames.begin(); mNames.end() != entry;)
    {
        entry = (handle == entry->second) ? mNames.erase(entry) : std::next(entry);
    }
}

template <typename ResourceType, typename TagType>
const ResourceType& ResourceCache<ResourceType, TagType>::GetResource(const Handle& handle) const
{
    if (!IsAccessible(handle))
    {
        mScratch = ResourceType{};
        return mScratch;
    }
    return mSlots[handle.GetIndex()].mResource;
}

template <typename ResourceType, typename TagType>
ResourceType& ResourceCache<ResourceType, TagType>::GetResource(const Handle& handle)
{
    const ResourceCache& constant = *this;
    return const_cast<ResourceType&>(constant.GetResource(handle));
}

template <typename ResourceType, typename TagType>
template <typename Function>
void ResourceCache<ResourceType, TagType>::ForEachResource(Function function)
{
    for (size_t index = 0; index < mSlots.size(); ++index)
    {
        if (mSlots[index].mReferenceCount > 0)
        {
            function(mSlots[index].mResource, Handle(static_cast<uint32>(index)));
        }
    }
}

template <typename ResourceType, typename TagType> void ResourceCache<ResourceType, TagType>::ClearCache()
{
    mNames.clear();
    mSlots.clear();
}

template <typename ResourceType, typename TagType>
bool ResourceCache<ResourceType, TagType>::IsAccessible(const Handle& handle) const
{
    if (!handle.IsValid())
    {
        Error::ReportError(__FILE__, __LINE__,
                           "mvExternalError: Attempting to access a resource with an invalid handle.");
        return false;
    }
    if (handle.GetIndex() >= mSlots.size())
    {
        Error::ReportError(__FILE__, __LINE__, "mvInternalError: Invalid handle, access out of range.");
        return false;
    }
    return true;
}

} // namespace Core
} // namespace Moravel
