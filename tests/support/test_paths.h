#pragma once

#include <string>

namespace VantorraTest
{

// Root of the source tree, for tests that read committed fixtures.
std::string SourceDirectory();

// The build's content folder: its data/ links the repository's data/ beside the content marker the build
// writes, so the game takes it for its content.
std::string ContentDirectory();

} // namespace VantorraTest
