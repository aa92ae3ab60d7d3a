#include "moravel/system/unstable/implementation/sdl/mvi_gamepad_mapping_lines.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace
{

const char* const kPlatformField = "platform:";
const char* const kHintField = "hint:";
const char* const kThisPlatform = "Linux";
// SDL copies a file line's platform name into 64 bytes; a longer name is no platform it knows.
const std::size_t kMostPlatformLength = 61;
// And a hint's name into 128.
const std::size_t kMostHintLength = 127;
const std::size_t kIdentityDigits = 32;

bool IsBlankOrComment(const std::string& line)
{
    const std::string::size_type first = line.find_first_not_of(" \t\r\v\f");
    return std::string::npos == first || '#' == line[first];
}

// As SDL's file reader: the name after the first "platform:" up to the next comma, compared whole and in
// any case; a line with no comma after it is skipped.
mvImplementation::MappingLineKind PlatformOf(const std::string& line, const char*& problem)
{
    const std::string::size_type field = line.find(kPlatformField);
    if (std::string::npos == field)
    {
        return mvImplementation::MappingLineKind::NoPlatform;
    }
    const std::string::size_type start = field + std::strlen(kPlatformField);
    const std::string::size_type comma = line.find(',', start);
    if (std::string::npos == comma)
    {
        problem = "its platform field has no comma after it";
        return mvImplementation::MappingLineKind::NoMapping;
    }
    const std::string platform = line.substr(start, comma - start);
    if (platform.size() > kMostPlatformLength || 0 != strcasecmp(platform.c_str(), kThisPlatform))
    {
        return mvImplementation::MappingLineKind::OtherPlatform;
    }
    return mvImplementation::MappingLineKind::Mapping;
}

// As SDL reads it: "hint:", "!" to negate, a name up to a comma or colon (127 characters at most), then
// ":=" and a number for the default.
void ReadHint(const std::string& line, mvImplementation::MappingLine& result)
{
    const std::string::size_type field = line.find(kHintField);
    if (std::string::npos == field)
    {
        return;
    }
    result.hasHint = true;
    std::string::size_type at = field + std::strlen(kHintField);
    if (at < line.size() && '!' == line[at])
    {
        result.hintNegated = true;
        ++at;
    }
    const std::string::size_type nameStart = at;
    while (at < line.size() && ',' != line[at] && ':' != line[at] && at - nameStart < kMostHintLength)
    {
        ++at;
    }
    result.hintName = line.substr(nameStart, at - nameStart);
    if (0 == line.compare(at, 2, ":="))
    {
        result.hintDefault = 0 != static_cast<int>(std::strtol(line.c_str() + at + 2, nullptr, 10));
    }
}

// A pad's identity as SDL writes it; SDL reads any first field, but one of another form names no pad.
bool IsPadIdentity(const std::string& field)
{
    return (kIdentityDigits == field.size() &&
            std::string::npos == field.find_first_not_of("0123456789abcdefABCDEF")) ||
           0 == strcasecmp(field.c_str(), "default");
}

const char* MappingProblem(const std::string& line, std::string& pad)
{
    const std::string::size_type identityEnd = line.find(',');
    if (std::string::npos == identityEnd)
    {
        return "it has no comma";
    }
    // SDL's own refusals first, then what SDL would take for no pad.
    if (std::string::npos == line.find(',', identityEnd + 1))
    {
        return "it has no comma after the pad's name";
    }
    pad = line.substr(0, identityEnd);
    if (!IsPadIdentity(pad))
    {
        return "its first field is no pad's identity (32 hexadecimal digits, or \"default\")";
    }
    for (char& digit : pad)
    {
        digit = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
    }
    return nullptr;
}

} // namespace

namespace mvImplementation
{

MappingLine ReadMappingLine(const std::string& line, MappingText text)
{
    MappingLine result;
    if (IsBlankOrComment(line))
    {
        return result;
    }
    if (MappingText::File == text)
    {
        result.kind = PlatformOf(line, result.problem);
        if (MappingLineKind::Mapping != result.kind)
        {
            return result;
        }
    }
    ReadHint(line, result);
    result.problem = MappingProblem(line, result.pad);
    result.kind = (nullptr == result.problem) ? MappingLineKind::Mapping : MappingLineKind::NoMapping;
    if (nullptr != result.problem)
    {
        result.pad.clear();
    }
    return result;
}

std::size_t MappingTextEnd(const std::string& text)
{
    const std::string::size_type nul = text.find('\0');
    return std::string::npos == nul ? text.size() : nul;
}

} // namespace mvImplementation
