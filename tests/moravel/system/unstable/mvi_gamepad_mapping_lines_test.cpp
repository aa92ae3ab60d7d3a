// The game's reader of mapping text against SDL's own: for each text of a table, SDL's database after SDL
// reads the text itself (SDL_GAMECONTROLLERCONFIG_FILE for a file, SDL_GAMECONTROLLERCONFIG for lines)
// and after the game's reader has read it instead are the same, but for the lines SDL stores under an
// identity no pad has, which the game refuses; and the game counts what it took truly.
#if VANTORRA_SDL_GAMEPADS

#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mapping_lines.h"
#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mappings.h"
#include "support/child_process.h"
#include "support/environment_variable_scope.h"
#include "support/log_capture.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using mvImplementation::GamepadMappingCounts;
using mvImplementation::MappingText;

// The two identities have 32 hex digits each and differ only in the last one, so a line for one
// pad can't replace a line for the other.
const std::string kPad = "05000000aabbccdd0000111122220000";
const std::string kOtherPad = "05000000aabbccdd0000111122220001";
// No code here sets this hint, so the default after := in a hint field decides: :=1 keeps the
// line, :=0 leaves it out, and a ! before the name turns :=1 into a line left out.
const char* const kUnsetHint = "VANTORRA_TEST_HINT_NEVER_SET";

// SDL's game controllers for the scope, with SDL's own mappings and what SDL reads of the environment.
class SdlControllers
{
public:
    // All settings come before SDL_InitSubSystem, because SDL reads its mapping variables while
    // the game controller subsystem starts. Hiding them any later would let SDL load the text too,
    // and the game's result would be compared with a database SDL had already filled.
    explicit SdlControllers(bool gameReadsTheVariables)
    {
        setenv("SDL_JOYSTICK_DISABLE_UDEV", "1", 1);
        // SDL_Quit clears the hints, so each scope has to set this one again.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (gameReadsTheVariables)
        {
            mvImplementation::HideGamepadMappingVariablesFromSdl();
        }
        // A failed start throws, since two databases that are both empty would otherwise compare
        // as equal.
        if (0 != SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER))
        {
            throw std::runtime_error(SDL_GetError());
        }
    }
    // The game's mapping state is dropped first, while SDL's subsystem still runs, and this
    // happens for both kinds of reader. The full quit lets the next scope start SDL anew and read
    // the environment again.
    ~SdlControllers()
    {
        mvImplementation::ForgetGamepadMappings();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_Quit();
    }
    SdlControllers(const SdlControllers&) = delete;
    SdlControllers& operator=(const SdlControllers&) = delete;
};

// The list is sorted because SDL's order depends on when each mapping was added, and because
// set_difference and includes in the test need sorted ranges.
std::vector<std::string> Database()
{
    std::vector<std::string> mappings;
    for (int index = 0; index < SDL_GameControllerNumMappings(); ++index)
    {
        char* mapping = SDL_GameControllerMappingForIndex(index);
        if (nullptr != mapping)
        {
            mappings.push_back(mapping);
            // SDL hands over an allocated string; push_back has copied it by now, so it can go
            // back to SDL's own allocator.
            SDL_free(mapping);
        }
    }
    std::sort(mappings.begin(), mappings.end());
    return mappings;
}

// Gives "(none)" for a pad without a mapping, so two readers that both took nothing for it still
// compare as equal.
std::string MappingOf(const std::string& pad)
{
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(pad.c_str()));
    const std::string text = (nullptr != mapping) ? mapping : "(none)";
    // SDL_free accepts null, so the case without a mapping needs no branch of its own.
    SDL_free(mapping);
    return text;
}

// A file of the text for the scope.
class TextFile
{
public:
    explicit TextFile(const std::string& text)
    {
        // mkstemp writes the unique name over the X characters in place, so this has to be a
        // writable array and not a pointer to a literal.
        char path[] = "/tmp/vantorra-mapping-lines-XXXXXX";
        const int descriptor = mkstemp(path);
        if (descriptor < 0)
        {
            throw std::runtime_error("no temporary file");
        }
        // Only the name is needed from here on; the stream below opens the file again by its path.
        close(descriptor);
        mPath = path;
        // The stream is a temporary that flushes and closes at the end of this statement, so the
        // text is complete on disk before a reader opens it. Binary mode and the string's own
        // length keep CR LF and NUL bytes as the row gives them.
        std::ofstream(mPath, std::ios::binary) << text;
    }
    ~TextFile() { std::remove(mPath.c_str()); }
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// What one reader leaves behind: the whole sorted database, the answer to a lookup of kPad, and
// the captured standard output. The test reads the log only of the game's run.
struct Outcome
{
    std::vector<std::string> database;
    std::string padMapping;
    std::string log;
};

const char* VariableOf(MappingText kind)
{
    return MappingText::File == kind ? "SDL_GAMECONTROLLERCONFIG_FILE" : "SDL_GAMECONTROLLERCONFIG";
}

// The text read by SDL itself, or by the game's reader, from the variable of its kind.
Outcome ReadText(const std::string& text, MappingText kind, bool byTheGame)
{
    // The file is written for both kinds of text but used only for MappingText::File. It is
    // declared first so that it outlives the variable that names it and the controllers that read
    // it.
    TextFile file(text);
    // Set before SdlControllers is built, as SDL reads it during its start. A variable's value
    // ends at the first NUL, so the row with a NUL byte has to be a file.
    VantorraTest::EnvironmentVariableScope variable(VariableOf(kind),
                                                    MappingText::File == kind ? file.Path() : text);
    VantorraTest::StandardOutputCapture capture;
    Outcome outcome;
    {
        SdlControllers controllers(byTheGame);
        if (byTheGame)
        {
            // The empty path names no further mapping file, so the variable is the only source
            // under test.
            mvImplementation::BeginGamepadMappings("");
            // The game reads in steps; running them until nothing is pending makes sure the
            // database below holds the whole text and not a part of it.
            while (mvImplementation::AreGamepadMappingsPending())
            {
                mvImplementation::ContinueGamepadMappings(1.0);
            }
        }
        // Both queries need SDL running, so they come before the inner scope ends and shuts it
        // down.
        outcome.database = Database();
        outcome.padMapping = MappingOf(kPad);
    }
    // Finished after the controllers are gone, so the log also holds what their shutdown prints.
    outcome.log = capture.Finish();
    return outcome;
}

// Adds no line end, so each row decides whether its text ends in a newline, in CR LF or in
// nothing.
std::string Line(const std::string& pad, const std::string& fields)
{
    return pad + "," + fields;
}

// One text with its expected result. The expected counts are searched for as a part of the log, so
// a row can quote only the piece that matters to it.
struct Row
{
    const char* what;
    MappingText kind;
    std::string text;
    // Lines SDL stores under an identity no pad has, which the game refuses.
    size_t storedByNoPad;
    // What the game's log gives for the text.
    std::string counts;
};

std::vector<Row> Rows()
{
    // The comma at the end is needed: without one after the platform field the line counts as no
    // mapping, as a row below shows.
    const std::string linux = "a:b0,b:b1,leftx:a0,platform:Linux,";
    const MappingText file = MappingText::File;
    const MappingText lines = MappingText::Lines;
    const std::string none = "0 lines for other platforms and 0 lines without a platform skipped";
    // The garbage row shows how the two numbers differ. The game refuses all three of its lines,
    // but SDL stores only "abc,def,", as the other two lack the comma after the name; so
    // storedByNoPad is 1 while the log counts 3.
    return {
        {"a plain line", file, Line(kPad, "Pad," + linux) + "\n", 0, "1 taken; " + none},
        {"half axes and an inverted one", file,
         Line(kPad, "Pad,a:b0,leftx:+a0,lefty:-a1,righty:a3~," + linux), 0, "1 taken;"},
        {"an empty name", file, Line(kPad, "," + linux), 0, "1 taken;"},
        {"an empty mapping", file, Line(kPad, "Pad,platform:Linux,"), 0, "1 taken;"},
        {"a default line", file, Line("default", "Any pad," + linux), 0, "1 taken;"},
        {"a line ending in CR LF", file, Line(kPad, "Pad," + linux) + "\r\n", 0, "1 taken;"},
        {"the platform in lower case", file, Line(kPad, "Pad,a:b0,platform:linux,"), 0, "1 taken;"},
        {"another platform", file, Line(kPad, "Pad,a:b0,platform:Windows,"), 0,
         "0 taken; 1 lines for other platforms and 0 lines without a platform skipped;"},
        {"no platform", file, Line(kPad, "Pad,a:b0,"), 0,
         "0 taken; 0 lines for other platforms and 1 lines without a platform skipped;"},
        {"no comma after the platform", file, Line(kPad, "Pad,a:b0,platform:Linux"), 0,
         "0 taken; 0 lines for other platforms and 0 lines without a platform skipped; 1 lines are no "
         "mappings (the first, line 1: its platform field has no comma after it)"},
        {"a leading space", file, " " + Line(kPad, "Pad," + linux), 1, "0 taken;"},
        {"a comment", file, "# " + Line(kPad, "Pad," + linux), 1,
         "0 taken; 0 lines for other platforms and 0 lines without a platform skipped; 0 lines are no "
         "mappings."},
        {"a short identity", file, Line("0500aabb", "Pad," + linux), 1, "1 lines are no mappings"},
        // SDL stores it under an identity of zeros, which it never lists.
        {"an XInput line", file, Line("xinput", "Pad," + linux), 0, "1 lines are no mappings"},
        {"no name field", file, "platform:Linux," + kPad, 0,
         "1 lines are no mappings (the first, line 1: it has no comma after the pad's name)"},
        {"lines after a NUL byte", file,
         Line(kOtherPad, "Before," + linux) + std::string(1, '\0') + "rest\n" + Line(kPad, "After," + linux) +
             "\n",
         0, "end at a NUL byte on line 1, as SDL reads them; the rest is not read."},
        {"a hint that is false", file, Line(kPad, "Pad,hint:" + std::string(kUnsetHint) + ":=0," + linux), 0,
         "0 taken; 0 lines for other platforms and 0 lines without a platform skipped; 1 left out by their "
         "hint "
         "field; 0 lines are no mappings."},
        {"a hint that is true by default", file,
         Line(kPad, "Pad,hint:" + std::string(kUnsetHint) + ":=1," + linux), 0, "1 taken;"},
        {"a negated hint", file, Line(kPad, "Pad,hint:!" + std::string(kUnsetHint) + ":=1," + linux), 0,
         "0 taken; 0 lines for other platforms and 0 lines without a platform skipped; 1 left out"},
        {"the same pad twice", file,
         Line(kPad, "First," + linux) + "\n" + Line(kPad, "Second," + linux) + "\n", 0,
         "2 taken (1 of them replace a mapping SDL had for the same pad);"},
        {"lines: any platform", lines,
         Line(kPad, "Pad,a:b0,platform:Windows,") + "\n" + Line(kOtherPad, "Other,a:b0,"), 0,
         "2 taken; 0 lines"},
        {"lines: an empty name and odd fields", lines, Line(kPad, ",a:b0,leftx:+a0,~"), 0, "1 taken;"},
        {"lines: a leading space", lines, " " + Line(kPad, "Pad,a:b0,"), 1,
         "0 taken; 1 lines are no mappings"},
        {"lines: a false hint", lines, Line(kPad, "Pad,a:b0,hint:" + std::string(kUnsetHint) + ":=0,"), 0,
         "0 taken; 1 left out by their hint field;"},
        {"lines: the same pad twice", lines, Line(kPad, "First,a:b0,") + "\n" + Line(kPad, "Second,a:b1,"), 0,
         "2 taken (1 of them replace a mapping SDL had for the same pad);"},
        {"lines: garbage", lines, "abc,def,\nabc,def\nabc", 1,
         "0 taken; 3 lines are no mappings (the first, line 1: its first field is no pad's identity"},
        // SDL refuses it for the missing comma before it could read the identity (found by the fuzz target).
        {"lines: no name field and no identity", lines, "xinput,XInput Controll", 0,
         "0 taken; 1 lines are no mappings (the first, line 1: it has no comma after the pad's name)"},
    };
}

// In a child: SDL 2.26 keeps its "default" line past its quit (mvi_game_controllers.cpp).
TEST(GamepadMappingLines, TheGameTakesWhatSdlTakesForAPad)
{
    VantorraTest::RunInChildProcess(
        []
        {
            for (const Row& row : Rows())
            {
                SCOPED_TRACE(row.what);
                // Both runs start from SDL's own mappings and the same variable, so a difference
                // between them comes from the reader alone.
                const Outcome sdl = ReadText(row.text, row.kind, false);
                const Outcome game = ReadText(row.text, row.kind, true);
                EXPECT_EQ(sdl.padMapping, game.padMapping);
                // SDL may hold exactly the refused lines more: with a leading space, N + 1
                // mappings against the game's N. A failed ASSERT returns from the lambda, so the
                // remaining rows are not run.
                ASSERT_EQ(sdl.database.size(), game.database.size() + row.storedByNoPad);
                std::vector<std::string> onlySdl;
                // Equal sizes alone would miss a mapping the game stored with different text.
                // SDL's version of it would be left over here, giving 1 where the row expects 0.
                std::set_difference(sdl.database.begin(), sdl.database.end(), game.database.begin(),
                                    game.database.end(), std::back_inserter(onlySdl));
                EXPECT_EQ(row.storedByNoPad, onlySdl.size());
                // The other direction: the game may hold no mapping that SDL lacks.
                EXPECT_TRUE(std::includes(sdl.database.begin(), sdl.database.end(), game.database.begin(),
                                          game.database.end()));
                // The log introduces the two kinds differently. For a file only the end of that
                // introduction, with the variable's name in parentheses, is looked for.
                EXPECT_NE(std::string::npos,
                          game.log.find(std::string(VariableOf(row.kind)) == "SDL_GAMECONTROLLERCONFIG"
                                            ? "Gamepad mappings from SDL_GAMECONTROLLERCONFIG: "
                                            : "(SDL_GAMECONTROLLERCONFIG_FILE): "))
                    << game.log;
                EXPECT_NE(std::string::npos, game.log.find(row.counts)) << game.log;
            }
        });
}

// SDL keeps SDL_GAMECONTROLLERCONFIG's line for a pad over a line a file adds later; so does the game, and
// its log says so.
TEST(GamepadMappingLines, TheVariablesLineForAPadWinsOverAFilesAsInSdl)
{
    // The file's line names Linux because lines in a file need a platform, while the variable's
    // line below is taken without one.
    TextFile file(Line(kPad, "From the file,a:b0,platform:Linux,") + "\n");
    VantorraTest::EnvironmentVariableScope variable("SDL_GAMECONTROLLERCONFIG",
                                                    Line(kPad, "From the variable,a:b1,"));
    std::string sdl;
    {
        SdlControllers controllers(false);
        // Added after the start has read the variable, so the file's line is the later of the two
        // and still has to lose.
        SDL_GameControllerAddMappingsFromFile(file.Path().c_str());
        sdl = MappingOf(kPad);
    }
    // Capture starts after SDL's own run, so the log holds only what the game's run prints.
    VantorraTest::StandardOutputCapture capture;
    std::string game;
    {
        SdlControllers controllers(true);
        // Here the file comes as an argument and not through SDL_GAMECONTROLLERCONFIG_FILE, so the
        // game reads both sources in one run.
        mvImplementation::BeginGamepadMappings(file.Path());
        while (mvImplementation::AreGamepadMappingsPending())
        {
            mvImplementation::ContinueGamepadMappings(1.0);
        }
        game = MappingOf(kPad);
    }
    const std::string log = capture.Finish();
    // Checks SDL's own answer first; without this, two lookups that both gave "(none)" would pass
    // the comparison below.
    EXPECT_NE(std::string::npos, sdl.find("From the variable")) << sdl;
    EXPECT_EQ(sdl, game);
    EXPECT_NE(std::string::npos,
              log.find("Gamepad mappings from SDL_GAMECONTROLLERCONFIG: 1 taken; 0 lines are no "
                       "mappings."))
        << log;
    // The file's one line is neither taken nor called a bad line: it has its own count, for pads
    // the variable already maps.
    EXPECT_NE(std::string::npos,
              log.find("\"" + file.Path() +
                       "\": 0 taken; 0 lines for other platforms and 0 "
                       "lines without a platform skipped; 1 for pads SDL_GAMECONTROLLERCONFIG "
                       "maps, whose lines stay; 0 lines are no mappings."))
        << log;
}

} // namespace

#endif
