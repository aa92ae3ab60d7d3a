#include "moravel/core/mv_debug_log.h"

#include "moravel/core/mv_formatted_string.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace Moravel
{
namespace Core
{

namespace
{

const char kResetSequence[] = "\033[0m";
const int kResetColor = 16;
// Colour index of each entry level 0 to 5.
const int kLevelColors[] = {12, 9, 11, 14, kResetColor, 8};
// Error reports go where a program's errors go.
const char kErrorChannel[] = "ERROR";

std::atomic<DebugLogger::ColorOutput> theColorOutput{DebugLogger::ColorOutput::OnTerminal};

// Entries the current thread has open; only the lock holder has any.
thread_local int tOpenEntries = 0;

// The log file is shared by every thread; raw writes take no log lock, so the
// stream has a small lock of its own.
struct LogFileState
{
    std::mutex lock;
    std::ofstream file;
    std::string path;
};

LogFileState& LogFile()
{
    static LogFileState state;
    return state;
}

} // namespace

std::string ColorSequence(int colorIndex)
{
    if (kResetColor == colorIndex)
    {
        return kResetSequence;
    }
    const int code = (colorIndex < 8) ? 30 + colorIndex : 82 + colorIndex;
    return "\033[" + std::to_string(code) + "m";
}

std::string RemoveEscapeSequences(const std::string& text)
{
    std::string result = text;
    std::size_t escape = result.find('\033');
    while (std::string::npos != escape)
    {
        const std::size_t end = result.find('m', escape);
        // An escape without a closing 'm' loses only its own byte.
        const std::size_t count = (std::string::npos == end) ? 1 : end - escape + 1;
        result.erase(escape, count);
        escape = result.find('\033');
    }
    return result;
}

DebugLogger::DebugLogger()
    : mDefaultLevel(1), mChannelLevels{{"", 5},         {"mvInternal", 3}, {"Graphics", 3},
                                       {"Gameplay", 3}, {"Network", 3},    {"Physics", 3}}
{
}

DebugLogger& DebugLogger::Get()
{
    static DebugLogger logger;
    return logger;
}

DebugLogger::Entry* DebugLogger::OpenEntry()
{
    return (tOpenEntries > 0) ? &mEntries.back() : nullptr;
}

std::ostream* DebugLogger::ShownEntryStream()
{
    Entry* entry = OpenEntry();
    return (nullptr != entry && entry->shown) ? &entry->text : nullptr;
}

int DebugLogger::GetOpenEntryCount() const
{
    return tOpenEntries;
}

void DebugLogger::BeginEntry()
{
    if (0 == tOpenEntries)
    {
        mLogLock.lock();
    }
    mEntries.emplace_back();
    ++tOpenEntries;

    Entry& entry = mEntries.back();
    entry.channel = "";
    entry.shown = (mDefaultLevel <= ChannelLevelAddingMissing(""));
    entry.text.setf(std::ios::fixed, std::ios::floatfield);
    entry.text.precision(5);
    entry.text << std::boolalpha;
}

void DebugLogger::SetChannel(const std::string& name)
{
    Entry* entry = OpenEntry();
    if (nullptr == entry)
    {
        return;
    }
    if (entry->channelSet)
    {
        AbandonEntry();
        throw std::runtime_error("Can't set channel twice in a single entry.");
    }
    entry->channelSet = true;
    entry->channel = name;
}

void DebugLogger::SetLevel(const int& level)
{
    Entry* entry = OpenEntry();
    if (nullptr == entry)
    {
        return;
    }
    entry->shown = (level <= ChannelLevelAddingMissing(entry->channel));
    if (entry->shown && level >= 0 && level <= 5)
    {
        PushColor(kLevelColors[level]);
    }
}

DebugLogger& DebugLogger::operator<<(std::ostream& (*manipulator)(std::ostream&))
{
    if (std::ostream* stream = ShownEntryStream())
    {
        *stream << manipulator;
    }
    return *this;
}

void DebugLogger::EndEntry()
{
    Entry* entry = OpenEntry();
    if (nullptr == entry)
    {
        return;
    }
    std::string text = entry->text.str();
    const bool endsWithNewline = !text.empty() && '\n' == text.back();
    text += kResetSequence;
    if (entry->shown)
    {
        const std::string prefix = entry->channelSet ? entry->channel + ": " : std::string();
        WriteTo(kErrorChannel == entry->channel ? stderr : stdout,
                prefix + text + (endsWithNewline ? "" : "\n"));
    }
    CloseEntry();
}

void DebugLogger::AbandonEntry()
{
    if (nullptr != OpenEntry())
    {
        CloseEntry();
    }
}

void DebugLogger::CloseEntry()
{
    mEntries.pop_back();
    --tOpenEntries;
    if (0 == tOpenEntries)
    {
        mLogLock.unlock();
    }
}

int DebugLogger::ChannelLevelAddingMissing(const std::string& channel)
{
    std::lock_guard<std::mutex> guard(mChannelLock);
    return mChannelLevels.emplace(channel, 0).first->second;
}

void DebugLogger::SetChannelLevel(const std::string& channel, const int& level)
{
    std::lock_guard<std::mutex> guard(mChannelLock);
    mChannelLevels[channel] = level;
}

int DebugLogger::GetChannelLevel(const std::string& channel) const
{
    std::lock_guard<std::mutex> guard(mChannelLock);
    const auto found = mChannelLevels.find(channel);
    return (mChannelLevels.end() == found) ? mDefaultLevel : found->second;
}

int DebugLogger::GetChannelLevel() const
{
    return GetChannelLevel("");
}

std::vector<std::pair<std::string, int>> DebugLogger::GetChannelLevels() const
{
    std::lock_guard<std::mutex> guard(mChannelLock);
    return std::vector<std::pair<std::string, int>>(mChannelLevels.begin(), mChannelLevels.end());
}

void DebugLogger::SetDefaultLevel(const int& level)
{
    SetChannelLevel("", level);
}

void DebugLogger::PushColor(const int& colorIndex)
{
    Entry* entry = OpenEntry();
    if (nullptr == entry)
    {
        return;
    }
    entry->colors.push_back(colorIndex);
    entry->text << ColorSequence(colorIndex);
}

void DebugLogger::PopColor()
{
    Entry* entry = OpenEntry();
    if (nullptr == entry)
    {
        return;
    }
    if (!entry->colors.empty())
    {
        entry->colors.pop_back();
    }
    entry->text << (entry->colors.empty() ? std::string(kResetSequence)
                                          : ColorSequence(entry->colors.back()));
}

void DebugLogger::OpenLogFile(const std::string& path)
{
    LogFileState& log = LogFile();
    {
        std::lock_guard<std::mutex> guard(log.lock);
        if (log.file.is_open())
        {
            return;
        }
        log.path = path;
        log.file.clear();
        log.file.open(path, std::ios::out | std::ios::trunc);
        if (log.file.is_open())
        {
            return;
        }
    }
    WriteRaw("Failed to open file for log: \"%s\".\n", path.c_str());
}

void DebugLogger::SaveLogFile()
{
    LogFileState& log = LogFile();
    bool reopenFailed = false;
    std::string path;
    {
        std::lock_guard<std::mutex> guard(log.lock);
        if (log.file.is_open())
        {
            log.file.flush();
            log.file.close();
            log.file.clear();
            log.file.open(log.path, std::ios::out | std::ios::app);
            reopenFailed = !log.file.is_open();
            path = log.path;
        }
    }
    if (reopenFailed)
    {
        WriteRaw("Failed to open Log: \"%s\" after saving.\n", path.c_str());
    }
    std::fflush(stdout);
}

void DebugLogger::CloseLogFile()
{
    LogFileState& log = LogFile();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.file.is_open())
    {
        log.file.flush();
        log.file.close();
    }
}

bool DebugLogger::IsLogFileOpen()
{
    LogFileState& log = LogFile();
    std::lock_guard<std::mutex> guard(log.lock);
    return log.file.is_open();
}

void DebugLogger::WriteRaw(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    WriteRawV(format, arguments);
    va_end(arguments);
}

void DebugLogger::WriteRawV(const char* format, va_list arguments)
{
    const FormattedString text(format, arguments);
    WriteTo(stdout, text.CString());
}

void DebugLogger::SetColorOutput(ColorOutput mode)
{
    theColorOutput = mode;
}

bool DebugLogger::IsColored(std::FILE* stream)
{
    switch (theColorOutput.load())
    {
    case ColorOutput::Forced:
        return true;
    case ColorOutput::Plain:
        return false;
    case ColorOutput::OnTerminal:
        break;
    }
    // Asked at every write: the output may be handed elsewhere while the program runs. A pipe, a file or a
    // launcher's journal would keep the sequences as noise.
    return 1 == isatty(fileno(stream));
}

void DebugLogger::WriteTo(std::FILE* stream, const std::string& text)
{
    const std::string plain = RemoveEscapeSequences(text);
    std::fputs(IsColored(stream) ? text.c_str() : plain.c_str(), stream);
    if (stderr == stream)
    {
        std::fflush(stream);
    }

    LogFileState& log = LogFile();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.file.is_open())
    {
        log.file << plain;
        log.file.flush();
    }
}

void DebugLogger::WriteRawIf(bool condition, const char* format, ...)
{
    if (!condition)
    {
        return;
    }
    va_list arguments;
    va_start(arguments, format);
    WriteRawV(format, arguments);
    va_end(arguments);
}

void DebugLogger::HexDump(const char* label, const uint8* bytes, std::size_t count)
{
    if (0 == count)
    {
        WriteRaw("  %s\n", "");
        return;
    }

    // The character column of the current row, kept terminated.
    char column[17] = {};
    WriteRaw("%s %04x ", label, 0u);
    for (std::size_t i = 0; i < count; ++i)
    {
        if (0 == i % 8)
        {
            WriteRaw(" ");
        }
        WriteRaw(" %02x", static_cast<unsigned>(bytes[i]));
        const std::size_t position = i % 16;
        column[position] = (bytes[i] >= 0x20 && bytes[i] <= 0x7E) ? static_cast<char>(bytes[i]) : '.';
        column[position + 1] = '\0';

        if (15 == position && i + 1 < count)
        {
            WriteRaw("  %s\n", column);
            WriteRaw("%s %04x ", label, static_cast<unsigned>(i + 1));
        }
    }

    // Pad a short last row so its characters line up with full rows.
    for (std::size_t position = count % 16; 0 != count % 16 && position < 16; ++position)
    {
        WriteRaw("   %s", (0 == position % 8) ? " " : "");
    }
    WriteRaw("  %s\n", column);
}

ScopedLogEntry::ScopedLogEntry() : mUncaughtAtStart(std::uncaught_exceptions()), mDepth(0)
{
    DebugLogger::Get().BeginEntry();
    mDepth = DebugLogger::Get().GetOpenEntryCount();
}

ScopedLogEntry::ScopedLogEntry(const std::string& channel, int level) : ScopedLogEntry()
{
    DebugLogger::Get().SetChannel(channel);
    DebugLogger::Get().SetLevel(level);
}

ScopedLogEntry::~ScopedLogEntry()
{
    DebugLogger& logger = DebugLogger::Get();
    // The entry may already be gone (dropped by a failed SetChannel).
    if (logger.GetOpenEntryCount() != mDepth)
    {
        return;
    }
    if (std::uncaught_exceptions() > mUncaughtAtStart)
    {
        logger.AbandonEntry();
    }
    else
    {
        logger.EndEntry();
    }
}

void LogInternal(const int& level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const FormattedString message(format, arguments);
    va_end(arguments);

    ScopedLogEntry entry("mvInternal", level);
    entry << message.CString();
}

} // namespace Core
} // namespace Moravel
