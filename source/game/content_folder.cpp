/*
 * Finds the folder that holds the game's content and makes it the working folder.
 * GatherContentPlaces collects the candidates, FindContent tries them in order and checks the
 * marker in each, and EnterContentFolder changes to the one found. That order matters: the
 * gathering resolves relative folders against the working folder, which the last step changes. The
 * start folder and the entered content folder are kept in two file-level strings for the rest of
 * the program.
 */
#include "game/content_folder.h"

#include "moravel/core/mv_regular_file.h"
#include "moravel/system/mv_system_utilities.h"

#include <algorithm>
#include <cstdlib>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace Vantorra
{

const char* const kContentVariable = "VANTORRA_CONTENT";
const char* const kContentMarker = "data/vantorra.version";

namespace
{

std::string theStartFolder;
std::string theContentFolder;

// An absolute, lexically normal folder path ending in "/" ("" stays ""); a relative one is taken from base.
std::string FolderPath(const std::string& path, const std::string& base)
{
    if (path.empty())
    {
        return path;
    }
    std::filesystem::path folder(path);
    if (folder.is_relative())
    {
        folder = std::filesystem::path(base) / folder;
    }
    // The work is on the text alone, without the disk: "../x" from "/games/run/" becomes
    // "/games/x", and gets its "/" below. A symbolic link before a ".." is not followed.
    std::string text = folder.lexically_normal().string();
    if (text.empty() || '/' != text.back())
    {
        text += '/';
    }
    return text;
}

// How much of a marker is read, and how much of a wrong one the message shows: a damaged or foreign file
// (a megabyte on one line, binary bytes) must not make the message unreadable.
const std::size_t kMarkerReadLimit = 256;
const std::size_t kMarkerShownLimit = 16;

// The marker's text as the message shows it: printable characters, others as "?", cut to a few.
std::string ShownMarkerText(const std::string& text)
{
    std::string shown;
    for (const char byte : text.substr(0, kMarkerShownLimit))
    {
        const unsigned char code = static_cast<unsigned char>(byte);
        shown += (code >= 0x20 && code < 0x7F) ? byte : '?';
    }
    return text.size() > kMarkerShownLimit ? shown + "..." : shown;
}

// One place to look, and why it is looked at.
struct ContentPlace
{
    std::string folder;
    std::string why;
};

// Empty when the folder holds this version's marker; otherwise what it lacks.
std::string WhatTheFolderLacks(const std::string& folder, const std::string& version)
{
    // Without its last "/", so that a plain file reads as one and not as a missing folder.
    const std::string path = folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
    // Filled instead of throwing, so a folder that cannot be examined becomes a reason in the list
    // and the search goes on.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
    {
        return "no such folder";
    }
    if (!std::filesystem::is_directory(status))
    {
        return "not a folder";
    }
    const std::string marker = folder + kContentMarker;
    // Only a regular file is read: a FIFO there would hold the start for good.
    Moravel::Core::FileReadResult problem;
    const int fd = Moravel::Core::OpenRegularFile(marker, problem);
    if (fd < 0)
    {
        switch (problem.status)
        {
        case Moravel::Core::FileReadStatus::Missing:
            return std::string("no ") + kContentMarker;
        case Moravel::Core::FileReadStatus::NotRegularFile:
            return std::string(kContentMarker) + " is " + problem.reason;
        default:
            return std::string("cannot read ") + kContentMarker;
        }
    }
    // The buffer takes over the descriptor and closes it when it goes out of scope, on each of the
    // returns below.
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in | std::ios::binary);
    std::istream file(&buffer);
    // A version is short: the first bytes say whether it is this one, whatever size the file has.
    std::string line(kMarkerReadLimit, '\0');
    file.read(line.data(), static_cast<std::streamsize>(line.size()));
    // A file shorter than the limit ends the read early; in a marker without a line break the
    // leftover zero bytes would otherwise stay in the line and spoil the comparison.
    line.resize(static_cast<std::size_t>(file.gcount()));
    line = line.substr(0, line.find('\n'));
    // Lets a first line of "1.2.0" followed by a space and a carriage return match "1.2.0". Spaces
    // in front stay and make it another version.
    while (!line.empty() && (' ' == line.back() || '\r' == line.back() || '\t' == line.back()))
    {
        line.pop_back();
    }
    if (line.empty())
    {
        return std::string(kContentMarker) + " is empty";
    }
    if (line != version)
    {
        return std::string(kContentMarker) + " names version \"" + ShownMarkerText(line) + "\"";
    }
    return std::string();
}

std::vector<ContentPlace> PlacesInOrder(const ContentPlaces& places)
{
    // givenBy decides and not the folder, so a named folder that turns out wrong ends in a message
    // and does not fall back to the other places.
    if (!places.givenBy.empty())
    {
        return {{places.given, "given by " + places.givenBy}};
    }
    std::vector<ContentPlace> order = {{places.workingFolder, "the working folder"},
                                       {places.programFolder, "the program's folder"}};
    // Without the program's folder the relative path would have no base. With both, "../share/x"
    // from "/usr/bin/" gives "/usr/share/x/".
    if (!places.programFolder.empty() && !places.besideProgram.empty())
    {
        order.push_back({FolderPath(places.besideProgram, places.programFolder),
                         places.besideProgram + " from the program's folder"});
    }
    order.push_back({places.installFolder, "where the game was installed"});
    return order;
}

std::string WhatToDo(const ContentPlaces& places, const std::string& version)
{
    const std::string marker = std::string(" (with ") + kContentMarker + " of version " + version + ")";
    if ("--content" == places.givenBy)
    {
        return "Give --content the folder that holds the game's data/ folder" + marker +
               ", or leave --content out to let the game look for it.";
    }
    if (!places.givenBy.empty())
    {
        return std::string("Set ") + kContentVariable + " to the folder that holds the game's data/ folder" +
               marker + ", or unset it to let the game look for it.";
    }
    return "Install the game again, or name the folder that holds its data/ folder" + marker + " with --content " +
           "DIR or in the environment variable " + kContentVariable + ".";
}

} // namespace

// The option wins over the variable, and a variable set to an empty text counts as not set. Must
// run before EnterContentFolder, as relative folders are resolved against the working folder of
// the moment.
ContentPlaces GatherContentPlaces(bool optionGiven, const std::string& option, const std::string& besideProgram,
                                  const std::string& installFolder)
{
    ContentPlaces places;
    places.workingFolder = Moravel::System::GetWorkingDirectory();
    const char* variable = std::getenv(kContentVariable);
    if (optionGiven)
    {
        places.given = FolderPath(option, places.workingFolder);
        places.givenBy = "--content";
    }
    else if (nullptr != variable && '\0' != variable[0])
    {
        places.given = FolderPath(variable, places.workingFolder);
        places.givenBy = kContentVariable;
    }
    places.programFolder = Moravel::System::GetProgramFolder();
    places.besideProgram = besideProgram;
    places.installFolder = FolderPath(installFolder, "/");
    return places;
}

ContentSearch FindContent(const ContentPlaces& places, const std::string& version)
{
    ContentSearch search;
    std::vector<std::string> seen;
    std::string looked;
    for (const ContentPlace& place : PlacesInOrder(places))
    {
        // Brings the folders to one form, so that "/opt/x" and "/opt/x/" count as the same place
        // in seen. The comparison is by text: two links to one folder are both looked at.
        const std::string folder = FolderPath(place.folder, "/");
        if (folder.empty() || std::find(seen.begin(), seen.end(), folder) != seen.end())
        {
            continue;
        }
        seen.push_back(folder);
        const std::string lacks = WhatTheFolderLacks(folder, version);
        if (lacks.empty())
        {
            search.found = true;
            search.folder = folder;
            return search;
        }
        looked += "\n  " + folder + " (" + place.why + "): " + lacks;
    }
    search.message = "Vantorra cannot find its content, the folder that holds its data/ folder. It looked in:" +
                     looked + "\n" + WhatToDo(places, version);
    return search;
}

// On failure the working folder and the recorded content folder stay as they were. On success
// relative paths used from then on start at the content folder.
bool EnterContentFolder(const std::string& folder, std::string& problem)
{
    std::error_code error;
    std::filesystem::current_path(folder, error);
    if (error)
    {
        problem = error.message();
        return false;
    }
    theContentFolder = folder;
    return true;
}

std::string ContentRepairAdvice(const std::string& folder)
{
    return "The game reads its content from " + folder +
           ". A file missing or damaged there is mended by installing the game again, or by naming a whole "
           "copy of its content with --content DIR.";
}

const std::string& GetStartFolder()
{
    return theStartFolder;
}

// Stored as given; the caller supplies the final "/".
void SetStartFolder(const std::string& folder)
{
    theStartFolder = folder;
}

const std::string& GetContentFolder()
{
    return theContentFolder;
}

} // namespace Vantorra
