// Feeds arbitrary arguments to the command line reader (the input split at its NUL bytes, the first piece the
// program's path) and checks what it reads against the rules the usage states, and that the answer's status
// is the one the usage gives.

#include "fuzz_scratch_folder.h"
#include "game/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Vantorra::CommandLine;

// The rules, as the usage gives them: --test anywhere wins; then in order the first --help (-h), --version or
// mistake decides; --content takes a folder, the last one given counts.
CommandLine Expected(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (const std::string& argument : arguments)
    {
        if ("--test" == argument)
        {
            line.request = CommandLine::Request::Test;
            return line;
        }
    }
    for (std::size_t i = 1; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        if ("--help" == argument || "-h" == argument)
        {
            line.request = CommandLine::Request::Help;
            return line;
        }
        if ("--version" == argument)
        {
            line.request = CommandLine::Request::Version;
            return line;
        }
        std::string folder;
        if ("--content" == argument)
        {
            folder = (i + 1 < arguments.size()) ? arguments[++i] : std::string();
        }
        else if (0 == argument.rfind("--content=", 0))
        {
            folder = argument.substr(10);
        }
        else
        {
            line.request = CommandLine::Request::Mistake;
            line.mistake = argument;
            return line;
        }
        if (folder.empty())
        {
            line.request = CommandLine::Request::Mistake;
            return line;
        }
        line.contentGiven = true;
        line.content = folder;
    }
    return line;
}

std::string Check(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
    {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    const CommandLine read = Vantorra::ReadCommandLine(static_cast<int>(arguments.size()), argv.data());
    const CommandLine expected = Expected(arguments);
    if (read.request != expected.request)
    {
        return "the command line asks for another thing than the rules give";
    }
    if (CommandLine::Request::Play == read.request &&
        (read.contentGiven != expected.contentGiven || read.content != expected.content))
    {
        return "the content folder read is not the last one given";
    }
    if (CommandLine::Request::Mistake == read.request &&
        (read.mistake.empty() || read.mistake.find(expected.mistake) == std::string::npos))
    {
        return "a mistake does not say what is wrong: \"" + read.mistake + "\"";
    }
    static std::FILE* nowhere = std::fopen("/dev/null", "w");
    const int status = Vantorra::AnswerCommandLine(read, nowhere, nowhere);
    const int expectedStatus = CommandLine::Request::Mistake == read.request ? 2 : 0;
    return status == expectedStatus ? std::string() : "the answer's status is " + std::to_string(status);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments(1);
    for (std::size_t index = 0; index < size; ++index)
    {
        if ('\0' == data[index])
        {
            arguments.emplace_back();
        }
        else
        {
            arguments.back() += static_cast<char>(data[index]);
        }
    }
    VantorraFuzz::StopIfBroken(Check(arguments));
    return 0;
}
