/*
 * Prepares GLSL text so that code can be found in it by position. BlankComments runs first,
 * SplitShaderTokens cuts its result into start/length pairs, and TokenIs compares one pair with a
 * word. Blanking keeps the length, so a token's offsets also fit the text that still has its
 * comments.
 */
#include "gvn/graphics/gvn_shader_text.h"

#include <cctype>
#include <cstring>

namespace gvnImplementation
{
namespace
{

bool IsIdentifierCharacter(char c)
{
    // The cast matters because isalnum is undefined for the negative values a plain char can hold.
    return 0 != std::isalnum(static_cast<unsigned char>(c)) || '_' == c;
}

// Spaces for the characters from start up to end, line breaks kept.
void Blank(std::string& text, size_t start, size_t end)
{
    for (size_t at = start; at < end && at < text.size(); ++at)
    {
        if ('\n' != text[at])
        {
            text[at] = ' ';
        }
    }
}

} // namespace

std::string BlankComments(const std::string& text)
{
    std::string blanked = text;
    size_t at = 0;
    while (at + 1 < blanked.size())
    {
        if ('/' == blanked[at] && '/' == blanked[at + 1])
        {
            const size_t end = blanked.find('\n', at);
            const size_t stop = (std::string::npos == end) ? blanked.size() : end;
            Blank(blanked, at, stop);
            at = stop;
        }
        else if ('/' == blanked[at] && '*' == blanked[at + 1])
        {
            // An unclosed comment runs to the end of the text, as the compiler reads it.
            const size_t end = blanked.find("*/", at + 2);
            const size_t stop = (std::string::npos == end) ? blanked.size() : end + 2;
            Blank(blanked, at, stop);
            at = stop;
        }
        else
        {
            ++at;
        }
    }
    return blanked;
}

// Runs of letters, digits and underscores form one token; other characters stand alone, so "2.5*x"
// gives 2, ., 5, *, x.
std::vector<ShaderToken> SplitShaderTokens(const std::string& blanked)
{
    std::vector<ShaderToken> tokens;
    size_t at = 0;
    while (at < blanked.size())
    {
        if (0 != std::isspace(static_cast<unsigned char>(blanked[at])))
        {
            ++at;
            continue;
        }
        size_t end = at + 1;
        if (IsIdentifierCharacter(blanked[at]))
        {
            while (end < blanked.size() && IsIdentifierCharacter(blanked[end]))
            {
                ++end;
            }
        }
        tokens.push_back({at, end - at});
        at = end;
    }
    return tokens;
}

bool TokenIs(const std::string& blanked, const ShaderToken& token, const char* text)
{
    return token.length == std::strlen(text) && 0 == blanked.compare(token.start, token.length, text);
}

} // namespace gvnImplementation
