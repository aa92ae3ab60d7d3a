/*
 * Turns a formatted error into one report that is remembered, logged and passed to registered
 * handlers, or thrown as an exception. The printf-style entry points build the message and all end
 * in TriggerError, which records the location first and then either throws or logs, saves the log
 * and calls the handlers. One process-wide state holds the last location, the handler list and the
 * throw switch. Unless something throws or a handler ends the process, control returns to the
 * reporting code, which must cope with carrying on.
 */
#include "moravel/core/mv_error_report.h"

#include "moravel/core/mv_debug_log.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <list>
#include <mutex>

namespace Moravel
{
namespace Core
{
namespace Error
{

namespace
{

const std::size_t kMessageBufferSize = 4096;

// Built on first use so reports made from static initialisers find it ready.
struct ErrorState
{
    // Guards lastLine, lastFile and handlers; throwOnError is atomic and is read without it.
    std::mutex lock;
    // Stays -1 until the first report; reports without a location store 0.
    int lastLine = -1;
    std::string lastFile;
    std::atomic<bool> throwOnError{false};
    // Plain pointers that are never deleted here, so whoever adds a handler keeps ownership and
    // must keep it alive while it can be called.
    std::list<ErrorHandlerInterface*> handlers;
    ::mvImplementation::ExceptionalErrorHandler exceptionalHandler;
};

ErrorState& State()
{
    static ErrorState state;
    return state;
}

void WriteErrorBlock(const std::string& file, int line, const std::string& message)
{
    ScopedLogEntry entry("ERROR", 1);
    entry << "\n\n----- Error Condition Triggered -----\n"
          << "FILE: " << file << "[" << line << "]\n"
          << "MESSAGE: " << message << "\n"
          << "----- Error Condition Triggered -----\n";
}

} // namespace

ErrorHandlerInterface::~ErrorHandlerInterface() {}

// The default drops the location; a handler that needs file and line overrides this one.
void ErrorHandlerInterface::OnErrorFiredAt(const std::string& message, const std::string&, int)
{
    OnErrorFired(message);
}

void ReportError(const char* file, int line, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ReportErrorV(file, line, format, arguments);
    va_end(arguments);
}

void ReportErrorV(const char* file, int line, const char* format, va_list arguments)
{
    // Longer messages are cut at the buffer's end.
    char buffer[kMessageBufferSize];
    // A negative result is a formatting failure, and the report then goes on with an empty
    // message. Truncation is not negative: a 5000-character message keeps its first 4095
    // characters plus the terminator.
    if (std::vsnprintf(buffer, sizeof(buffer), format, arguments) < 0)
    {
        buffer[0] = '\0';
    }
    TriggerError(file, line, buffer);
}

void ReportErrorNoLocation(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    ReportErrorV("unknown file", 0, format, arguments);
    va_end(arguments);
}

// Reports when the condition is true, the reverse of an assert.
void ReportErrorIf(bool condition, const char* format, ...)
{
    if (!condition)
    {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    ReportErrorV("unknown_file", 0, format, arguments);
    va_end(arguments);
}

void ReportErrorIfAt(bool condition, const char* file, int line, const char* format, ...)
{
    if (!condition)
    {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    ReportErrorV(file, line, format, arguments);
    va_end(arguments);
}

void TriggerError(const std::string& file, int line, const std::string& message)
{
    ErrorState& state = State();
    {
        // Held only for these two writes. The mutex is not recursive, so a handler calling
        // GetLastErrorLine would deadlock if it were still held below.
        std::lock_guard<std::mutex> guard(state.lock);
        state.lastLine = line;
        state.lastFile = file;
    }

    // Throwing leaves here, so no error block is written and no handler runs, but the location
    // stored above can still be queried.
    if (state.throwOnError)
    {
        state.exceptionalHandler.OnErrorFired(message);
    }

    // An error block always shows, whatever level the channel was given.
    DebugLogger::Get().SetChannelLevel("ERROR", 2);
    WriteErrorBlock(file, line, message);
    // On disk before any handler runs, including one that ends the process.
    DebugLogger::SaveLogFile();

    // Handlers run from a copy so one may add or remove handlers meanwhile.
    std::list<ErrorHandlerInterface*> handlers;
    {
        std::lock_guard<std::mutex> guard(state.lock);
        handlers = state.handlers;
    }
    for (ErrorHandlerInterface* handler : handlers)
    {
        handler->OnErrorFiredAt(message, file, line);
    }
}

int GetLastErrorLine()
{
    ErrorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.lastLine;
}

std::string GetLastErrorFile()
{
    ErrorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.lastFile;
}

void AddErrorHandler(ErrorHandlerInterface* handler)
{
    ErrorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.handlers.push_back(handler);
}

void RemoveErrorHandler(ErrorHandlerInterface* handler)
{
    ErrorState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Removes every entry equal to the pointer: a handler added twice is called twice per report,
    // yet one removal drops both. An unknown pointer changes nothing.
    state.handlers.remove(handler);
}

bool IsThrowOnErrorEnabled()
{
    return State().throwOnError;
}

void EnableThrowOnError()
{
    // Applies to reports from all threads, not just the calling one.
    State().throwOnError = true;
}

void DisableThrowOnError()
{
    State().throwOnError = false;
}

std::string ErrnoToString(int errnum)
{
    char buffer[256];
    // The GNU form may return its own static text instead of filling the buffer.
    return strerror_r(errnum, buffer, sizeof(buffer));
}

} // namespace Error
} // namespace Core
} // namespace Moravel

namespace mvImplementation
{

ExceptionalErrorHandler::ErroredException::ErroredException(const std::string& message)
    : std::runtime_error(message)
{
}

ExceptionalErrorHandler::ErroredException::~ErroredException() {}

ExceptionalErrorHandler::~ExceptionalErrorHandler() {}

void ExceptionalErrorHandler::OnErrorFired(const std::string& message)
{
    throw ErroredException(message);
}

} // namespace mvImplementation
