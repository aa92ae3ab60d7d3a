#pragma once

// The track file: little-endian, no version field. The tag "STRK", a 16-bit tile count and 67-byte tiles
// (16-bit segment index, a Matrix4 of 16 float32 in storage order, one flag byte), then the tag "TOBJ", a
// 16-bit object count and 66-byte objects (16-bit object index, Matrix4). Bytes after the last object are
// ignored. These readers take the records off a stream and check every read, so a file that ends early
// is refused instead of leaving earlier values in place.

#include "moravel/core/mv_types.h"
#include "moravel/math/mv_matrix.h"

#include <istream>
#include <string>
#include <vector>

namespace Vantorra
{

struct TrackTileRecord
{
    Moravel::Core::uint16 segmentIndex = 0;
    Moravel::Math::Matrix4 transform;
    Moravel::Core::uint8 flags = 0;
};

struct TrackObjectRecord
{
    Moravel::Core::uint16 objectIndex = 0;
    Moravel::Math::Matrix4 transform;
};

namespace TrackFile
{
const char kTileTag[] = "STRK";
const char kObjectTag[] = "TOBJ";
const std::size_t kTagSize = 4;
const std::size_t kTileSize = 67;
const std::size_t kObjectSize = 66;

// True when the next four bytes are the tag.
bool ReadTag(std::istream& input, const char* tag);
// A count and that many records; false, with the list emptied, when the stream ends before the last one.
bool ReadTiles(std::istream& input, std::vector<TrackTileRecord>& tiles);
bool ReadObjects(std::istream& input, std::vector<TrackObjectRecord>& objects);

// The whole file for the records, as the readers expect it (the track authoring tool and tests write it).
std::string Format(const std::vector<TrackTileRecord>& tiles, const std::vector<TrackObjectRecord>& objects);
} // namespace TrackFile

} // namespace Vantorra
