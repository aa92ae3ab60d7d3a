// Builds mesh files from JSON recipes of primitives (see mesh_recipe.h for the format).
//   mesh_builder <recipe.json> <output.msh> [--text]
//   mesh_builder --all <recipes folder> <output root>
// The first form writes the binary form the game reads, or with --text the text form for reading by
// eye. The second builds every recipe of a folder that mirrors the data folder (the repository's
// recipes live in tools/mesh_builder/recipes) into <output root>/data/.

#include "mesh_recipe.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    std::string error;
    if (4 == argc && 0 == std::strcmp(argv[1], "--all"))
    {
        std::vector<std::string> written;
        const bool built = MeshBuilder::BuildAllMeshes(argv[2], argv[3], written, error);
        for (const std::string& file : written)
        {
            std::printf("%s/%s\n", argv[3], file.c_str());
        }
        if (!built)
        {
            std::fprintf(stderr, "mesh_builder: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    const bool textForm = (4 == argc && 0 == std::strcmp(argv[3], "--text"));
    if (3 != argc && !textForm)
    {
        std::fprintf(stderr, "usage: mesh_builder <recipe.json> <output.msh> [--text]\n"
                             "       mesh_builder --all <recipes folder> <output root>\n");
        return 2;
    }
    if (!MeshBuilder::BuildMeshFile(argv[1], argv[2], textForm, error))
    {
        std::fprintf(stderr, "mesh_builder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
