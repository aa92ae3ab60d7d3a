#pragma once

// One line of SDL's game controller mapping text, judged without SDL as SDL 2's own readers judge it for a
// pad on Linux, so that the game can count and log truly what SDL takes. A line SDL would store under an
// identity no pad has (a first field that is not 32 hexadecimal digits: a leading space, a comment) maps
// no pad and is not a mapping here; everything else SDL takes is a mapping, however odd its fields.

#include <cstddef>
#include <string>

namespace mvImplementation
{

// How SDL reads a text: a file (SDL_GAMECONTROLLERCONFIG_FILE, the player's gamecontrollerdb.txt) gives only
// the lines whose platform field names Linux; the lines of SDL_GAMECONTROLLERCONFIG and of the test feed are
// taken whatever platform they name, or none.
enum class MappingText
{
    File,
    Lines
};

enum class MappingLineKind
{
    // Empty, blanks only, or a comment ("#" first).
    Blank,
    // A file's line naming another platform.
    OtherPlatform,
    // A file's line with no platform field.
    NoPlatform,
    // No pad's mapping; the problem says why.
    NoMapping,
    // A pad's mapping: SDL is given the line as it is (unless its hint field says no).
    Mapping,
};

struct MappingLine
{
    MappingLineKind kind = MappingLineKind::Blank;
    const char* problem = nullptr;
    // A mapping's pad: its identity's 32 hexadecimal digits in lower case, or "default" (every pad no other
    // line maps).
    std::string pad;
    // The hint field ("hint:!NAME:=1"), of any line: SDL leaves the line out unless the hint NAME (or the
    // default after ":=" while NAME is not set) is true, or false with "!".
    bool hasHint = false;
    std::string hintName;
    bool hintNegated = false;
    bool hintDefault = false;
};

MappingLine ReadMappingLine(const std::string& line, MappingText text);

// Where SDL stops reading a file's text: at its first NUL byte, else at its end.
std::size_t MappingTextEnd(const std::string& text);

} // namespace mvImplementation
