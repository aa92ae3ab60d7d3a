// Draws every picture and sprite sheet of the game.
//   picture_generator <repository root> [<output root>]
// The fonts are read from the repository; the files go under <output root>/data/ (the repository
// itself when no output root is given). The same program always writes the same bytes.

#include "picture_catalogue.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::fprintf(stderr, "usage: picture_generator <repository root> [<output root>]\n");
        return 2;
    }
    const std::string sourceRoot = argv[1];
    const std::string outputRoot = argc > 2 ? argv[2] : sourceRoot;
    std::string error;
    if (!Pictures::GeneratePictures(sourceRoot, outputRoot, error))
    {
        std::fprintf(stderr, "picture_generator: %s\n", error.c_str());
        return 1;
    }
    for (const std::string& file : Pictures::GeneratedFiles())
    {
        std::printf("%s/%s\n", outputRoot.c_str(), file.c_str());
    }
    return 0;
}
