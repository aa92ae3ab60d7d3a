#pragma once

// The TrueType file of the built-in font, compiled into the program from the repository's copy
// (the build turns the file into a byte array).

#include <cstddef>

namespace mvImplementation
{

extern const unsigned char kBuiltInFontData[];
extern const std::size_t kBuiltInFontSize;

} // namespace mvImplementation
