#pragma once

// The process-wide debug log. Entries belong to named channels and have a
// level; an entry shows when its level does not exceed its channel's level.
// Shown entries go to standard output (error reports, channel "ERROR", to
// standard error) coloured with ANSI sequences when that is a terminal, and,
// with the sequences removed, to the optional log file.
//
// An entry is composed between BeginEntry and EndEntry under the log lock, so
// entries of the main and audio threads never interleave. A thread that
// begins another entry (or reports an error) while it has one open gets a
// nested entry: it is written out at its own EndEntry and the outer entry
// carries on untouched, so re-entry never waits on the thread's own lock.
// Prefer ScopedLogEntry over a bare BeginEntry/EndEntry pair: it also ends
// the entry when an exception (such as a report in throw-on-error mode)
// leaves the statement, which would otherwise keep the lock held.

#include "moravel/core/mv_types.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <ostream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace Moravel
{
namespace Core
{

class DebugLogger
{
public:
    static DebugLogger& Get();

    DebugLogger(const DebugLogger&) = delete;
    DebugLogger& operator=(const DebugLogger&) = delete;

    void BeginEntry();
    // Throws std::runtime_error on a second call in one entry; the entry is
    // dropped first so the log never stays locked.
    void SetChannel(const std::string& name);
    void SetLevel(const int& level);
    void EndEntry();
    // Drops the open entry without output (for code unwinding past an entry).
    void AbandonEntry();
    // Number of entries the calling thread has open (nested ones included).
    int GetOpenEntryCount() const;

    // Appends to the open entry only while it is shown.
    template <typename Type> DebugLogger& operator<<(const Type& value)
    {
        if (std::ostream* stream = ShownEntryStream())
        {
            *stream << value;
        }
        return *this;
    }
    DebugLogger& operator<<(std::ostream& (*manipulator)(std::ostream&));

    void SetChannelLevel(const std::string& channel, const int& level);
    int GetChannelLevel(const std::string& channel) const;
    int GetChannelLevel() const;
    void SetDefaultLevel(const int& level);

    // The channel table in its own iteration order.
    std::vector<std::pair<std::string, int>> GetChannelLevels() const;

    // Channel levels kept in "debug_log.settings" in the working directory.
    void LoadSettings();
    void SaveSettings();

    void PushColor(const int& colorIndex);
    void PopColor();

    static void OpenLogFile(const std::string& path);
    static void SaveLogFile();
    static void CloseLogFile();
    static bool IsLogFileOpen();

    // Colour sequences on a terminal alone (the default), or forced on or
    // left out whatever the output is.
    enum class ColorOutput
    {
        OnTerminal,
        Forced,
        Plain
    };
    static void SetColorOutput(ColorOutput mode);
    // Whether text written to the stream keeps its colour sequences.
    static bool IsColored(std::FILE* stream);

    static void WriteRaw(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void WriteRawV(const char* format, va_list arguments) __attribute__((format(printf, 1, 0)));
    static void WriteRawIf(bool condition, const char* format, ...) __attribute__((format(printf, 2, 3)));
    static void HexDump(const char* label, const uint8* bytes, std::size_t count);

private:
    struct Entry
    {
        std::ostringstream text;
        std::string channel;
        bool shown = true;
        bool channelSet = false;
        std::vector<int> colors;
    };

    DebugLogger();

    Entry* OpenEntry();
    std::ostream* ShownEntryStream();
    int ChannelLevelAddingMissing(const std::string& channel);
    // The text to the stream (its colours kept only where IsColored) and, plain, to the log file.
    static void WriteTo(std::FILE* stream, const std::string& text);
    void CloseEntry();

    const int mDefaultLevel;
    mutable std::mutex mChannelLock;
    std::unordered_map<std::string, int> mChannelLevels;
    std::mutex mLogLock;
    // Open entries of the thread holding the log lock, innermost last.
    std::vector<Entry> mEntries;
};

// One entry that ends when the object goes out of scope, also when an
// exception leaves the scope (then the entry is dropped).
class ScopedLogEntry
{
public:
    ScopedLogEntry();
    ScopedLogEntry(const std::string& channel, int level);
    ~ScopedLogEntry();

    ScopedLogEntry(const ScopedLogEntry&) = delete;
    ScopedLogEntry& operator=(const ScopedLogEntry&) = delete;

    template <typename Type> ScopedLogEntry& operator<<(const Type& value)
    {
        DebugLogger::Get() << value;
        return *this;
    }

private:
    int mUncaughtAtStart;
    int mDepth;
};

// The ANSI sequence of a colour index: 16 resets, 0-7 give codes 30-37 and
// 8 and above give 90 and up.
std::string ColorSequence(int colorIndex);

// The text with every ESC ... 'm' sequence cut out, as the log file gets it.
std::string RemoveEscapeSequences(const std::string& text);

// One entry on channel "mvInternal" at the given level.
void LogInternal(const int& level, const char* format, ...) __attribute__((format(printf, 2, 3)));

} // namespace Core
} // namespace Moravel
