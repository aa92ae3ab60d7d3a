#pragma once

// Runs some of a test's code in a child process of its own, for what must end with it: a file-size limit, a
// mount, an X server, an application (one may be opened per process).

#include <functional>

namespace VantorraTest
{

// Runs body in a child process and expects it to finish without a failed check. The child's failed checks are
// printed to standard error, which the parent shows when the child fails. The child is waited for until it
// ends; one that is still running after the hang limit says so and ends, which fails the test before the test
// runner's own time limit.
void RunInChildProcess(const std::function<void()>& body);

// The same in a process started afresh from the test program, which runs only this test up to here: nothing
// that earlier tests of this process loaded, registered or set is there, as in a player's start.
void RunInFreshChildProcess(const std::function<void()>& body);

// Makes this (child) process end with a message on standard error once the hang limit has passed.
void EndChildAfterHangLimit();

} // namespace VantorraTest
