#pragma once

// The record of one shader program of the shader manager: where its sources come from, its GL objects,
// its uniform cache and the uniforms GL reported at its last link. Compiling and linking live here too.

#include "gvn/graphics/implementation/gvy_shader_uniform_object.h"
#include "moravel/core/mv_types.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gvnImplementation
{

using Moravel::Core::uint32;
using Moravel::Core::uint64;

enum ShaderStage : int
{
    kVertexStage = 0,
    kFragmentStage = 1,
    kGeometryStage = 2
};

// One active uniform as GL listed it at the last link. The location stays -1 until code sets the uniform
// through the manager, which also marks it set by code: that is the mark the "initialized by code" check
// reads.
struct UniformInfo
{
    std::string name;
    int32 location = -1;
    uint64 size = 0;
    uint32 type = 0;
    bool unused = false;
    // Set through the manager at least once (also while the program in use left it out).
    bool setByCode = false;
    // Plain (no structure member, no array) and not written by the 2D renderer: code must set it.
    bool required = false;
};

// Which build of the shadow lookup a program carries: the sample count taken from the uniform, or fixed at
// compile time (1 to 16 taps, 0 for scenes without a shadow map).
const int kShadowLookupFromUniform = -1;
const int kMostShadowLookupSamples = 16;

// A switch uniform a build fixes: its declaration ("uniform bool NAME;" or "uniform int NAME;", with any
// spacing, line breaks or comments between the words) becomes a constant of this value, so the compiler drops
// the branches it decides. A software rasteriser runs both sides of a branch on a uniform; on a constant it
// runs one.
struct FixedSwitch
{
    std::string name;
    int value = 0;
    bool operator==(const FixedSwitch& other) const { return name == other.name && value == other.value; }
};
using FixedSwitches = std::vector<FixedSwitch>;

// The text with the declarations of the fixed switches replaced by constants that keep the declarations' line
// breaks (compiler messages keep their line numbers); declarations inside comments and names the text does
// not declare in those forms are left alone.
std::string FixSwitchUniforms(const std::string& text, const FixedSwitches& switches);

// Gives the second program's uniform blocks the binding points of the first's blocks of the same names: code
// binds blocks on the program in use, which a switch of builds replaces.
void CopyUniformBlockBindings(unsigned from, unsigned to);

// GL objects of a build of the record's texts that is not in use.
struct ParkedProgram
{
    int shadowLookup = kShadowLookupFromUniform;
    FixedSwitches switches;
    unsigned program = 0;
    unsigned geometryShader = 0;
    unsigned vertexShader = 0;
    unsigned fragmentShader = 0;
};

struct ShaderData
{
    // File paths; for a shader made from data, the include-processed source texts.
    std::string geometry;
    std::string vertex;
    std::string fragment;
    bool isDataShader = false;
    std::shared_ptr<ShaderUniformTable> uniformTable;
    std::map<std::string, UniformInfo> activeUniforms;
    // Required active uniforms not yet set by code.
    uint32 unsetRequiredCount = 0;
    unsigned program = 0;
    unsigned geometryShader = 0;
    unsigned vertexShader = 0;
    unsigned fragmentShader = 0;
    // The shadow lookup the objects above were built with; only texts that call the lookup are built for
    // anything but the uniform. Builds for other lookups stay parked until the scene switches back.
    int shadowLookup = kShadowLookupFromUniform;
    bool usesShadowLookup = false;
    // The switch values the objects above were built with (empty: every switch read from its uniform), the
    // manager's switch uniforms the uniform build of the texts uses, and whether code set one of them to a
    // value the build in use does not have (the next commit switches builds).
    FixedSwitches switches;
    std::vector<std::string> switchNames;
    bool switchesChanged = false;
    std::vector<ParkedProgram> parkedPrograms;

    // Reads and include-processes the files, or takes the stored texts of a data shader, then compiles and
    // links. False when a vertex or fragment text is empty.
    bool CompileAndLink();
    // The fragment text for the record's shadow lookup; notes whether the text calls the lookup at all.
    std::string ChooseShadowLookup(const std::string& fragmentSource);
    bool CompileAndLinkSources(const std::string& vertexSource, const std::string& fragmentSource,
                               const std::string& geometrySource);
    // Detaches and deletes whatever GL objects the record holds (parked builds too), also after a build that
    // stopped halfway.
    void DestroyProgram();
    // Swaps the parked build for this shadow lookup and these switches into use, parking the current one;
    // false when none is parked.
    bool UnparkBuild(int lookup, const FixedSwitch* fixed, size_t fixedCount);
    // Parks the objects in use and takes those of the fresh build (which is left empty); its active uniforms
    // join the record's list, those code has set already marked as set.
    void TakeBuild(ShaderData& fresh);
    // GL's location of the name; marks the matching active uniform as set by code.
    int32 LookupUniformLocation(std::string_view name);
};

// Each stage's object is stored in *shader before its compile is checked, so a report that throws leaves
// nothing unowned.
void CompileShader(const std::string& source, ShaderStage stage, const std::string& label, unsigned* shader);
// Links the record's shader objects into record.program; 0 on failure (the program is deleted).
unsigned LinkProgram(ShaderData& record);

// The first 128 characters of each path joined without separator: names a shader in messages.
std::string MakeShaderDescription(const std::string& geometry, const std::string& vertex,
                                  const std::string& fragment);
// The full paths with separators no path can contain, so two different shaders never share a cache entry.
std::string MakeShaderCacheName(const std::string& geometry, const std::string& vertex,
                                const std::string& fragment);

} // namespace gvnImplementation
