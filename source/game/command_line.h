#pragma once

// The program's command line: what it asks for, and the answers that need no display, no lock and no
// content (the usage, the version, a mistake). "--test" anywhere, the program path included, asks for the
// built-in tests whatever else is there.

#include <cstdio>
#include <string>

namespace Vantorra
{

struct CommandLine
{
    enum class Request
    {
        Play,
        Test,
        Help,
        Version,
        Mistake
    };
    Request request = Request::Play;
    // --content DIR: the only place the game then looks for its content.
    bool contentGiven = false;
    std::string content;
    // For Mistake: what is wrong, for the player.
    std::string mistake;
    // Whether the usage offers --test: the built-in tests read test data that only the repository holds.
    bool offerTests = true;
};

// The options are read in order; the first --help, --version or mistake decides.
CommandLine ReadCommandLine(int argc, const char* const* argv);

// The usage's first lines, which a mistake repeats, and the whole of it, which --help prints.
std::string ShortUsage(bool offerTests = true);
std::string UsageText(bool offerTests = true);

// Help and Version print to out and give status 0, or status 1 with a line on err when their text could not
// be written (a closed or full output); a Mistake prints what is wrong and the usage's first lines to err
// and gives status 2, as programs do for a wrong command line.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

} // namespace Vantorra
