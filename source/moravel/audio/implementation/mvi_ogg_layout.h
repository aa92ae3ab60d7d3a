#pragma once

// What the page headers of an OGG file say about it, read without decoding any of it. The pages of a whole
// file run one after another from its first byte to its last, numbered from 0, and the last of them carries
// the flag that ends the stream. A file cut short, at the start of a page or inside one, lacks that last
// page; a page overwritten, or taken out, breaks the run. The decoder itself notices none of this until
// playback reaches the place, and takes the last whole page left for the end of the sound. Only the 27-byte
// header and the segment table of each page (a few kilobytes apart) are read, so a stream can afford the look
// every time it opens.

#include "moravel/core/mv_types.h"

#include <string>

namespace mvImplementation
{

enum class OggDamage
{
    Whole,
    // The file cannot be opened (gone, or not readable).
    Unreadable,
    Empty,
    // Its first bytes are not an OGG page: damaged at its start, or a file of another kind.
    NotOgg,
    // Its first page is not the first page of a stream.
    StartMissing,
    // Where a page should start there is none, or one of a layout no OGG file has.
    PageBroken,
    // A page is missing between two others.
    PartMissing,
    // It ends inside a page, or before the page that ends the stream.
    CutShort,
};

struct OggLayout
{
    OggDamage damage = OggDamage::Whole;
    // The sound's length in sample frames, by the granule position of its last page; 0 when damaged.
    Moravel::Core::uint64 frames = 0;
};

OggLayout ReadOggLayout(const std::string& filePath);

// What follows "The file "name" " in a report of the damage, e.g. "is damaged: it is cut short, its end is
// missing".
const char* DescribeOggDamage(OggDamage damage);

} // namespace mvImplementation
