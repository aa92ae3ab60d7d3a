/*
 * Hands out handles to shader programs held in a reference-counted cache and decides which program
 * is current in GL. Creation builds a record and stores it. From then on the record keeps its
 * handle and uniform table while the GL programs behind it are swapped, by a new context, a
 * changed file, another shadow lookup or new switch values. Binding is remembered by handle, not
 * by program, so code that swaps a program either unbinds first and binds again afterwards, or
 * makes the new program current itself. Replacement builds are made in a separate record and taken
 * over on success, so a failed one leaves the old program in use.
 */
#include "gvn/graphics/gvn_shader_manager.h"

#include "gvn/graphics/gvn_shader_includes.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"

#include <GL/glew.h>
#include <algorithm>

namespace gvnImplementation
{
namespace
{

// Stays empty until RegisterInternalShaderSet fills it, so its function pointers are tested for
// null before they are called.
InternalShaderSet sInternalShaderSet;

} // namespace

void RegisterInternalShaderSet(const InternalShaderSet& set)
{
    sInternalShaderSet = set;
}

// Reaches the shaders of the process-wide manager only; another ShaderManager has to be asked
// itself.
void TryReloadingShaderFromFile(const std::string& file)
{
    Galvanor::Graphics::theShaderManager.ReloadShadersUsingFile(file);
}

} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{
namespace
{

using gvnImplementation::ShaderData;
using Moravel::Core::LogInternal;
using Moravel::Core::Error::ReportError;
namespace Error = Moravel::Core::Error;
namespace Renderer = mvImplementation::Renderer;

// A report may throw (in tests, and always during a hot reload); the GL objects built so far go with it.
bool BuildReleasingOnThrow(ShaderData& record)
{
    try
    {
        return record.CompileAndLink();
    }
    catch (...)
    {
        // ShaderData has no destructor that deletes GL objects, so they are deleted here while
        // their names are still known. The bare rethrow keeps the exception's type, which
        // RebuildFromFiles catches by.
        record.DestroyProgram();
        throw;
    }
}

// The result has no GL objects, no uniform table and the lookup set to the uniform. Callers set
// shadowLookup before building, and a record that goes into the cache also needs a table.
ShaderData MakeRecord(const std::string& geometry, const std::string& vertex, const std::string& fragment,
                      bool isDataShader)
{
    ShaderData record;
    record.geometry = geometry;
    record.vertex = vertex;
    record.fragment = fragment;
    record.isDataShader = isDataShader;
    return record;
}

void LogReload(const ShaderData& record)
{
    // A data shader keeps whole source texts in the path fields, so printing them would flood the
    // log.
    if (record.isDataShader)
    {
        LogInternal(3, "gvn info: Reloading Shader Program:\n\t\"Data Shader\"\n");
        return;
    }
    LogInternal(3, "gvn info: Reloading Shader Program:\n\t\"%s\"\n\t\"%s\"\n\t\"%s\"\n",
                record.geometry.c_str(), record.vertex.c_str(), record.fragment.c_str());
}

} // namespace

ShaderManager theShaderManager;

ShaderHandle InvalidShaderHandle()
{
    return ShaderHandle::InvalidHandle();
}

// The names listed here are the uniforms NoteSwitchUniforms looks for in each program;
// AddSwitchUniform extends the list at run time.
ShaderManager::ShaderManager()
    : mInitialProgram(0), mInitialProgramRead(false), mContextCount(0), mDataShaderCounter(0),
      mShadowLookup(gvnImplementation::kShadowLookupFromUniform),
      mSwitchUniforms({"uIsHighDynamicRange", "uIsAmbientOcclusionEnabled",
                       gvnImplementation::kShadowLookupSkippedSwitch, "uSurfaceMaps"})
{
}

// The cache goes without GL calls: at exit the context is gone.
ShaderManager::~ShaderManager() = default;

ShaderHandle ShaderManager::CreateShaderFromFiles(const std::string& vertexFile,
                                                  const std::string& fragmentFile,
                                                  const std::string& geometryFile)
{
    // The name takes geometry, vertex, fragment, while this function takes vertex, fragment,
    // geometry. All are strings, so a mix-up would compile.
    const std::string name = gvnImplementation::MakeShaderCacheName(geometryFile, vertexFile, fragmentFile);
    const ShaderHandle cached = mCache.GetResourceHandle(name);
    // A second request for the same three files builds nothing and adds a reference, so each
    // successful create needs its own DestroyShader.
    if (cached.IsValid())
    {
        mCache.IncrementReference(cached);
        return cached;
    }
    mFileWatcher.WatchFile(geometryFile);
    mFileWatcher.WatchFile(vertexFile);
    mFileWatcher.WatchFile(fragmentFile);
    ShaderData record = MakeRecord(geometryFile, vertexFile, fragmentFile, false);
    record.shadowLookup = mShadowLookup;
    // The table must exist before NoteSwitchUniforms, which dereferences it unchecked. It belongs
    // to the record rather than to a program, so values set by code survive later rebuilds.
    record.uniformTable = std::make_shared<gvnImplementation::ShaderUniformTable>();
    // The result is not checked: a build that fails without throwing still gets a cache entry and
    // a handle, and a later edit of its files can rebuild it. A build that throws leaves no entry.
    BuildReleasingOnThrow(record);
    NoteSwitchUniforms(record, record.activeUniforms);
    const ShaderHandle handle = mCache.CreateResource(record, name);
    LogInternal(
        3, "gvn info: Loaded Shader Program:\n\tGeometry: \"%s\"\n\tVertex: \"%s\"\n\tFragment: \"%s\".\n",
        geometryFile.c_str(), vertexFile.c_str(), fragmentFile.c_str());
    return handle;
}

ShaderHandle ShaderManager::CreateShaderFromData(const std::string& vertexSource,
                                                 const std::string& fragmentSource,
                                                 const std::string& geometrySource)
{
    // Includes are expanded once, here. The record stores the expanded texts, and later builds for
    // a new context, lookup or switch value start from those.
    const std::string geometry = gvnImplementation::ProcessIncludes(geometrySource);
    const std::string vertex = gvnImplementation::ProcessIncludes(vertexSource);
    const std::string fragment = gvnImplementation::ProcessIncludes(fragmentSource);
    ShaderData record = MakeRecord(geometry, vertex, fragment, true);
    record.shadowLookup = mShadowLookup;
    record.uniformTable = std::make_shared<gvnImplementation::ShaderUniformTable>();
    BuildReleasingOnThrow(record);
    NoteSwitchUniforms(record, record.activeUniforms);
    // The counter makes each name unique ("ShaderFromData1", "ShaderFromData2"), so equal sources
    // given twice become two separate shaders, unlike shaders from files.
    ++mDataShaderCounter;
    return mCache.CreateResource(record, "ShaderFromData" + std::to_string(mDataShaderCounter));
}

void ShaderManager::DestroyShader(const ShaderHandle& handle)
{
    // Without a context the call returns before the reference count is touched, so the handle
    // keeps its reference.
    if (!Renderer::HasGraphicsContext())
    {
        return;
    }
    if (handle.GetIndex() >= mCache.GetSlotCount())
    {
        ReportError(__FILE__, __LINE__,
                    "gvnExternalError: Expected a valid shader handle, this one is out of range.");
        return;
    }
    if (!mCache.DecrementReference(handle))
    {
        return;
    }
    // Unbinding comes before the delete: it flushes the 2D quads still waiting for this program,
    // and mBoundShader does not go on naming a destroyed slot.
    if (handle == mBoundShader)
    {
        BindShader(InvalidShaderHandle());
    }
    ShaderData& record = mCache.GetResource(handle);
    record.uniformTable.reset();
    record.DestroyProgram();
    mCache.DestroyResource(handle);
}

const ShaderData* ShaderManager::FindRecordQuietly(const ShaderHandle& handle) const
{
    return mCache.IsResourceLive(handle) ? &mCache.GetResource(handle) : nullptr;
}

ShaderData* ShaderManager::FindRecordQuietly(const ShaderHandle& handle)
{
    return mCache.IsResourceLive(handle) ? &mCache.GetResource(handle) : nullptr;
}

// The purpose completes the message, as in "Expected a live shader handle to bind". Each failure
// is reported and gives null, so callers only have to return.
ShaderData* ShaderManager::FindLiveRecord(const ShaderHandle& handle, const char* purpose)
{
    if (mCache.IsResourceLive(handle))
    {
        return &mCache.GetResource(handle);
    }
    if (handle.IsValid() && handle.GetIndex() < mCache.GetSlotCount())
    {
        ReportError(__FILE__, __LINE__,
                    "gvnExternalError: Expected a live shader handle to %s; shader %u was destroyed.",
                    purpose, handle.GetIndex());
        return nullptr;
    }
    // The cache reports the invalid and the out-of-range handle.
    mCache.GetResource(handle);
    return nullptr;
}

// Gives 0 both for a handle that is not live and for a live shader whose build failed, without a
// report.
unsigned ShaderManager::GetShaderProgram(const ShaderHandle& handle) const
{
    const ShaderData* record = FindRecordQuietly(handle);
    return (nullptr == record) ? 0 : record->program;
}

// The caller gets a plain pointer and no share in the table; DestroyShader releases the record's
// share, so the pointer should not be kept beyond that.
gvnImplementation::ShaderUniformTable* ShaderManager::GetUniformTable(const ShaderHandle& handle)
{
    const ShaderData* record = FindRecordQuietly(handle);
    return (nullptr == record) ? nullptr : record->uniformTable.get();
}

void ShaderManager::MakeProgramCurrent(unsigned program)
{
    // The 2D batch belongs to the program current until now.
    Renderer::FlushQuadBatch();
    Moravel::Graphics::GLPrograms::UseProgram(program);
    // The renderer writes its object-to-projection matrix only into the program current when it changes;
    // a program made current later would draw with whatever it held before.
    if (0 != program && Renderer::HasGraphicsContext())
    {
        // Handing the renderer its own matrix back serves only to have it written again. It must
        // follow UseProgram, or the write would go to the previous program.
        Renderer::SetObjectToWorld(Renderer::GetObjectToWorld());
    }
}

// Has to run before this manager first changes the program, since the program found here is the
// one an invalid handle restores. DestroyGraphicsContext clears the flag, so it is read again in
// the next context.
void ShaderManager::ReadInitialProgramOnce()
{
    if (!mInitialProgramRead)
    {
        mInitialProgram = Moravel::Graphics::GLPrograms::GetCurrentProgram();
        mInitialProgramRead = true;
    }
}

void ShaderManager::BindShader(const ShaderHandle& handle)
{
    ReadInitialProgramOnce();
    // Handles are compared, not programs: after the program behind the bound handle was replaced,
    // binding the same handle again would not reach GL. ReloadShadersUsingFile and SetShadowLookup
    // therefore bind the invalid handle first.
    if (handle == mBoundShader)
    {
        return;
    }
    if (!handle.IsValid())
    {
        mBoundShader = handle;
        MakeProgramCurrent(mInitialProgram);
        return;
    }
    const ShaderData* record = FindLiveRecord(handle, "bind");
    // A destroyed handle leaves the previous shader bound.
    if (nullptr == record)
    {
        return;
    }
    mBoundShader = handle;
    MakeProgramCurrent(record->program);
    if (0 == record->program)
    {
        ReportError(__FILE__, __LINE__, "Error: Shader is being bound to invalid shader!?");
    }
}

void ShaderManager::PushShader(const ShaderHandle& handle)
{
    // The previous handle is stored even when it is invalid or when the new one fails to bind, so
    // pushes and pops stay paired.
    mShaderStack.push_back(mBoundShader);
    BindShader(handle);
    // Runs also when the handle was already bound and BindShader returned early.
    ApplyTransformUniforms(Renderer::GetObjectToWorld());
}

void ShaderManager::PopShader()
{
    if (mShaderStack.empty())
    {
        ReportError(__FILE__, __LINE__, "gvnExternalError: Can't pop shader, there is no shader to pop.");
        return;
    }
    // With A bound, pushing B and then C leaves A, B on the stack; the first pop binds B, the
    // second A. The entry is removed before binding, so a report that throws there leaves the
    // stack already shortened.
    const ShaderHandle top = mShaderStack.back();
    mShaderStack.pop_back();
    BindShader(top);
}

void ShaderManager::CreateGraphicsContext()
{
    ++mContextCount;
    const int lookup = mShadowLookup;
    mCache.ForEachResource(
        [lookup](ShaderData& record, const ShaderHandle&)
        {
            // The names are zeroed without GL deletes: they came from the old context, and in the
            // new one the same numbers may name other objects.
            record.program = record.geometryShader = record.vertexShader = record.fragmentShader = 0;
            // Parked builds belonged to the old context; the choice in force is built.
            record.parkedPrograms.clear();
            record.shadowLookup = lookup;
            BuildReleasingOnThrow(record);
            LogReload(record);
            record.uniformTable->RefreshLocations(record.program);
        });
    // The internal set lives in the process-wide manager, never in another one.
    const gvnImplementation::InternalShaderSet& internal = gvnImplementation::sInternalShaderSet;
    if (this == &theShaderManager && nullptr != internal.isLoaded && !internal.isLoaded())
    {
        LoadInternalShaders();
    }
}

// Must be called while the context still exists, since GL objects are deleted. The records stay in
// the cache, so handles remain good and CreateGraphicsContext can build their programs again.
void ShaderManager::DestroyGraphicsContext()
{
    mCache.ForEachResource([](ShaderData& record, const ShaderHandle&) { record.DestroyProgram(); });
    // No program of ours is current in the next context, and the program the invalid handle restores
    // belongs to this one: both are taken afresh there, so the next bind of any shader reaches GL.
    mBoundShader = InvalidShaderHandle();
    mInitialProgramRead = false;
}

void ShaderManager::ReloadModifiedShaders()
{
    for (const std::string& file : mFileWatcher.GetChangedFiles())
    {
        ReloadShadersUsingFile(file);
    }
}

void ShaderManager::ReloadShadersUsingFile(const std::string& file)
{
    const ShaderHandle remembered = mBoundShader;
    // Takes the old program out of use before it is deleted and makes the BindShader calls below
    // reach GL even for the shader that was bound.
    BindShader(InvalidShaderHandle());
    mCache.ForEachResource(
        [&](ShaderData& record, const ShaderHandle& handle)
        {
            // Paths are compared as exact text, and only the three stage files count: the name of
            // an included file matches no record here.
            if (file != record.geometry && file != record.vertex && file != record.fragment)
            {
                return;
            }
            if (RebuildFromFiles(record))
            {
                BindShader(handle);
                record.uniformTable->RefreshLocations(record.program);
            }
        });
    Renderer::DebugMarker("TryReloadingShader");
    BindShader(remembered);
}

bool ShaderManager::RebuildFromFiles(ShaderData& record)
{
    // The uniform build of the new texts: the switches they use are noted from it, and the next draw
    // builds the values code has set.
    ShaderData fresh = MakeRecord(record.geometry, record.vertex, record.fragment, false);
    fresh.shadowLookup = mShadowLookup;
    const bool wasThrowing = Error::IsThrowOnErrorEnabled();
    // Makes a compile or link report arrive as an exception that is caught below, so a typo in an
    // edited file ends in a false return. The caller's setting is put back afterwards.
    Error::EnableThrowOnError();
    bool built = false;
    try
    {
        built = BuildReleasingOnThrow(fresh) && 0 != fresh.program;
    }
    catch (const mvImplementation::ExceptionalErrorHandler::ErroredException&)
    {
        built = false;
    }
    if (!wasThrowing)
    {
        Error::DisableThrowOnError();
    }
    if (!built)
    {
        // A broken edit keeps the old program and its uniform values.
        fresh.DestroyProgram();
        return false;
    }
    // Parked builds of the old texts go with the old program.
    record.DestroyProgram();
    // The GL names move to the record, and fresh goes out of scope without deleting them. The
    // record's uniform table is left alone, so its values carry over.
    record.shadowLookup = fresh.shadowLookup;
    record.usesShadowLookup = fresh.usesShadowLookup;
    record.program = fresh.program;
    record.geometryShader = fresh.geometryShader;
    record.vertexShader = fresh.vertexShader;
    record.fragmentShader = fresh.fragmentShader;
    record.switches.clear();
    // NoteSwitchUniforms skips names already noted. Without this clearing it would not set
    // switchesChanged for them, and switch values set earlier would not be built into the new
    // program.
    record.switchNames.clear();
    NoteSwitchUniforms(record, fresh.activeUniforms);
    return true;
}

// The active list should come from a build that reads its switches from uniforms: a switch fixed
// as a constant is no longer an active uniform and would not be found.
void ShaderManager::NoteSwitchUniforms(ShaderData& record,
                                       const std::map<std::string, gvnImplementation::UniformInfo>& active)
{
    for (const std::string& name : mSwitchUniforms)
    {
        const bool noted =
            std::find(record.switchNames.begin(), record.switchNames.end(), name) != record.switchNames.end();
        if (noted || 0 == active.count(name))
        {
            continue;
        }
        record.switchNames.push_back(name);
        const gvnImplementation::UniformObject* object = record.uniformTable->Find(name);
        // The same test as in ApplySwitches: a switch that already has such an object would be
        // fixed there, so the record is marked for it.
        if (nullptr != object && 0 == object->GetCount())
        {
            record.switchesChanged = true;
        }
    }
}

void ShaderManager::AddSwitchUniform(const std::string& name)
{
    if (std::find(mSwitchUniforms.begin(), mSwitchUniforms.end(), name) != mSwitchUniforms.end())
    {
        return;
    }
    mSwitchUniforms.push_back(name);
    // Shaders created before the name was added are searched too, through the uniforms of their
    // last link.
    mCache.ForEachResource([this](ShaderData& record, const ShaderHandle&)
                           { NoteSwitchUniforms(record, record.activeUniforms); });
}

// Collects the switch values set so far and moves the record to the build that has them as
// constants. It is meant for the bound shader's record, as it makes the new program current
// without touching mBoundShader.
void ShaderManager::ApplySwitches(ShaderData& record)
{
    // Cleared before the build, so a build that fails is not tried again until the mark is set
    // anew.
    record.switchesChanged = false;
    // The scratch list keeps its entries' storage, so a scene that switches builds every frame (the sea
    // inside and outside the shadows' reach) allocates nothing once each value has been seen.
    gvnImplementation::FixedSwitches& wanted = mWantedSwitches;
    // Counts the entries valid for this record; the list may be longer from an earlier call. If it
    // holds three entries and this record sets one switch, only wanted[0] counts.
    size_t count = 0;
    for (const std::string& name : record.switchNames)
    {
        const gvnImplementation::UniformObject* object = record.uniformTable->Find(name);
        if (nullptr != object && 0 == object->GetCount())
        {
            if (count == wanted.size())
            {
                wanted.emplace_back();
            }
            wanted[count].name.assign(name);
            wanted[count].value = object->GetIntegerValue();
            ++count;
        }
    }
    // The sizes are compared first, as std::equal would otherwise read past the end of wanted.
    // Comparing by position works because both lists follow the order of switchNames, which grows
    // only at its end.
    const bool same = count == record.switches.size() &&
                      std::equal(record.switches.begin(), record.switches.end(), wanted.begin());
    if (same || 0 == record.program)
    {
        return;
    }
    if (UseBuild(record, record.shadowLookup, wanted.data(), count))
    {
        // BindShader would return early here, because the handle has not changed.
        MakeProgramCurrent(record.program);
    }
}

bool ShaderManager::UseBuild(ShaderData& record, int lookup, const gvnImplementation::FixedSwitch* switches,
                             size_t switchCount)
{
    // Read before the swap overwrites record.program; the block bindings are copied from it below.
    const unsigned previous = record.program;
    // Going from 4 samples to 0 and back to 4 compiles once at most for each: the second change
    // finds the 4-sample build parked.
    if (!record.UnparkBuild(lookup, switches, switchCount))
    {
        ShaderData fresh = MakeRecord(record.geometry, record.vertex, record.fragment, record.isDataShader);
        fresh.shadowLookup = lookup;
        // Copied before TakeBuild changes the record, because SetShadowLookup passes a pointer
        // into the record's own switch list.
        fresh.switches.assign(switches, switches + switchCount);
        if (!BuildReleasingOnThrow(fresh) || 0 == fresh.program)
        {
            // Reported by the build; the program in use stays.
            fresh.DestroyProgram();
            return false;
        }
        record.TakeBuild(fresh);
    }
    gvnImplementation::CopyUniformBlockBindings(previous, record.program);
    // The values live in the table: all of them go to the program now in use at its next upload.
    record.uniformTable->RefreshLocations(record.program);
    // The program is in the record but not yet current; that is left to the caller.
    return true;
}

void ShaderManager::SetShadowLookup(bool hasShadowMap, int samples)
{
    // Without a shadow map the result is 0 whatever the count. With one, 4 gives 4 and 16 gives
    // 16, while 0 or 32 keeps -1, the count read from the uniform.
    int lookup = gvnImplementation::kShadowLookupFromUniform;
    if (!hasShadowMap)
    {
        lookup = 0;
    }
    else if (samples > 0 && samples <= gvnImplementation::kMostShadowLookupSamples)
    {
        lookup = samples;
    }
    if (lookup == mShadowLookup)
    {
        return;
    }
    mShadowLookup = lookup;
    if (!Renderer::HasGraphicsContext())
    {
        // The next context builds the choice.
        return;
    }
    const ShaderHandle remembered = mBoundShader;
    BindShader(InvalidShaderHandle());
    mCache.ForEachResource(
        [this, lookup](ShaderData& record, const ShaderHandle&)
        {
            // Records that do not call the lookup keep their program, and those without a program
            // are passed over.
            if (record.usesShadowLookup && 0 != record.program && lookup != record.shadowLookup)
            {
                // The switch values in use are kept and only the lookup changes. If the build
                // fails, the record stays with its former lookup.
                UseBuild(record, lookup, record.switches.data(), record.switches.size());
            }
        });
    BindShader(remembered);
}

void ShaderManager::SetShaderAttribute(const ShaderHandle& handle, const std::string& name, float value)
{
    SetShaderAttribute(handle, name, value, 0.0f, 0.0f, 1.0f);
}

void ShaderManager::SetShaderAttribute(const ShaderHandle& handle, const std::string& name,
                                       const Moravel::Math::Vector2& value)
{
    SetShaderAttribute(handle, name, value.x, value.y, 0.0f, 1.0f);
}

void ShaderManager::SetShaderAttribute(const ShaderHandle& handle, const std::string& name,
                                       const Moravel::Math::Vector3& value)
{
    SetShaderAttribute(handle, name, value.x, value.y, value.z, 1.0f);
}

// The one-, two- and three-float forms of GL fill the missing components with 0, 0 and 1, so one call serves.
void ShaderManager::SetShaderAttribute(const ShaderHandle& handle, const std::string& name, float x, float y,
                                       float z, float w)
{
    const ShaderData* record = FindLiveRecord(handle, "set an attribute of");
    if (nullptr == record || 0 == record->program)
    {
        return;
    }
    const GLint location = glGetAttribLocation(record->program, name.c_str());
    // GL gives -1 for a name that is not an active attribute of the program, including one the
    // compiler dropped; such a call does nothing.
    if (location >= 0)
    {
        // This sets the context's current value for the location, not state of the program: it
        // applies where no vertex array is enabled there, also for other programs using that
        // location.
        glVertexAttrib4f(static_cast<GLuint>(location), x, y, z, w);
    }
}

void LoadInternalShaders()
{
    const gvnImplementation::InternalShaderSet& internal = gvnImplementation::sInternalShaderSet;
    // CreateGraphicsContext passes over an absent set silently, while a direct call reports it.
    // This function does not ask isLoaded, so a direct call runs the loader each time.
    if (nullptr == internal.load)
    {
        ReportError(__FILE__, __LINE__, "gvnInternalError: No internal shader set is part of this program.");
        return;
    }
    internal.load();
}

void SetInternalShaderDirectory(const std::string&) {}

} // namespace Graphics
} // namespace Galvanor
