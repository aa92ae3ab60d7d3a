// Feeds arbitrary bytes to the content search as the content marker (data/vantorra.version) of the folder
// --content names, and checks that the folder is taken exactly when the marker's first line, without the
// blanks at its end, names the version, and that a refusal shows no byte of the marker that is not printable.

#include "fuzz_scratch_folder.h"
#include "game/content_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace
{

const char* const kVersion = "0.9.1";
std::string sFolder;

bool NamesTheVersion(std::string text)
{
    // The marker is read up to 256 bytes.
    text = text.substr(0, 256);
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && (' ' == text.back() || '\r' == text.back() || '\t' == text.back()))
    {
        text.pop_back();
    }
    return kVersion == text;
}

std::string Check(const std::string& marker)
{
    std::ofstream(sFolder + "/data/vantorra.version", std::ios::binary | std::ios::trunc) << marker;
    Vantorra::ContentPlaces places;
    places.given = sFolder + "/";
    places.givenBy = "--content";
    const Vantorra::ContentSearch search = Vantorra::FindContent(places, kVersion);
    if (search.found != NamesTheVersion(marker))
    {
        return search.found ? "a marker of another version is taken" : "a marker of this version is refused";
    }
    if (search.found)
    {
        return search.folder == places.given ? std::string() : "the folder found is not the one given";
    }
    for (const char byte : search.message)
    {
        if ('\n' != byte &&
            (static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) >= 0x7f))
        {
            return "the message shows a byte that is not printable: " + search.message;
        }
    }
    return search.message.empty() ? "a refusal says nothing" : std::string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    sFolder = VantorraFuzz::MakeScratchFolder("vantorra_content_marker_fuzz");
    std::filesystem::create_directories(sFolder + "/data");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    VantorraFuzz::StopIfBroken(Check(std::string(reinterpret_cast<const char*>(data), size)));
    return 0;
}
