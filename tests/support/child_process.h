#pragma once

// Runs some of a test's code in a child process of its own, for what must end with it: a file-size limit, a
// mount, an X server, an application (one may be opened per process).

#include <functional>

namespace VantorraTest
{

// Runs body in a child process and expects it to finish without a failed check. The child's failed checks are
// printed to standard error, which the parent shows when the child fails. A hung child ends by the alarm
// signal after 60 s, which fails the test well before the test runner's time limit.
void RunInChildProcess(const std::function<void()>& body);

} // namespace VantorraTest
