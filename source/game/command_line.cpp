#include "game/command_line.h"

#include "game/content_folder.h"
#include "game/game_entry.h"
#include "game/game_version.h"


namespace Vantorra
{

namespace
{

const char* const kContentOption = "--content";

CommandLine Mistaken(const std::string& mistake)
{
    CommandLine line;
    line.request = CommandLine::Request::Mistake;
    line.mistake = mistake;
    return line;
}

CommandLine Asking(CommandLine::Request request)
{
    CommandLine line;
    line.request = request;
    return line;
}

} // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv)
{
    if (IsTestModeRequested(argc, argv))
    {
        return Asking(CommandLine::Request::Test);
    }
    CommandLine line;
    const std::string joined = std::string(kContentOption) + "=";
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = nullptr != argv[i] ? argv[i] : "";
        if ("--help" == argument || "-h" == argument)
        {
            return Asking(CommandLine::Request::Help);
        }
        if ("--version" == argument)
        {
            return Asking(CommandLine::Request::Version);
        }
        const bool separate = kContentOption == argument;
        if (!separate && 0 != argument.compare(0, joined.size(), joined))
        {
            const bool option = !argument.empty() && '-' == argument[0];
            return Mistaken((option ? "unknown option \"" : "unexpected argument \"") + argument + "\"");
        }
        const bool hasNext = i + 1 < argc && nullptr != argv[i + 1];
        line.content = separate ? (hasNext ? argv[++i] : "") : argument.substr(joined.size());
        if (line.content.empty())
        {
            return Mistaken("--content needs a folder: --content DIR");
        }
        line.contentGiven = true;
    }
    return line;
}

std::string UsageText()
{
    return std::string("Usage: vantorra [--content DIR]\n"
                       "       vantorra --test | --help | --version\n"
                       "Vantorra, a 3D arcade racing game (demo edition).\n"
                       "\n"
                       "  --content DIR  read the game's content from DIR, the folder that holds data/\n"
                       "  --test         run the built-in tests into test_results.txt in this folder\n"
                       "  -h, --help     show this help and exit\n"
                       "  --version      show the version and exit\n"
                       "\n"
                       "Without --content the game reads its content from the folder named by the\n"
                       "environment variable ") +
           kContentVariable +
           " or, without it, from the first of the\n"
           "working folder, the program's folder and the folder it was installed to\n"
           "that holds " +
           kContentMarker +
           ".\n"
           "Settings, progress and logs are kept in $XDG_CONFIG_HOME/Quillmoss/VantorraDemo/\n"
           "(~/.config/Quillmoss/VantorraDemo/ without that variable).\n";
}

int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err)
{
    switch (line.request)
    {
    case CommandLine::Request::Help:
        std::fputs(UsageText().c_str(), out);
        return 0;
    case CommandLine::Request::Version:
        std::fprintf(out, "%s\n", GetVersionBanner().c_str());
        return 0;
    case CommandLine::Request::Mistake:
        std::fprintf(err, "vantorra: %s\n%s", line.mistake.c_str(), UsageText().c_str());
        return 2;
    case CommandLine::Request::Play:
    case CommandLine::Request::Test:
        break;
    }
    return 0;
}

} // namespace Vantorra
