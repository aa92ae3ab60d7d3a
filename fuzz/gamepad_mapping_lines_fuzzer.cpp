// Feeds arbitrary text to the game's judgement of gamepad mapping lines and checks it against SDL's own
// readers, line by line: read as a file's line, it is for Linux exactly when SDL's file reader gives it to
// SDL; read as a line of SDL_GAMECONTROLLERCONFIG, SDL refuses it exactly when the game finds no comma where
// SDL needs one, and leaves it out exactly when the game reads a hint field that says so.

#include "fuzz_scratch_folder.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mapping_lines.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <string>

namespace
{

using mvImplementation::MappingLine;
using mvImplementation::MappingLineKind;
using mvImplementation::MappingText;

// Lines of one input judged at most, and inputs between two starts of SDL (whose cost for a line grows with
// the lines it has).
const int kMostLines = 64;
const int kInputsPerStart = 250;

void StartSdl()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (0 != SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER))
    {
        VantorraFuzz::StopIfBroken(std::string("SDL's game controllers did not start: ") + SDL_GetError());
    }
}

bool HintLetsIn(const MappingLine& line)
{
    return !line.hasHint || (SDL_GetHintBoolean(line.hintName.c_str(),
                                                line.hintDefault ? SDL_TRUE : SDL_FALSE) != line.hintNegated);
}

bool ForLinux(const MappingLine& line)
{
    return MappingLineKind::Mapping == line.kind ||
           (MappingLineKind::NoMapping == line.kind &&
            0 != std::strcmp(line.problem, "its platform field has no comma after it"));
}

std::string MappingOf(const std::string& pad)
{
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(pad.c_str()));
    const std::string text = nullptr != mapping ? mapping : "";
    SDL_free(mapping);
    return text;
}

// Whether SDL's file reader gives SDL the line: for a mapping of a pad, the pad's mapping is first set to
// a stand-in, which the line replaces when given; another line adds no mapping when not given.
std::string CheckFileLine(const std::string& text, const MappingLine& asLine)
{
    const MappingLine asFile = mvImplementation::ReadMappingLine(text, MappingText::File);
    // A "crc:" field moves the mapping to another identity.
    if (MappingLineKind::Mapping == asLine.kind && HintLetsIn(asLine) &&
        std::string::npos == text.find("crc:"))
    {
        SDL_GameControllerAddMapping((asLine.pad + ",Stand-in,a:b0,").c_str());
        const std::string before = MappingOf(asLine.pad);
        const int newByFile = SDL_GameControllerAddMappingsFromRW(
            SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), 1);
        // SDL stores some identities' mappings (bytes 2 and 3 not zero, among others) but never finds them by
        // the identity again, not even the stand-in just added: there the file reader's count of the
        // mappings it added says whether it gave the line.
        const bool given = before.empty() ? newByFile > 0 : MappingOf(asLine.pad) != before;
        return given == ForLinux(asFile)
                   ? std::string()
                   : std::string(given ? "SDL's file reader took a line the game finds for no "
                                         "Linux pad: "
                                       : "SDL's file reader left out a line the game takes: ") +
                         text;
    }
    const int before = SDL_GameControllerNumMappings();
    const int newByFile = SDL_GameControllerAddMappingsFromRW(
        SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), 1);
    if (!ForLinux(asFile) && (newByFile != 0 || SDL_GameControllerNumMappings() != before))
    {
        return "SDL's file reader took a line the game finds for no Linux pad: " + text;
    }
    return std::string();
}

// What is broken for one line; empty when the game and SDL agree.
std::string CheckLine(const std::string& text)
{
    const MappingLine asLine = mvImplementation::ReadMappingLine(text, MappingText::Lines);
    if (MappingLineKind::Blank == asLine.kind)
    {
        return std::string();
    }
    const std::string file = CheckFileLine(text, asLine);
    if (!file.empty())
    {
        return file;
    }
    const int count = SDL_GameControllerNumMappings();
    const int added = SDL_GameControllerAddMapping(text.c_str());
    const bool commaMissing = MappingLineKind::NoMapping == asLine.kind &&
                              (0 == std::strcmp(asLine.problem, "it has no comma") ||
                               0 == std::strcmp(asLine.problem, "it has no comma after the pad's name"));
    if (!HintLetsIn(asLine))
    {
        return (0 == added && count == SDL_GameControllerNumMappings())
                   ? std::string()
                   : "SDL took a line its hint leaves out: " + text;
    }
    if (commaMissing != (added < 0))
    {
        return std::string(commaMissing ? "SDL took a line the game finds no comma in: "
                                        : "SDL refused a line the game takes: ") +
               text;
    }
    if (MappingLineKind::Mapping == asLine.kind && asLine.pad.size() != 32 && asLine.pad != "default")
    {
        return "a mapping's pad is neither an identity nor \"default\": " + text;
    }
    return std::string();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
    StartSdl();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int inputs = 0;
    if (++inputs % kInputsPerStart == 0)
    {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        StartSdl();
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(mvImplementation::MappingTextEnd(text));
    std::size_t start = 0;
    for (int line = 0; line < kMostLines && start <= text.size(); ++line)
    {
        std::size_t end = text.find('\n', start);
        end = std::string::npos == end ? text.size() : end;
        VantorraFuzz::StopIfBroken(CheckLine(text.substr(start, end - start)));
        start = end + 1;
    }
    return 0;
}
