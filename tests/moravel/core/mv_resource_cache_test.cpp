/*
 * Checks a cache that keeps resources in numbered slots, hands out handles holding a slot index,
 * and finds handles again by non-empty name. Creating a resource gives its slot one reference. The
 * slot becomes free when the count falls to 0 or the resource is destroyed, and the next creation
 * takes the lowest free slot before adding a new one. A handle kept after that therefore refers to
 * whatever occupies the slot next. Misuse is reported, and the tests compare the recorded messages
 * in order.
 */
#include "moravel/core/mv_resource_cache.h"
#include "support/report_recorder.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>

using Moravel::Core::ResourceCache;
using Moravel::Core::ResourceHandle;
using Moravel::Core::uint32;
using VantorraTest::ReportRecorder;

namespace
{

// Empty on purpose: it only serves as a template argument that makes handles of one cache a type
// of their own.
struct TestTag
{
};
// Used only at compile time, to show that a handle with another tag is an unrelated type.
struct OtherTag
{
};

using Cache = ResourceCache<std::string, TestTag>;
using Handle = Cache::Handle;
using Messages = std::vector<std::string>;

// The invalid index would also be beyond any slot in these tests, so getting this message instead
// of the next one shows that invalidity is tested first.
const char* const kInvalidAccess = "mvExternalError: Attempting to access a resource with an invalid handle.";
const char* const kOutOfRangeAccess = "mvInternalError: Invalid handle, access out of range.";

// Every live slot as (index, resource), in the order ForEachResource visits them.
std::vector<std::pair<uint32, std::string>> LiveSlots(Cache& cache)
{
    // Holds copies of the texts, so the result stays usable after the cache changes.
    std::vector<std::pair<uint32, std::string>> slots;
    cache.ForEachResource([&slots](std::string& resource, const Handle& handle)
                          { slots.emplace_back(handle.GetIndex(), resource); });
    return slots;
}

TEST(ResourceHandleTest, PlainValues)
{
    const Handle invalid;
    // A default handle carries the largest 32-bit index, which marks it as invalid. Index 0 is an
    // ordinary slot.
    EXPECT_EQ(0xFFFFFFFFu, invalid.GetIndex());
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_EQ(invalid, Handle::InvalidHandle());

    const Handle three(3);
    Handle copy = three;
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(three, copy);
    EXPECT_NE(three, Handle(4));
    EXPECT_NE(three, invalid);
    // Four bytes leave room for the index alone. A handle cannot tell that its slot has been freed
    // and filled again.
    EXPECT_EQ(4u, sizeof(Handle));
    EXPECT_TRUE(three < Handle(4));
    EXPECT_FALSE(three < copy);

    // Handles of different kinds do not convert into one another.
    static_assert(!std::is_convertible<Handle, ResourceHandle<OtherTag>>::value, "handle kinds must differ");
    // Handle(3) compiles above because the conversion is spelled out; passing a bare number where
    // a handle is wanted must not.
    static_assert(!std::is_convertible<uint32, Handle>::value, "an index is not silently a handle");
}

TEST(ResourceCacheTest, FreedSlotsAreReusedLowestFirst)
{
    ReportRecorder reports;
    Cache cache;
    const Handle a = cache.CreateResource("resource A", "A");
    const Handle b = cache.CreateResource("resource B", "B");
    EXPECT_EQ(0u, a.GetIndex());
    EXPECT_EQ(1u, b.GetIndex());
    EXPECT_EQ(a, cache.GetResourceHandle("A"));
    EXPECT_EQ(b, cache.GetResourceHandle("B"));

    cache.DestroyResource(a);
    // Destroying the resource removes its name at once, before the slot is reused.
    EXPECT_EQ(Handle::InvalidHandle(), cache.GetResourceHandle("A"));

    const Handle c = cache.CreateResource("resource C", "C");
    // The new resource takes slot 0, so the old handle a now equals c and would reach "resource
    // C".
    EXPECT_EQ(0u, c.GetIndex());
    EXPECT_EQ("resource C", cache.GetResource(c));
    EXPECT_EQ(Handle::InvalidHandle(), cache.GetResourceHandle("A"));

    const Handle aAgain = cache.CreateResource("resource A", "A");
    // Both existing slots are in use, so a third is added. The old name does not bring back the
    // old index.
    EXPECT_EQ(2u, aAgain.GetIndex());
    EXPECT_EQ(3u, cache.GetSlotCount());
    EXPECT_TRUE(reports.Messages().empty());
}

TEST(ResourceCacheTest, LowestOfSeveralFreeSlotsIsTaken)
{
    Cache cache;
    for (const char* name : {"0", "1", "2", "3"})
    {
        cache.CreateResource(name, name);
    }
    // Slot 3 is freed before slot 1, so reuse in the order of freeing would give 3 first. Taking
    // the lowest gives 1, then 3, and then a new slot 4.
    cache.DestroyResource(Handle(3));
    cache.DestroyResource(Handle(1));
    EXPECT_EQ(1u, cache.CreateResource("x", "x").GetIndex());
    EXPECT_EQ(3u, cache.CreateResource("y", "y").GetIndex());
    EXPECT_EQ(4u, cache.CreateResource("z", "z").GetIndex());
    EXPECT_EQ(5u, cache.GetSlotCount());
}

TEST(ResourceCacheTest, ReferenceCounting)
{
    ReportRecorder reports;
    Cache cache;
    const Handle handle = cache.CreateResource("texture", "file.png");
    cache.IncrementReference(handle);
    cache.IncrementReference(handle);
    // The count goes from 1 at creation to 3 after two increments. The releases leave 2, 1 and 0,
    // and only the one that reaches 0 returns true.
    EXPECT_FALSE(cache.DecrementReference(handle));
    EXPECT_FALSE(cache.DecrementReference(handle));
    EXPECT_TRUE(cache.IsResourceLive(handle));
    EXPECT_TRUE(cache.DecrementReference(handle));
    EXPECT_FALSE(cache.IsResourceLive(handle));
    // Asking whether a slot is live is allowed with any handle: an index out of range and an
    // invalid one both give false without a report.
    EXPECT_FALSE(cache.IsResourceLive(Handle(7)));
    EXPECT_FALSE(cache.IsResourceLive(Handle()));
    EXPECT_TRUE(reports.Messages().empty());

    // At 0 the slot is free: another decrement is reported and it stays free.
    EXPECT_FALSE(cache.DecrementReference(handle));
    EXPECT_EQ(
        Messages{"mvInternalError: Attempting to decrement reference count of object with 0 references."},
        reports.Messages());
    // Slot 0 is handed out again, so the extra decrement neither took the count below 0 nor lost
    // the free slot.
    EXPECT_EQ(0u, cache.CreateResource("next", "").GetIndex());
}

TEST(ResourceCacheTest, CreatingAMappedNameAgainAddsAReference)
{
    ReportRecorder reports;
    Cache cache;
    const Handle first = cache.CreateResource("original", "shared.wav");
    // The name decides: the existing handle comes back with one more reference, the value
    // "duplicate" is not stored, and the event is reported.
    const Handle second = cache.CreateResource("duplicate", "shared.wav");
    EXPECT_EQ(first, second);
    EXPECT_EQ(Messages{"This probably should never happen..."}, reports.Messages());
    EXPECT_EQ("original", cache.GetResource(first));
    EXPECT_EQ(1u, cache.GetSlotCount());

    // Two references now: the first release leaves the resource alive.
    EXPECT_FALSE(cache.DecrementReference(first));
    EXPECT_TRUE(cache.DecrementReference(first));
}

TEST(ResourceCacheTest, EmptyNamesAreNeverMapped)
{
    Cache cache;
    const Handle first = cache.CreateResource("one", "");
    const Handle second = cache.CreateResource("two", "");
    // If the empty text were mapped like other names, the second creation would only have added a
    // reference to the first.
    EXPECT_NE(first, second);
    EXPECT_EQ(Handle::InvalidHandle(), cache.GetResourceHandle(""));
    EXPECT_EQ("one", cache.GetResource(first));
    EXPECT_EQ("two", cache.GetResource(second));
}

TEST(ResourceCacheTest, IncrementOnAFreedSlotIsReportedAndCountsUp)
{
    ReportRecorder reports;
    Cache cache;
    const Handle handle = cache.CreateResource("r", "r");
    cache.DestroyResource(handle);
    // The increment is reported but still carried out, taking the count from 0 to 1 and so putting
    // the freed slot back in use.
    cache.IncrementReference(handle);
    EXPECT_EQ(
        Messages{"mvExternalError: Attempting to increment reference count of object with 0 references."},
        reports.Messages());

    // The count is 1 again: the slot is in use and one release frees it.
    EXPECT_EQ(1u, cache.CreateResource("other", "").GetIndex());
    EXPECT_TRUE(cache.DecrementReference(handle));
}

TEST(ResourceCacheTest, ForEachVisitsLiveSlotsInIndexOrder)
{
    Cache cache;
    int calls = 0;
    cache.ForEachResource([&calls](std::string&, const Handle&) { ++calls; });
    EXPECT_EQ(0, calls);

    cache.CreateResource("a", "a");
    cache.CreateResource("b", "b");
    cache.CreateResource("c", "c");
    cache.DestroyResource(Handle(1));
    // Slot 1 is skipped and "c" keeps index 2. Slots are never moved together here, which keeps
    // the remaining handles valid.
    EXPECT_EQ((std::vector<std::pair<uint32, std::string>>{{0, "a"}, {2, "c"}}), LiveSlots(cache));

    // The function gets the resource itself, not a copy.
    cache.ForEachResource([](std::string& resource, const Handle&) { resource += "!"; });
    EXPECT_EQ("a!", cache.GetResource(Handle(0)));
}

TEST(ResourceCacheTest, DestroyForgetsTheNameButKeepsTheValueUntilReuse)
{
    auto payload = std::make_shared<int>(7);
    ResourceCache<std::shared_ptr<int>, TestTag> cache;
    const auto handle = cache.CreateResource(payload, "payload");
    // One owner is the local pointer and the other is the copy in the slot.
    EXPECT_EQ(2, payload.use_count());
    cache.DestroyResource(handle);
    EXPECT_FALSE(cache.GetResourceHandle("payload").IsValid());
    // Freeing a slot does not destroy its value, so whatever the resource owns is released later,
    // here when the next creation overwrites the slot.
    EXPECT_EQ(2, payload.use_count()) << "a freed slot keeps its value until reused";
    cache.CreateResource(std::make_shared<int>(8), "");
    EXPECT_EQ(1, payload.use_count());
}

TEST(ResourceCacheTest, ClearCacheRemovesEverything)
{
    Cache cache;
    cache.CreateResource("a", "a");
    cache.CreateResource("b", "b");
    cache.ClearCache();
    EXPECT_EQ(0u, cache.GetSlotCount());
    EXPECT_EQ(Handle::InvalidHandle(), cache.GetResourceHandle("a"));
    EXPECT_TRUE(LiveSlots(cache).empty());
    // Numbering starts again at 0 after clearing, so handles from before would refer to new
    // resources.
    EXPECT_EQ(0u, cache.CreateResource("c", "a").GetIndex());
}

TEST(ResourceCacheTest, BadHandlesAreReportedAndTouchNoSlot)
{
    ReportRecorder reports;
    Cache cache;
    const Handle live = cache.CreateResource("live", "live");
    const Handle beyond(5);

    EXPECT_EQ("", cache.GetResource(Handle::InvalidHandle()));
    EXPECT_EQ("", cache.GetResource(beyond));
    const Cache& constant = cache;
    EXPECT_EQ("", constant.GetResource(beyond));
    EXPECT_EQ((Messages{kInvalidAccess, kOutOfRangeAccess, kOutOfRangeAccess}), reports.Messages());
    // Drops the messages already compared, since the next comparison expects an exact list.
    reports.Forget();

    // Writing through the scratch value of a bad handle leaves the cache alone.
    cache.GetResource(beyond) = "scribble";
    EXPECT_EQ("live", cache.GetResource(live));
    EXPECT_EQ("", cache.GetResource(beyond));
    reports.Forget();

    cache.IncrementReference(beyond);
    // Returns false, so a caller that acts on the last release does nothing for a bad handle.
    EXPECT_FALSE(cache.DecrementReference(Handle::InvalidHandle()));
    // Destroying has messages of its own for the two kinds of bad handle, unlike incrementing and
    // decrementing, which share those of an access.
    cache.DestroyResource(Handle::InvalidHandle());
    cache.DestroyResource(beyond);
    EXPECT_EQ((Messages{kOutOfRangeAccess, kInvalidAccess,
                        "mvExternalError: Attempting to destroy a resource with an invalid handle.",
                        "mvExternalError: Attempting to destroy a resource with an out-of-bounds handle."}),
              reports.Messages());
    EXPECT_EQ(1u, cache.GetSlotCount());
    EXPECT_EQ(live, cache.GetResourceHandle("live"));
    // A single release is enough to free the slot, which shows that the calls with bad handles
    // left its count at 1.
    EXPECT_TRUE(cache.DecrementReference(live));
}

TEST(ResourceCacheTest, BadHandleThrowsInThrowOnErrorMode)
{
    Cache cache;
    EXPECT_EQ(kInvalidAccess,
              VantorraTest::FirstReportOf([&cache] { cache.GetResource(Handle::InvalidHandle()); }));
    // In an empty cache even index 0 is out of bounds: a valid index must be smaller than the slot
    // count.
    EXPECT_EQ("mvExternalError: Attempting to destroy a resource with an out-of-bounds handle.",
              VantorraTest::FirstReportOf([&cache] { cache.DestroyResource(Handle(0)); }));
}

} // namespace
