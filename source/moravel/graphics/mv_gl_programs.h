#pragma once

// What the engine knows of GL's programs, so that a frame need not ask the driver (each question waits
// for a threaded driver to catch up): the program current in GL as the engine's own binds left it, and
// per linked program the uniform locations and uniform block indices found in it and the block bindings
// set on it. Kept per GL context: what one context's binds left says nothing of another's, and the
// context current on the calling thread picks the record. Programs are linked and made current only
// through code that tells this cache: a link or a deletion forgets what was known of the program, and
// code that may bind programs without telling (another library's renderer, a test's own GL) forgets the
// current program. Main thread only.
//
// Programs with the state checks (MORAVEL_GL_STATE_CHECKS: the test binaries, and every program of a build
// with VANTORRA_GL_STATE_CHECKS, on in Debug builds) compare every answer the cache gives without asking GL,
// and every bind or binding it skips, with GL, and report a mismatch as "mvInternalError: GL state cache
// ...". The others, the game of any other build among them, ask GL nothing there and hold no comparison.

#include <string>
#include <string_view>
#include <vector>

namespace Moravel
{
namespace Graphics
{
namespace GLPrograms
{

// glUseProgram, remembered.
void UseProgram(unsigned program);
// Makes the program current unless the cache knows it is; true when it called GL.
bool BindProgram(unsigned program);
// The program current in GL; asks GL only when that is not known.
unsigned GetCurrentProgram();
// The next GetCurrentProgram asks GL again.
void ForgetCurrentProgram();
// Counts every change to what is known of a current program, in any context (a bind, a forgetting, a
// mismatch found by the checks): an answer of GetCurrentProgram kept by a caller holds while the count
// stays and the current context does not change. Finding the current context costs a glX call, which
// libglvnd pays with a system call: a caller asking once per sprite keeps the answer instead.
unsigned long GetCurrentProgramChanges();

// glGetUniformLocation and glGetUniformBlockIndex, asked once per name and link; program 0 has none (-1
// and GL_INVALID_INDEX, without asking).
int GetUniformLocation(unsigned program, std::string_view name);
unsigned GetUniformBlockIndex(unsigned program, std::string_view name);

// One active uniform block of a program and the binding point set on it.
struct UniformBlock
{
    std::string name;
    unsigned binding = 0;
};

// The program's active uniform blocks in index order, read once per link.
const std::vector<UniformBlock>& GetUniformBlocks(unsigned program);
// glUniformBlockBinding, made only when the block is bound elsewhere now.
void SetUniformBlockBinding(unsigned program, unsigned blockIndex, unsigned binding);

// After the program was linked again or deleted: what was known of it no longer holds.
void ForgetProgram(unsigned program);
// The current context was made or is about to go: nothing known of it holds, the current program included.
void ForgetAll();

// Whether this build compares the cache with GL (see above); false in release builds.
bool ChecksBuiltIn();
// Turns the comparisons off and on again where they are built in (a benchmark counting the GL calls a
// player's frame makes turns them off); on from the start.
void SetChecksEnabled(bool enabled);
bool AreChecksEnabled();

} // namespace GLPrograms
} // namespace Graphics
} // namespace Moravel
