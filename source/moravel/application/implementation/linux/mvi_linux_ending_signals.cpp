#include "moravel/application/implementation/linux/mvi_linux_ending_signals.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <fcntl.h>
#include <unistd.h>

namespace mvImplementation
{

namespace
{

volatile std::sig_atomic_t sEndingRequested = 0;
// A pipe the handler writes one byte into per signal, which wakes a wait on its reading end.
int sEndingPipe[2] = {-1, -1};
bool sEndingHandlersInstalled = false;

void OnEndingSignal(int /*signal*/)
{
    const int savedErrno = errno;
    sEndingRequested = 1;
    if (sEndingPipe[1] >= 0)
    {
        const char byte = 1;
        // A full pipe already wakes every wait.
        [[maybe_unused]] const ssize_t written = write(sEndingPipe[1], &byte, 1);
    }
    errno = savedErrno;
}

} // namespace

void InstallEndingSignalHandlers()
{
    if (sEndingHandlersInstalled)
    {
        return;
    }
    sEndingHandlersInstalled = true;
    if (pipe2(sEndingPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        sEndingPipe[0] = sEndingPipe[1] = -1;
    }
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        sigaction(signal, &action, nullptr);
    }
}

bool IsEndingRequested()
{
    return sEndingRequested != 0;
}

void ForgetEndingRequest()
{
    sEndingRequested = 0;
    char bytes[64];
    while (sEndingPipe[0] >= 0 && read(sEndingPipe[0], bytes, sizeof(bytes)) > 0)
    {
    }
}

int EndingRequestDescriptor()
{
    return sEndingPipe[0];
}

} // namespace mvImplementation
