#pragma once

// Reading GLSL texts the way the compiler does, as far as building variants of a program needs: comments
// are not code, and tokens may be parted by any white space or comment, line breaks included.

#include <cstddef>
#include <string>
#include <vector>

namespace gvnImplementation
{

// The text with every comment turned into spaces, its line breaks kept: positions stay those of the text.
std::string BlankComments(const std::string& text);

// One identifier, number or punctuation character of a text whose comments are blanked.
struct ShaderToken
{
    size_t start = 0;
    size_t length = 0;
};

// The tokens in order; preprocessor lines are tokens like any other.
std::vector<ShaderToken> SplitShaderTokens(const std::string& blanked);

bool TokenIs(const std::string& blanked, const ShaderToken& token, const char* text);

} // namespace gvnImplementation
