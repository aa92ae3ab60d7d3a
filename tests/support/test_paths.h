#pragma once

#include <string>

namespace VantorraTest
{

// Root of the source tree, for tests that read committed fixtures.
std::string SourceDirectory();

} // namespace VantorraTest
