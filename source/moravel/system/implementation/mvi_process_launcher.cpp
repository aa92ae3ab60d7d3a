/*
 * Starts a program through two forks, so that the caller waits only for a short-lived child and
 * not for the program.
 */
#include "moravel/system/implementation/mvi_process_launcher.h"

#include <cerrno>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Runs in the forked child, so it only makes async-signal-safe calls and never returns into the program.
[[noreturn]] void RunGrandchild(const char* program, char* const* arguments)
{
    const pid_t grandchild = fork();
    if (0 == grandchild)
    {
        execv(program, arguments);
        // Reached only when execv fails; _exit skips the exit handlers and stream buffers
        // inherited from the parent.
        _exit(127);
    }
    _exit(grandchild < 0 ? 1 : 0);
}

} // namespace

bool mvImplementation::LaunchDetached(const char* program, const std::string& argument)
{
    std::string name(program);
    const std::string::size_type slash = name.rfind('/');
    if (std::string::npos != slash)
    {
        name = name.substr(slash + 1);
    }
    std::string argumentCopy(argument);
    // Built before the fork so that the child allocates nothing; "/usr/bin/tool" is passed as
    // "tool" in the first argument.
    char* const arguments[] = {&name[0], &argumentCopy[0], nullptr};

    const pid_t child = fork();
    if (child < 0)
    {
        return false;
    }
    if (0 == child)
    {
        RunGrandchild(program, arguments);
    }

    int status = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (waitpid(child, &status, 0) < 0)
    {
        if (EINTR != errno)
        {
            return false;
        }
    }
    return WIFEXITED(status) && 0 == WEXITSTATUS(status);
}
