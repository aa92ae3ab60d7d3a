#pragma once

// Owns every GLSL program of the engine and the game. Programs are built from shader files (vertex,
// fragment and an optional geometry stage) or from source texts in memory, after include expansion; they
// sit in a reference-counted cache that hands out ShaderHandles, so all users of the same three files share
// one program. The manager binds programs directly or through a stack, keeps each shader's uniform values
// and uploads them right before a draw, rebuilds every program on a new graphics context and recompiles
// programs whose files change on disk. One process-wide object, theShaderManager; main thread only.

#include "gvn/graphics/gvn_shader_data.h"
#include "moravel/core/mv_resource_cache.h"
#include "moravel/math/mv_matrix.h"
#include "moravel/math/mv_vector.h"
#include "moravel/system/mv_file_watcher.h"

#include <string>
#include <string_view>
#include <vector>

namespace gvnImplementation
{

struct ShaderHandleSaver
{
};

// Rebuilds every live shader that uses this exact file path, keeping the old program when the new one
// fails to build.
void TryReloadingShaderFromFile(const std::string& file);

// The engine's internal shader set registers how it is built and whether it has been; the manager builds
// it on a new graphics context while it has not.
struct InternalShaderSet
{
    void (*load)() = nullptr;
    bool (*isLoaded)() = nullptr;
};
void RegisterInternalShaderSet(const InternalShaderSet& set);

} // namespace gvnImplementation

namespace Galvanor
{
namespace Graphics
{

using Moravel::Core::uint32;
using ShaderHandle = Moravel::Core::ResourceHandle<gvnImplementation::ShaderHandleSaver>;

ShaderHandle InvalidShaderHandle();

class ShaderManager
{
public:
    ShaderManager();
    ~ShaderManager();
    ShaderManager(const ShaderManager&) = delete;
    ShaderManager& operator=(const ShaderManager&) = delete;

    // "" for no geometry stage.
    ShaderHandle CreateShaderFromFiles(const std::string& vertexFile, const std::string& fragmentFile,
                                       const std::string& geometryFile);
    ShaderHandle CreateShaderFromData(const std::string& vertexSource, const std::string& fragmentSource,
                                      const std::string& geometrySource);
    void DestroyShader(const ShaderHandle& handle);

    // The invalid handle restores the program that was current before the first bind of this context.
    void BindShader(const ShaderHandle& handle);
    void PushShader(const ShaderHandle& handle);
    void PopShader();
    const ShaderHandle& GetBoundShader() const { return mBoundShader; }
    // 0 for the invalid handle and for handles of free or out-of-range slots.
    unsigned GetBoundProgram() const { return GetShaderProgram(mBoundShader); }
    unsigned GetShaderProgram(const ShaderHandle& handle) const;

    void CreateGraphicsContext();
    void DestroyGraphicsContext();
    void ReloadModifiedShaders();
    // Rebuilds every live shader that names this exact path as one of its three stage files.
    void ReloadShadersUsingFile(const std::string& file);

    // Constant values of generic vertex attributes.
    void SetShaderAttribute(const ShaderHandle& handle, const std::string& name, float value);
    void SetShaderAttribute(const ShaderHandle& handle, const std::string& name,
                            const Moravel::Math::Vector2& value);
    void SetShaderAttribute(const ShaderHandle& handle, const std::string& name,
                            const Moravel::Math::Vector3& value);
    void SetShaderAttribute(const ShaderHandle& handle, const std::string& name, float x, float y, float z,
                            float w);

    // Uniforms of one shader. Values are cached; a changed value reaches GL at the shader's next commit.
    void SetShaderUniformFloats(const ShaderHandle& handle, std::string_view name, const float* values,
                                unsigned char count);
    void SetShaderUniformFloat(const ShaderHandle& handle, std::string_view name, float value);
    void SetShaderUniformVector2(const ShaderHandle& handle, std::string_view name, float x, float y);
    void SetShaderUniformVector3(const ShaderHandle& handle, std::string_view name, float x, float y,
                                 float z);
    void SetShaderUniformVector4(const ShaderHandle& handle, std::string_view name, float x, float y, float z,
                                 float w);
    // Row-major values; transpose must be true (the only form still supported).
    void SetShaderUniformMatrix3(const ShaderHandle& handle, std::string_view name, const float* values,
                                 bool transpose);
    void SetShaderUniformMatrix(const ShaderHandle& handle, std::string_view name, const float* values,
                                bool transpose);
    void SetShaderUniform(const ShaderHandle& handle, std::string_view name, int value);

    // The same on every live shader, whether or not its program uses the name.
    void SetShaderUniform(std::string_view name, const float* values, unsigned char count);
    void SetShaderUniform(std::string_view name, int value);

    // Uploads the bound shader's changed uniforms; called right before every draw.
    void CommitUniforms();

    // Hands the object matrix to the 2D renderer (which writes "uObjectToProjection" into the current
    // program) and sets the other transform uniforms on every live shader.
    void ApplyTransformUniforms(const Moravel::Math::Matrix4& objectToWorld);

    // The shadow lookup the programs that call it are built for: with a shadow map of 1 to 16 samples, that
    // count fixed at compile time; without a shadow map, a lookup that returns "lit" without sampling; any
    // other count, the count from "uShadowPoissonSamples" (also the choice before the first call). Called by
    // whoever binds the shadow map; only a change of the choice switches programs (each build is made once
    // and kept, also across context rebuilds and reloads, which build the choice in force).
    void SetShadowLookup(bool hasShadowMap, int samples);
    // Back to the count from the uniform (for code that sets the lookup's uniforms itself).
    void ResetShadowLookup() { SetShadowLookup(true, 0); }
    // kShadowLookupFromUniform, or the fixed sample count in force (0 without a shadow map).
    int GetShadowLookup() const { return mShadowLookup; }

    // Switch uniforms: ints or bools that choose what a program does ("uIsHighDynamicRange",
    // "uIsAmbientOcclusionEnabled", "uShadowLookupSkipped" and "uSurfaceMaps" from the start). A program whose uniform build
    // uses one is built again, at its first draw after code sets the switch to a value its build in use
    // lacks, with the switches' values (all that code has set on it) fixed at compile time; every build is
    // kept for switching back. A switch never set keeps reading its uniform. Adding a name already added
    // changes nothing.
    void AddSwitchUniform(const std::string& name);

    // How many times CreateGraphicsContext has run on this manager.
    uint32 GetGraphicsContextCount() const { return mContextCount; }
    // The shader's uniform cache; null for handles of free or out-of-range slots.
    gvnImplementation::ShaderUniformTable* GetUniformTable(const ShaderHandle& handle);

private:
    using Cache =
        Moravel::Core::ResourceCache<gvnImplementation::ShaderData, gvnImplementation::ShaderHandleSaver>;

    // The record of a live slot, or null (with a report) for the invalid, a released or an out-of-range
    // handle.
    gvnImplementation::ShaderData* FindLiveRecord(const ShaderHandle& handle, const char* purpose);
    // The record of a live slot, or null without a report.
    const gvnImplementation::ShaderData* FindRecordQuietly(const ShaderHandle& handle) const;
    gvnImplementation::ShaderData* FindRecordQuietly(const ShaderHandle& handle);
    void ReadInitialProgramOnce();
    void MakeProgramCurrent(unsigned program);
    void SetUniformFloatsOn(gvnImplementation::ShaderData& record, std::string_view name, const float* values,
                            unsigned char count);
    void SetUniformIntegerOn(gvnImplementation::ShaderData& record, std::string_view name, int value);
    void ReportUnsetUniform(const gvnImplementation::ShaderData& record);
    bool RebuildFromFiles(gvnImplementation::ShaderData& record);
    // Notes which switch uniforms a uniform build of the record's texts uses (its active uniforms); marks the
    // record for a switch build when code has set one of them already.
    void NoteSwitchUniforms(gvnImplementation::ShaderData& record,
                            const std::map<std::string, gvnImplementation::UniformInfo>& active);
    // Takes the build for the switch values code has set into use (kept, or built now) and makes it current.
    void ApplySwitches(gvnImplementation::ShaderData& record);
    // Takes the build of the record's texts for this shadow lookup and these switch values into use: a kept
    // one, or one built now. False when it cannot be built (reported by the build; the program in use stays).
    bool UseBuild(gvnImplementation::ShaderData& record, int lookup, const gvnImplementation::FixedSwitch* switches,
                  size_t switchCount);

    Cache mCache;
    ShaderHandle mBoundShader;
    // Popping never frees, so steady frames do not allocate.
    std::vector<ShaderHandle> mShaderStack;
    unsigned mInitialProgram;
    bool mInitialProgramRead;
    uint32 mContextCount;
    uint32 mDataShaderCounter;
    int mShadowLookup;
    std::vector<std::string> mSwitchUniforms;
    // The switch values a commit wants, kept from commit to commit.
    gvnImplementation::FixedSwitches mWantedSwitches;
    Moravel::System::FileWatcher mFileWatcher;
};

extern ShaderManager theShaderManager;

// Builds the engine's internal shader set (forwarded to the set that registered itself).
void LoadInternalShaders();
// Accepts the folder of the engine's shader files; the internal set is built from texts in memory, so
// nothing is stored.
void SetInternalShaderDirectory(const std::string& folder);

} // namespace Graphics
} // namespace Galvanor
