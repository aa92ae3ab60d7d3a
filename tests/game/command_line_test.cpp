#include "game/command_line.h"
#include "support/log_capture.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{

using Vantorra::CommandLine;
using Request = Vantorra::CommandLine::Request;

CommandLine Read(std::vector<const char*> arguments)
{
    return Vantorra::ReadCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

// Each command line, what it asks for, the content folder it names and what is wrong with it.
TEST(CommandLine, ReadsWhatEachLineAsksFor)
{
    struct Case
    {
        std::vector<const char*> arguments;
        Request request;
        const char* content;
        const char* mistake;
    };
    const Case cases[] = {
        {{"vantorra"}, Request::Play, "", ""},
        {{"vantorra", "--content", "/opt/game"}, Request::Play, "/opt/game", ""},
        {{"vantorra", "--content=../game"}, Request::Play, "../game", ""},
        {{"vantorra", "--content", "a", "--content", "b"}, Request::Play, "b", ""},
        {{"vantorra", "--help"}, Request::Help, "", ""},
        {{"vantorra", "-h"}, Request::Help, "", ""},
        {{"vantorra", "--version"}, Request::Version, "", ""},
        {{"vantorra", "--content", "x", "--version"}, Request::Version, "", ""},
        // The built-in tests whatever else is on the line, the program path included.
        {{"vantorra", "--bogus", "--test"}, Request::Test, "", ""},
        {{"--test"}, Request::Test, "", ""},
        // The first word that decides, decides.
        {{"vantorra", "--bogus", "--help"}, Request::Mistake, "", "unknown option \"--bogus\""},
        {{"vantorra", "--help", "--bogus"}, Request::Help, "", ""},
        {{"vantorra", "--tests"}, Request::Mistake, "", "unknown option \"--tests\""},
        {{"vantorra", "-v"}, Request::Mistake, "", "unknown option \"-v\""},
        {{"vantorra", "race"}, Request::Mistake, "", "unexpected argument \"race\""},
        {{"vantorra", ""}, Request::Mistake, "", "unexpected argument \"\""},
        {{"vantorra", "--content"}, Request::Mistake, "", "--content needs a folder: --content DIR"},
        {{"vantorra", "--content="}, Request::Mistake, "", "--content needs a folder: --content DIR"},
        {{"vantorra", "--content", ""}, Request::Mistake, "", "--content needs a folder: --content DIR"},
        {{"vantorra", "--contents=x"}, Request::Mistake, "", "unknown option \"--contents=x\""},
    };
    for (const Case& row : cases)
    {
        std::string line;
        for (const char* argument : row.arguments)
        {
            line += std::string(" [") + argument + "]";
        }
        SCOPED_TRACE(line);
        const CommandLine read = Read(row.arguments);
        EXPECT_EQ(row.request, read.request);
        if (Request::Play == row.request)
        {
            EXPECT_EQ(*row.content != '\0', read.contentGiven);
            EXPECT_EQ(row.content, read.content);
        }
        EXPECT_EQ(row.mistake, read.mistake);
    }
}

// What the program prints and the status it ends with, read back from the two streams.
struct Answer
{
    int status = -1;
    std::string out;
    std::string err;
};

Answer AnswerOf(const CommandLine& line)
{
    VantorraTest::ScratchFolder folder;
    std::FILE* out = std::fopen(folder.File("out").c_str(), "w");
    std::FILE* err = std::fopen(folder.File("err").c_str(), "w");
    Answer answer;
    answer.status = Vantorra::AnswerCommandLine(line, out, err);
    std::fclose(out);
    std::fclose(err);
    answer.out = VantorraTest::ReadTextFile(folder.File("out"));
    answer.err = VantorraTest::ReadTextFile(folder.File("err"));
    return answer;
}

// --help and --version answer on standard output with status 0; a mistake says what is wrong and shows the
// usage's first lines on standard error, with status 2.
TEST(CommandLine, AnswersHelpVersionAndMistakesAsProgramsDo)
{
    const Answer help = AnswerOf(Read({"vantorra", "--help"}));
    EXPECT_EQ(0, help.status);
    EXPECT_EQ(Vantorra::UsageText(), help.out);
    EXPECT_EQ("", help.err);
    EXPECT_EQ(0u, help.out.find("Usage: vantorra [--content DIR]\n"));
    for (const char* mention : {"--content DIR", "--test", "--help", "--version", "VANTORRA_CONTENT",
                                "data/vantorra.version", "Quillmoss/VantorraDemo/", "SDL_GAMECONTROLLERCONFIG",
                                "gamecontrollerdb.txt", "Exit status"})
    {
        EXPECT_NE(std::string::npos, help.out.find(mention)) << mention;
    }
    // The four places in the order the game looks at them.
    const size_t working = help.out.find("1. the working folder");
    const size_t program = help.out.find("2. the program's folder");
    const size_t beside = help.out.find("3. the install's content folder, reached from the program's folder");
    const size_t installed = help.out.find("4. the content folder the game was installed to");
    ASSERT_NE(std::string::npos, installed);
    EXPECT_LT(working, program);
    EXPECT_LT(program, beside);
    EXPECT_LT(beside, installed);

    // An installed game, without the tests' data, does not offer them.
    CommandLine installedGame = Read({"vantorra", "--help"});
    installedGame.offerTests = false;
    const Answer installedHelp = AnswerOf(installedGame);
    EXPECT_EQ(0, installedHelp.status);
    // It names --test only as what it refuses.
    EXPECT_EQ(std::string::npos, installedHelp.out.find("  --test ")) << installedHelp.out;
    EXPECT_EQ(std::string::npos, installedHelp.out.find("test_results.txt")) << installedHelp.out;
    EXPECT_NE(std::string::npos,
              installedHelp.out.find("2 for a wrong command line\nand for --test, which runs only in the game built "
                                     "in its repository.\n"))
        << installedHelp.out;
    EXPECT_NE(std::string::npos, installedHelp.out.find("vantorra --help | --version\n"));

    const Answer version = AnswerOf(Read({"vantorra", "--version"}));
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("Vantorra! Demo v0.4.8-internal2\n", version.out);
    EXPECT_EQ("", version.err);

    const Answer mistake = AnswerOf(Read({"vantorra", "--fullscreen"}));
    EXPECT_EQ(2, mistake.status);
    EXPECT_EQ("", mistake.out);
    EXPECT_EQ("vantorra: unknown option \"--fullscreen\"\nUsage: vantorra [--content DIR]\n"
              "       vantorra --test | --help | --version\n\"vantorra --help\" tells more.\n",
              mistake.err);
}

// Every line of the usage fits an 80-column terminal, with the tests offered or not.
TEST(CommandLine, TheUsageFitsATerminal)
{
    for (const bool offerTests : {true, false})
    {
        const std::string usage = Vantorra::UsageText(offerTests);
        size_t start = 0;
        while (start < usage.size())
        {
            const size_t end = usage.find('\n', start);
            ASSERT_NE(std::string::npos, end) << "the usage ends without a new line";
            EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
            start = end + 1;
        }
    }
}

// Help and version text that could not be written (a full disk, a closed output) end with status 1 and say
// so on standard error, instead of a silent success.
TEST(CommandLine, UnwrittenHelpOrVersionFails)
{
    struct Case
    {
        const char* argument;
        const char* what;
    };
    for (const Case& asked : {Case{"--help", "help"}, Case{"--version", "version"}})
    {
        VantorraTest::ScratchFolder folder;
        std::FILE* err = std::fopen(folder.File("err").c_str(), "w");
        ASSERT_NE(nullptr, err);

        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(nullptr, full);
        EXPECT_EQ(1, Vantorra::AnswerCommandLine(Read({"vantorra", asked.argument}), full, err));
        std::fclose(full);

        // A stream whose descriptor is gone.
        std::FILE* closed = fdopen(dup(fileno(err)), "w");
        ASSERT_NE(nullptr, closed);
        close(fileno(closed));
        EXPECT_EQ(1, Vantorra::AnswerCommandLine(Read({"vantorra", asked.argument}), closed, err));
        std::fclose(closed);

        std::fclose(err);
        const std::string what = std::string("vantorra: could not write the ") + asked.what + ": ";
        EXPECT_EQ(what + "No space left on device\n" + what + "Bad file descriptor\n",
                  VantorraTest::ReadTextFile(folder.File("err")));
    }
}

} // namespace
