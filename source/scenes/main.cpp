#include "game/command_line.h"
#include "game/content_folder.h"
#include "game/game_entry.h"
#include "moravel/system/mv_system_utilities.h"
#include "scenes/game_startup.h"

#include <cstdio>
#include <string>

// The build gives the places of an installed game's content: the path from the program's folder to it, and
// the folder it was installed to. Only this file depends on the install layout.
#ifndef VANTORRA_CONTENT_BESIDE_PROGRAM
#define VANTORRA_CONTENT_BESIDE_PROGRAM ""
#endif
#ifndef VANTORRA_CONTENT_INSTALLED
#define VANTORRA_CONTENT_INSTALLED ""
#endif

int main(int argc, char** argv)
{
    Vantorra::CommandLine line = Vantorra::ReadCommandLine(argc, argv);
    // An installed game has not the built-in tests' data, so its help does not offer them and it refuses
    // them.
    const std::string programFolder = Moravel::System::GetProgramFolder();
    line.offerTests = Vantorra::HasBuiltInTestData(programFolder);
    switch (line.request)
    {
    case Vantorra::CommandLine::Request::Test:
        return Vantorra::RunBuiltInTests(programFolder, stderr);
    case Vantorra::CommandLine::Request::Play:
        return Vantorra::RunLoggedGame(argc, argv,
                                       Vantorra::GatherContentPlaces(line.contentGiven, line.content,
                                                                     VANTORRA_CONTENT_BESIDE_PROGRAM,
                                                                     VANTORRA_CONTENT_INSTALLED));
    default:
        return Vantorra::AnswerCommandLine(line, stdout, stderr);
    }
}
