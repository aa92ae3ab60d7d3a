#pragma once

// The one channel through which code reports a broken precondition, invalid
// data or an internal inconsistency. A report writes an error block to the
// debug log on channel "ERROR", saves the log file and calls every registered
// handler in order; in throw-on-error mode it throws instead, so tests and
// code that must survive a failing operation can catch it.

#include <cstdarg>
#include <stdexcept>
#include <string>

namespace Moravel
{
namespace Core
{
namespace Error
{

class ErrorHandlerInterface
{
public:
    virtual ~ErrorHandlerInterface();
    virtual void OnErrorFired(const std::string& message) = 0;
    // What a report calls: its message with the file and line it came from. The last error file and line may
    // already be another thread's when a handler runs, so a handler that shows where an error came from takes
    // them from here. By default the message alone is handed on.
    virtual void OnErrorFiredAt(const std::string& message, const std::string& file, int line);
};

void ReportError(const char* file, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void ReportErrorV(const char* file, int line, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));
void ReportErrorNoLocation(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ReportErrorIf(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ReportErrorIfAt(bool condition, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The common tail of every report.
void TriggerError(const std::string& file, int line, const std::string& message);

// The last report's line and file, each read on its own: with reports on several threads the two may
// belong to different reports (a handler has its own report's pair, see OnErrorFiredAt).
int GetLastErrorLine();
// A copy: another thread's report may replace the text at any time.
std::string GetLastErrorFile();

// Handlers are not owned; the same handler may be added more than once.
void AddErrorHandler(ErrorHandlerInterface* handler);
// Removes every entry of the handler.
void RemoveErrorHandler(ErrorHandlerInterface* handler);

// A plain flag without nesting: save the old value, enable, and disable
// afterwards only if it was off before.
bool IsThrowOnErrorEnabled();
void EnableThrowOnError();
void DisableThrowOnError();

std::string ErrnoToString(int errnum);

} // namespace Error
} // namespace Core
} // namespace Moravel

namespace mvImplementation
{

// The handler behind throw-on-error mode; it is never in the handler list.
class ExceptionalErrorHandler : public Moravel::Core::Error::ErrorHandlerInterface
{
public:
    class ErroredException : public std::runtime_error
    {
    public:
        explicit ErroredException(const std::string& message);
        ~ErroredException() override;
    };

    ~ExceptionalErrorHandler() override;
    [[noreturn]] void OnErrorFired(const std::string& message) override;
};

} // namespace mvImplementation
