#pragma once

// Where the game's content is: the folder that holds its data/ folder, recognised by the marker the build
// writes there (data/vantorra.version, naming the version). Every content file is read by a path relative to
// that folder ("data/..."), and content files name one another the same way, so start-up finds the folder
// once, before anything loads, and makes it the working folder. The folder the player started from is kept
// for what belongs there (a copy of the settings). The game writes nothing under the content folder, which
// may be read-only.

#include <string>

namespace Vantorra
{

// The environment variable that names the content folder: "VANTORRA_CONTENT".
extern const char* const kContentVariable;
// The marker, relative to the content folder: "data/vantorra.version".
extern const char* const kContentMarker;

// Every place the game may look, in the order it looks. Folders end in "/"; an empty one is not known or
// not given.
struct ContentPlaces
{
    // --content DIR or, without it, VANTORRA_CONTENT: when given, the only place looked at.
    std::string given;
    // What gave it, "--content" or "VANTORRA_CONTENT"; empty when nothing was given.
    std::string givenBy;
    std::string workingFolder;
    std::string programFolder;
    // A path relative to the program's folder, computed by the build for the installed layout.
    std::string besideProgram;
    // The content folder of the install as the build configured it.
    std::string installFolder;
};

// The places of this run: the option's folder when optionGiven, else the environment variable's; the
// working folder and the running program's folder; and the two places the build computed. A relative
// folder is taken from the working folder.
ContentPlaces GatherContentPlaces(bool optionGiven, const std::string& option, const std::string& besideProgram,
                                  const std::string& installFolder);

struct ContentSearch
{
    bool found = false;
    // The content folder, ending in "/", when found.
    std::string folder;
    // When not found: every place looked at, what each lacked, and what to do.
    std::string message;
};

// Looks at the places in order and takes the first whose marker names this version. A place reached twice
// (the program's folder and the install folder may be one) is looked at once.
ContentSearch FindContent(const ContentPlaces& places, const std::string& version);

// Makes the content folder the working folder. False with the reason when it cannot be entered.
bool EnterContentFolder(const std::string& folder, std::string& problem);

// What mends a missing or damaged file of the content folder, for the error that names it.
std::string ContentRepairAdvice(const std::string& folder);

// The folder the player started the game from, ending in "/". Empty until start-up sets it, which leaves
// the paths built on it relative to the working folder.
const std::string& GetStartFolder();
void SetStartFolder(const std::string& folder);
// The content folder the game runs from, ending in "/"; empty until start-up has entered it.
const std::string& GetContentFolder();

} // namespace Vantorra
