// Draws the particle texture and writes the particle meshes.
//   particle_art <data folder>
// The same program always writes the same bytes.

#include "particle_art.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (2 != argc)
    {
        std::fprintf(stderr, "usage: particle_art <data folder>\n");
        return 2;
    }
    std::string error;
    if (!ParticleArt::WriteParticleArt(argv[1], error))
    {
        std::fprintf(stderr, "particle_art: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
