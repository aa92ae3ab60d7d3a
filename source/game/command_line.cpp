/*
 * Turns the program's arguments into a CommandLine, and answers the requests that end with a
 * printed text. ReadCommandLine looks for the test request first, then walks the arguments once
 * and stops at the first one that settles the request. The result goes to AnswerCommandLine, which
 * picks the text and the stream and hands back the exit status. The usage texts are built at the
 * call, because offerTests decides whether they mention the tests. Nothing is kept between calls.
 */
#include "game/command_line.h"

#include "game/content_folder.h"
#include "game/game_entry.h"
#include "game/game_version.h"

#include <cerrno>
#include <cstring>

namespace Vantorra
{

namespace
{

const char* const kContentOption = "--content";

// Starts from a fresh CommandLine, so a folder read before the mistake is dropped: after
// "--content a --bad" contentGiven is false and content is empty.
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
    // Has to come before the loop, which knows no "--test" and would report it as an unknown
    // option.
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
        // compare takes no more than the argument has, so a short "--con" differs without an
        // error. "--contents" differs at its tenth character, where joined has "=", and is unknown
        // too.
        if (!separate && 0 != argument.compare(0, joined.size(), joined))
        {
            const bool option = !argument.empty() && '-' == argument[0];
            return Mistaken((option ? "unknown option \"" : "unexpected argument \"") + argument + "\"");
        }
        const bool hasNext = i + 1 < argc && nullptr != argv[i + 1];
        // The separate form takes the next word whatever it looks like and steps i past it, so the
        // loop does not read the folder as an argument: "--content --help" names a folder
        // "--help". The joined form takes what follows its ten characters, so "--content=a=b"
        // gives "a=b".
        line.content = separate ? (hasNext ? argv[++i] : "") : argument.substr(joined.size());
        // Catches "--content" as the last word, an empty word after it and a bare "--content=".
        if (line.content.empty())
        {
            return Mistaken("--content needs a folder: --content DIR");
        }
        // The loop goes on, so a later --content replaces the folder and a later mistake still
        // counts.
        line.contentGiven = true;
    }
    return line;
}

// Ends with a line break, which UsageText and the mistake message rely on when they append their
// own text.
std::string ShortUsage(bool offerTests)
{
    return std::string("Usage: vantorra [--content DIR]\n") +
           (offerTests ? "       vantorra --test | --help | --version\n"
                       : "       vantorra --help | --version\n");
}

// The names of the variable and the marker come from the constants the search uses, so the help
// follows a change there; the key lists, paths and limits are plain text to be kept in step by
// hand.
std::string UsageText(bool offerTests)
{
    const std::string marker = kContentMarker;
    return ShortUsage(offerTests) +
           "Vantorra, a 3D arcade racing game (demo edition).\n"
           "\n"
           "  --content DIR  read the game's content from DIR, the folder that holds data/\n" +
           (offerTests ? "  --test         run the built-in tests into test_results.txt beside the program\n"
                       : "") +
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
           "The window opens on the X display that DISPLAY names.\n"
           "\n"
           "Keys: the arrow keys (or W, S, A, D) move between buttons, Enter or Space\n"
           "chooses, Escape goes back, Q and E change tabs; in a race the arrow keys\n"
           "drive, R resets the car and Escape pauses. On the level information Left and\n"
           "Right choose the board and Space turns the ghost on or off; Escape or Space\n"
           "continues from the \"You Win!\" screen. Keys and pads are bound in Setup,\n"
           "Controls: Escape or a pad's Start cancels, its Back (Select, Share, Minus) or\n"
           "Delete clears.\n"
           "\n"
           "Gamepads: a pad SDL knows (Xbox, PlayStation, Switch and some 300 others) is\n"
           "read by its button names: the D-pad or left stick moves, A or Cross chooses,\n"
           "B or Circle goes back, LB and RB (L1 and R1) change tabs and boards, Y\n"
           "(Triangle) turns the ghost on or off and resets the car, Start, Options or\n"
           "Plus pauses; the right trigger (R2, ZR) drives, the left trigger (L2, ZL)\n"
           "brakes, the left stick steers. On the letter picker A (Cross) adds a letter,\n"
           "X (Square) deletes one and Y (Triangle) clears; A, B or Start continues from\n"
           "the \"You Win!\" screen.\n"
           "Another pad works by its joystick numbers: its first hat or its first stick\n"
           "moves, button 0 (or 10, or 7) chooses, button 1 (or 11, or 6) goes back and\n"
           "pauses (unless bound to driving), buttons 8 and 9 (or buttons 2 and 3) change\n"
           "tabs, or hold button 1 for a second; left and right on its hat or stick (or\n"
           "buttons 8 and 9) change boards, button 2 (or 13) turns the ghost on or off,\n"
           "and buttons 0, 1, 6, 7, 10 or 11 continue from the \"You Win!\" screen; its\n"
           "name takes the picker's \"Delete\" and \"Clear\".\n"
           "It drives with its first stick, button 5 (throttle), button 4 (brake) and\n"
           "button 3 (reset) until bound in Setup, Controls, where a button held 1 second\n"
           "cancels the capture and held 3 seconds clears it, and \"Needs binding\" marks\n"
           "a control it cannot read. Such a binding belongs to the pad (its GUID and\n"
           "name), in any slot.\n"
           "Or give SDL a mapping line for it in SDL_GAMECONTROLLERCONFIG, in the file\n"
           "SDL_GAMECONTROLLERCONFIG_FILE names or in gamecontrollerdb.txt in the user\n"
           "folder: only platform:Linux lines are taken, lines starting with # are\n"
           "skipped, and the log says in one line how many were taken, skipped and not\n"
           "mappings; a file over 8 MiB or with more than\n"
           "10,000 Linux lines is cut there.\n"
           "\n"
           "Files: the user folder, $XDG_CONFIG_HOME/Quillmoss/VantorraDemo/\n"
           "(~/.config/Quillmoss/VantorraDemo/ without that variable), holds\n"
           "user_settings.cfg, saves/user.dat, ghosts/*.rec, leaderboards/pending.zip,\n"
           "gamecontrollerdb.txt, diagnostics/debug_log.txt (the run before in\n"
           "diagnostics/debug_log.previous.txt), diagnostics/diagnostic_settings.txt and\n"
           "vantorra.lock, held while the game runs. A file the game cannot read whole is\n"
           "kept beside it as NAME.damaged. A user_settings.cfg in the folder the game is\n"
           "started from wins. How to play and what to do when something goes wrong:\n"
           "share/doc/vantorra/README.md.gz below the install's prefix.\n"
           "\n"
           "Exit status: 0 after a normal end, a log-out or a signal; 1 when the game\n"
           "could not start, an error ended it (its window closes with Okay, Enter or\n"
           "Escape), the connection to the X server was lost or this text could not be\n"
           "written" +
           (offerTests ? ", and for --test when a test failed" : "") + "; 2 for a wrong command line" +
           (offerTests ? "" : "\nand for --test, which runs only in the game built in its repository") +
           ".\n";
}

namespace
{

// The text to out, and whether all of it reached its file: a closed or full output fails at the latest when
// the buffer is flushed.
bool WriteAll(const std::string& text, std::FILE* out)
{
    const bool written = std::fputs(text.c_str(), out) >= 0;
    // The error flag stays set until it is cleared, so a failure of an earlier write to the same
    // stream counts as well.
    return 0 == std::fflush(out) && written && 0 == std::ferror(out);
}

int Answer(const std::string& text, const char* what, std::FILE* out, std::FILE* err)
{
    // Library calls do not reset errno on success; without this line an old value could be
    // reported as the reason.
    errno = 0;
    if (WriteAll(text, out))
    {
        return 0;
    }
    const int problem = errno;
    // errno can still be 0 here, for instance when just the stream's error flag was set earlier;
    // strerror would then describe no error, so a fixed text is used.
    std::fprintf(err, "vantorra: could not write the %s: %s\n", what,
                 0 != problem ? std::strerror(problem) : "the output failed");
    std::fflush(err);
    return 1;
}

} // namespace

// Reads offerTests from the line, which ReadCommandLine leaves at true; a caller that does not
// offer the tests has to clear it in between.
int AnswerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err)
{
    switch (line.request)
    {
    case CommandLine::Request::Help:
        return Answer(UsageText(line.offerTests), "help", out, err);
    case CommandLine::Request::Version:
        return Answer(GetVersionBanner() + "\n", "version", out, err);
    case CommandLine::Request::Mistake:
        // No line break is needed after the usage, which brings its own. The status is 2 whether
        // or not this text could be written.
        std::fprintf(err, "vantorra: %s\n%s\"vantorra --help\" tells more.\n", line.mistake.c_str(),
                     ShortUsage(line.offerTests).c_str());
        return 2;
    // Nothing is printed for these two. Their 0 equals that of a help text written in full, so the
    // caller has to look at the request to tell whether to go on.
    case CommandLine::Request::Play:
    case CommandLine::Request::Test:
        break;
    }
    return 0;
}

} // namespace Vantorra
