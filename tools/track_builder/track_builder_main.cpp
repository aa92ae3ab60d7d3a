// The track authoring tool: builds the track tiles (meshes and segment catalogue) from the tile recipes and
// lays out every track recipe into a track file.
//   track_builder <recipe folder> <output root>
// The recipe folder holds segments.json (the tiles in catalogue order), segments/<tile>.json (mesh recipes
// whose "road" parts join the tiles; parts with "collision": false are left out of the collision mesh) and
// tracks/<track>.json. Writes <output root>/data/track_segments/ and <output root>/data/tracks/<file>.trk.

#include "track_layout.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (3 != argc)
    {
        std::fprintf(stderr, "usage: track_builder <recipe folder> <output root>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string outputRoot = argv[2];
    std::string error;
    std::vector<std::string> written;
    if (!TrackBuilder::BuildAll(folder, outputRoot, outputRoot + "/data/track_objects/track_objects_list.json",
                                written, error))
    {
        std::fprintf(stderr, "track_builder: %s\n", error.c_str());
        return 1;
    }
    std::printf("track_builder: wrote %zu files\n", written.size());
    return 0;
}
