/*
 * Keeps uniform values on the CPU and sends them to GL only when they changed. A setter that sees
 * a new value calls MarkDirty, which sets a flag and hands the object to its observer; the table's
 * OnDirty appends it to a list that CleanDirtyObjects later walks. The glUniform calls write to
 * the current program, so the program whose locations are cached must be current by then. Flag and
 * list have to agree, so one pass clears both.
 */
#include "gvn/graphics/implementation/gvy_shader_uniform_object.h"

#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"

#include <GL/glew.h>
#include <algorithm>
#include <utility>

namespace gvnImplementation
{

using Moravel::Core::Error::ReportError;

CleanableInterface::~CleanableInterface() = default;
CleanableObserverInterface::~CleanableObserverInterface() = default;

UniformObject::UniformObject(std::string name, CleanableObserverInterface* observer, int32 location,
                             uint8 count)
    : mValues{}, mIntValue(0), mObserver(observer), mLocation(location), mCount(count), mDirty(false),
      mName(std::move(name))
{
}

void UniformObject::MarkDirty()
{
    if (mDirty)
    {
        return;
    }
    mDirty = true;
    mObserver->OnDirty(this);
}

void UniformObject::SetFloats(const float* values, uint8 count)
{
    const uint8 used = std::min(count, kMaximumFloats);
    if (mDirty)
    {
        // Already queued, so no comparison is needed: Clean reads the values at upload time, and
        // only the last ones set before it reach GL.
        std::copy(values, values + used, mValues);
        return;
    }
    bool changed = false;
    for (uint8 index = 0; index < used && !changed; ++index)
    {
        // Written so that NaN on either side counts as a change.
        changed = !(mValues[index] == values[index]);
    }
    if (changed)
    {
        std::copy(values, values + used, mValues);
        MarkDirty();
    }
}

void UniformObject::SetInteger(int32 value)
{
    if (value != mIntValue)
    {
        // The order of queueing and storing does not matter, because OnDirty only keeps the
        // pointer and Clean reads mIntValue later.
        MarkDirty();
    }
    mIntValue = value;
}

void UniformObject::Clean()
{
    if (-1 != mLocation)
    {
        switch (mCount)
        {
        case 0:
            glUniform1i(mLocation, mIntValue);
            break;
        case 1:
            glUniform1f(mLocation, mValues[0]);
            break;
        case 2:
            glUniform2f(mLocation, mValues[0], mValues[1]);
            break;
        case 3:
            glUniform3f(mLocation, mValues[0], mValues[1], mValues[2]);
            break;
        case 4:
            glUniform4f(mLocation, mValues[0], mValues[1], mValues[2], mValues[3]);
            break;
        // Transposed: the engine's row-vector matrices then work with the shaders' vector x matrix products.
        case 9:
            glUniformMatrix3fv(mLocation, 1, GL_TRUE, mValues);
            break;
        case 16:
            glUniformMatrix4fv(mLocation, 1, GL_TRUE, mValues);
            break;
        default:
            ReportError(__FILE__, __LINE__, "gvnInternalError: Unknown case for uniform upload.");
            break;
        }
    }
    // Cleared for location -1 too; with the flag left set, MarkDirty would return early and the
    // object would not be queued again.
    mDirty = false;
}

ShaderUniformTable::~ShaderUniformTable() = default;

UniformObject* ShaderUniformTable::Find(std::string_view name)
{
    const auto found = mUniforms.find(name);
    return (mUniforms.end() == found) ? nullptr : found->second.get();
}

UniformObject& ShaderUniformTable::Add(std::unique_ptr<UniformObject> object)
{
    UniformObject& added = *object;
    // The key views the string inside the heap object, which stays where it is when the unique_ptr
    // moves into the map.
    const std::string_view key = added.GetName();
    mUniforms[key] = std::move(object);
    // A new object holds zeros, so setting zeros would not count as a change; queueing it here
    // does not depend on one.
    added.MarkDirty();
    return added;
}

void ShaderUniformTable::OnDirty(CleanableInterface* object)
{
    mDirtyList.push_back(object);
}

void ShaderUniformTable::CleanDirtyObjects()
{
    for (CleanableInterface* object : mDirtyList)
    {
        object->Clean();
    }
    mDirtyList.clear();
}

void ShaderUniformTable::RefreshLocations(unsigned program)
{
    for (auto& entry : mUniforms)
    {
        UniformObject& object = *entry.second;
        // Known once per linked program: builds may switch every frame.
        const std::string& name = object.GetName();
        // With -1 the value stays cached while Clean skips the upload, so a later link can still
        // deliver it.
        object.SetLocation((0 == program || IsRendererOwnedUniform(name))
                               ? -1
                               : Moravel::Graphics::GLPrograms::GetUniformLocation(program, name));
        object.MarkDirty();
    }
}

bool IsRendererOwnedUniform(std::string_view name)
{
    return "uObjectToProjection" == name;
}

int32 QueryUniformLocation(unsigned program, std::string_view name)
{
    if (0 == program || IsRendererOwnedUniform(name))
    {
        return -1;
    }
    return Moravel::Graphics::GLPrograms::GetUniformLocation(program, name);
}

} // namespace gvnImplementation
