#include "moravel/graphics/implementation/mvi_gl_programs.h"

#include <GL/glew.h>
#include <cstring>
#include <unordered_map>

namespace mvImplementation
{
namespace GLPrograms
{
namespace
{

struct NamedValue
{
    std::string name;
    int value;
};

struct ProgramFacts
{
    std::vector<NamedValue> uniformLocations;
    std::vector<NamedValue> blockIndices;
    std::vector<UniformBlock> blocks;
    bool blocksRead = false;
};

struct State
{
    std::unordered_map<unsigned, ProgramFacts> programs;
    unsigned currentProgram = 0;
    bool currentKnown = false;
};

// Never destroyed: a context torn down while the program exits (a static test context) still forgets.
State& TheState()
{
    static State* const state = new State();
    return *state;
}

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
    facts.blocksRead = true;
    GLint count = 0;
    GLint longest = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH, &longest);
    std::vector<char> buffer(static_cast<size_t>(longest > 0 ? longest : 0) + 1, '\0');
    facts.blocks.resize(static_cast<size_t>(count > 0 ? count : 0));
    for (GLuint index = 0; index < facts.blocks.size(); ++index)
    {
        GLsizei length = 0;
        glGetActiveUniformBlockName(program, index, static_cast<GLsizei>(buffer.size()), &length,
                                    buffer.data());
        GLint binding = 0;
        glGetActiveUniformBlockiv(program, index, GL_UNIFORM_BLOCK_BINDING, &binding);
        facts.blocks[index].name.assign(buffer.data(), static_cast<size_t>(length));
        facts.blocks[index].binding = static_cast<unsigned>(binding);
    }
}

ProgramFacts& FactsOf(unsigned program)
{
    return TheState().programs[program];
}

const std::vector<UniformBlock>& NoBlocks()
{
    static const std::vector<UniformBlock> none;
    return none;
}

} // namespace

void UseProgram(unsigned program)
{
    glUseProgram(program);
    State& state = TheState();
    state.currentProgram = program;
    state.currentKnown = true;
}

unsigned GetCurrentProgram()
{
    State& state = TheState();
    if (!state.currentKnown)
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        state.currentProgram = static_cast<unsigned>(program);
        state.currentKnown = true;
    }
    return state.currentProgram;
}

void ForgetCurrentProgram()
{
    TheState().currentKnown = false;
}

int GetUniformLocation(unsigned program, std::string_view name)
{
    if (0 == program)
    {
        return -1;
    }
    ProgramFacts& facts = FactsOf(program);
    if (const NamedValue* known = FindName(facts.uniformLocations, name))
    {
        return known->value;
    }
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
    entry.value = static_cast<int>(glGetUniformBlockIndex(program, entry.name.c_str()));
    facts.blockIndices.push_back(std::move(entry));
    return static_cast<unsigned>(facts.blockIndices.back().value);
}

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
    if (block.binding != binding)
    {
        glUniformBlockBinding(program, blockIndex, binding);
        block.binding = binding;
    }
}

void ForgetProgram(unsigned program)
{
    TheState().programs.erase(program);
}

void ForgetAll()
{
    State& state = TheState();
    state.programs.clear();
    state.currentKnown = false;
}

} // namespace GLPrograms
} // namespace mvImplementation
