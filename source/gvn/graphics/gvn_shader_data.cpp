/*
 * Compiles and links GL programs from shader texts or files and keeps several builds of one shader
 * side by side. CompileAndLink fetches the stage texts, fixes the shadow sample count and the
 * switches in them, compiles, links and lists the active uniforms. One build is current and the
 * others are parked: UnparkBuild exchanges the current one for a parked one, and TakeBuild parks
 * it and adopts a newly built one. The builds share one uniform list, in which
 * LookupUniformLocation marks what code has set. The building and destroying functions need a
 * current GL context.
 */
#include "gvn/graphics/gvn_shader_data.h"

#include "gvn/graphics/gvn_shader_includes.h"
#include "gvn/graphics/gvn_shader_text.h"
#include "moravel/core/mv_binary_file_contents.h"
#include "moravel/core/mv_debug_log.h"
#include "moravel/core/mv_error_report.h"
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/implementation/mvi_renderer.h"
#include "moravel/math/mv_casts.h"

#include <GL/glew.h>
#include <algorithm>
#include <utility>
#include <vector>

namespace gvnImplementation
{
namespace
{

using Moravel::Core::LogInternal;
using Moravel::Core::Error::ReportError;
namespace Renderer = mvImplementation::Renderer;

// The strings of a data shader are whole source texts, so a description takes only the start of
// each.
const size_t kDescriptionPartLength = 128;

GLenum ToGLStage(ShaderStage stage)
{
    switch (stage)
    {
    case kFragmentStage:
        return GL_FRAGMENT_SHADER;
    case kGeometryStage:
        return GL_GEOMETRY_SHADER;
    default:
        return GL_VERTEX_SHADER;
    }
}

// Vertex inputs every engine and game shader shares, bound before linking so that one vertex array layout
// serves all programs. The bone inputs of skinned meshes follow at 4 and 5.
void BindVertexInputs(GLuint program)
{
    glBindAttribLocation(program, 0, "vsPosition");
    glBindAttribLocation(program, 1, "vsNormal");
    glBindAttribLocation(program, 2, "vsColor");
    glBindAttribLocation(program, 3, "vsTextureUV");
    glBindAttribLocation(program, 4, "vsBoneIndices");
    glBindAttribLocation(program, 5, "vsBoneWeights");
}

// The lit programs write the colour and the unoccluded ambient light into the scene target's first two
// colour attachments; GLSL 1.50 cannot place its outputs itself.
void BindFragmentOutputs(GLuint program)
{
    glBindFragDataLocation(program, 0, "finalFragColor");
    glBindFragDataLocation(program, 1, "finalAmbientColor");
}

// Decides which uniforms count as missing until code sets them: plain names outside a block that
// the renderer does not set itself. Array entries such as "uSunCameraProjection[0]" and struct
// members, with a dot in the name, are not counted.
bool IsRequiredUniform(const std::string& name, GLint blockIndex)
{
    // Block members are filled through buffers, never set by name.
    return std::string::npos == name.find('.') && std::string::npos == name.find('[') &&
           !IsRendererOwnedUniform(name) && blockIndex < 0;
}

void ReadActiveUniforms(ShaderData& record)
{
    // List and count start anew together, so linking a record again does not count its uniforms
    // twice.
    record.activeUniforms.clear();
    record.unsetRequiredCount = 0;
    GLint count = 0;
    GLint longest = 0;
    glGetProgramiv(record.program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(record.program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &longest);
    LogInternal(5, "Active Shader Uniforms:\n");
    // The extra element keeps the buffer non-empty for a program without uniforms, for which GL
    // reports a longest name of 0.
    std::vector<char> buffer(static_cast<size_t>(longest > 0 ? longest : 0) + 1, '\0');
    for (GLint index = 0; index < count; ++index)
    {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveUniform(record.program, static_cast<GLuint>(index), static_cast<GLsizei>(buffer.size()),
                           &length, &size, &type, buffer.data());
        const std::string name(buffer.data(), static_cast<size_t>(length));
        LogInternal(5, "\t%s\n", name.c_str());
        const GLuint uniformIndex = static_cast<GLuint>(index);
        // GL answers -1 for a uniform outside every block, so any index from 0 up means a block
        // member.
        GLint blockIndex = -1;
        glGetActiveUniformsiv(record.program, 1, &uniformIndex, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
        UniformInfo info;
        info.name = name;
        info.size = Moravel::Core::RangedCast<uint64>(size);
        info.type = type;
        info.required = IsRequiredUniform(name, blockIndex);
        // Counting only when the insertion took place keeps unsetRequiredCount equal to the number
        // of required entries in the list.
        if (record.activeUniforms.emplace(name, info).second && info.required)
        {
            ++record.unsetRequiredCount;
        }
    }
}

std::string ReadStageFile(const std::string& path)
{
    // Includes are expanded before the sample count and the switches are fixed, because both
    // searches look for lines that the included API brings in.
    return ProcessIncludes(Moravel::Core::ReadFileContents(path, false));
}

} // namespace

void CompileShader(const std::string& source, ShaderStage stage, const std::string& label, unsigned* shader)
{
    *shader = glCreateShader(ToGLStage(stage));
    const char* text = source.c_str();
    // With no length array, GL reads the text up to its terminating null. It takes a copy, so the
    // source need not outlive the call.
    glShaderSource(*shader, 1, &text, nullptr);
    glCompileShader(*shader);
    // The shader's name has been handed to the caller by now, so if the report throws, the record
    // still holds the object and DestroyProgram can delete it.
    if (!Renderer::CheckShaderCompile(*shader))
    {
        ReportError(__FILE__, __LINE__, "ShaderManager: Failed to compile shader \"%s\" of type(%d).\n",
                    label.c_str(), static_cast<int>(stage));
    }
    Renderer::DebugMarker("Compile Shader");
}

// Links the record's compiled stages and returns the program's name, or 0 on failure. The stage
// objects stay in the record either way, for DestroyProgram to release. The geometry stage is
// optional.
unsigned LinkProgram(ShaderData& record)
{
    if (0 == record.vertexShader || 0 == record.fragmentShader)
    {
        ReportError(__FILE__, __LINE__,
                    "gvnInternalError: Expected to have valid vertex and fragment shaders.");
        return 0;
    }
    record.program = glCreateProgram();
    // The name may be one a deleted program had.
    Moravel::Graphics::GLPrograms::ForgetProgram(record.program);
    if (0 != record.geometryShader)
    {
        glAttachShader(record.program, record.geometryShader);
    }
    glAttachShader(record.program, record.vertexShader);
    glAttachShader(record.program, record.fragmentShader);
    // Attribute and output locations take effect at the next link, so both calls must come before
    // glLinkProgram.
    BindVertexInputs(record.program);
    BindFragmentOutputs(record.program);
    glLinkProgram(record.program);
    if (!Renderer::CheckProgramLink(record.program))
    {
        // Deleted before the report, which may throw during a hot reload.
        glDeleteProgram(record.program);
        record.program = 0;
        ReportError(__FILE__, __LINE__,
                    "gvnError: ShaderManager Failed to link shader program \"%s\" + \"%s\" + \"%s\"",
                    record.geometry.c_str(), record.vertex.c_str(), record.fragment.c_str());
        return 0;
    }
    // The list of active uniforms exists only after a successful link.
    ReadActiveUniforms(record);
    Renderer::DebugMarker("LinkShader");
    return record.program;
}

// The result tells whether the two required sources were there. Whether the build worked shows in
// program, which a failed link leaves at 0. An empty geometry source means that the shader has no
// such stage.
bool ShaderData::CompileAndLinkSources(const std::string& vertexSource, const std::string& fragmentSource,
                                       const std::string& geometrySource)
{
    if (vertexSource.empty())
    {
        ReportError(__FILE__, __LINE__, "Failed to load vertex shader: \"%s\"", vertex.c_str());
        return false;
    }
    if (fragmentSource.empty())
    {
        ReportError(__FILE__, __LINE__, "Failed to load fragment shader: \"%s\"", fragment.c_str());
        return false;
    }
    if (!geometrySource.empty())
    {
        CompileShader(geometrySource, kGeometryStage, geometry, &geometryShader);
    }
    CompileShader(vertexSource, kVertexStage, vertex, &vertexShader);
    CompileShader(fragmentSource, kFragmentStage, fragment, &fragmentShader);
    LinkProgram(*this);
    return true;
}

std::string ShaderData::ChooseShadowLookup(const std::string& fragmentSource)
{
    // Noted from the text before the count is fixed, since the fixed text no longer holds the
    // marker that UsesShadowLookup needs.
    usesShadowLookup = UsesShadowLookup(fragmentSource);
    if (!usesShadowLookup || kShadowLookupFromUniform == shadowLookup)
    {
        return fragmentSource;
    }
    return FixShadowLookupSamples(fragmentSource, shadowLookup);
}

namespace
{

// The pointer leads into the given list and is good only as long as that list is unchanged; null
// means that the uniform keeps its declaration.
const FixedSwitch* FindSwitch(const FixedSwitches& switches, const std::string& name)
{
    for (const FixedSwitch& entry : switches)
    {
        if (entry.name == name)
        {
            return &entry;
        }
    }
    return nullptr;
}

// The constant that takes the place of a declaration, followed by the declaration's line breaks.
std::string MakeSwitchConstant(const std::string& type, const FixedSwitch& entry, size_t lineBreaks)
{
    std::string value = std::to_string(entry.value);
    // GLSL does not convert an int to a bool in an initialiser, so a bool needs its own words; any
    // value but 0 is true.
    if ("bool" == type)
    {
        value = (0 != entry.value) ? "true" : "false";
    }
    // For uSurfaceMaps with value 0 this gives "const int uSurfaceMaps = 0;". A declaration spread
    // over several lines leaves its breaks behind, so compiler messages keep their line numbers.
    return "const " + type + " " + entry.name + " = " + value + ";" + std::string(lineBreaks, '\n');
}

bool IsPrecision(const std::string& blanked, const ShaderToken& token)
{
    return TokenIs(blanked, token, "lowp") || TokenIs(blanked, token, "mediump") ||
           TokenIs(blanked, token, "highp");
}

} // namespace

// Turns the declarations of the listed switches into constants, so the compiler can drop the
// branches they rule out. Declarations are found in a copy with blanked comments, but the output
// is cut from the text itself at the same positions, which requires BlankComments to keep the
// text's length. Everything between two replaced declarations is copied as it stands.
std::string FixSwitchUniforms(const std::string& text, const FixedSwitches& switches)
{
    if (switches.empty())
    {
        return text;
    }
    const std::string blanked = BlankComments(text);
    const std::vector<ShaderToken> tokens = SplitShaderTokens(blanked);
    std::string fixed;
    size_t copied = 0;
    for (size_t at = 0; at < tokens.size(); ++at)
    {
        // uniform [precision] bool|int NAME ;
        if (!TokenIs(blanked, tokens[at], "uniform"))
        {
            continue;
        }
        size_t type = at + 1;
        if (type < tokens.size() && IsPrecision(blanked, tokens[type]))
        {
            ++type;
        }
        // Requiring ";" right after the name leaves arrays, initialisers and lists such as
        // "uniform int a, b;" alone. The size test comes first, so a text that breaks off after
        // "uniform" reads no token past the end.
        if (type + 2 >= tokens.size() || !TokenIs(blanked, tokens[type + 2], ";") ||
            !(TokenIs(blanked, tokens[type], "bool") || TokenIs(blanked, tokens[type], "int")))
        {
            continue;
        }
        const ShaderToken& name = tokens[type + 1];
        const FixedSwitch* entry = FindSwitch(switches, blanked.substr(name.start, name.length));
        if (nullptr == entry)
        {
            continue;
        }
        const size_t start = tokens[at].start;
        // One past the semicolon, so that the declaration's own semicolon is replaced too.
        const size_t end = tokens[type + 2].start + 1;
        const size_t lineBreaks = CountLines(text.substr(start, end - start));
        fixed.append(text, copied, start - copied);
        fixed += MakeSwitchConstant(blanked.substr(tokens[type].start, tokens[type].length), *entry, lineBreaks);
        copied = end;
        // Continues after the semicolon, once the loop has added its 1.
        at = type + 2;
    }
    // Copies the rest after the last replacement, or the whole text when nothing was replaced.
    fixed.append(text, copied, std::string::npos);
    return fixed;
}

// Block bindings belong to a program, not to a block's name, so a build that takes another's place
// needs them copied over. Blocks that the target lacks, for instance because its fixed switches
// removed their use, are passed over.
void CopyUniformBlockBindings(unsigned from, unsigned to)
{
    if (0 == from || 0 == to)
    {
        return;
    }
    // Both programs' blocks are known once per link: a build switched every frame asks GL nothing.
    for (const Moravel::Graphics::GLPrograms::UniformBlock& block :
         Moravel::Graphics::GLPrograms::GetUniformBlocks(from))
    {
        const GLuint index = Moravel::Graphics::GLPrograms::GetUniformBlockIndex(to, block.name);
        if (GL_INVALID_INDEX != index)
        {
            Moravel::Graphics::GLPrograms::SetUniformBlockBinding(to, index, block.binding);
        }
    }
}

bool ShaderData::CompileAndLink()
{
    // A data shader's strings are the sources themselves; otherwise they are paths of files to
    // read.
    if (isDataShader)
    {
        return CompileAndLinkSources(FixSwitchUniforms(vertex, switches),
                                     FixSwitchUniforms(ChooseShadowLookup(fragment), switches),
                                     FixSwitchUniforms(geometry, switches));
    }
    const std::string geometrySource = geometry.empty() ? std::string() : ReadStageFile(geometry);
    const std::string vertexSource = ReadStageFile(vertex);
    return CompileAndLinkSources(FixSwitchUniforms(vertexSource, switches),
                                 FixSwitchUniforms(ChooseShadowLookup(ReadStageFile(fragment)), switches),
                                 FixSwitchUniforms(geometrySource, switches));
}

namespace
{

void DestroyObjects(unsigned& program, unsigned& geometryShader, unsigned& vertexShader, unsigned& fragmentShader)
{
    // Detaching comes before deleting because GL keeps a deleted shader alive for as long as it is
    // attached to a program.
    const unsigned stages[3] = {fragmentShader, vertexShader, geometryShader};
    if (0 != program)
    {
        for (const unsigned shader : stages)
        {
            if (0 != shader)
            {
                glDetachShader(program, shader);
            }
        }
    }
    for (const unsigned shader : stages)
    {
        if (0 != shader)
        {
            glDeleteShader(shader);
        }
    }
    if (0 != program)
    {
        // A current program would outlive its deletion, and a later bind of its name would fail.
        if (Moravel::Graphics::GLPrograms::GetCurrentProgram() == program)
        {
            Moravel::Graphics::GLPrograms::UseProgram(0);
        }
        Moravel::Graphics::GLPrograms::ForgetProgram(program);
        glDeleteProgram(program);
    }
    // The parameters are references, so the owner's names are cleared and a second call finds
    // nothing to delete.
    program = geometryShader = vertexShader = fragmentShader = 0;
}

} // namespace

void ShaderData::DestroyProgram()
{
    DestroyObjects(program, geometryShader, vertexShader, fragmentShader);
    for (ParkedProgram& parked : parkedPrograms)
    {
        DestroyObjects(parked.program, parked.geometryShader, parked.vertexShader, parked.fragmentShader);
    }
    parkedPrograms.clear();
}

// Makes the parked build with this sample count and these switches the current one; false when
// none is parked. The swap puts the former build into the same slot: with 16 samples current and 0
// parked, asking for 0 leaves 16 parked. Only parked builds are compared, so asking for the
// current one also gives false. The switches must match in order as well.
bool ShaderData::UnparkBuild(int lookup, const FixedSwitch* fixed, size_t fixedCount)
{
    for (ParkedProgram& parked : parkedPrograms)
    {
        // The sizes are compared first because std::equal reads as many entries from fixed as the
        // parked list holds.
        if (parked.shadowLookup == lookup && parked.switches.size() == fixedCount &&
            std::equal(parked.switches.begin(), parked.switches.end(), fixed))
        {
            std::swap(parked.shadowLookup, shadowLookup);
            std::swap(parked.switches, switches);
            std::swap(parked.program, program);
            std::swap(parked.geometryShader, geometryShader);
            std::swap(parked.vertexShader, vertexShader);
            std::swap(parked.fragmentShader, fragmentShader);
            return true;
        }
    }
    return false;
}

void ShaderData::TakeBuild(ShaderData& fresh)
{
    ParkedProgram current;
    current.shadowLookup = shadowLookup;
    // The old switches must move into the parked entry before the next line overwrites them.
    current.switches = std::move(switches);
    switches = fresh.switches;
    current.program = program;
    current.geometryShader = geometryShader;
    current.vertexShader = vertexShader;
    current.fragmentShader = fragmentShader;
    parkedPrograms.push_back(current);
    shadowLookup = fresh.shadowLookup;
    program = fresh.program;
    geometryShader = fresh.geometryShader;
    vertexShader = fresh.vertexShader;
    fragmentShader = fresh.fragmentShader;
    // This record owns the GL objects now; clearing the names keeps fresh from deleting them when
    // it is destroyed.
    fresh.program = fresh.geometryShader = fresh.vertexShader = fresh.fragmentShader = 0;
    for (const auto& entry : fresh.activeUniforms)
    {
        // A uniform known from an earlier build keeps its entry, and with it the mark that code
        // has set it.
        if (activeUniforms.count(entry.first) > 0)
        {
            continue;
        }
        UniformInfo info = entry.second;
        // A value already in the uniform table counts as set, so a uniform that first appears in
        // this build is not reported as missing.
        info.setByCode = nullptr != uniformTable && nullptr != uniformTable->Find(info.name);
        if (info.setByCode)
        {
            // program already names the adopted build here, so the location is that build's own.
            info.location = Moravel::Graphics::GLPrograms::GetUniformLocation(program, info.name);
        }
        else if (info.required)
        {
            ++unsetRequiredCount;
        }
        activeUniforms.emplace(entry.first, info);
    }
}

int32 ShaderData::LookupUniformLocation(std::string_view name)
{
    // A string_view need not end in a null character, so the name is copied before it is looked
    // up.
    const std::string terminated(name);
    const int32 location = Moravel::Graphics::GLPrograms::GetUniformLocation(program, terminated);
    // GL lists an array under its element 0, so any element marks the array's entry.
    std::string key = terminated;
    const size_t bracket = key.find('[');
    // For example, "uSunCameraProjection[2]" is looked up as "uSunCameraProjection[0]", while the
    // location returned is still that of element 2.
    if (std::string::npos != bracket)
    {
        key = key.substr(0, bracket + 1) + "0]";
    }
    const auto found = activeUniforms.find(key);
    if (activeUniforms.end() == found)
    {
        // A name that neither the program nor the list knows gives -1 without a report; a location
        // without a list entry means that the two disagree.
        if (-1 == location)
        {
            return -1;
        }
        ReportError(__FILE__, __LINE__,
                    "gvnInteralError: Expected to find the uniform named: %s in shader %s", key.c_str(),
                    MakeShaderDescription(geometry, vertex, fragment).c_str());
        return location;
    }
    // A uniform another build of the lookup uses counts as set although the program in use lacks it.
    UniformInfo& info = found->second;
    // Only the first lookup of a required uniform lowers the count, since setByCode is set right
    // after; the test against 0 keeps it from going below zero.
    if (!info.setByCode && info.required && unsetRequiredCount > 0)
    {
        --unsetRequiredCount;
    }
    info.setByCode = true;
    info.location = location;
    return location;
}

// For messages only: shaders that differ after the first 128 characters of a part get the same
// description. MakeShaderCacheName tells them apart.
std::string MakeShaderDescription(const std::string& geometry, const std::string& vertex,
                                  const std::string& fragment)
{
    return geometry.substr(0, kDescriptionPartLength) + vertex.substr(0, kDescriptionPartLength) +
           fragment.substr(0, kDescriptionPartLength);
}

std::string MakeShaderCacheName(const std::string& geometry, const std::string& vertex,
                                const std::string& fragment)
{
    std::string name = geometry;
    // The null characters keep the parts separate: without them "ab" + "c" and "a" + "bc" would
    // share one name. It must be appended as a character, because the literal "\0" would add
    // nothing.
    name += '\0';
    name += vertex;
    name += '\0';
    name += fragment;
    return name;
}

} // namespace gvnImplementation
