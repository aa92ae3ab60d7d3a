// The shader manager's uniform setters and the commit before a draw.

#include "gvn/graphics/gvn_shader_manager.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <algorithm>
#include <memory>

namespace Galvanor
{
namespace Graphics
{
namespace
{

using gvnImplementation::ShaderData;
using gvnImplementation::UniformObject;
using Moravel::Core::Error::ReportError;

void ReportSizeMismatch()
{
    ReportError(__FILE__, __LINE__, "gvnInternalError: Expected size match with uniform values.");
}

// Only the first set of a name asks GL for its location (and marks the active uniform as set by code).
int32_t LocationForNewObject(ShaderData& record, std::string_view name)
{
    const int32_t location = record.LookupUniformLocation(name);
    // The lookup above runs for renderer-owned names too, so they still count as set by code; the
    // object then gets -1, the value GL uses for "no location".
    return gvnImplementation::IsRendererOwnedUniform(name) ? -1 : location;
}

// A switch set to a value the build in use lacks: the next commit switches builds.
void NoteSwitchValue(ShaderData& record, std::string_view name, int value)
{
    // Names the record does not list as switches end here, so ordinary integer uniforms do not
    // cause a change of build.
    if (std::find(record.switchNames.begin(), record.switchNames.end(), name) == record.switchNames.end())
    {
        return;
    }
    const auto fixed =
        std::find_if(record.switches.begin(), record.switches.end(),
                     [name](const gvnImplementation::FixedSwitch& entry) { return entry.name == name; });
    // The flag is sticky: with a build fixed at 1, setting 0 and then 1 again leaves it true, and
    // the next commit calls ApplySwitches to sort it out. A switch absent from the fixed list also
    // raises it, since that build still reads the uniform.
    record.switchesChanged =
        record.switchesChanged || record.switches.end() == fixed || fixed->value != value;
}

} // namespace

// Finds or creates the name's object in the record's table, which must exist. The first set
// decides the float count for good: after a set with 3 floats, one with 4 is reported and the
// cached value stays. An integer object has count 0, so floats do not fit it either.
void ShaderManager::SetUniformFloatsOn(ShaderData& record, std::string_view name, const float* values,
                                       unsigned char count)
{
    gvnImplementation::ShaderUniformTable& table = *record.uniformTable;
    if (UniformObject* object = table.Find(name))
    {
        if (object->GetCount() != count)
        {
            ReportSizeMismatch();
            return;
        }
        object->SetFloats(values, count);
        return;
    }
    const int32_t location = LocationForNewObject(record, name);
    // Checked before the object is built, because SetFloats would otherwise be handed more values
    // than an object holds. Existing objects need no such check here, as they accept just their
    // own count.
    if (count > UniformObject::kMaximumFloats)
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: Unexpected size, will cause buffer-overrun.");
        return;
    }
    auto object = std::make_unique<UniformObject>(std::string(name), &table, location, count);
    object->SetFloats(values, count);
    // The value is stored before the move, since the table owns the object from here on.
    table.Add(std::move(object));
}

// Integer counterpart of SetUniformFloatsOn, which also tells NoteSwitchValue about the new value;
// the float path does not, so switch builds follow integer sets alone.
void ShaderManager::SetUniformIntegerOn(ShaderData& record, std::string_view name, int value)
{
    gvnImplementation::ShaderUniformTable& table = *record.uniformTable;
    if (UniformObject* object = table.Find(name))
    {
        if (0 != object->GetCount())
        {
            ReportSizeMismatch();
        }
        object->SetInteger(value);
        NoteSwitchValue(record, name, value);
        return;
    }
    const int32_t location = LocationForNewObject(record, name);
    // Count 0 marks an integer object; the mismatch tests in both setters rely on it.
    auto object = std::make_unique<UniformObject>(std::string(name), &table, location, 0);
    object->SetInteger(value);
    table.Add(std::move(object));
    NoteSwitchValue(record, name, value);
}

// The single-shader float, vector and matrix setters all end here. A handle without a live record
// is reported by FindLiveRecord and nothing is set.
void ShaderManager::SetShaderUniformFloats(const ShaderHandle& handle, std::string_view name,
                                           const float* values, unsigned char count)
{
    if (ShaderData* record = FindLiveRecord(handle, "set a uniform of"))
    {
        SetUniformFloatsOn(*record, name, values, count);
    }
}

void ShaderManager::SetShaderUniformFloat(const ShaderHandle& handle, std::string_view name, float value)
{
    SetShaderUniformFloats(handle, name, &value, 1);
}

void ShaderManager::SetShaderUniformVector2(const ShaderHandle& handle, std::string_view name, float x,
                                            float y)
{
    const float values[2] = {x, y};
    SetShaderUniformFloats(handle, name, values, 2);
}

void ShaderManager::SetShaderUniformVector3(const ShaderHandle& handle, std::string_view name, float x,
                                            float y, float z)
{
    const float values[3] = {x, y, z};
    SetShaderUniformFloats(handle, name, values, 3);
}

void ShaderManager::SetShaderUniformVector4(const ShaderHandle& handle, std::string_view name, float x,
                                            float y, float z, float w)
{
    const float values[4] = {x, y, z, w};
    SetShaderUniformFloats(handle, name, values, 4);
}

void ShaderManager::SetShaderUniformMatrix3(const ShaderHandle& handle, std::string_view name,
                                            const float* values, bool transpose)
{
    if (!transpose)
    {
        ReportError(__FILE__, __LINE__, "This is not longer supported, so, whoops.");
    }
    // Nine floats are passed on in the order given; transpose is checked but does not rearrange
    // them.
    SetShaderUniformFloats(handle, name, values, 9);
}

void ShaderManager::SetShaderUniformMatrix(const ShaderHandle& handle, std::string_view name,
                                           const float* values, bool transpose)
{
    if (!transpose)
    {
        ReportError(__FILE__, __LINE__, "This is not longer supported, so, whoops.");
    }
    SetShaderUniformFloats(handle, name, values, 16);
}

void ShaderManager::SetShaderUniform(const ShaderHandle& handle, std::string_view name, int value)
{
    if (ShaderData* record = FindLiveRecord(handle, "set a uniform of"))
    {
        SetUniformIntegerOn(*record, name, value);
    }
}

// Goes through the cache instead of a handle, so each live shader gets its own object for the name
// at the first call. A size mismatch in one shader is reported for that one, and the others still
// take the value.
void ShaderManager::SetShaderUniform(std::string_view name, const float* values, unsigned char count)
{
    mCache.ForEachResource([&](ShaderData& record, const ShaderHandle&)
                           { SetUniformFloatsOn(record, name, values, count); });
}

void ShaderManager::SetShaderUniform(std::string_view name, int value)
{
    mCache.ForEachResource([&](ShaderData& record, const ShaderHandle&)
                           { SetUniformIntegerOn(record, name, value); });
}

void ShaderManager::CommitUniforms()
{
    if (!mBoundShader.IsValid())
    {
        return;
    }
    // The quiet lookup is used because this runs before every draw: a bound shader whose slot was
    // freed is skipped without a report.
    ShaderData* found = FindRecordQuietly(mBoundShader);
    if (nullptr == found)
    {
        return;
    }
    ShaderData& record = *found;
    // Must come before the upload: ApplySwitches may make another program current, and the dirty
    // values have to go to the program that will draw.
    if (record.switchesChanged)
    {
        ApplySwitches(record);
    }
    record.uniformTable->CleanDirtyObjects();
    // A re-link on a later context forgets which uniforms code had set, so the check holds on the first only.
    if (1 == mContextCount && record.unsetRequiredCount > 0)
    {
        ReportUnsetUniform(record);
    }
}

void ShaderManager::ReportUnsetUniform(const ShaderData& record)
{
    // Takes the geometry stage first, unlike CreateShaderFromFiles, where it is last.
    const std::string description =
        gvnImplementation::MakeShaderDescription(record.geometry, record.vertex, record.fragment);
    for (const auto& entry : record.activeUniforms)
    {
        const gvnImplementation::UniformInfo& info = entry.second;
        // Uniforms not marked as required are passed over. Nothing here notes that a report was
        // made, so each commit that gets here reports the same names again.
        if (info.required && !info.setByCode)
        {
            ReportError(__FILE__, __LINE__,
                        "gvnError: Expected uniform \"%s\" to be initialized by code and it is not. %s",
                        info.name.c_str(), description.c_str());
        }
    }
}

void ShaderManager::ApplyTransformUniforms(const Moravel::Math::Matrix4& objectToWorld)
{
    namespace Renderer = mvImplementation::Renderer;
    // Copied first: the argument may be the renderer's own matrix, which the call below overwrites.
    const Moravel::Math::Matrix4 objectMatrix = objectToWorld;
    // Goes first so that the renderer has the new object matrix before the cached uniforms are
    // filled.
    Renderer::SetObjectToWorld(objectMatrix);
    const Moravel::Math::Matrix4& worldToView = Renderer::GetWorldToView();
    const Moravel::Math::Matrix4& viewToProjection = Renderer::GetViewToProjection();
    Moravel::Math::Matrix4 objectToView;
    // Object matrix first, then world to view, the order in which a point passes through them; the
    // product saves shaders a multiplication.
    Moravel::Math::MultiplyMatrices(&objectToView, &objectMatrix, &worldToView);
    // These four calls fill the caches of all live shaders, not just the bound one, so a shader
    // bound later finds the latest transforms at its own commit. Each matrix is 16 floats, the
    // count its object keeps from then on.
    SetShaderUniform("uObjectToView", objectToView.m, 16);
    SetShaderUniform("uViewToProjection", viewToProjection.m, 16);
    SetShaderUniform("uWorldToView", worldToView.m, 16);
    SetShaderUniform("uObjectToWorld", objectMatrix.m, 16);
}

} // namespace Graphics
} // namespace Galvanor
