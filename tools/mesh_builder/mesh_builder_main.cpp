// Builds one mesh file from a JSON recipe of primitives (see mesh_recipe.h for the format).
//   mesh_builder <recipe.json> <output.msh> [--text]
// Writes the binary form the game reads, or with --text the text form for reading by eye.

#include "mesh_recipe.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const bool textForm = (4 == argc && 0 == std::strcmp(argv[3], "--text"));
    if (3 != argc && !textForm)
    {
        std::fprintf(stderr, "usage: mesh_builder <recipe.json> <output.msh> [--text]\n");
        return 2;
    }
    std::string error;
    if (!MeshBuilder::BuildMeshFile(argv[1], argv[2], textForm, error))
    {
        std::fprintf(stderr, "mesh_builder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
