#pragma once

// The per-shader cache of uniform values. Each shader owns one table; the table holds one object per
// uniform name that code has set, remembers the last value, queues an object when its value changes and
// uploads the queued objects right before a draw with that shader. Values outlive the GL program: after a
// re-link every object finds its new location and is queued again. Main thread only.

#include "moravel/core/mv_types.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gvnImplementation
{

using Moravel::Core::int32;
using Moravel::Core::uint8;

class CleanableInterface
{
public:
    virtual ~CleanableInterface();
    virtual void Clean() = 0;
};

class CleanableObserverInterface
{
public:
    virtual ~CleanableObserverInterface();
    virtual void OnDirty(CleanableInterface* object) = 0;
};

// One uniform of one shader. Its kind (count) is fixed at creation: 0 one integer, 1 to 4 floats,
// 9 a 3x3 and 16 a 4x4 matrix in the engine's row-major order.
class UniformObject : public CleanableInterface
{
public:
    static constexpr uint8 kMaximumFloats = 16;

    UniformObject(std::string name, CleanableObserverInterface* observer, int32 location, uint8 count);

    // Store the value and queue the object when it differs from the cached one (NaN always differs).
    void SetFloats(const float* values, uint8 count);
    void SetInteger(int32 value);

    // Uploads the value to the current program at the cached location; nothing for location -1.
    void Clean() override;

    // Queues the object for upload unless it waits already.
    void MarkDirty();

    const std::string& GetName() const { return mName; }
    int32 GetLocation() const { return mLocation; }
    void SetLocation(int32 location) { mLocation = location; }
    uint8 GetCount() const { return mCount; }
    bool IsDirty() const { return mDirty; }
    int32 GetIntegerValue() const { return mIntValue; }
    const float* GetFloatValues() const { return mValues; }

private:
    float mValues[kMaximumFloats];
    int32 mIntValue;
    CleanableObserverInterface* mObserver;
    int32 mLocation;
    uint8 mCount;
    bool mDirty;
    // The table's key views into this string, so lookups by name need no allocation.
    std::string mName;
};

class ShaderUniformTable : public CleanableObserverInterface
{
public:
    ShaderUniformTable() = default;
    ~ShaderUniformTable() override;
    ShaderUniformTable(const ShaderUniformTable&) = delete;
    ShaderUniformTable& operator=(const ShaderUniformTable&) = delete;

    UniformObject* Find(std::string_view name);
    // Takes ownership; the new object is queued for its first upload.
    UniformObject& Add(std::unique_ptr<UniformObject> object);

    void OnDirty(CleanableInterface* object) override;

    // Uploads every queued object in the order they were queued and empties the queue.
    void CleanDirtyObjects();

    // After a new link: every object asks the program for its location and is queued again.
    void RefreshLocations(unsigned program);

    size_t GetUniformCount() const { return mUniforms.size(); }
    size_t GetDirtyCount() const { return mDirtyList.size(); }

private:
    std::vector<CleanableInterface*> mDirtyList;
    std::unordered_map<std::string_view, std::unique_ptr<UniformObject>> mUniforms;
};

// The uniform the 2D renderer writes straight into whichever program is current; a cached value of it
// must never reach GL, or it would overwrite the renderer's matrix with an old one.
bool IsRendererOwnedUniform(std::string_view name);

// The location of the name in the program, -1 for renderer-owned names and names the program lacks.
int32 QueryUniformLocation(unsigned program, std::string_view name);

} // namespace gvnImplementation
