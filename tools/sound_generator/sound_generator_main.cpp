// Makes every sound of the game and its audio event table.
//   sound_generator <output folder> [--report]
// The game reads them from data/audio; run it with that folder to regenerate the committed files.
// The same program always writes the same bytes.

#include "sound_catalogue.h"

#include <cstdio>
#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    const bool report = (3 == argc && 0 == std::strcmp(argv[2], "--report"));
    if (2 != argc && !report)
    {
        std::fprintf(stderr, "usage: sound_generator <output folder> [--report]\n");
        return 2;
    }
    std::string error;
    if (!SoundGenerator::GenerateSounds(argv[1], report ? &std::cout : nullptr, error))
    {
        std::fprintf(stderr, "sound_generator: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
