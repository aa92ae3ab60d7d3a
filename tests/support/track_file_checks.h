#pragma once

// Properties every input must keep when it goes through the track file readers and the catalogue readers,
// shared by their fuzz targets and tests. Each check returns an empty text when the properties hold, else
// what went wrong.

#include "entities/track_catalogues.h"
#include "entities/track_file.h"
#include "moravel/core/mv_json_file.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace VantorraTest
{

// The readers take a file's records or refuse it: a refused list is empty, and whatever was accepted up to
// the last object writes back to exactly the bytes it was read from.
inline std::string CheckTrackReader(const std::uint8_t* data, std::size_t size)
{
    using namespace Vantorra;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream input(bytes);
    std::vector<TrackTileRecord> tiles(1);
    std::vector<TrackObjectRecord> objects(1);
    if (!TrackFile::ReadTag(input, TrackFile::kTileTag))
    {
        return bytes.compare(0, 4, "STRK") == 0 ? "the tile tag was refused" : std::string();
    }
    if (!TrackFile::ReadTiles(input, tiles))
    {
        return tiles.empty() ? std::string() : "refused tiles were left behind";
    }
    if (!TrackFile::ReadTag(input, TrackFile::kObjectTag))
    {
        return std::string();
    }
    if (!TrackFile::ReadObjects(input, objects))
    {
        return objects.empty() ? std::string() : "refused objects were left behind";
    }
    const std::string written = TrackFile::Format(tiles, objects);
    if (written.size() > bytes.size() || 0 != bytes.compare(0, written.size(), written))
    {
        return "an accepted track did not write back to the bytes it was read from";
    }
    return std::string();
}

// Both catalogue readers take any JSON document without harm: entries are numbered in order, carry their
// folders, and a document without the catalogue's array leaves the catalogue as it was.
inline std::string CheckCatalogueReaders(const std::uint8_t* data, std::size_t size)
{
    using namespace Vantorra;
    const Moravel::Core::DynamicStructure document =
        Moravel::Core::ParseJson(std::string(reinterpret_cast<const char*>(data), size));
    SegmentCatalogue segments(1);
    ObjectCatalogue objects(1);
    const bool segmentsRead = ReadSegmentCatalogue(segments, document, "fuzz.json");
    const bool objectsRead = ReadObjectCatalogue(objects, document, "fuzz.json");
    if ((!segmentsRead && 1 != segments.size()) || (!objectsRead && 1 != objects.size()))
    {
        return "a refused catalogue changed";
    }
    for (const TrackSegmentDefinition& segment : segments)
    {
        if (segmentsRead && 0 != segment.file.compare(0, 20, kSegmentFolder))
        {
            return "a segment's file lost its folder";
        }
    }
    for (std::size_t index = 0; objectsRead && index < objects.size(); ++index)
    {
        const int shape = static_cast<int>(objects[index].physics.collider.shape);
        if (objects[index].index != index || 0 != objects[index].file.compare(0, 19, kObjectFolder) || shape < 0 ||
            shape > 6)
        {
            return "an object entry is misnumbered, lost its folder or has an unknown shape";
        }
    }
    return std::string();
}

} // namespace VantorraTest
