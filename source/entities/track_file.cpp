/*
 * Reads and writes the binary form of a track: a tile section followed by an object section, each
 * made of a tag, a 16-bit count and records of fixed size. Format writes both sections into one
 * string. To read it back, call ReadTag and ReadTiles, then ReadTag and ReadObjects, on the same
 * stream, since each call goes on where the last one stopped.
 */
#include "entities/track_file.h"

#include "corsaline/little_endian_bytes.h"

#include <cstring>

namespace Vantorra
{
namespace TrackFile
{
namespace
{

using Moravel::Core::uint8;
namespace Bytes = Corsaline::Bytes;

// Exactly count bytes, or false.
bool ReadTrackBytes(std::istream& input, uint8* bytes, std::size_t count)
{
    input.read(reinterpret_cast<char*>(bytes), static_cast<std::streamsize>(count));
    // A stream that ends early sets the fail state, so a partly filled buffer is never taken for a
    // record.
    return !input.fail() && static_cast<std::size_t>(input.gcount()) == count;
}

bool ReadCount(std::istream& input, std::size_t& count)
{
    uint8 bytes[2];
    if (!ReadTrackBytes(input, bytes, sizeof(bytes)))
    {
        return false;
    }
    count = Bytes::ReadU16(bytes);
    return true;
}

Moravel::Math::Matrix4 MatrixFrom(const uint8* bytes)
{
    Moravel::Math::Matrix4 transform;
    for (int element = 0; element < 16; ++element)
    {
        // Element 15 starts at byte 60, so a matrix takes 64 bytes. AppendMatrix must write the
        // elements in this same order.
        transform.m[element] = Bytes::ReadFloat(bytes + 4 * element);
    }
    return transform;
}

void AppendMatrix(std::vector<char>& out, const Moravel::Math::Matrix4& transform)
{
    for (float element : transform.m)
    {
        Bytes::AppendFloat(out, element);
    }
}

} // namespace

bool ReadTag(std::istream& input, const char* tag)
{
    uint8 bytes[kTagSize];
    // The tag's bytes are consumed even when they do not match, so a caller that wants to try
    // another tag must seek back first.
    return ReadTrackBytes(input, bytes, kTagSize) && 0 == std::memcmp(bytes, tag, kTagSize);
}

bool ReadTiles(std::istream& input, std::vector<TrackTileRecord>& tiles)
{
    tiles.clear();
    std::size_t count = 0;
    if (!ReadCount(input, count))
    {
        return false;
    }
    // The count alone is never trusted for memory: at most 65535 records of 67 bytes.
    tiles.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
    {
        uint8 bytes[kTileSize];
        if (!ReadTrackBytes(input, bytes, kTileSize))
        {
            // Drops the tiles read so far: the caller gets the whole list or an empty one.
            tiles.clear();
            return false;
        }
        // The index takes bytes 0 and 1, the matrix bytes 2 to 65, which leaves byte 66 for the
        // flags.
        tiles.push_back(TrackTileRecord{Bytes::ReadU16(bytes), MatrixFrom(bytes + 2), bytes[66]});
    }
    return true;
}

bool ReadObjects(std::istream& input, std::vector<TrackObjectRecord>& objects)
{
    objects.clear();
    std::size_t count = 0;
    if (!ReadCount(input, count))
    {
        return false;
    }
    objects.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
    {
        uint8 bytes[kObjectSize];
        if (!ReadTrackBytes(input, bytes, kObjectSize))
        {
            objects.clear();
            return false;
        }
        // Laid out like a tile record but without the flags byte.
        objects.push_back(TrackObjectRecord{Bytes::ReadU16(bytes), MatrixFrom(bytes + 2)});
    }
    return true;
}

std::string Format(const std::vector<TrackTileRecord>& tiles, const std::vector<TrackObjectRecord>& objects)
{
    std::vector<char> out(kTileTag, kTileTag + kTagSize);
    // Needs at most 65535 tiles, the most that a 16-bit count can hold; the same goes for the
    // objects below.
    Bytes::AppendU16(out, static_cast<Moravel::Core::uint16>(tiles.size()));
    for (const TrackTileRecord& tile : tiles)
    {
        Bytes::AppendU16(out, tile.segmentIndex);
        AppendMatrix(out, tile.transform);
        Bytes::AppendU8(out, tile.flags);
    }
    out.insert(out.end(), kObjectTag, kObjectTag + kTagSize);
    Bytes::AppendU16(out, static_cast<Moravel::Core::uint16>(objects.size()));
    for (const TrackObjectRecord& object : objects)
    {
        Bytes::AppendU16(out, object.objectIndex);
        AppendMatrix(out, object.transform);
    }
    // The string holds raw bytes, zeros included, so use its size and do not treat it as
    // zero-terminated text.
    return std::string(out.begin(), out.end());
}

} // namespace TrackFile
} // namespace Vantorra
