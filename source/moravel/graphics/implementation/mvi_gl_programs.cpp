/*
 * Remembers, for each GL context, the current program, the viewport and what was looked up about
 * programs, so that repeated questions need no GL call. Public functions find the record through
 * Current(), answer from it, and ask GL on a miss. This holds only while programs and viewports
 * are set through these functions, or the matching forget function is called after a change made
 * elsewhere. With MORAVEL_GL_STATE_CHECKS, hits are compared with GL. The shared state has no
 * lock, so calls must not overlap between threads.
 */
#include "moravel/graphics/mv_gl_programs.h"
#include "moravel/graphics/mv_gl_viewport.h"

#include "moravel/core/mv_error_report.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <algorithm>
#include <unordered_map>

namespace Moravel
{
namespace Graphics
{
namespace GLPrograms
{
namespace
{

using Core::Error::ReportError;

struct NamedValue
{
    std::string name;
    int value;
};

// Filled as questions come in. Names that GL does not know are kept too, so asking again stays
// cheap. blocksRead tells a program without blocks from one not read yet.
struct ProgramFacts
{
    std::vector<NamedValue> uniformLocations;
    std::vector<NamedValue> blockIndices;
    std::vector<UniformBlock> blocks;
    bool blocksRead = false;
};

// What is known of one context.
struct ContextState
{
    const void* context = nullptr;
    std::unordered_map<unsigned, ProgramFacts> programs;
    // Means something only while currentKnown is set: 0 is itself a valid answer, no program in
    // use.
    unsigned currentProgram = 0;
    bool currentKnown = false;
    int viewport[4] = {0, 0, 0, 0};
    bool viewportKnown = false;
};

#if defined(MORAVEL_GL_STATE_CHECKS)
constexpr bool kChecksBuiltIn = true;
#else
constexpr bool kChecksBuiltIn = false;
#endif

struct State
{
    // One entry per context seen; a process has one or two, so a search is a compare or two.
    std::vector<ContextState> contexts;
    // A hint for Current(), which compares the context before trusting it.
    size_t last = 0;
    // One counter for all contexts. It also grows when something is forgotten, so an unchanged
    // value tells a caller that no bind or forget went through here since it last looked.
    unsigned long currentProgramChanges = 0;
    bool checked = kChecksBuiltIn;
};

// Never destroyed: a context torn down while the program exits (a static test context) still forgets.
State& TheState()
{
    static State* const state = new State();
    return *state;
}

// The record of the context current on this thread (a null context has one too).
ContextState& Current()
{
    State& state = TheState();
    const void* context = glXGetCurrentContext();
    // The size test covers the first call, when last is 0 and the list is still empty.
    if (state.last < state.contexts.size() && state.contexts[state.last].context == context)
    {
        return state.contexts[state.last];
    }
    for (size_t index = 0; index < state.contexts.size(); ++index)
    {
        if (state.contexts[index].context == context)
        {
            state.last = index;
            return state.contexts[index];
        }
    }
    // Growing the vector can move the records, so a ContextState reference must not be kept across
    // a call to Current() that may meet a new context.
    state.contexts.emplace_back();
    state.contexts.back().context = context;
    state.last = state.contexts.size() - 1;
    return state.contexts.back();
}

#if defined(MORAVEL_GL_STATE_CHECKS)
bool Checked()
{
    return TheState().checked;
}
#endif

// Compared in place: a lookup makes no string.
const NamedValue* FindName(const std::vector<NamedValue>& values, std::string_view name)
{
    for (const NamedValue& entry : values)
    {
        if (entry.name == name)
        {
            return &entry;
        }
    }
    return nullptr;
}

void ReadBlocks(unsigned program, ProgramFacts& facts)
{
    // Set even when the program turns out to have no blocks, so GL is asked once until the program
    // is forgotten.
    facts.blocksRead = true;
    GLint count = 0;
    GLint longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH, &longest);
    // The extra byte keeps the buffer non-empty when the longest name is 0.
    std::vector<char> buffer(static_cast<size_t>(longest > 0 ? longest : 0) + 1, '\0');
    facts.blocks.resize(static_cast<size_t>(count > 0 ? count : 0));
    for (GLuint index = 0; index < facts.blocks.size(); ++index)
    {
        GLsizei length = 0;
        glGetActiveUniformBlockName(program, index, static_cast<GLsizei>(buffer.size()), &length,
                                    buffer.data());
        GLint binding = 0;
        // The starting binding is read rather than assumed to be 0, since a shader can declare one
        // in its layout.
        glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_BINDING, &binding);
        facts.blocks[index].name.assign(buffer.data(), static_cast<size_t>(length));
        facts.blocks[index].binding = static_cast<unsigned>(binding);
    }
}

// Creates an empty record on first use. The reference stays valid while other programs are added,
// because unordered_map does not move its elements.
ProgramFacts& FactsOf(unsigned program)
{
    return Current().programs[program];
}

// Gives program 0 something to return by reference that outlives the call.
const std::vector<UniformBlock>& NoBlocks()
{
    static const std::vector<UniformBlock> none;
    return none;
}

// The current program the cache believes in, compared with GL's where the checks run; a mismatch is
// reported, and GL's answer is believed from then on.
void CheckCurrentProgram([[maybe_unused]] ContextState& context)
{
#if defined(MORAVEL_GL_STATE_CHECKS)
    if (!Checked())
    {
        return;
    }
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (static_cast<unsigned>(program) != context.currentProgram)
    {
        const unsigned believed = context.currentProgram;
        context.currentProgram = static_cast<unsigned>(program);
        // The belief about the current program has changed, so it counts like a bind.
        ++TheState().currentProgramChanges;
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: GL state cache holds program %u as current, but GL has program %d "
                    "(a program bound behind the cache's back).",
                    believed, program);
    }
#endif
}

// Corrects block in place on a mismatch; SetUniformBlockBinding compares again afterwards and
// sends the binding if needed.
void CheckBlockBinding([[maybe_unused]] unsigned program, [[maybe_unused]] unsigned blockIndex,
                       [[maybe_unused]] UniformBlock& block)
{
#if defined(MORAVEL_GL_STATE_CHECKS)
    if (!Checked())
    {
        return;
    }
    GLint binding = 0;
    glGetActiveUniformBlockiv(program, blockIndex, GL_UNIFORM_BLOCK_BINDING, &binding);
    if (static_cast<unsigned>(binding) != block.binding)
    {
        const unsigned believed = block.binding;
        block.binding = static_cast<unsigned>(binding);
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: GL state cache holds binding %u for block \"%s\" of program %u, but GL "
                    "has %d.",
                    believed, block.name.c_str(), program, binding);
    }
#endif
}

// Reports only: the held location stays as it is until ForgetProgram drops it.
void CheckLocation([[maybe_unused]] unsigned program, [[maybe_unused]] const NamedValue& known)
{
#if defined(MORAVEL_GL_STATE_CHECKS)
    if (!Checked())
    {
        return;
    }
    const GLint location = glGetUniformLocation(program, known.name.c_str());
    if (location != known.value)
    {
        ReportError(__FILE__, __LINE__,
                    "mvInternalError: GL state cache holds location %d for \"%s\" of program %u, but GL has %d "
                    "(linked again without forgetting).",
                    known.value, known.name.c_str(), program, location);
    }
#endif
}

} // namespace

// Calls GL even when the program is already current; BindProgram is the one that skips.
void UseProgram(unsigned program)
{
    glUseProgram(program);
    ContextState& context = Current();
    context.currentProgram = program;
    context.currentKnown = true;
    ++TheState().currentProgramChanges;
}

// True when GL was called, false when the program was already current.
bool BindProgram(unsigned program)
{
    ContextState& context = Current();
    if (context.currentKnown && context.currentProgram == program)
    {
        CheckCurrentProgram(context);
        // The check may just have corrected the record. If the cache held 5 but GL had 7,
        // BindProgram(5) passes the first test, sees 7 here and goes on to bind 5.
        if (context.currentProgram == program)
        {
            return false;
        }
    }
    UseProgram(program);
    return true;
}

unsigned GetCurrentProgram()
{
    ContextState& context = Current();
    // After a forget, GL is asked once and its answer kept. The counter stays put, since nothing
    // was bound.
    if (!context.currentKnown)
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        context.currentProgram = static_cast<unsigned>(program);
        context.currentKnown = true;
        return context.currentProgram;
    }
    CheckCurrentProgram(context);
    return context.currentProgram;
}

// For use after code that calls glUseProgram directly; the next BindProgram then calls GL whatever
// program it is given.
void ForgetCurrentProgram()
{
    Current().currentKnown = false;
    ++TheState().currentProgramChanges;
}

unsigned long GetCurrentProgramChanges()
{
    return TheState().currentProgramChanges;
}

int GetUniformLocation(unsigned program, std::string_view name)
{
    if (0 == program)
    {
        // -1 is GL's own answer for a missing uniform, and glUniform calls ignore that location.
        return -1;
    }
    ProgramFacts& facts = FactsOf(program);
    if (const NamedValue* known = FindName(facts.uniformLocations, name))
    {
        CheckLocation(program, *known);
        return known->value;
    }
    // GL needs a terminated string, which a string_view does not promise, so the copy is made
    // here, on a miss only.
    NamedValue entry{std::string(name), -1};
    entry.value = glGetUniformLocation(program, entry.name.c_str());
    facts.uniformLocations.push_back(std::move(entry));
    return facts.uniformLocations.back().value;
}

unsigned GetUniformBlockIndex(unsigned program, std::string_view name)
{
    if (0 == program)
    {
        return GL_INVALID_INDEX;
    }
    ProgramFacts& facts = FactsOf(program);
    if (const NamedValue* known = FindName(facts.blockIndices, name))
    {
        return static_cast<unsigned>(known->value);
    }
    NamedValue entry{std::string(name), 0};
    // GL_INVALID_INDEX, the answer for an unknown block, is stored as -1 and converts back to the
    // same unsigned value on return.
    entry.value = static_cast<int>(glGetUniformBlockIndex(program, entry.name.c_str()));
    facts.blockIndices.push_back(std::move(entry));
    return static_cast<unsigned>(facts.blockIndices.back().value);
}

// The reference is to the cached list itself: later SetUniformBlockBinding calls show through it,
// and ForgetProgram or ForgetAll ends its life.
const std::vector<UniformBlock>& GetUniformBlocks(unsigned program)
{
    if (0 == program)
    {
        return NoBlocks();
    }
    ProgramFacts& facts = FactsOf(program);
    if (!facts.blocksRead)
    {
        ReadBlocks(program, facts);
    }
    return facts.blocks;
}

void SetUniformBlockBinding(unsigned program, unsigned blockIndex, unsigned binding)
{
    if (0 == program)
    {
        return;
    }
    ProgramFacts& facts = FactsOf(program);
    if (!facts.blocksRead)
    {
        ReadBlocks(program, facts);
    }
    if (blockIndex >= facts.blocks.size())
    {
        // Not an active block: GL reports the mistake as before.
        glUniformBlockBinding(program, blockIndex, binding);
        return;
    }
    UniformBlock& block = facts.blocks[blockIndex];
    if (block.binding == binding)
    {
        CheckBlockBinding(program, blockIndex, block);
    }
    // Tested again because the check above can change block.binding. If 2 is held and wanted but
    // GL has 0, the check stores 0 and this test sends 2. When the values agree, GL is not called.
    if (block.binding != binding)
    {
        glUniformBlockBinding(program, blockIndex, binding);
        block.binding = binding;
    }
}

// Needed when a program is linked again, or deleted, since GL may hand the same name to a new
// program. Only the record of the context current on this thread is touched.
void ForgetProgram(unsigned program)
{
    Current().programs.erase(program);
    ++TheState().currentProgramChanges;
}

// Call it while the context concerned is still current. A later context at the same address would
// otherwise inherit these facts, as contexts are told apart by pointer alone.
void ForgetAll()
{
    ContextState& context = Current();
    context.programs.clear();
    context.currentKnown = false;
    context.viewportKnown = false;
    ++TheState().currentProgramChanges;
}

bool ChecksBuiltIn()
{
    return kChecksBuiltIn;
}

void SetChecksEnabled(bool enabled)
{
    // In a build without the checks, enabling them has no effect and AreChecksEnabled stays false.
    TheState().checked = enabled && ChecksBuiltIn();
}

bool AreChecksEnabled()
{
    return TheState().checked;
}

} // namespace GLPrograms

// The viewport lives in the same record of its context.
namespace GLViewport
{

namespace
{

// The viewport the cache believes in, compared with GL's where the checks run; a mismatch is reported, and
// GL's answer is believed from then on.
void CheckViewport([[maybe_unused]] GLPrograms::ContextState& context)
{
#if defined(MORAVEL_GL_STATE_CHECKS)
    if (!GLPrograms::Checked())
    {
        return;
    }
    GLint actual[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, actual);
    if (!std::equal(actual, actual + 4, context.viewport))
    {
        // Copied before the record is overwritten, so the report can show both viewports.
        int believed[4];
        std::copy(context.viewport, context.viewport + 4, believed);
        std::copy(actual, actual + 4, context.viewport);
        Core::Error::ReportError(
            __FILE__, __LINE__,
            "mvInternalError: GL state cache holds the viewport (%d, %d, %d, %d), but GL "
            "has (%d, %d, %d, %d) (a viewport set behind the cache's back).",
            believed[0], believed[1], believed[2], believed[3], actual[0], actual[1], actual[2], actual[3]);
    }
#endif
}

} // namespace

// Always calls GL, then records the four values so that a later Get needs no query.
void Set(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
    GLPrograms::ContextState& context = GLPrograms::Current();
    const int viewport[4] = {x, y, width, height};
    std::copy(viewport, viewport + 4, context.viewport);
    context.viewportKnown = true;
}

void Get(int viewport[4])
{
    GLPrograms::ContextState& context = GLPrograms::Current();
    if (!context.viewportKnown)
    {
        // Unknown at first use or after Forget: GL is asked once, straight into the record.
        glGetIntegerv(GL_VIEWPORT, context.viewport);
        context.viewportKnown = true;
    }
    else
    {
        CheckViewport(context);
    }
    std::copy(context.viewport, context.viewport + 4, viewport);
}

// For use after a direct glViewport call. The program change counter is left alone, as it does not
// cover viewports.
void Forget()
{
    GLPrograms::Current().viewportKnown = false;
}

} // namespace GLViewport
} // namespace Graphics
} // namespace Moravel
