#include "game/command_line.h"

#include "game/content_folder.h"
#include "game/game_entry.h"
#include "game/game_version.h"
#include "moravel/system/mv_system_utilities.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>


namespace Vantorra
{

namespace
{

const char* const kContentOption = "--content";
// Below the program's folder: the repository's content, linked into a build folder, holds the data the
// built-in tests read; an installed game has none.
const char* const kBuiltInTestData = "data/development/unit_test";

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

std::string UsageText(bool offerTests)
{
    const std::string marker = kContentMarker;
    return std::string("Usage: vantorra [--content DIR]\n") +
           (offerTests ? "       vantorra --test | --help | --version\n" : "       vantorra --help | --version\n") +
           "Vantorra, a 3D arcade racing game (demo edition).\n"
           "\n"
           "  --content DIR  read the game's content from DIR, the folder that holds data/\n" +
           (offerTests ? "  --test         run the built-in tests into test_results.txt in this folder\n" : "") +
           "  -h, --help     show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Content: --content DIR or, without it, the environment variable " +
           kContentVariable +
           "\n"
           "names the only place looked at. Otherwise the game takes the first of these\n"
           "whose " +
           marker +
           " names its version:\n"
           "  1. the working folder\n"
           "  2. the program's folder\n"
           "  3. the install's content folder, reached from the program's folder\n"
           "  4. the content folder the game was installed to\n"
           "\n"
           "Gamepads: a pad SDL knows (Xbox, PlayStation, Switch and some 300 others) is\n"
           "read by its button names: A or Cross chooses, B or Circle goes back, Start,\n"
           "Options or Plus pauses; the right trigger drives, the left one brakes, the\n"
           "left stick steers. Another pad works by its joystick numbers: its first hat\n"
           "or its first stick moves, button 0 (or 10, or 7) chooses, button 1 (or 11,\n"
           "or 6) goes back and pauses (unless bound to driving), 8 and 9 (or 2 and 3)\n"
           "change tabs, or hold button 1 for a second; it drives with its first stick,\n"
           "button 5 (throttle), button 4 (brake) and button 3 (reset) until bound in\n"
           "Setup, Controls, where a button held 1 second cancels the capture and held\n"
           "3 seconds clears it.\n"
           "Such a binding belongs to the pad (its GUID and name), in any slot. Or give\n"
           "SDL a mapping line for it in SDL_GAMECONTROLLERCONFIG or in\n"
           "gamecontrollerdb.txt in the user folder.\n"
           "\n"
           "Files: settings, progress and logs are kept in the user folder,\n"
           "$XDG_CONFIG_HOME/Quillmoss/VantorraDemo/ (~/.config/Quillmoss/VantorraDemo/\n"
           "without that variable): user_settings.cfg, saves/user.dat, ghosts/,\n"
           "leaderboards/pending.zip, gamecontrollerdb.txt and diagnostics/debug_log.txt.\n"
           "A user_settings.cfg in the folder the game is started from wins.\n"
           "\n"
           "Exit status: 0 after a normal end; 1 when the game could not start, an error\n"
           "ended it or this text could not be written" +
           (offerTests ? ", and for --test when a test failed" : "") +
           ";\n"
           "2 for a wrong command line.\n";
}

bool HasBuiltInTestData()
{
    std::error_code error;
    return std::filesystem::is_directory(Moravel::System::GetProgramFolder() + kBuiltInTestData, error);
}

namespace
{

// The text to out, and whether all of it reached its file: a closed or full output fails at the latest when
// the buffer is flushed.
bool WriteAll(const std::string& text, std::FILE* out)
{
    const bool written = std::fputs(text.c_str(), out) >= 0;
    return 0 == std::fflush(out) && written && 0 == std::ferror(out);
}

int Answer(const std::string& text, const char* what, std::FILE* out, std::FILE* err)
{
    errno = 0;
    if (WriteAll(text, out))
    {
        return 0;
    }
    const int problem = errno;
    std::fprintf(err, "vantorra: could not write the %s: %s\n", what,
                 0 != problem ? std::strerror(problem) : "the output failed");
    std::fflush(err);
    return 1;
}

} // namespace

int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err)
{
    switch (line.request)
    {
    case CommandLine::Request::Help:
        return Answer(UsageText(line.offerTests), "help", out, err);
    case CommandLine::Request::Version:
        return Answer(GetVersionBanner() + "\n", "version", out, err);
    case CommandLine::Request::Mistake:
        std::fprintf(err, "vantorra: %s\n%s", line.mistake.c_str(), UsageText(line.offerTests).c_str());
        return 2;
    case CommandLine::Request::Play:
    case CommandLine::Request::Test:
        break;
    }
    return 0;
}

} // namespace Vantorra
