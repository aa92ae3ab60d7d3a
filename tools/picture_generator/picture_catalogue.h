#pragma once

// Everything the picture generator makes, written under an output folder with the paths the game
// opens them by (data/...).

#include <string>
#include <vector>

namespace Pictures
{

// The files written, relative to the output folder, in the order they are written.
std::vector<std::string> GeneratedFiles();

// Reads the two fonts from the repository at sourceRoot and writes every picture and sheet under
// outputRoot (whose data/ folders are created as needed). False with the reason in error on the
// first failure.
bool GeneratePictures(const std::string& sourceRoot, const std::string& outputRoot, std::string& error);

} // namespace Pictures
